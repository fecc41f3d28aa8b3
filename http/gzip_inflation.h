// Inflation of a gzip body through the platform's gzip decoder.
#pragma once

#include "platform/types.h"

namespace http {

using platform::ByteSet;

/// Every byte that the decoder makes of `compressed`, in order; empty when it makes none. A
/// stream that fails part-way keeps what came before the failure; nothing is reported.
ByteSet gzip_decompress(const ByteSet& compressed);

} // namespace http
