/*
 * Collects the viewer's settings from environment variables and keeps one copy for the whole run.
 */
#include "viewer/settings.h"

#include <cstdlib>

namespace viewer {

namespace {

Text from_environment(const char* name, Text fallback) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value != nullptr && *value != '\0' ? Text(value) : fallback;
}

} // namespace

Settings settings_from_environment() {
    Settings settings;
    settings.forecast_service_host =
        from_environment("FORECAST_SERVICE_HOST", default_forecast_service_host);
    settings.forecast_site_origin =
        from_environment("FORECAST_SITE_ORIGIN", "http://" + settings.forecast_service_host);
    settings.schedule_service_host =
        from_environment("SCHEDULE_SERVICE_HOST", default_schedule_service_host);
    settings.schedule_um_agent = from_environment("SCHEDULE_UM_AGENT", default_schedule_um_agent);
    return settings;
}

const Settings& settings() {
    // Initialised at the first call only, so later changes to the environment have no effect and
    // the returned reference stays valid.
    static const Settings read_once = settings_from_environment();
    return read_once;
}

} // namespace viewer
