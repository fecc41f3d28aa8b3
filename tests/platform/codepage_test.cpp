#include "platform/codepage.h"
#include "tests/support/under_valgrind.h"

#include <array>
#include <climits>
#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

using namespace platform;

namespace {

// Converts with an explicit length: the size query first, then the conversion into an exact buffer.
std::u16string decode(unsigned code_page, std::string_view bytes) {
    const int size = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
    std::u16string units(static_cast<std::size_t>(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(code_page, 0, bytes.data(), size, units.data(), n), n);
    }
    return units;
}

std::string encode(unsigned code_page, std::u16string_view units) {
    const int size = static_cast<int>(units.size());
    const int n =
        WideCharToMultiByte(code_page, 0, units.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(code_page, 0, units.data(), size, bytes.data(), n, nullptr,
                                      nullptr),
                  n);
    }
    return bytes;
}

// The whole of `input` converted by iconv, or nothing when iconv refuses any of it.
std::optional<std::string> iconv_convert(const char* to, const char* from, std::string_view input) {
    iconv_t handle = iconv_open(to, from);
    EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1));
    std::string output(4 * input.size() + 4, '\0');
    std::string source(input);
    char* in = source.data();
    char* out = output.data();
    std::size_t in_left = source.size();
    std::size_t out_left = output.size();
    const bool ok = iconv(handle, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(handle);
    if (!ok || in_left != 0) {
        return std::nullopt;
    }
    output.resize(output.size() - out_left);
    return output;
}

std::string as_bytes(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::u16string as_units(std::string_view little_endian) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < little_endian.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(little_endian[i]) |
                                       static_cast<unsigned char>(little_endian[i + 1]) << 8);
    }
    return units;
}

struct DecodeCase {
    const char* name;
    std::string_view bytes;
    std::u16string_view units;
};

TEST(Utf8Decoding, ReplacesEachMaximalInvalidSubpartAndGoesOn) {
    static const DecodeCase cases[] = {
        {"ascii", "abc", u"abc"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE4\xB8\xAD", u"\u4E2D"},
        {"four bytes make a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"signature kept",
         "\xEF\xBB\xBF"
         "a",
         u"\uFEFFa"},
        {"lone continuation byte",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"truncated at the end", "a\xE4\xB8", u"a\uFFFD"},
        {"truncated before ascii",
         "\xE4\xB8"
         "a",
         u"\uFFFDa"},
        {"truncated four bytes",
         "\xF0\x9F\x98"
         "a",
         u"\uFFFDa"},
        {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"never a lead",
         "\xF5\xFF"
         "a",
         u"\uFFFD\uFFFDa"},
        {"zero byte inside an explicit length", std::string_view("a\0b", 3),
         std::u16string_view(u"a\0b", 3)},
        {"non-ascii between ascii blocks",
         "0123456789abcdef\xE4\xB8\xAD"
         "0123456789abcdef",
         u"0123456789abcdef\u4E2D0123456789abcdef"},
        {"invalid byte in an ascii block",
         "01234567\x80"
         "9abcdef0123456",
         u"01234567\uFFFD9abcdef0123456"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(code_page_utf8, c.bytes), c.units);
    }
}

struct EncodeCase {
    const char* name;
    std::u16string_view units;
    std::string_view bytes;
};

TEST(Utf8Encoding, WritesSurrogatePairsAsOneCharacterAndLoneSurrogatesAsReplacement) {
    static const EncodeCase cases[] = {
        {"ascii", u"abc", "abc"},
        {"two bytes", u"\u00E9", "\xC3\xA9"},
        {"three bytes", u"\u4E2D", "\xE4\xB8\xAD"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"lone high surrogate before ascii",
         u"\xD83D"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {"lone low surrogate",
         u"\xDE00"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {"two high surrogates", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(code_page_utf8, c.units), c.bytes);
    }
}

TEST(Utf8Encoding, EveryCodePointMatchesIconvAndDecodesBack) {
    std::u16string all;
    for (char32_t code_point = 1; code_point <= 0x10FFFF; ++code_point) {
        if (code_point >= 0xD800 && code_point <= 0xDFFF) {
            continue;
        }
        if (code_point < 0x10000) {
            all += static_cast<char16_t>(code_point);
        } else {
            all += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
            all += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        }
    }
    const std::string utf8 = encode(code_page_utf8, all);
    EXPECT_EQ(std::optional(utf8), iconv_convert("UTF-8", "UTF-16LE", as_bytes(all)));
    EXPECT_EQ(decode(code_page_utf8, utf8), all);
}

TEST(Gbk, EncodesWhatCodePage936HoldsAndQuestionMarksTheRest) {
    static const EncodeCase cases[] = {
        {"ascii", u"abc", "abc"},
        {"one character", u"中", "\xD6\xD0"},
        {"two characters", u"比赛", "\xB1\xC8\xC8\xFC"},
        {"euro sign is one byte", u"€", "\x80"},
        {"full-width space", u"\u3000", "\xA1\xA1"},
        {"character outside the code page", u"a\u0E01b", "a?b"},
        {"surrogate pair is one character", u"a\U0001F600b", "a?b"},
        {"lone surrogates",
         u"\xD83D"
         "a\xDE00",
         "?a?"},
        {"mixed ascii blocks", u"0123456789中0123456789",
         "0123456789\xD6\xD0"
         "0123456789"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(code_page_gbk, c.units), c.bytes);
        EXPECT_EQ(gbk_from_utf16(c.units), c.bytes);
    }
}

TEST(Gbk, DecodesPairsAndReplacesBrokenOnes) {
    static const DecodeCase cases[] = {
        {"ascii", "abc", u"abc"},
        {"pairs", "\xB1\xC8\xC8\xFC", u"比赛"},
        {"euro sign", "\x80", u"€"},
        {"byte 0xFF", "a\xFF", u"a\uFFFD"},
        {"lead byte at the end", "a\xD6", u"a\uFFFD"},
        {"lead byte before a byte that cannot follow it",
         "\xD6"
         "0",
         u"\uFFFD0"},
        {"undefined pair is one replacement",
         "\xA1\x40"
         "a",
         u"\uFFFDa"},
        {"user-defined area", "\xAA\xA1", u"\uFFFD"},
        {"pair after an ascii block", "01234567\xD6\xD0", u"01234567中"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(code_page_gbk, c.bytes), c.units);
        EXPECT_EQ(gbk_to_utf16(c.bytes), c.units);
    }
}

TEST(Gbk, EveryDoubleByteCharacterRoundTripsAsIconvDoes) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::optional<std::string> utf16 = iconv_convert("UTF-16LE", "CP936", pair);
            if (!utf16) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << std::hex << lead << ' ' << trail);
            const std::u16string units = as_units(*utf16);
            EXPECT_EQ(gbk_to_utf16(pair), units);
            if (iconv_convert("CP936", "UTF-16LE", *utf16) == pair) {
                EXPECT_EQ(gbk_from_utf16(units), pair);
            }
        }
    }
}

