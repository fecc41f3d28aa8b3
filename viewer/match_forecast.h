// The match-forecast request's URL; the request and its rows in `forecast_grid` are in viewer/ui.
#pragma once

#include "platform/types.h"

namespace viewer {

using platform::Text;

/// The match-forecast path on the forecast service's host from the settings.
Text match_forecast_url();

} // namespace viewer
