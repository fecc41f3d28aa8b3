// The probability column that a full-time score realises.
//
// A pure decision on the cut score, apart from the window so that it can be checked without one.
#pragma once

#include <optional>
#include <string_view>

namespace viewer {

/// The probability column (win, draw or loss) that a full-time score realises, home goals
/// before its first ":" and away goals after its last; none for a score shorter than 2 bytes.
std::optional<int> outcome_column(std::string_view score);

} // namespace viewer