TEST(Gbk, CodePageZeroIsCodePage936) {
    EXPECT_EQ(decode(code_page_default, "\xD6\xD0"), u"中");
    EXPECT_EQ(encode(code_page_default, u"中"), "\xD6\xD0");
}

TEST(GbkFromUtf8, SpellsGbkConstantsFromUtf8) {
    EXPECT_EQ(gbk_from_utf8("比赛 #引号"), "\xB1\xC8\xC8\xFC #\xD2\xFD\xBA\xC5");
    EXPECT_EQ(gbk_from_utf8(""), "");
    EXPECT_EQ(gbk_from_utf16(std::u16string_view(u"a\0b", 3)), "a");
}

TEST(ConverterContract, LengthMinusOneIncludesTheTerminator) {
    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, "ab\0cd", -1, nullptr, 0), 3);
    std::array<char16_t, 4> units{u'x', u'x', u'x', u'x'};
    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, "ab\0cd", -1, units.data(), 4), 3);
    EXPECT_EQ(std::u16string_view(units.data(), 4), std::u16string_view(u"ab\0x", 4));

    EXPECT_EQ(WideCharToMultiByte(code_page_gbk, 0, u"中a\0b", -1, nullptr, 0, nullptr, nullptr),
              4);
    std::array<char, 5> bytes{'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(
        WideCharToMultiByte(code_page_gbk, 0, u"中a\0b", -1, bytes.data(), 5, nullptr, nullptr), 4);
    EXPECT_EQ(std::string_view(bytes.data(), 5), std::string_view("\xD6\xD0"
                                                                  "a\0x",
                                                                  5));
}

TEST(ConverterContract, BufferTooSmallGivesZero) {
    std::array<char16_t, 20> units{};
    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, "ab", -1, units.data(), 2), 0);
    const char* ascii17 = "0123456789abcdefg";
    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, ascii17, 17, units.data(), 16), 0);
    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, ascii17, 17, units.data(), 17), 17);

    std::array<char, 8> bytes{};
    EXPECT_EQ(WideCharToMultiByte(code_page_gbk, 0, u"a中", 2, bytes.data(), 2, nullptr, nullptr),
              0);
    EXPECT_EQ(WideCharToMultiByte(code_page_utf8, 0, u"中", 1, bytes.data(), 2, nullptr, nullptr),
              0);
    EXPECT_EQ(WideCharToMultiByte(code_page_utf8, 0, u"中", 1, bytes.data(), 3, nullptr, nullptr),
              3);
}

