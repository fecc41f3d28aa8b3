/*
 * Copies byte ranges into new sets and texts, clipping counts to what the source holds, so an
 * oversized count shortens the result. `bytes_from_memory` has no length to clip against: its
 * caller must provide `count` readable bytes.
 */
#include "platform/bytes.h"

#include <algorithm>
#include <cstring>

namespace platform {

ByteSet to_bytes(std::string_view text) {
    return ByteSet(text.begin(), text.end());
}

int bytes_length(const ByteSet& bytes) {
    return static_cast<int>(bytes.size());
}

ByteSet bytes_left(const ByteSet& bytes, int count) {
    if (count <= 0) {
        return {};
    }
    // The cast relies on the check above: a negative count would become a huge one and select the
    // whole set.
    const std::size_t width = std::min(static_cast<std::size_t>(count), bytes.size());
    return ByteSet(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(width));
}

ByteSet bytes_mid(const ByteSet& bytes, int start, int count) {
    if (start < 1 || static_cast<std::size_t>(start) > bytes.size() || count <= 0) {
        return {};
    }
    const std::size_t from = static_cast<std::size_t>(start) - 1;
    // With 5 bytes, `start` 4 and `count` 9, `from` is 3 and the width min(9, 2) = 2.
    const std::size_t width = std::min(static_cast<std::size_t>(count), bytes.size() - from);
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
    return ByteSet(first, first + static_cast<std::ptrdiff_t>(width));
}

ByteSet zero_bytes(int count) {
    return count <= 0 ? ByteSet() : ByteSet(static_cast<std::size_t>(count), 0);
}

Text bytes_read_value(const ByteSet& bytes) {
    if (bytes.empty()) {
        return {};
    }
    // Without a zero byte the whole set is the text, so no terminator is required.
    const void* zero = std::memchr(bytes.data(), 0, bytes.size());
    const std::size_t length =
        zero == nullptr
            ? bytes.size()
            : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data());
    return Text(reinterpret_cast<const char*>(bytes.data()), length);
}

ByteSet bytes_from_memory(const void* address, int count) {
    if (count <= 0) {
        return {};
    }
    const auto* first = static_cast<const std::uint8_t*>(address);
    return ByteSet(first, first + count);
}

std::uint32_t bit_or(std::initializer_list<std::uint32_t> values) {
    // An empty list gives this 0.
    std::uint32_t result = 0;
    for (const std::uint32_t value : values) {
        result |= value;
    }
    return result;
}

} // namespace platform
