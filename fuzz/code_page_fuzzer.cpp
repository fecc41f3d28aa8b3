// The code-page converter under the Windows calling contract: the size query gives the count
// that a conversion then writes into a buffer of exactly that size, a buffer one unit short
// takes nothing, and what comes out equals iconv's conversion wherever iconv takes the input.
// UTF-8 of any bytes, ill-formed ones included, decodes as the plain model does.
#include "fuzz/fuzz_check.h"
#include "fuzz/iconv_model.h"
#include "fuzz/utf8_model.h"
#include "platform/codepage.h"

#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using namespace platform;

namespace {

// Runs one conversion as the contract's callers do (size query, then a buffer of that size)
// and checks the counts on the way.
template <typename Out, typename Convert>
std::vector<Out> converted(Convert convert) {
    // A null buffer of size 0 is the size query; the callable runs up to three times and must give
    // the same answer for the same source.
    const int needed = convert(nullptr, 0);
    FUZZ_CHECK(needed >= 0);
    if (needed == 0) {
        return {};
    }
    std::vector<Out> exact(static_cast<std::size_t>(needed));
    FUZZ_CHECK(convert(exact.data(), needed) == needed);
    // With one unit needed, the short buffer would have size 0, which asks for the size again
    // instead of failing, so the check starts at two.
    if (needed > 1) {
        std::vector<Out> short_by_one(static_cast<std::size_t>(needed - 1));
        FUZZ_CHECK(convert(short_by_one.data(), needed - 1) == 0);
    }
    return exact;
}

// An odd last byte is dropped: 5 bytes give 2 units. Copying avoids reading char16_t through a
// pointer that may be misaligned, and takes the bytes in the host's order, which matches UTF-16LE
// on a little-endian machine.
std::vector<char16_t> to_units(std::string_view utf16le) {
    std::vector<char16_t> units(utf16le.size() / 2);
    if (!units.empty()) {
        std::memcpy(units.data(), utf16le.data(), 2 * units.size());
    }
    return units;
}

std::string to_bytes(const std::vector<char16_t>& units) {
    std::string bytes(2 * units.size(), '\0');
    if (!units.empty()) {
        std::memcpy(bytes.data(), units.data(), bytes.size());
    }
    return bytes;
}

// A length of -1 reads up to the first zero byte and converts that terminator too; c_str()
// guarantees there is one.
std::vector<char16_t> multibyte_to_wide(unsigned code_page, const std::string& source, int length) {
    return converted<char16_t>([&](char16_t* out, int size) {
        return MultiByteToWideChar(code_page, 0, source.c_str(), length, out, size);
    });
}

// A vector brings no terminator of its own, so a caller passing -1 must have put a zero unit into
// the source.
std::vector<char> wide_to_multibyte(unsigned code_page, const std::vector<char16_t>& source,
                                    int length) {
    return converted<char>([&](char* out, int size) {
        return WideCharToMultiByte(code_page, 0, source.data(), length, out, size, nullptr,
                                   nullptr);
    });
}

// What iconv makes of the part of `source` that a call with `length` reads, the terminator of
// length -1 included; none when iconv refuses it.
std::optional<std::string> reference(const char* to, const char* from, std::string_view source,
                                     bool terminated, std::string_view terminator) {
    std::optional<std::string> result = iconv_convert(to, from, source);
    // The source given to iconv stops before the terminator, so its converted form is added
    // afterwards, in the target encoding's width.
    if (result && terminated) {
        result->append(terminator);
    }
    return result;
}

void check_multibyte(unsigned code_page, const char* encoding, const std::string& bytes,
                     bool terminated) {
    // Going through c_str() cuts at the first zero byte, as length -1 does: "a", zero, "b" is read
    // as "a" when terminated and as all three bytes otherwise.
    const std::string read = terminated ? std::string(bytes.c_str()) : bytes;
    const std::vector<char16_t> units =
        multibyte_to_wide(code_page, bytes, terminated ? -1 : static_cast<int>(bytes.size()));
    // The explicit length 2 is needed because a view built from the literal alone would stop at
    // its first zero and be empty.
    if (const auto expected =
            reference("UTF-16LE", encoding, read, terminated, std::string_view("\0\0", 2))) {
        FUZZ_CHECK(to_bytes(units) == *expected);
    }
    // The decoded units go on to GBK, so the two conversions chained are held against iconv's
    // direct one. Only the explicit-length form does this, as its units carry no added terminator.
    if (!terminated && !units.empty()) {
        const std::vector<char> gbk =
            wide_to_multibyte(code_page_gbk, units, static_cast<int>(units.size()));
        if (const auto expected = reference("CP936", encoding, read, false, "")) {
            FUZZ_CHECK(std::string(gbk.begin(), gbk.end()) == *expected);
        }
    }
}

// Each maximal ill-formed subpart is one U+FFFD, in the decoder and in the one-pass conversion to
// GBK alike.
void check_utf8_model(const std::string& bytes, bool terminated) {
    const std::string read = terminated ? std::string(bytes.c_str()) : bytes;
    std::u16string expected = model_utf8_to_utf16(read);
    if (terminated) {
        expected += u'\0';
    }
    const std::vector<char16_t> units =
        multibyte_to_wide(code_page_utf8, bytes, terminated ? -1 : static_cast<int>(bytes.size()));
    FUZZ_CHECK(std::u16string(units.begin(), units.end()) == expected);
    // The one-pass conversion receives all the bytes but the model only those before the first
    // zero, so this also checks that it stops there by itself, whatever `terminated` says.
    FUZZ_CHECK(gbk_from_utf8(bytes) == gbk_from_utf16(model_utf8_to_utf16(bytes.c_str())));
}

void check_wide(unsigned code_page, const char* encoding, const std::string& bytes,
                bool terminated) {
    std::vector<char16_t> units = to_units(bytes);
    // Counted before the zero unit is added, so an explicit length leaves that unit out, while
    // length -1 is sure to find an end.
    const std::size_t given = units.size();
    units.push_back(0);
    const std::vector<char> out =
        wide_to_multibyte(code_page, units, terminated ? -1 : static_cast<int>(given));
    // For the units 0x41, 0, 0x42 a terminated call reads one unit and an explicit length reads
    // all three.
    const std::size_t read = terminated ? static_cast<std::size_t>(lstrlenW(units.data())) : given;
    const std::string read_bytes = to_bytes(
        std::vector<char16_t>(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(read)));
    // An explicit length of 0 must give nothing, whatever iconv makes of an empty input. An empty
    // terminated source is different: it still yields its terminator, one zero byte.
    if (given == 0 && !terminated) {
        FUZZ_CHECK(out.empty());
    } else if (const auto expected = reference(encoding, "UTF-16LE", read_bytes, terminated,
                                               std::string_view("\0", 1))) {
        FUZZ_CHECK(std::string(out.begin(), out.end()) == *expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // FuzzedDataProvider takes integers and flags from the end of the input, so the text stays in
    // one piece at its front. Changing these draws or their order changes what saved inputs mean.
    const int mode = in.ConsumeIntegralInRange(0, 3);
    const bool terminated = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    switch (mode) {
    case 0:
        check_multibyte(code_page_utf8, "UTF-8", bytes, terminated);
        check_utf8_model(bytes, terminated);
        if (const auto expected = iconv_convert("CP936", "UTF-8", bytes.c_str())) {
            FUZZ_CHECK(gbk_from_utf8(bytes) == *expected);
        }
        break;
    case 1:
        // The flag picks the code page as well as the length form, so one run covers either the
        // GBK page with a terminator or the default page with an explicit length; both must match
        // CP936.
        check_multibyte(terminated ? code_page_gbk : code_page_default, "CP936", bytes, terminated);
        // Here zero bytes do not end the source: the whole string goes to both sides and must
        // convert in full.
        if (const auto expected = iconv_convert("UTF-16LE", "CP936", bytes)) {
            const std::u16string utf16 = gbk_to_utf16(bytes);
            FUZZ_CHECK(std::string(reinterpret_cast<const char*>(utf16.data()), 2 * utf16.size()) ==
                       *expected);
        }
        break;
    case 2: {
        check_wide(terminated ? code_page_gbk : code_page_default, "CP936", bytes, terminated);
        const std::vector<char16_t> units = to_units(bytes);
        const std::u16string_view text(units.data(), units.size());
        // Without a zero unit find() gives npos and substr() keeps everything. The routine below
        // gets the uncut text and must stop at the zero itself.
        const std::u16string_view before_zero = text.substr(0, text.find(u'\0'));
        if (const auto expected =
                iconv_convert("CP936", "UTF-16LE",
                              std::string_view(reinterpret_cast<const char*>(before_zero.data()),
                                               2 * before_zero.size()))) {
            FUZZ_CHECK(gbk_from_utf16(text) == *expected);
        }
        break;
    }
    default:
        check_wide(code_page_utf8, "UTF-8", bytes, terminated);
        break;
    }
    return 0;
}