TEST(ConverterContract, InvalidCallsAndUnknownCodePagesGiveZero) {
    std::array<char16_t, 4> units{};
    std::array<char, 4> bytes{};
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", -1, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", -1, units.data(), 4), 0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a", -1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a", -1, bytes.data(), 4, nullptr, nullptr), 0);

    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, "a", 0, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, "a", -2, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, nullptr, -1, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(code_page_utf8, 0, "a", -1, nullptr, 4), 0);
    EXPECT_EQ(WideCharToMultiByte(code_page_gbk, 0, u"a", 0, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(code_page_gbk, 0, nullptr, -1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(code_page_gbk, 0, u"a", -1, nullptr, 4, nullptr, nullptr), 0);
}

/// `size` bytes of one byte pattern, read-only, with a page that may not be read right after the
/// last byte. One small shared piece is mapped over and over, so that gigabytes cost little memory.
class RepeatedRegion {
  public:
    RepeatedRegion(std::string_view pattern, std::size_t size) {
        const int piece = memfd_create("repeated_region", 0);
        if (piece < 0 || ftruncate(piece, piece_size) != 0) {
            throw std::runtime_error("no memfd");
        }
        std::string bytes;
        while (bytes.size() < piece_size) {
            bytes += pattern;
        }
        if (pwrite(piece, bytes.data(), piece_size, 0) != static_cast<ssize_t>(piece_size)) {
            throw std::runtime_error("memfd write failed");
        }
        const std::size_t mapped = (size + piece_size - 1) / piece_size * piece_size;
        length_ = mapped + guard_size;
        void* base =
            mmap(nullptr, length_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) {
            throw std::runtime_error("no address space");
        }
        base_ = static_cast<char*>(base);
        for (std::size_t offset = 0; offset < mapped; offset += piece_size) {
            if (mmap(base_ + offset, piece_size, PROT_READ, MAP_SHARED | MAP_FIXED, piece, 0) ==
                MAP_FAILED) {
                throw std::runtime_error("mapping failed");
            }
        }
        close(piece);
        data_ = base_ + (mapped - size);
    }
    ~RepeatedRegion() { munmap(base_, length_); }
    RepeatedRegion(const RepeatedRegion&) = delete;
    RepeatedRegion& operator=(const RepeatedRegion&) = delete;

    const char* data() const { return data_; }

  private:
    static constexpr std::size_t piece_size = std::size_t{8} << 20;
    static constexpr std::size_t guard_size = 4096;
    char* base_ = nullptr;
    std::size_t length_ = 0;
    const char* data_ = nullptr;
};

// Past the int counts of the Windows contract, the two steps of the conversion to GBK: a UTF-8
// source of 4,294,967,295 bytes (-1 as an int), and UTF-16 one unit past the int range, are read
// to their last unit and no further.
TEST(ConverterSizes, SourcesPastTheIntRangeConvertInFull) {
    if (under_valgrind()) {
        GTEST_SKIP() << "gigabytes at memcheck's pace; the native and sanitizer runs cover it";
    }
    constexpr std::size_t bytes = 4'294'967'295;
    const RepeatedRegion utf8("a", bytes);
    EXPECT_EQ(multibyte_to_wide_char(code_page_utf8, utf8.data(), bytes, nullptr, 0), bytes);

    constexpr std::size_t units = std::size_t{INT_MAX} + 2;
    const RepeatedRegion utf16(std::string_view("a\0", 2), 2 * units);
    EXPECT_EQ(wide_char_to_multibyte(code_page_gbk, reinterpret_cast<const char16_t*>(utf16.data()),
                                     units, nullptr, 0),
              units);
}

TEST(ConverterSizes, FullLengthsConvertAsTheWindowsCallsDo) {
    const std::string_view utf8("a\xE4\xB8\xAD\0b\xFF", 7);
    std::u16string units(8, u'x');
    EXPECT_EQ(multibyte_to_wide_char(code_page_utf8, utf8.data(), utf8.size(), nullptr, 0), 5u);
    EXPECT_EQ(multibyte_to_wide_char(code_page_utf8, utf8.data(), utf8.size(), units.data(), 4),
              0u);
    EXPECT_EQ(multibyte_to_wide_char(code_page_utf8, utf8.data(), utf8.size(), units.data(), 8),
              5u);
    EXPECT_EQ(units, std::u16string(u"a中\0b\uFFFDxxx", 8));
    std::string bytes(8, 'x');
    EXPECT_EQ(wide_char_to_multibyte(code_page_gbk, units.data(), 5, nullptr, 0), 6u);
    EXPECT_EQ(wide_char_to_multibyte(code_page_gbk, units.data(), 5, bytes.data(), 8), 6u);
    EXPECT_EQ(bytes, std::string("a\xD6\xD0\0b?xx", 8));
    EXPECT_EQ(multibyte_to_wide_char(1252, "a", 1, nullptr, 0), 0u);
    EXPECT_EQ(wide_char_to_multibyte(1252, u"a", 1, nullptr, 0), 0u);
}

TEST(LstrlenW, CountsUnitsBeforeTheFirstZeroUnit) {
    EXPECT_EQ(lstrlenW(u""), 0);
    EXPECT_EQ(lstrlenW(u"ab\0c"), 2);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    // UTF-16 often arrives in a byte buffer at any address.
    alignas(2) const char unaligned[] = "xa\0b\0\0\0";
    EXPECT_EQ(lstrlenW(reinterpret_cast<const char16_t*>(unaligned + 1)), 2);
}

} // namespace
