/*
 * Converts between hex dumps and bytes for tests: parsing pairs up digits and throws
 * std::invalid_argument on bad input, and printing is its inverse.
 */
#include "tests/support/hex.h"

#include <stdexcept>

using namespace platform;

namespace {

int nibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    throw std::invalid_argument("not a hex digit");
}

} // namespace

ByteSet hex_bytes(std::string_view hex) {
    ByteSet bytes;
    // -1 means no first digit is waiting; nibble returns 0 to 15, so the two cannot be confused.
    // For "D6", 13 is held and then 13 * 16 + 6 = 214 is stored. Spaces are skipped even inside a
    // pair.
    int high = -1;
    for (char c : hex) {
        if (c == ' ') {
            continue;
        }
        if (high < 0) {
            high = nibble(c);
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + nibble(c)));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    return bytes;
}

Text hex_text(std::string_view hex) {
    const ByteSet bytes = hex_bytes(hex);
    return Text(bytes.begin(), bytes.end());
}

std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up give a digit index of 8 to 15 rather than a negative
    // one.
    for (unsigned char b : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string to_hex(const ByteSet& bytes) {
    return to_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
