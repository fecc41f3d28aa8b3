// The toolkit's conversions of answer bodies: UTF-8 up to the first zero byte to GBK (equal to
// the conversion through UTF-16) and to UTF-16 with its terminator, UTF-16 up to the first zero
// unit to GBK or UTF-8; each equals iconv's conversion wherever iconv takes the input, and nothing
// that converts holds a zero byte.
#include "fuzz/fuzz_check.h"
#include "fuzz/iconv_model.h"
#include "http/code_page_conversion.h"
#include "platform/codepage.h"

#include <algorithm>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

using namespace platform;
using namespace http;

namespace {

std::string as_string(const ByteSet& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

void check_from_utf8(const ByteSet& source) {
    const std::string bytes = as_string(source);
    const std::string read = bytes.substr(0, bytes.find('\0'));

    const Text gbk = utf8_to_gbk(source);
    FUZZ_CHECK(gbk.find('\0') == Text::npos);
    FUZZ_CHECK(!read.empty() || gbk.empty());
    // utf8_to_gbk converts in one pass; its result is that of the two conversions chained.
    FUZZ_CHECK(gbk == utf16_to_gbk(multibyte_to_utf16(source, code_page_utf8)));
    if (const auto expected = iconv_convert("CP936", "UTF-8", read)) {
        FUZZ_CHECK(gbk == *expected);
    }

    const ByteSet utf16 = multibyte_to_utf16(source, code_page_utf8);
    if (read.empty()) {
        FUZZ_CHECK(utf16.empty());
        return;
    }
    FUZZ_CHECK(utf16.size() % 2 == 0 && utf16.size() >= 2);
    FUZZ_CHECK(utf16[utf16.size() - 1] == 0 && utf16[utf16.size() - 2] == 0);
    if (const auto expected = iconv_convert("UTF-16LE", "UTF-8", read)) {
        FUZZ_CHECK(as_string(utf16) == *expected + std::string(2, '\0'));
        FUZZ_CHECK(as_string(utf16_to_multibyte(utf16, code_page_utf8)) == read);
    }
    FUZZ_CHECK(multibyte_to_utf16(source, 1252).empty());
}

void check_from_utf16(const ByteSet& source) {
    const ByteSet gbk = utf16_to_multibyte(source, code_page_gbk);
    FUZZ_CHECK(std::find(gbk.begin(), gbk.end(), 0) == gbk.end());
    FUZZ_CHECK(utf16_to_gbk(source) == as_string(gbk));
    FUZZ_CHECK(utf16_to_text(source) == as_string(gbk));
    FUZZ_CHECK(utf16_to_text(source, code_page_gbk) == as_string(gbk));
    const ByteSet utf8 = utf16_to_multibyte(source, code_page_utf8);
    FUZZ_CHECK(std::find(utf8.begin(), utf8.end(), 0) == utf8.end());
    FUZZ_CHECK(utf16_to_multibyte(source, 1252).empty());

    // How a last odd byte is read is the converter's own choice.
    if (source.size() % 2 != 0) {
        return;
    }
    std::u16string units(source.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(source[2 * i] | source[2 * i + 1] << 8);
    }
    const std::size_t zero = units.find(u'\0');
    const std::size_t read_units = zero == std::u16string::npos ? units.size() : zero;
    const std::string read = as_string(source).substr(0, 2 * read_units);
    if (const auto expected = iconv_convert("CP936", "UTF-16LE", read)) {
        FUZZ_CHECK(as_string(gbk) == *expected);
    }
    if (const auto expected = iconv_convert("UTF-8", "UTF-16LE", read)) {
        FUZZ_CHECK(as_string(utf8) == *expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool from_utf8 = in.ConsumeBool();
    const ByteSet source = in.ConsumeRemainingBytes<std::uint8_t>();
    if (from_utf8) {
        check_from_utf8(source);
    } else {
        check_from_utf16(source);
    }
    return 0;
}
