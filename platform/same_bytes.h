// An inline compare of short byte runs, for the marker searches that compare at many candidates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

/// memcmp(a, b, n) == 0 inline: a marker is short, and the call of memcmp for each candidate
/// would cost more than the compare.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    const auto word = [](const char* p) {
        std::uint64_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (word(a + i) != word(b + i)) {
                return false;
            }
        }
        return word(a + n - 8) == word(b + n - 8);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

} // namespace platform
