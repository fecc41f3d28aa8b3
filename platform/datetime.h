// Date-time: the platform's DateTime, the local time with milliseconds, and their clock.
//
// Both read one clock, which a test can set. The time zone is the C library's (TZ, then tzset).
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace platform {

/// Days since 1899-12-30 00:00:00, the fraction being the time of day.
using DateTime = double;

/// The record that GetLocalTime fills; wDayOfWeek counts from 0 on Sunday.
struct SYSTEMTIME {
    std::uint16_t wYear;
    std::uint16_t wMonth;
    std::uint16_t wDayOfWeek;
    std::uint16_t wDay;
    std::uint16_t wHour;
    std::uint16_t wMinute;
    std::uint16_t wSecond;
    std::uint16_t wMilliseconds;
};

/// The units of `time_difference`, numbered as the platform numbers them.
enum class TimeUnit { second = 8 };

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

/// The clock in use: the system clock unless a test has put another in its place.
const Clock& current_clock();
/// Puts `clock` in place of the system clock; null puts the system clock back.
void set_clock(const Clock* clock);

/// The local date and time now, to the whole second.
DateTime current_datetime();
/// The DateTime of a local date "YYYY-MM-DD", optionally followed by a space and "HH:MM:SS";
/// 0 for a text that is no such date.
DateTime to_datetime(std::string_view text);
/// The whole seconds from `start` to `end`: the day difference times 86400, plus
/// 5.787037037037037e-6, truncated toward zero into a signed 32-bit count (its lowest value when
/// out of range), handed back as a real.
double time_difference(DateTime end, DateTime start, TimeUnit unit);
/// The local date and time now, with the milliseconds of the current second.
void GetLocalTime(SYSTEMTIME* time);

} // namespace platform
