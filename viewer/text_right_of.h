// The text after a marker, found from the end or from a given byte.
#pragma once

#include "platform/types.h"

#include <string_view>

namespace viewer {

using platform::Text;

/// Every byte of `source` after the occurrence of `marker` that `start` chooses: 0 the last, k > 0
/// the last lying wholly before the final k bytes, -k the first beginning at or after byte k.
/// Empty when there is none or when the occurrence ends the source.
Text text_right_of(std::string_view source, std::string_view marker, int start = 0,
                   bool ignore_case = false);

} // namespace viewer
