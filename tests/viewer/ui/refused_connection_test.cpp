/*
 * Runs the main window against a forecast service port that refuses connections, and checks what
 * the grids hold afterwards. The fixture first asserts that the settings name the refusing port,
 * so a test cannot pass by talking to some other service. Each test then installs a send watch,
 * whose callback shows that a request was really attempted.
 */
#include "platform/codepage.h"
#include "tests/support/refused_port.h"
#include "tests/support/send_watch.h"
#include "tests/viewer/ui/main_window_fixture.h"
#include "viewer/settings.h"

#include <string>

using namespace platform;
using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

namespace {

// The viewer reads its settings once per process: the port stays refusing for the whole run.
const RefusedPort& forecast_service_that_refuses() {
    struct NamedPort {
        RefusedPort port;
        // The member `port` is built before this body runs, so its address can already be read
        // here.
        NamedPort() { setenv("FORECAST_SERVICE_HOST", port.host_port().c_str(), 1); }
    };
    static const NamedPort named;
    return named.port;
}

class RefusedConnection : public MainWindowTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(settings().forecast_service_host, forecast_service_that_refuses().host_port());
    }
};

TEST_F(RefusedConnection, TheWindowOpensWithTheHeaderRowOfScheduleGridAlone) {
    bool sent = false;
    // Set before the load, which itself sends the request.
    const SendWatch watch([&sent] { sent = true; });

    load(viewer::ui::main_window_form());

    EXPECT_TRUE(sent);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(get_unit_property(viewer::ui::schedule_grid, UnitProperty::row_count), 1);
}

TEST_F(RefusedConnection, AForecastLeavesTheHeaderRowAloneAndEnablesScheduleGridAgain) {
    load(viewer::ui::main_window_form());
    append_rows(viewer::ui::schedule_grid, 2);
    // Gives the forecast something to clear: the count must fall back to 1, the header row.
    append_rows(viewer::ui::forecast_grid, 3);
    bool disabled_at_send = false;
    // Sampled during the send, because the grid is enabled again once the double click returns.
    const SendWatch watch([&disabled_at_send] {
        disabled_at_send = get_unit_property(schedule_grid, UnitProperty::disabled) == 1;
    });

    GridView& grid = grid_view(schedule_grid);
    double_click(grid.viewport(), row_point(grid, 2));

    EXPECT_TRUE(disabled_at_send);
    EXPECT_EQ(get_unit_property(schedule_grid, UnitProperty::disabled), 0);
    EXPECT_EQ(get_unit_property(forecast_grid, UnitProperty::row_count), 1);
    EXPECT_EQ(grid_get_cell(forecast_grid, 0, 0), gbk_from_utf8("赛事"));
}

} // namespace
