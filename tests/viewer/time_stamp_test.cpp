/*
 * Checks the time stamp text under a fixed clock and a chosen time zone, in its full and its
 * ten-character form.
 */
#include "tests/support/fixed_clock.h"
#include "viewer/time_stamp.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace viewer;

namespace {

TEST(UnixTimeText, SecondsSinceLocalEightOClockThenThreeDigitsOfMilliseconds) {
    static const struct {
        const char* name;
        const char* zone;
        std::int64_t unix_milliseconds;
        const char* stamp;
        const char* ten_digits;
    } cases[] = {
        {"UTC+8 gives the Unix time", "CST-8", 1613347200045, "1613347200045", "1613347200"},
        {"7 ms keeps its zeros", "CST-8", 1613347200007, "1613347200007", "1613347200"},
        {"0 ms", "CST-8", 1613347200000, "1613347200000", "1613347200"},
        {"999 ms", "CST-8", 1613347200999, "1613347200999", "1613347200"},
        // Before local 2001-09-09 09:46:40 the count has nine digits.
        {"nine-digit seconds", "CST-8", 999999999745, "9999999997450", "9999999997"},
        {"ten digits from the first ten-digit second", "CST-8", 1000000000000, "1000000000000",
         "1000000000"},
        {"UTC is eight hours ahead of the count", "UTC0", 1613347200007, "1613318400007",
         "1613318400"},
        {"UTC-5", "EST5", 1613347200007, "1613300400007", "1613300400"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The zone and the clock must both be in place before the calls below, and they last for
        // one row.
        const ScopedTimeZone zone(row.zone);
        const FixedClock clock(row.unix_milliseconds);
        EXPECT_EQ(unix_time_text(), row.stamp);
        EXPECT_EQ(unix_time_text(false), row.stamp);
        EXPECT_EQ(unix_time_text(true), row.ten_digits);
    }
}

} // namespace
