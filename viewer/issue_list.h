// The issue list: fetched at start-up into `schedule_grid`, one row per issue with its dates.
// Its handlers, `on_window_created` and `load_issue_list`, are declared with the others.
#pragma once

#include "platform/types.h"

/// The issue-list path on the forecast service's host from the settings.
Text issue_list_url();
