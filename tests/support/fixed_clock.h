// A clock that stands still for one test, and a time zone set for one test.
#pragma once

#include "platform/datetime.h"
#include "tests/support/seam_swap.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

/// Stands in for the system clock from construction to destruction.
class FixedClock final : public platform::Clock {
  public:
    explicit FixedClock(std::chrono::system_clock::time_point at) : at_(at), swap_(*this) {}
    /// `unix_milliseconds` after 1970-01-01 00:00:00 UTC.
    explicit FixedClock(std::int64_t unix_milliseconds)
        : FixedClock(
              std::chrono::system_clock::time_point{std::chrono::milliseconds{unix_milliseconds}}) {
    }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    std::chrono::system_clock::time_point now() const override { return at_; }

  private:
    std::chrono::system_clock::time_point at_;
    ClockSwap swap_;
};

/// Sets TZ (a POSIX zone such as "CST-8") for its lifetime, then puts the old value back.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> old_;
};
