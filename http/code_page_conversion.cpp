#include "http/code_page_conversion.h"

#include "platform/bytes.h"
#include "platform/codepage.h"

#include <climits>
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
// UTF-16 between; gbk_from_utf8 stops at the first zero byte as the chain does. Past the int
// lengths of the converters the chain itself decides.
Text utf8_to_gbk(const ByteSet& source) {
    if (source.size() >= INT_MAX / 2) {
        return utf16_to_gbk(multibyte_to_utf16(source, platform::code_page_utf8));
    }
    return platform::gbk_from_utf8(std::string_view(
        reinterpret_cast<const char*>(bytes_data_ptr_or_null(source)), source.size()));
}

ByteSet multibyte_to_utf16(const ByteSet& source, unsigned code_page) {
    const auto length = static_cast<int>(bytes_before_zero(source));
    if (length == 0) {
        return {};
    }
    const char* p = reinterpret_cast<const char*>(bytes_data_ptr(source));
    const int counted = platform::MultiByteToWideChar(code_page, 0, p, length, nullptr, 0);
    if (counted == 0) {
        return {};
    }
    const int n = counted + 1;
    ByteSet out = platform::zero_bytes(2 * n);
    platform::MultiByteToWideChar(
        code_page, 0, p, length, reinterpret_cast<char16_t*>(bytes_data_ptr_or_null(out)), counted);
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
    const auto length = static_cast<int>(platform::utf16_length(p, source.size() / 2));
    if (length == 0) {
        return {};
    }
    const int counted =
        platform::WideCharToMultiByte(code_page, 0, p, length, nullptr, 0, nullptr, nullptr);
    if (counted == 0) {
        return {};
    }
    ByteSet out = platform::zero_bytes(counted + 1);
    char* q = reinterpret_cast<char*>(bytes_data_ptr_or_null(out));
    platform::WideCharToMultiByte(code_page, 0, p, length, q, counted, nullptr, nullptr);
    const std::size_t kept = std::strlen(q);
    // Mostly no zero byte comes before the terminator: the buffer itself is then the result.
    if (kept == static_cast<std::size_t>(counted)) {
        out.pop_back();
        return out;
    }
    return platform::bytes_from_memory(q, static_cast<int>(kept));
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
