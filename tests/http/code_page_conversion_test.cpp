#include "http/code_page_conversion.h"
#include "platform/codepage.h"
#include "tests/support/hex.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <string_view>

namespace {

struct ConversionCase {
    const char* name;
    std::string_view source;
    std::string_view expected;
};

TEST(Utf8ToGbk, ConvertsUpToTheFirstZeroByte) {
    static const ConversionCase cases[] = {
        {"empty", "", ""},
        {"first byte zero", "00 61 62", ""},
        {"ascii", "61 62 63", "61 62 63"},
        {"one character", "E4 B8 AD", "D6 D0"},
        {"two characters", "E6 AF 94 E8 B5 9B", "B1 C8 C8 FC"},
        {"stops at a zero byte", "61 00 62", "61"},
        {"euro sign", "E2 82 AC", "80"},
        {"signature is converted, not skipped", "EF BB BF 61", "3F 61"},
        {"invalid sequence in the middle", "61 FF E4 B8 62", "61 3F 3F 62"},
        {"character outside the code page", "61 E0 B8 81 62", "61 3F 62"},
        {"four-byte character", "61 F0 9F 98 80 62", "61 3F 62"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteSet source = hex_bytes(c.source);
        EXPECT_EQ(to_hex(utf8_to_gbk(source)), c.expected);
        EXPECT_EQ(source, hex_bytes(c.source));
    }
}

TEST(MultibyteToUtf16, KeepsTheTerminatingZeroUnit) {
    struct Case {
        const char* name;
        std::string_view source;
        unsigned code_page;
        std::string_view expected;
    };
    static const Case cases[] = {
        {"ascii", "61 62", code_page_utf8, "61 00 62 00 00 00"},
        {"one character", "E4 B8 AD", code_page_utf8, "2D 4E 00 00"},
        {"four-byte character", "F0 9F 98 80", code_page_utf8, "3D D8 00 DE 00 00"},
        {"invalid sequence", "FF 61", code_page_utf8, "FD FF 61 00 00 00"},
        {"stops at a zero byte", "61 00 62", code_page_utf8, "61 00 00 00"},
        {"empty", "", code_page_utf8, ""},
        {"first byte zero", "00 61", code_page_utf8, ""},
        {"gbk", "D6 D0 61", code_page_gbk, "2D 4E 61 00 00 00"},
        {"unknown code page", "61", 1252, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteSet source = hex_bytes(c.source);
        EXPECT_EQ(to_hex(multibyte_to_utf16(source, c.code_page)), c.expected);
        EXPECT_EQ(source, hex_bytes(c.source));
    }
}

TEST(Utf16ToMultibyte, LeavesTheTerminatorOut) {
    struct Case {
        const char* name;
        std::string_view source;
        unsigned code_page;
        std::string_view expected;
    };
    static const Case cases[] = {
        {"ascii with terminator", "61 00 62 00 00 00", code_page_gbk, "61 62"},
        {"ascii without terminator", "61 00 62 00", code_page_gbk, "61 62"},
        {"one character", "2D 4E 00 00", code_page_gbk, "D6 D0"},
        {"first unit zero", "00 00 61 00", code_page_gbk, ""},
        {"empty", "", code_page_gbk, ""},
        {"stops at a zero unit", "61 00 00 00 62 00", code_page_gbk, "61"},
        {"zero high byte is no terminator", "00 4E 00 00", code_page_gbk, "D2 BB"},
        {"lone surrogate", "3D D8 61 00", code_page_gbk, "3F 61"},
        {"surrogate pair", "3D D8 00 DE 61 00", code_page_gbk, "3F 61"},
        {"utf-8", "2D 4E 3D D8 00 DE", code_page_utf8, "E4 B8 AD F0 9F 98 80"},
        {"lone surrogate to utf-8", "00 DE", code_page_utf8, "EF BF BD"},
        {"odd last byte is a unit of its own", "61 00 62", code_page_gbk, "61 62"},
        {"one odd byte", "61", code_page_gbk, "61"},
        {"unknown code page", "61 00", 1252, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteSet source = hex_bytes(c.source);
        EXPECT_EQ(to_hex(utf16_to_multibyte(source, c.code_page)), c.expected);
        EXPECT_EQ(source, hex_bytes(c.source));
    }
}

TEST(Utf16ToText, OmittedCodePageIsTheDefaultCodePage) {
    const ByteSet source = hex_bytes("2D 4E 61 00");
    EXPECT_EQ(to_hex(utf16_to_text(source)), "D6 D0 61");
    EXPECT_EQ(utf16_to_text(source), utf16_to_text(source, code_page_default));
    EXPECT_EQ(to_hex(utf16_to_gbk(source)), "D6 D0 61");
    EXPECT_EQ(to_hex(utf16_to_text(source, code_page_utf8)), "E4 B8 AD 61");
}

// What iconv makes of valid UTF-8, with "?" for each character that CP936 cannot hold.
std::string iconv_utf8_to_cp936(std::string_view utf8) {
    iconv_t handle = iconv_open("CP936", "UTF-8");
    EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1));
    std::string source(utf8);
    std::string output(2 * source.size(), '\0');
    char* in = source.data();
    char* out = output.data();
    std::size_t in_left = source.size();
    std::size_t out_left = output.size();
    while (iconv(handle, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
        EXPECT_EQ(errno, EILSEQ);
        const auto lead = static_cast<unsigned char>(*in);
        const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        in += length;
        in_left -= length;
        *out++ = '?';
        --out_left;
    }
    iconv_close(handle);
    output.resize(output.size() - out_left);
    return output;
}

TEST(Utf8ToGbk, MatchesIconvOnMixedText) {
    std::string text = "{\"issue\":\"21021\",\"matches\":[";
    for (int i = 0; i < 200; ++i) {
        text += "{\"home\":\"北京国安\",\"away\":\"上海申花\",\"odds\":\"2.15€\",\"note\":\"比赛 "
                "😀 ok ·—“引号”　全角\"},";
    }
    text += "{\"end\":\"𠀀\"}]}";
    const ByteSet source(text.begin(), text.end());
    EXPECT_EQ(to_hex(utf8_to_gbk(source)), to_hex(iconv_utf8_to_cp936(text)));
}

TEST(BytesDataPtr, PointsIntoTheCallersByteSet) {
    const ByteSet bytes = hex_bytes("61 62 63");
    const std::uint8_t* p = bytes_data_ptr(bytes);
    EXPECT_EQ(p, bytes.data());
    EXPECT_EQ(bytes_data_ptr_or_null(bytes), p);
    EXPECT_EQ(p[0], 0x61);
    EXPECT_EQ(p[1], 0x62);
    EXPECT_EQ(p[2], 0x63);
    EXPECT_EQ(bytes_data_ptr_or_null(ByteSet{}), nullptr);
}

} // namespace
