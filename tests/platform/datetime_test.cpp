/*
 * Checks the conversion of date text to fractional days, the count of seconds between two such
 * values, and the local time taken from a replaceable clock. Tables of rows drive the first three
 * tests, with SCOPED_TRACE naming the failing row. The local time test puts a time zone and a
 * fixed clock in place for one row at a time and reads the same instant through both
 * current_datetime and GetLocalTime. The last test checks that the earlier clock returns once a
 * fixed one goes out of scope.
 */
#include "platform/datetime.h"
#include "tests/support/fixed_clock.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace {

// The seconds are summed as integers but divided by a double, so the fraction survives: 09:46:40
// is 35200 / 86400.0, about 0.4074.
constexpr double day_fraction(int hour, int minute, int second) {
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

TEST(ToDatetime, CountsDaysSinceTheEndOf1899) {
    static const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1899-12-30 00:00:00", 0},
        {"1899-12-31", 1},
        {"1970-01-01 00:00:00", 25569},
        {"1970-01-01 08:00:00", 25569 + day_fraction(8, 0, 0)},
        {"2001-09-09 09:46:40", 37143 + day_fraction(9, 46, 40)},
        {"2021-02-15", 44242},
        {"2024-02-29 23:59:59", 45351 + day_fraction(23, 59, 59)},
        // Texts that are no date.
        {"", 0},
        {"not a date", 0},
        {"2021-13-01", 0},
        {"2021-02-30", 0},
        {"2021-02-15 24:00:00", 0},
        {"2021-02-15 -1:00:00", 0},
        {"2021-02-15 08:00", 0},
        {"2021-02-15T08:00:00", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_DOUBLE_EQ(to_datetime(row.text), row.expected);
    }
}

TEST(TimeDifference, CountsWholeSecondsIntoThirtyTwoBits) {
    // With 08:00 as the start, the expected counts equal Unix time read on a UTC+8 clock:
    // 2001-09-09 09:46:40 gives 1000000000.
    const DateTime start = to_datetime("1970-01-01 08:00:00");
    static const struct {
        const char* name;
        const char* end;
        double expected;
    } cases[] = {
        {"equal", "1970-01-01 08:00:00", 0},
        {"one second", "1970-01-01 08:00:01", 1},
        {"nine digits", "2001-09-09 09:46:39", 999999999},
        {"ten digits", "2001-09-09 09:46:40", 1000000000},
        {"the last 32-bit second", "2038-01-19 11:14:07", 2147483647},
        {"out of range", "2038-01-19 11:14:08", -2147483648.0},
        // The guard is added before truncation toward zero, so a negative count loses a second.
        {"five seconds before", "1970-01-01 07:59:55", -4},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(time_difference(to_datetime(row.end), start, TimeUnit::second), row.expected);
    }
}

TEST(LocalTime, FollowsTheClockAndTheTimeZone) {
    static const struct {
        const char* name;
        // A POSIX zone string, whose offset counts westward: CST-8 is eight hours ahead of UTC and
        // EST5 five behind.
        const char* zone;
        // The value -1 has to round down, not toward zero: second -1 plus 999 ms, hence 23:59:59
        // on the day before.
        std::int64_t unix_milliseconds;
        const char* local;
        // Counted from Sunday as 0, as in wDayOfWeek.
        int day_of_week;
        int milliseconds;
    } cases[] = {
        {"UTC+8", "CST-8", 1000000000789, "2001-09-09 09:46:40", 0, 789},
        {"UTC", "UTC0", 1000000000007, "2001-09-09 01:46:40", 0, 7},
        {"UTC-5, the day before", "EST5", 1000000000000, "2001-09-08 20:46:40", 6, 0},
        {"UTC+5:30", "IST-5:30", 1613347200999, "2021-02-15 05:30:00", 1, 999},
        {"before 1970", "UTC0", -1, "1969-12-31 23:59:59", 3, 999},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ScopedTimeZone zone(row.zone);
        const FixedClock clock(row.unix_milliseconds);

        // The seconds are whole: the milliseconds never reach the DateTime.
        EXPECT_DOUBLE_EQ(current_datetime(), to_datetime(row.local));

        SYSTEMTIME now{};
        GetLocalTime(&now);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth,
                      now.wDay, now.wHour, now.wMinute, now.wSecond);
        EXPECT_EQ(std::string(text), row.local);
        EXPECT_EQ(now.wDayOfWeek, row.day_of_week);
        EXPECT_EQ(now.wMilliseconds, row.milliseconds);
    }
}

TEST(ClockSeam, TheSystemClockIsBackAfterATestClock) {
    const Clock& system = current_clock();
    {
        const FixedClock clock(0);
        EXPECT_EQ(&current_clock(), &clock);
    }
    EXPECT_EQ(&current_clock(), &system);
    // 2020-09-13 12:26:40 UTC: any machine running this is later.
    EXPECT_GT(current_datetime(), to_datetime("2020-09-13 12:26:40"));
}

} // namespace
