/*
 * Checks which probability column, if any, a score text selects, from a table that runs from
 * ordinary scores to malformed ones. An empty optional means that no column is chosen, which is
 * the result for texts shorter than two bytes.
 */
#include "platform/codepage.h"
#include "viewer/answer_cutting.h"
#include "viewer/outcome_column.h"

#include <gtest/gtest.h>
#include <optional>

using namespace platform;
using namespace viewer;

namespace {

TEST(OutcomeColumn, MarksTheProbabilityOfTheOutcomeThatTheScoreRealised) {
    struct Case {
        const char* name;
        Text score;
        std::optional<int> expected;
    };
    // In "3:9:1" the 9 is ignored and 3 is compared with 1, a home win; "1:0:4" compares 1 with 4.
    // The last three cases bracket the tolerance: a difference of 0.00000001 is a draw, one of
    // 0.000001 is not.
    const Case cases[] = {
        {"a home win", "2:1", win_column},
        {"a draw", "1:1", draw_column},
        {"an away win", "0:3", loss_column},
        {"goals of two digits compare as numbers", "10:2", win_column},
        {"the empty score", "", std::nullopt},
        {"a score of one byte", "3", std::nullopt},
        {"a lone colon", ":", std::nullopt},
        {"two bytes without a colon read as 0 against 0", "ab", draw_column},
        {"home goals before the first colon, away after the last", "3:9:1", win_column},
        {"several colons the other way", "1:0:4", loss_column},
        {"spaces before the goals", " 2: 3", loss_column},
        {"full-width digits", gbk_from_utf8("２:１"), win_column},
        {"a difference within the tolerance is a draw", "1.00000001:1", draw_column},
        {"a difference beyond the tolerance", "1.000001:1", win_column},
        {"a difference beyond the tolerance the other way", "1:1.000001", loss_column},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome_column(c.score), c.expected);
    }
}

} // namespace
