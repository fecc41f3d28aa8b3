// Sixteen bytes at once: classified one bit each and stored widened or narrowed.
//
// The classes: which bytes equal a given byte, which are 0x80 or above, which UTF-16 units among
// them are zero or ASCII. SSE2 where the target has it, else the same results byte by byte.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

/// Sixteen bytes, or the per-byte result of a compare on them (0xFF where it holds, else 0).
struct Block16 {
#if defined(__SSE2__)
    __m128i lanes;
#else
    std::array<std::uint8_t, 16> lanes;
#endif
};

/// The 16 bytes at `p`, which need not be aligned.
inline Block16 load_block(const void* p) {
#if defined(__SSE2__)
    return {_mm_loadu_si128(static_cast<const __m128i*>(p))};
#else
    Block16 block;
    std::memcpy(block.lanes.data(), p, 16);
    return block;
#endif
}

/// 0xFF at each byte equal to `c`.
inline Block16 equal_bytes(Block16 block, char c) {
#if defined(__SSE2__)
    return {_mm_cmpeq_epi8(block.lanes, _mm_set1_epi8(c))};
#else
    for (auto& byte : block.lanes) {
        byte = byte == static_cast<std::uint8_t>(c) ? 0xFF : 0;
    }
    return block;
#endif
}

inline Block16 operator&(Block16 a, Block16 b) {
#if defined(__SSE2__)
    return {_mm_and_si128(a.lanes, b.lanes)};
#else
    for (std::size_t i = 0; i < 16; ++i) {
        a.lanes[i] &= b.lanes[i];
    }
    return a;
#endif
}

inline Block16 operator|(Block16 a, Block16 b) {
#if defined(__SSE2__)
    return {_mm_or_si128(a.lanes, b.lanes)};
#else
    for (std::size_t i = 0; i < 16; ++i) {
        a.lanes[i] |= b.lanes[i];
    }
    return a;
#endif
}

/// Taking the block as eight UTF-16 units: 0xFFFF at each unit that is zero.
inline Block16 zero_units(Block16 block) {
#if defined(__SSE2__)
    return {_mm_cmpeq_epi16(block.lanes, _mm_setzero_si128())};
#else
    for (std::size_t i = 0; i < 16; i += 2) {
        const std::uint8_t zero = block.lanes[i] == 0 && block.lanes[i + 1] == 0 ? 0xFF : 0;
        block.lanes[i] = block.lanes[i + 1] = zero;
    }
    return block;
#endif
}

/// Taking the block as eight UTF-16 units: 0xFFFF at each unit below 0x80.
inline Block16 ascii_units(Block16 block) {
#if defined(__SSE2__)
    const __m128i high = _mm_and_si128(block.lanes, _mm_set1_epi16(static_cast<short>(0xFF80)));
    return {_mm_cmpeq_epi16(high, _mm_setzero_si128())};
#else
    for (std::size_t i = 0; i < 16; i += 2) {
        char16_t unit;
        std::memcpy(&unit, &block.lanes[i], sizeof unit);
        const std::uint8_t ascii = unit < 0x80 ? 0xFF : 0;
        block.lanes[i] = block.lanes[i + 1] = ascii;
    }
    return block;
#endif
}

/// Bit i set when byte i is 0x80 or above: the high bytes of loaded bytes, the bytes where a
/// compare holds.
inline unsigned top_bits(Block16 block) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(block.lanes));
#else
    unsigned bits = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        bits |= static_cast<unsigned>(block.lanes[i] >> 7) << i;
    }
    return bits;
#endif
}

/// The 16 bytes as 16 UTF-16 units at `out`, which need not be aligned.
inline void store_widened(Block16 block, char16_t* out) {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(block.lanes, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + 1,
                     _mm_unpackhi_epi8(block.lanes, _mm_setzero_si128()));
#else
    std::array<char16_t, 16> units;
    std::copy(block.lanes.begin(), block.lanes.end(), units.begin());
    std::memcpy(out, units.data(), sizeof units);
#endif
}

/// The block's eight UTF-16 units as eight bytes at `out`, each unit clamped to 0-255 as a signed
/// 16-bit value (SSE2's saturating pack).
inline void store_narrowed(Block16 block, char* out) {
#if defined(__SSE2__)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block.lanes, block.lanes));
#else
    for (std::size_t i = 0; i < 8; ++i) {
        std::int16_t unit;
        std::memcpy(&unit, &block.lanes[2 * i], sizeof unit);
        out[i] = static_cast<char>(std::clamp<std::int16_t>(unit, 0, 0xFF));
    }
#endif
}

} // namespace platform
