// Cutting fields out of answer texts, header lines and URLs by marker search.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string_view>

namespace http {

using platform::Text;

/// The bytes between the end of the first `left_marker` at or after byte `start` and the next
/// `right_marker` after it; empty when either is missing. In both markers "#引号" (GBK
/// 23 D2 FD BA C5) stands for a double quote. A `start` of 1 or less searches from byte 1.
Text text_between(std::string_view source, std::string_view left_marker,
                  std::string_view right_marker, int start = 0, bool ignore_case = false);

/// The bytes before the occurrence of `marker` that `start` chooses: 0 the first, k > 0 the
/// first at or after byte k, -1 the last, -k (k >= 2) the last ending at or before byte n - k.
/// Empty when there is none or when it begins at byte 1.
Text text_left_of(std::string_view source, std::string_view marker, int start = 0,
                  bool ignore_case = false);

} // namespace http
