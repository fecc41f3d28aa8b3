// Inflation of a gzip body through the platform's gzip decoder.
#pragma once

#include "platform/types.h"

#include <cstddef>

namespace http {

using platform::ByteSet;

/// The most bytes one inflation gives, well above any real answer.
inline constexpr std::size_t max_inflated_size = std::size_t{256} << 20;

/// Every byte that the decoder makes of `compressed`, in order; empty when it makes none. A
/// stream that fails part-way keeps what came before the failure; nothing is reported. Inflation
/// stops at `max_output` bytes, which are the result then, as for a stream that fails there.
ByteSet gzip_decompress(const ByteSet& compressed, std::size_t max_output = max_inflated_size);

} // namespace http
