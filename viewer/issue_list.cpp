/*
 * Joins the configured host to the issue-list path, whose capital "Data" the sample service
 * compares exactly.
 */
#include "viewer/issue_list.h"

#include "viewer/settings.h"

namespace viewer {

Text issue_list_url() {
    return "http://" + settings().forecast_service_host + "/test/api/Data/GetDcIssueAndDate";
}

} // namespace viewer
