/*
 * Checks the conversions between UTF-8, UTF-16 and GBK byte sets, and the pointers into a byte
 * set. Tables of hex strings fix the results for small inputs, including zero bytes, broken
 * sequences and characters that the code page lacks. The direct UTF-8 to GBK conversion is then
 * compared with two references: iconv on valid mixed text, and the chained conversion through
 * UTF-16 on broken and random bytes. Inputs are compared with their hex again after a table
 * conversion, so a converter that altered its argument would fail.
 */
#include "http/code_page_conversion.h"
#include "platform/codepage.h"
#include "tests/support/hex.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>
#include <random>
#include <string>
#include <string_view>

using namespace platform;
using namespace http;

namespace {

struct ConversionCase {
    const char* name;
    std::string_view source;
    std::string_view expected;
};

struct CodePageCase {
    const char* name;
    std::string_view source;
    unsigned code_page;
    std::string_view expected;
};

// Each row's source converted in its code page gives the expected bytes and stays as it was.
template <std::size_t N, typename Convert>
void expect_conversions(const CodePageCase (&cases)[N], Convert convert) {
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteSet source = hex_bytes(c.source);
        EXPECT_EQ(to_hex(convert(source, c.code_page)), c.expected);
        EXPECT_EQ(source, hex_bytes(c.source));
    }
}

