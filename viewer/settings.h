// The viewer's settings: compiled-in defaults that the environment overrides.
//
// They are the services' hosts, the forecast web site's origin and the umAgent value, read once at
// start-up.
#pragma once

#include "platform/types.h"

namespace viewer {

using platform::Text;

struct Settings {
    /// FORECAST_SERVICE_HOST: host of the issue-list and match-forecast requests, with an
    /// optional ":port".
    Text forecast_service_host;
    /// FORECAST_SITE_ORIGIN: scheme and host of the forecast web site, without a trailing "/";
    /// "http://" and the forecast service's host unless set.
    Text forecast_site_origin;
    /// SCHEDULE_SERVICE_HOST: host of the schedule service, without a port (its port is 8073).
    Text schedule_service_host;
    /// SCHEDULE_UM_AGENT: the umAgent value of the schedule-by-date query.
    Text schedule_um_agent;
};

/// The defaults point at the sample service on loopback.
inline constexpr const char* default_forecast_service_host = "127.0.0.1:18080";
inline constexpr const char* default_schedule_service_host = "127.0.0.2";
inline constexpr const char* default_schedule_um_agent = "umeng";

/// The defaults, each replaced by its environment variable when that is set and not empty.
Settings settings_from_environment();

/// The settings of the run: read from the environment at the first call, then kept.
const Settings& settings();

} // namespace viewer
