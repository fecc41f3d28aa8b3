/*
 * Joins the configured host to the match-forecast path, spelled with a lower-case "data".
 */
#include "viewer/match_forecast.h"

#include "viewer/settings.h"

namespace viewer {

Text match_forecast_url() {
    return "http://" + settings().forecast_service_host + "/test/api/data/GetDcMatchForecast";
}

} // namespace viewer
