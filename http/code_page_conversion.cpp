#include "http/code_page_conversion.h"

#include "platform/bytes.h"
#include "platform/codepage.h"

#include <cstring>
#include <string_view>

namespace http {

namespace {

// The converters are handed the length up to the source's first zero byte (or unit) and one
// unit more is counted for the terminator: that is what the length -1 reads from a copy of the
// source with a terminator appended, without copying a large answer to append one.
std::size_t bytes_before_zero(const ByteSet& source) {
    if (source.empty()) {
        return 0;
    }
    const void* zero = std::memchr(source.data(), 0, source.size());
    return zero == nullptr
               ? source.size()
               : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - source.data());
}

} // namespace

// The result of utf16_to_gbk(multibyte_to_utf16(source, 65001)), made in one pass without the
// UTF-16 between; gbk_from_utf8 stops at the first zero byte as the chain does.
Text utf8_to_gbk(const ByteSet& source) {
    return platform::gbk_from_utf8(std::string_view(
        reinterpret_cast<const char*>(bytes_data_ptr_or_null(source)), source.size()));
}

// The counts are the converters' in full, so that a source past the int range of the Windows
// contract converts as a small one does.
ByteSet multibyte_to_utf16(const ByteSet& source, unsigned code_page) {
    const std::size_t length = bytes_before_zero(source);
    if (length == 0) {
        return {};
    }
    const char* p = reinterpret_cast<const char*>(bytes_data_ptr(source));
    const std::size_t counted = platform::multibyte_to_wide_char(code_page, p, length, nullptr, 0);
    if (counted == 0) {
        return {};
    }
    // The zero-filled unit after the converted ones is the terminator.
    ByteSet out(2 * (counted + 1), 0);
    platform::multibyte_to_wide_char(
        code_page, p, length, reinterpret_cast<char16_t*>(bytes_data_ptr_or_null(out)), counted);
    return out;
}

Text utf16_to_gbk(const ByteSet& source) {
    return utf16_to_text(source, platform::code_page_gbk);
}

Text utf16_to_text(const ByteSet& source, std::optional<unsigned> code_page) {
    return platform::bytes_read_value(
        utf16_to_multibyte(source, code_page.value_or(platform::code_page_default)));
}

ByteSet utf16_to_multibyte(const ByteSet& source, unsigned code_page) {
    if (source.size() % 2 != 0) {
        // The last odd byte is read as the low byte of a unit of its own.
        ByteSet whole = source;
        whole.push_back(0);
        return utf16_to_multibyte(whole, code_page);
    }
    const auto* p = reinterpret_cast<const char16_t*>(bytes_data_ptr_or_null(source));
    const std::size_t length = platform::utf16_length(p, source.size() / 2);
    if (length == 0) {
        return {};
    }
    const std::size_t counted = platform::wide_char_to_multibyte(code_page, p, length, nullptr, 0);
    if (counted == 0) {
        return {};
    }
    ByteSet out(counted + 1, 0);
    char* q = reinterpret_cast<char*>(bytes_data_ptr_or_null(out));
    platform::wide_char_to_multibyte(code_page, p, length, q, counted);
    const std::size_t kept = std::strlen(q);
    // Mostly no zero byte comes before the terminator: the buffer itself is then the result.
    out.resize(kept);
    if (kept < counted) {
        out.shrink_to_fit();
    }
    return out;
}

const std::uint8_t* bytes_data_ptr(const ByteSet& bytes) {
    return bytes.data();
}
std::uint8_t* bytes_data_ptr(ByteSet& bytes) {
    return bytes.data();
}

const std::uint8_t* bytes_data_ptr_or_null(const ByteSet& bytes) {
    return bytes.empty() ? nullptr : bytes.data();
}
std::uint8_t* bytes_data_ptr_or_null(ByteSet& bytes) {
    return bytes.empty() ? nullptr : bytes.data();
}

} // namespace http
