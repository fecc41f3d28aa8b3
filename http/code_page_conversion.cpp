#include "http/code_page_conversion.h"

#include "platform/bytes.h"
#include "platform/codepage.h"

#include <cstring>

namespace {

// The converters read their source up to a terminator, so each works on a copy that ends in one.
// A UTF-16 source of odd length gets one more zero byte, so that the terminator is a whole unit
// and the last odd byte is read as the low byte of a unit of its own.
ByteSet with_terminator(const ByteSet& source, std::size_t unit_size) {
    const std::size_t padded = (source.size() + unit_size - 1) / unit_size * unit_size;
    ByteSet copy;
    copy.reserve(padded + unit_size);
    copy.assign(source.begin(), source.end());
    copy.resize(padded + unit_size, 0);
    return copy;
}

const char* as_chars(const std::uint8_t* bytes) {
    return reinterpret_cast<const char*>(bytes);
}

// UTF-16 byte sets hold their units low byte first, which is how the converter reads them here.
const char16_t* as_units(const std::uint8_t* bytes) {
    return reinterpret_cast<const char16_t*>(bytes);
}

} // namespace

Text utf8_to_gbk(const ByteSet& source) {
    return utf16_to_gbk(multibyte_to_utf16(source, code_page_utf8));
}

ByteSet multibyte_to_utf16(const ByteSet& source, unsigned code_page) {
    const ByteSet working = with_terminator(source, 1);
    const char* p = as_chars(bytes_data_ptr(working));
    if (std::strlen(p) == 0) {
        return {};
    }
    const int n = MultiByteToWideChar(code_page, 0, p, -1, nullptr, 0);
    if (n == 0) {
        return {};
    }
    ByteSet out = zero_bytes(2 * n);
    MultiByteToWideChar(code_page, 0, p, -1,
                        reinterpret_cast<char16_t*>(bytes_data_ptr_or_null(out)), n);
    return out;
}

Text utf16_to_gbk(const ByteSet& source) {
    return utf16_to_text(source, code_page_gbk);
}

Text utf16_to_text(const ByteSet& source, std::optional<unsigned> code_page) {
    return bytes_read_value(utf16_to_multibyte(source, code_page.value_or(code_page_default)));
}

ByteSet utf16_to_multibyte(const ByteSet& source, unsigned code_page) {
    const ByteSet working = with_terminator(source, 2);
    const char16_t* p = as_units(bytes_data_ptr(working));
    if (lstrlenW(p) == 0) {
        return {};
    }
    const int n = WideCharToMultiByte(code_page, 0, p, -1, nullptr, 0, nullptr, nullptr);
    if (n == 0) {
        return {};
    }
    ByteSet out = zero_bytes(n);
    char* q = reinterpret_cast<char*>(bytes_data_ptr_or_null(out));
    WideCharToMultiByte(code_page, 0, p, -1, q, n, nullptr, nullptr);
    return bytes_from_memory(q, static_cast<int>(std::strlen(q)));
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
