/*
 * Turns clock readings and date texts into day counts and measures the seconds between two of
 * them. Readings come from one replaceable clock through local_now, and current_datetime and
 * GetLocalTime each build their result from a single such snapshot. Parsed texts and clock
 * readings both end in datetime_of, so they share an origin and can be subtracted.
 */
#include "platform/datetime.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace platform {

namespace {

using namespace std::chrono;

class SystemClock final : public Clock {
  public:
    system_clock::time_point now() const override { return system_clock::now(); }
};

const SystemClock system_clock_in_place;
// Never null, as set_clock swaps null for the built-in clock, so current_clock dereferences it
// unchecked.
const Clock* clock_in_use = &system_clock_in_place;

constexpr double seconds_per_day = 86400.0;
constexpr sys_days datetime_origin = sys_days{1899y / December / 30};

// Noon on 1900-01-01 gives 2 whole days plus 43200 / 86400, so 2.5.
DateTime datetime_of(const year_month_day& date, int hour, int minute, int second) {
    const auto days = (sys_days{date} - datetime_origin).count();
    return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / seconds_per_day;
}

struct LocalNow {
    std::tm fields;
    int milliseconds;
};

LocalNow local_now() {
    const system_clock::time_point now = current_clock().now();
    // Rounding down rather than toward zero keeps the milliseconds within 0 to 999 before 1970
    // too: -0.25 s becomes second -1 and 750 ms.
    const auto whole_seconds = floor<seconds>(now);
    const std::time_t time = system_clock::to_time_t(whole_seconds);
    LocalNow local{};
    localtime_r(&time, &local.fields);
    local.milliseconds = static_cast<int>(duration_cast<milliseconds>(now - whole_seconds).count());
    return local;
}

// Reads exactly `width` decimal digits at `at`, moving `at` past them.
bool read_number(std::string_view text, std::size_t& at, std::size_t width, int& value) {
    // Needs `at` no greater than the text's size, or the unsigned subtraction wraps; the readers
    // keep this by advancing only over characters they matched.
    if (text.size() - at < width) {
        return false;
    }
    value = 0;
    for (const char c : text.substr(at, width)) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    at += width;
    return true;
}

bool read_char(std::string_view text, std::size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected) {
        return false;
    }
    ++at;
    return true;
}

} // namespace

const Clock& current_clock() {
    return *clock_in_use;
}

// Only the pointer is kept, so the caller's clock must outlive its use here.
void set_clock(const Clock* clock) {
    clock_in_use = clock != nullptr ? clock : &system_clock_in_place;
}

DateTime current_datetime() {
    // Binding to a member of the temporary keeps the whole LocalNow alive until the function
    // returns.
    const std::tm& local = local_now().fields;
    const year_month_day date{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                              day{unsigned(local.tm_mday)}};
    return datetime_of(date, local.tm_hour, local.tm_min, local.tm_sec);
}

// Widths are fixed, so "2024-1-05" fails at the month. A result of 0 is also what the valid date
// 1899-12-30 gives.
DateTime to_datetime(std::string_view text) {
    std::size_t at = 0;
    int y = 0;
    int m = 0;
    int d = 0;
    if (!read_number(text, at, 4, y) || !read_char(text, at, '-') || !read_number(text, at, 2, m) ||
        !read_char(text, at, '-') || !read_number(text, at, 2, d)) {
        return 0;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    // A bare date means midnight; anything after it must be a complete time, so even one trailing
    // space gives 0.
    if (at < text.size() &&
        (!read_char(text, at, ' ') || !read_number(text, at, 2, hour) ||
         !read_char(text, at, ':') || !read_number(text, at, 2, minute) ||
         !read_char(text, at, ':') || !read_number(text, at, 2, second) || at != text.size())) {
        return 0;
    }
    const year_month_day date{year{y}, month{unsigned(m)}, day{unsigned(d)}};
    // The calendar check refuses days such as 2023-02-29; digits alone cannot make a negative
    // number, so upper bounds suffice for the time.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return 0;
    }
    return datetime_of(date, hour, minute, second);
}

double time_difference(DateTime end, DateTime start, TimeUnit /*only seconds are asked for*/) {
    // The platform's own arithmetic: the day difference in seconds, a small guard against the
    // rounding of the day counts, then truncation toward zero into 32 bits.
    const double seconds = std::trunc((end - start) * seconds_per_day + 5.787037037037037e-6);
    constexpr auto lowest = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr auto highest = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    // Written as a negated range test so that NaN, which fails both comparisons, also takes this
    // branch.
    if (!(seconds >= lowest && seconds <= highest)) {
        return lowest; // what the processor's conversion gives for a count out of range
    }
    return seconds;
}

void GetLocalTime(SYSTEMTIME* time) {
    const LocalNow local = local_now();
    const std::tm& fields = local.fields;
    *time = SYSTEMTIME{
        .wYear = static_cast<std::uint16_t>(fields.tm_year + 1900),
        .wMonth = static_cast<std::uint16_t>(fields.tm_mon + 1),
        .wDayOfWeek = static_cast<std::uint16_t>(fields.tm_wday),
        .wDay = static_cast<std::uint16_t>(fields.tm_mday),
        .wHour = static_cast<std::uint16_t>(fields.tm_hour),
        .wMinute = static_cast<std::uint16_t>(fields.tm_min),
        .wSecond = static_cast<std::uint16_t>(fields.tm_sec),
        .wMilliseconds = static_cast<std::uint16_t>(local.milliseconds),
    };
}

} // namespace platform
