// Gzip test data made with zlib itself.
//
// Compressible pseudo-random content, its gzip stream, and zlib's one-call inflate to compare
// against.
#pragma once

#include "platform/types.h"

#define ZLIB_CONST
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <zlib.h>

/// `size` bytes of words drawn from a small vocabulary, the same bytes for the same seed.
inline platform::ByteSet compressible_bytes(std::size_t size, std::uint32_t seed = 1) {
    static constexpr std::array<std::string_view, 8> words = {
        "match ", "forecast ", "2021-02-15 ", "home ", "away ", "\"Score\":", "{},", "\xd6\xd0 "};
    platform::ByteSet bytes;
    bytes.reserve(size + 16);
    std::uint32_t state = seed;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        const std::string_view word = words[state >> 29];
        bytes.insert(bytes.end(), word.begin(), word.end());
        bytes.push_back(static_cast<std::uint8_t>(state >> 8));
    }
    bytes.resize(size);
    return bytes;
}

/// One gzip member holding `plain`, made by zlib's deflate in gzip mode.
inline platform::ByteSet gzip_member(const platform::ByteSet& plain,
                                     int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    platform::ByteSet out(deflateBound(&z, plain.size()));
    z.next_in = plain.data();
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return out;
}

/// zlib's one-call inflate of a whole gzip member into a buffer of `plain_size` bytes.
inline platform::ByteSet zlib_one_call_inflate(const platform::ByteSet& compressed,
                                               std::size_t plain_size) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        throw std::runtime_error("inflateInit2 failed");
    }
    platform::ByteSet out(plain_size + 1); // inflate refuses a null output even for an empty stream
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("inflate did not finish");
    }
    return out;
}
