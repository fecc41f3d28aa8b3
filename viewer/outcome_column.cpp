/*
 * Turns a score's text into the index of the grid column for its result, by comparing the two goal
 * counts as numbers.
 */
#include "viewer/outcome_column.h"

#include "http/text_cutting.h"
#include "platform/text.h"
#include "viewer/answer_cutting.h"
#include "viewer/text_right_of.h"

namespace viewer {

namespace {

constexpr double tolerance = 0.0000001;

} // namespace

std::optional<int> outcome_column(std::string_view score) {
    if (platform::text_byte_length(score) < 2) {
        return std::nullopt;
    }
    const double home = platform::to_number(http::text_left_of(score, ":"));
    const double away = platform::to_number(text_right_of(score, ":"));
    // For "2:1" the difference is 1, which gives win_column; "1:1" passes both tests and ends at
    // draw_column.
    if (home - away > tolerance) {
        return win_column;
    }
    if (home - away < -tolerance) {
        return loss_column;
    }
    return draw_column;
}

} // namespace viewer