TEST(Utf8ToGbk, ConvertsUpToTheFirstZeroByte) {
    // Each broken piece gives one question mark: in 61 FF E4 B8 62, FF is one and the cut-off E4
    // B8 another, hence 61 3F 3F 62. A four-byte character also gives one, although it is two
    // units in UTF-16.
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
    // Units are stored low byte first, so U+4E2D is 2D 4E, and text ends with the unit 00 00. A
    // result without text has no terminator either: it is wholly empty, as for an unknown code
    // page. An invalid byte becomes U+FFFD, stored as FD FF.
    static const CodePageCase cases[] = {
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
    expect_conversions(cases, multibyte_to_utf16);
}

TEST(Utf16ToMultibyte, LeavesTheTerminatorOut) {
    // The end is a whole zero unit, not a zero byte: 00 4E is U+4E00 and converts to D2 BB. A
    // surrogate pair counts as one character and gives a single 3F, as a lone surrogate does. An
    // odd last byte is read as the low half of a unit, so a final 62 is still the letter b.
    static const CodePageCase cases[] = {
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
    expect_conversions(cases, utf16_to_multibyte);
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
    // iconv takes a pointer to mutable input, hence the copy.
    std::string source(utf8);
    // A CP936 character takes at most two bytes and a UTF-8 one at least one, so twice the source
    // length is enough.
    std::string output(2 * source.size(), '\0');
    char* in = source.data();
    char* out = output.data();
    std::size_t in_left = source.size();
    std::size_t out_left = output.size();
    // iconv stops at a character it cannot convert and leaves the input pointer on its first byte.
    // The loop writes the question mark, steps over the character and calls again with the rest.
    while (iconv(handle, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
        EXPECT_EQ(errno, EILSEQ);
        const auto lead = static_cast<unsigned char>(*in);
        // ASCII always converts, so the lead byte here starts two bytes or more. For F0 9F 98 80
        // the lead F0 gives a length of 4.
        const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        in += length;
        in_left -= length;
        *out++ = '?';
        --out_left;
    }
    iconv_close(handle);
    // What is left of the output space was never written and is cut off.
    output.resize(output.size() - out_left);
    return output;
}

TEST(Utf8ToGbk, MatchesIconvOnMixedText) {
    std::string text = "{\"issue\":\"21021\",\"matches\":[";
    for (int i = 0; i < 200; ++i) {
        text += "{\"home\":\"北京国安\",\"away\":\"上海申花\",\"odds\":\"2.15€\",\"note\":\"比赛 "
                "😀 ok ·—“引号”　全角\"},";
    }
    // U+20000 takes four bytes in UTF-8 and lies outside the code page, so the last substitution
    // falls close to the end of the text.
    text += "{\"end\":\"𠀀\"}]}";
    const ByteSet source(text.begin(), text.end());
    EXPECT_EQ(to_hex(utf8_to_gbk(source)), to_hex(iconv_utf8_to_cp936(text)));
}

// The reference path. The terminator that the first step appends ends the second step and does not
// reach the result.
Text through_utf16(const ByteSet& source) {
    return utf16_to_gbk(multibyte_to_utf16(source, code_page_utf8));
}

// utf8_to_gbk skips the UTF-16 between; its result must stay that of the two conversions chained,
// also where a character straddles the 16-byte blocks of ASCII.
TEST(Utf8ToGbk, EqualsTheConversionThroughUtf16) {
    struct Case {
        const char* name;
        std::string_view source;
    };
    // The rows sit on both sides of the limits of valid UTF-8: ED 9F BF is U+D7FF and valid, while
    // ED A0 80 would be the surrogate U+D800 and is not.
    static const Case cases[] = {
        {"lone continuation bytes", "80 BF 61 80"},
        {"bytes that never lead", "C0 C1 F5 F8 FE FF"},
        {"overlong two bytes", "C0 80 C1 BF"},
        {"overlong three bytes", "E0 80 80 E0 9F BF"},
        {"overlong four bytes", "F0 80 80 80 F0 8F BF BF"},
        {"surrogates encoded in UTF-8", "ED A0 80 ED BF BF"},
        {"surrogate pair encoded in UTF-8", "ED A0 BD ED B8 80"},
        {"last character before the surrogates", "ED 9F BF"},
        {"above U+10FFFF", "F4 90 80 80 F7 BF BF BF"},
        {"cut short at the end", "E4 B8"},
        {"cut short lead alone", "F0"},
        {"cut short before ascii", "E4 B8 61 F0 9F 98 62 C3 63"},
        {"four-byte characters", "F0 90 80 80 F0 9F 98 80 F4 8F BF BF"},
        {"outside the code page", "E0 B8 81 C2 80 EF BF BF EF BF BD"},
        {"euro sign and other single-byte-looking characters", "E2 82 AC C2 B7 C2 A4"},
        {"full-width space and private use", "E3 80 80 EE 80 80 EF A3 BF"},
        {"byte order mark", "EF BB BF 61"},
        {"zero byte first", "00 E4 B8 AD"},
        {"zero byte inside a sequence", "E4 00 B8 AD"},
        {"zero byte after a lead of four", "F0 9F 00 80"},
        {"zero byte between characters", "E4 B8 AD 00 E4 B8 AD"},
        {"chinese", "E6 AF 94 E8 B5 9B E4 B8 AD"},
    };
    for (const Case& c : cases) {
        // With 15 letters in front, a three-byte character has its lead at the end of the first
        // block and the rest in the second; with 13 it ends exactly with the block, and with 16 it
        // starts the next one.
        for (const std::size_t ascii_before : {0, 1, 13, 15, 16, 17, 31}) {
            SCOPED_TRACE(std::string(c.name) + ", after " + std::to_string(ascii_before) +
                         " ascii bytes");
            ByteSet source(ascii_before, 'a');
            const ByteSet bytes = hex_bytes(c.source);
            source.insert(source.end(), bytes.begin(), bytes.end());
            // Twenty letters are more than one block, so ASCII has to be picked up again after the
            // odd bytes.
            source.insert(source.end(), 20, 'z');
            EXPECT_EQ(to_hex(utf8_to_gbk(source)), to_hex(through_utf16(source)));
        }
    }
}

TEST(Utf8ToGbk, EqualsTheConversionThroughUtf16OnRandomBytes) {
    // Random bytes weighted towards UTF-8's lead and continuation bytes, so that valid, cut and
    // invalid sequences all occur, with runs of ASCII between them.
    std::mt19937 random(936);
    ByteSet source;
    // The last step may add several bytes, so the size can end slightly above the limit.
    while (source.size() < 1'000'000) {
        switch (random() % 6) {
        case 0:
            // A run of 0 to 39 equal letters: it may be empty, or long enough to fill whole
            // 16-byte blocks.
            source.insert(source.end(), random() % 40,
                          static_cast<std::uint8_t>('a' + random() % 26));
            break;
        case 1:
            source.push_back(static_cast<std::uint8_t>(0x80 + random() % 0x40));
            break;
        case 2:
            // Covers 0xC0 to 0xFF, thus real lead bytes as well as those that never lead.
            source.push_back(static_cast<std::uint8_t>(0xC0 + random() % 0x40));
            break;
        case 3: {
            // Code points from 0x80 to 0xFFFF, all written in three bytes: 0x4E2D becomes E4 B8
            // AD. Those below 0x800 come out overlong and 0xD800 to 0xDFFF as encoded surrogates,
            // both invalid.
            const char32_t code_point = 0x80 + random() % 0xFF80;
            source.push_back(static_cast<std::uint8_t>(0xE0 | code_point >> 12));
            source.push_back(static_cast<std::uint8_t>(0x80 | (code_point >> 6 & 0x3F)));
            source.push_back(static_cast<std::uint8_t>(0x80 | (code_point & 0x3F)));
            break;
        }
        default:
            // Gives 1 to 0xFF. A zero byte would end both conversions there and leave the rest of
            // the data uncompared.
            source.push_back(static_cast<std::uint8_t>(1 + random() % 0xFF));
        }
    }
    EXPECT_EQ(utf8_to_gbk(source), through_utf16(source));
    // Only now does a zero go in, halfway, so that both paths must stop at the same place.
    source[source.size() / 2] = 0;
    EXPECT_EQ(utf8_to_gbk(source), through_utf16(source));
}

TEST(BytesDataPtr, PointsIntoTheCallersByteSet) {
    const ByteSet bytes = hex_bytes("61 62 63");
    const std::uint8_t* p = bytes_data_ptr(bytes);
    // Compares addresses, not contents: a pointer into a copy would fail here.
    EXPECT_EQ(p, bytes.data());
    EXPECT_EQ(bytes_data_ptr_or_null(bytes), p);
    EXPECT_EQ(p[0], 0x61);
    EXPECT_EQ(p[1], 0x62);
    EXPECT_EQ(p[2], 0x63);
    // An empty set gives a null pointer from this variant.
    EXPECT_EQ(bytes_data_ptr_or_null(ByteSet{}), nullptr);
}

} // namespace
