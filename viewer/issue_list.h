// The issue-list request's URL; the request and its rows in `schedule_grid` are in viewer/ui.
#pragma once

#include "platform/types.h"

namespace viewer {

using platform::Text;

/// The issue-list path on the forecast service's host from the settings.
Text issue_list_url();

} // namespace viewer
