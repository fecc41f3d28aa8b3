#include "viewer/time_stamp.h"

#include "platform/datetime.h"
#include "platform/text.h"

Text unix_time_text(bool ten_digits) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    const Text millisecond_digits = to_text(static_cast<int>(local.wMilliseconds));
    const Text milliseconds =
        repeat_text(3 - text_byte_length(millisecond_digits), "0") + millisecond_digits;

    // A second reading of the clock, after the milliseconds were taken.
    const double seconds =
        time_difference(current_datetime(), to_datetime("1970-01-01 08:00:00"), TimeUnit::second);
    Text stamp = to_text(seconds) + milliseconds;

    const int length = ten_digits ? 10 : 13;
    if (ten_digits) {
        stamp = text_left(stamp, length);
    }
    while (text_byte_length(stamp) < length) {
        stamp += "0";
    }
    return stamp;
}
