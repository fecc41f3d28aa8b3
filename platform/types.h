// The value types every layer shares: GBK texts, byte sets and 1-based text arrays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// GBK bytes (code page 936); never holds a zero byte. Positions are 1-based byte positions.
using Text = std::string;

/// Counted bytes; may hold zero bytes.
using ByteSet = std::vector<std::uint8_t>;

/// Texts read through the checked 1-based accessor `text_array_at`.
using TextArray = std::vector<Text>;

/// Element `index` (1-based) of `items`; an index outside 1..size is the platform's runtime error.
const Text& text_array_at(const TextArray& items, int index);

} // namespace platform
