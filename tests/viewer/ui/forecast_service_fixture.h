// The viewer's whole window against a scripted forecast service on loopback.
//
// The answers that the service gives, the requests that reached it during the test, and the issue
// rows shown.
#pragma once

#include "tests/support/loopback_server.h"
#include "tests/viewer/ui/main_window_fixture.h"
#include "viewer/answer_cutting.h"
#include "viewer/settings.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

inline constexpr const char* issue_list_path = "/test/api/Data/GetDcIssueAndDate";
inline constexpr const char* match_forecast_path = "/test/api/data/GetDcMatchForecast";

/// The loopback server of this test process. The viewer reads its settings once per process, so
/// the server lives as long as the process and names itself in FORECAST_SERVICE_HOST first.
inline LoopbackServer& forecast_service() {
    struct NamedServer {
        LoopbackServer server;
        NamedServer() { setenv("FORECAST_SERVICE_HOST", server.host_port().c_str(), 1); }
    };
    static NamedServer named;
    return named.server;
}

/// The rows of `schedule_grid` are `expected`. Reports the first row that differs only, so that a
/// fault in a long list stays readable.
inline void expect_schedule_rows(const std::vector<viewer::IssueRow>& expected) {
    ASSERT_EQ(platform::ui::get_unit_property(viewer::ui::schedule_grid,
                                              platform::ui::UnitProperty::row_count),
              static_cast<int>(expected.size()) + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const viewer::IssueRow shown{
            platform::ui::grid_get_cell(viewer::ui::schedule_grid, row, 0),
            platform::ui::grid_get_cell(viewer::ui::schedule_grid, row, 1)};
        if (shown.issue != expected[i].issue || shown.dates != expected[i].dates) {
            ADD_FAILURE() << "schedule row " << row << ": \"" << shown.issue << "\", \""
                          << shown.dates << "\" where \"" << expected[i].issue << "\", \""
                          << expected[i].dates << "\" was due";
            return;
        }
    }
}

inline Reply json_reply(std::string body) {
    return Reply::http(200, {"Content-Type: application/json; charset=utf-8"}, std::move(body));
}

class ForecastServiceTest : public MainWindowTest {
  protected:
    void SetUp() override {
        LoopbackServer& service = forecast_service();
        ASSERT_EQ(viewer::settings().forecast_service_host, service.host_port())
            << "the settings were read before the service was named";
        first_request_ = service.requests().size();
        serve(Reply::http(404), {});
    }

    /// The issue-list answer, and the forecast answer of each form body; any other request
    /// gets a 404.
    void serve(Reply issue_list, std::map<std::string, Reply> forecasts) {
        forecast_service().set_handler(
            [issue_list = std::move(issue_list),
             forecasts = std::move(forecasts)](const RecordedRequest& request) {
                if (request.method() == "GET" && request.target() == issue_list_path) {
                    return issue_list;
                }
                const auto found = forecasts.find(request.body);
                if (request.method() == "POST" && request.target() == match_forecast_path &&
                    found != forecasts.end()) {
                    return found->second;
                }
                return Reply::http(404);
            });
    }

    /// The requests that reached the service since the test began.
    std::vector<RecordedRequest> requests() const {
        std::vector<RecordedRequest> all = forecast_service().requests();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first_request_));
        return all;
    }

  private:
    std::size_t first_request_ = 0;
};
