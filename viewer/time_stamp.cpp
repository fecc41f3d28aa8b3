/*
 * Joins two readings of the clock, milliseconds first and seconds second, into one digit string of
 * fixed least length.
 */
#include "viewer/time_stamp.h"

#include "platform/datetime.h"
#include "platform/text.h"

namespace viewer {

Text unix_time_text(bool ten_digits) {
    platform::SYSTEMTIME local{};
    platform::GetLocalTime(&local);
    const Text millisecond_digits = platform::to_text(static_cast<int>(local.wMilliseconds));
    // Zeros in front keep the place value: 7 becomes "007", not "7".
    const Text milliseconds =
        platform::repeat_text(3 - platform::text_byte_length(millisecond_digits), "0") +
        millisecond_digits;

    // A second reading of the clock, after the milliseconds were taken.
    const double seconds = platform::time_difference(platform::current_datetime(),
                                                     platform::to_datetime("1970-01-01 08:00:00"),
                                                     platform::TimeUnit::second);
    Text stamp = platform::to_text(seconds) + milliseconds;

    const int length = ten_digits ? 10 : 13;
    if (ten_digits) {
        // With ten digits of seconds the cut takes off just the three millisecond digits.
        stamp = platform::text_left(stamp, length);
    }
    // Ten digits of seconds and three of milliseconds make 13 bytes, so only a shorter stamp is
    // filled here.
    while (platform::text_byte_length(stamp) < length) {
        stamp += "0";
    }
    return stamp;
}

} // namespace viewer
