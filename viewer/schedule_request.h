// The schedule-by-date request of the hidden button2.
//
// A fixed date's schedule, fetched, inflated, converted and dropped.
#pragma once

#include "platform/types.h"

namespace viewer {

using platform::Text;

/// The schedule service's URL for 2021-02-15 on port 8073, its host and umAgent from the settings.
Text schedule_by_date_url();

/// The hidden `button2`: the schedule-by-date request.
void on_button2_click();

} // namespace viewer
