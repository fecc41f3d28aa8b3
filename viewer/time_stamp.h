// The viewer's time stamp: the seconds since local 1970-01-01 08:00:00 and the milliseconds.
#pragma once

#include "platform/types.h"

namespace viewer {

using platform::Text;

/// The whole seconds from local 1970-01-01 08:00:00 to now in decimal, then the milliseconds of
/// the current second as three digits, filled with "0" to 13 bytes; with `ten_digits`, cut or
/// filled to 10 bytes instead. In UTC+8 it is the Unix time in milliseconds.
Text unix_time_text(bool ten_digits = false);

} // namespace viewer
