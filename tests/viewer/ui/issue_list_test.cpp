/*
 * Loads the viewer's real form against a local forecast service and checks how the issue list gets
 * into the schedule grid. Each test first sets the answers with serve(), then calls load(), whose
 * creation handler sends the GET and cuts the answer into rows before the window is shown. The
 * recorded requests and the grid's rows are then compared with what the answer allows. The answers
 * are UTF-8, the grid's texts GBK.
 */
#include "platform/codepage.h"
#include "tests/support/send_watch.h"
#include "tests/viewer/ui/forecast_service_fixture.h"
#include "viewer/answer_cutting.h"
#include "viewer/ui/handlers.h"

#include <QPushButton>

using namespace platform;
using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

namespace {

using IssueList = ForecastServiceTest;

// Three objects whose list a "]" in the third one's dates ends; the second has no key after its
// dates.
const char* const three_issues =
    R"({"Code":0,"Message":"成功","Data":[)"
    R"({"Issue":"21021","Dates":"2021-02-13 至 2021-02-15","MatchCount":9},)"
    R"({"Issue":"21022","Dates":"2021-02-16 至 2021-02-18"},)"
    R"({"Issue":"21023","Dates":"02-19]02-22","MatchCount":9},)"
    R"({"Issue":"21024","Dates":"2021-02-23 至 2021-02-25","MatchCount":9}]})";

TEST_F(IssueList, IsFetchedBeforeTheWindowIsShownAndFillsScheduleGrid) {
    serve(json_reply(three_issues), {});
    // Starts as true so that the check below fails if the watch is never called.
    bool shown_at_send = true;
    SendWatch watch([&] { shown_at_send = window_widget(main_window)->isVisible(); });

    load(viewer::ui::main_window_form());

    EXPECT_FALSE(shown_at_send);
    EXPECT_TRUE(window->isVisible());
    // The view's model leaves the header row out, so three issues are 3 rows here, whereas
    // UnitProperty::row_count would count 4.
    EXPECT_EQ(grid_view(viewer::ui::schedule_grid).model()->rowCount(), 3)
        << "the window is shown with the list in the grid's view";
    const std::vector<RecordedRequest> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].request_line, std::string("GET ") + issue_list_path + " HTTP/1.1");
    const std::string host = forecast_service().host_port();
    const std::vector<std::string> expected_lines = {
        "Host: " + host,
        "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
        "Accept: */*",
        "Referer: http://" + host + issue_list_path,
        "Accept-Language: zh-cn",
    };
    // Comparing whole vectors also fixes the order of the header lines and rules out extra ones.
    EXPECT_EQ(sent[0].header_lines, expected_lines);
    EXPECT_TRUE(sent[0].body.empty());
    // The dates of 21022 have no key behind them to mark their end, so the cell stays empty. The
    // list ends at the "]" in "02-19]02-22", which leaves the dates of 21023 without an end as
    // well and puts 21024 outside the list.
    expect_schedule_rows({
        {"21021", gbk_from_utf8("2021-02-13 至 2021-02-15")},
        {"21022", ""},
        {"21023", ""},
    });
}

TEST_F(IssueList, AnAnswerWithoutAListLeavesTheHeaderRowAlone) {
    struct Case {
        const char* name;
        Reply answer;
    };
    const Case cases[] = {
        {"an error page", Reply::http(500, {"Content-Type: text/html"}, "<html>[error</html>")},
        {"an empty list", json_reply(R"({"Code":0,"Data":[]})")},
        {"no list", json_reply(R"({"Code":0,"Data":null})")},
        {"a list that never closes", json_reply(R"({"Data":[{"Issue":"21021","Dates":"x",)")},
        {"an empty body", Reply::http(200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the window of the pass before, so that the row count of 1, the header row, is
        // that of a newly created grid.
        close_main_window();
        serve(c.answer, {});
        load(viewer::ui::main_window_form());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(get_unit_property(viewer::ui::schedule_grid, UnitProperty::row_count), 1);
    }
}

TEST_F(IssueList, TheHiddenButtonAppendsTheListAgain) {
    serve(json_reply(three_issues), {});
    load(viewer::ui::main_window_form());

    // click() works on a hidden button as long as it is enabled. Unlike a double-click on the
    // schedule grid, which resets the forecast grid first, this adds to the rows already there.
    qobject_cast<QPushButton*>(unit_widget(viewer::ui::issue_list_button))->click();

    EXPECT_EQ(requests().size(), 2u);
    const IssueRow first{"21021", gbk_from_utf8("2021-02-13 至 2021-02-15")};
    expect_schedule_rows(
        {first, {"21022", ""}, {"21023", ""}, first, {"21022", ""}, {"21023", ""}});
}

} // namespace
