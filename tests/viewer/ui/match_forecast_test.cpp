/*
 * Checks what a double-click on an issue does: the request it posts, the reset of the forecast
 * grid and the coloured rows cut from the answer. SetUp() serves three issues and loads the
 * window, so a test starts with one GET already recorded and four rows in the schedule grid, the
 * header row included. A test then double-clicks a row; a SendWatch can look at the grids while
 * the request is leaving. Service texts are UTF-8, while grid texts and form bodies are GBK.
 */
#include "platform/codepage.h"
#include "tests/support/gzip_data.h"
#include "tests/support/send_watch.h"
#include "tests/viewer/ui/forecast_service_fixture.h"
#include "viewer/answer_cutting.h"

#include <set>

using namespace platform;
using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

namespace {

// Row 2 holds an issue of GBK characters, which the form body carries as GBK bytes.
const char* const issue_list =
    R"({"Code":0,"Data":[{"Issue":"21021","Dates":"02-13","N":9},)"
    R"({"Issue":"第22期","Dates":"02-16","N":9},{"Issue":"21023","Dates":"02-19","N":9}]})";

struct Match {
    const char* name;
    const char* score;
    const char* star_level; // UTF-8; each star is two bytes in GBK
    // The columns whose text must be red, colour value 255, in this match's row; the others must
    // have colour 0.
    std::set<int> red_columns;
};

// Star levels of 8 and 10 bytes are marked and one of 7 is not, counted in GBK: "★★★★" is 4 × 2 =
// 8. Goals must be compared as numbers, since "10" sorts before "2" as text and would turn the
// home win into an away win. "1:2:0" is read as 1 against 0, a home win, while a score of a single
// byte or none marks no result.
const Match matches[] = {
    {"a home win and a star level of 8 bytes", "2:1", "★★★★", {star_level_column, win_column}},
    {"a draw, 6 bytes", "1:1", "★★★", {draw_column}},
    {"an away win, 7 bytes", "0:3", "*******", {loss_column}},
    {"two-digit goals, 8 bytes", "10:2", "********", {star_level_column, win_column}},
    {"a score of one byte, 10 bytes", "3", "★★★★★", {star_level_column}},
    {"no score, no star level", "", "", {}},
    {"no colon reads as 0 against 0", "ab", "★", {draw_column}},
    {"several colons: first and last", "1:2:0", "★★", {win_column}},
};

// The index ends the match time, "18:00" for the first match and "18:07" for the eighth, so that
// rows in the wrong order are noticed. The MatchId behind the cut fields gives the last of them a
// key to end at.
std::string match_object(std::size_t index, const Match& match) {
    return R"({"TournamentName":"英超","MatchTime":"2021-02-13 18:0)" + std::to_string(index) +
           R"(","HomeTeamName":"纽卡斯尔","ScoreFull":")" + match.score +
           R"(","AwayTeamName":"曼城","StartLevel":")" + match.star_level +
           R"(","WinProbability":34.7,"DrawProbability":16.0,"LossProbability":49.3,"MatchId":)" +
           std::to_string(880000 + index) + "}";
}

std::string forecast_answer() {
    std::string answer =
        R"({"Code":0,"Message":"成功","Data":{"Issue":"第22期","MatchForecastList":[)";
    for (std::size_t i = 0; i < std::size(matches); ++i) {
        answer += (i == 0 ? "" : ",") + match_object(i, matches[i]);
    }
    // The list is followed by another key, so the cutting has to stop at the list's "]" and not at
    // the end of the answer.
    return answer + R"(],"UpdateTime":"2021-02-12 10:00:00"}})";
}

// The service picks its answer by these bytes, so they must be the GBK ones that the window posts,
// not the UTF-8 of the literal.
std::string body_of(const char* issue_utf8) {
    return "HashCode=" + gbk_from_utf8(issue_utf8);
}

// Dereferences the lookup unchecked, so the row and column must exist. Row 0 is the header row.
GridCell forecast_cell(int row, int column) {
    return *grid_view(viewer::ui::forecast_grid).cells().cell(row, column);
}

class MatchForecast : public ForecastServiceTest {
  protected:
    // The answers must be in place before load(), which fetches the issue list at creation. Four
    // rows are the header row and three issues; without them there would be no row to
    // double-click.
    void SetUp() override {
        ForecastServiceTest::SetUp();
        serve_forecast(json_reply(forecast_answer()));
        load(viewer::ui::main_window_form());
        ASSERT_EQ(get_unit_property(viewer::ui::schedule_grid, UnitProperty::row_count), 4);
    }

    void serve_forecast(Reply reply) {
        // Sets both answers anew but does not reload the window. Only a request for 第22期, the
        // issue in row 2, has a forecast here.
        serve(json_reply(issue_list), {{body_of("第22期"), std::move(reply)}});
    }

    static void double_click_row(int row) {
        GridView& grid = grid_view(viewer::ui::schedule_grid);
        double_click(grid.viewport(), row_point(grid, row));
    }

    /// Rows, a red mark and widths of an earlier load, which every reset must undo or keep.
    static void leave_an_earlier_load() {
        // Without these there might be no row 1 for the red mark on the next line.
        append_rows(viewer::ui::forecast_grid, 2);
        grid_set_text_color(forecast_grid, 1, 6, 1, 6, 255);
        grid_set_column_width(forecast_grid, 0, 77);
        grid_set_column_width(forecast_grid, 3, 55);
        grid_set_column_width(forecast_grid, 5, 44);
    }

    static void expect_reset_header_row() {
        static const char* const titles[] = {"赛事", "时间",      "主队",      "比分",     "客队",
                                             "星级", "胜概率(%)", "平概率(%)", "负概率(%)"};
        for (int column = 0; column < forecast_column_count; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(forecast_cell(0, column).text, gbk_from_utf8(titles[column]));
            EXPECT_EQ(forecast_cell(0, column).alignment, CellAlignment::centre);
        }
        GridView& grid = grid_view(viewer::ui::forecast_grid);
        // The reset sets the widths of columns 1 to 4, so the 55 of column 3 must be back at 30.
        // Columns 0 and 5 keep the 77 and 44 from leave_an_earlier_load(), which therefore has to
        // run first, and column 8 keeps its designed 60.
        EXPECT_EQ(grid.columnWidth(1), 100);
        EXPECT_EQ(grid.columnWidth(2), 100);
        EXPECT_EQ(grid.columnWidth(3), 30);
        EXPECT_EQ(grid.columnWidth(4), 100);
        EXPECT_EQ(grid.columnWidth(0), 77);
        EXPECT_EQ(grid.columnWidth(5), 44);
        EXPECT_EQ(grid.columnWidth(8), 60);
    }
};

// What the window shows while the request is on the wire.
struct AtSend {
    // Stays false if the watch is not called, which tells a request that was not sent from a wrong
    // state at sending.
    bool sent = false;
    bool schedule_disabled = false;
    int forecast_rows = 0;
};

// The callback keeps a reference to `seen`, so the caller declares that before the watch, which is
// then destroyed first.
SendWatch watch_sends(AtSend& seen) {
    return SendWatch([&seen] {
        seen.sent = true;
        seen.schedule_disabled =
            get_unit_property(viewer::ui::schedule_grid, UnitProperty::disabled) == 1;
        seen.forecast_rows = get_unit_property(viewer::ui::forecast_grid, UnitProperty::row_count);
    });
}

TEST_F(MatchForecast, ADoubleClickPostsTheRowsIssueWithTheBrowserHeaderBlock) {
    double_click_row(2);

    const std::vector<RecordedRequest> sent = requests();
    ASSERT_EQ(sent.size(), 2u); // the issue list, then the forecast
    const RecordedRequest& post = sent[1];
    EXPECT_EQ(post.request_line, std::string("POST ") + match_forecast_path + " HTTP/1.1");
    const std::string host = forecast_service().host_port();
    const std::vector<std::string> expected_lines = {
        "Host: " + host,
        "Connection: keep-alive",
        "Content-Length: 15",
        "Accept: text/plain, */*; q=0.01",
        "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
        "Gecko) Chrome/91.0.4472.164 Safari/537.36 Edg/91.0.864.71",
        "Content-Type: application/x-www-form-urlencoded; charset=UTF-8",
        "Origin: http://" + host,
        "Referer: http://" + host + "/",
        "Accept-Encoding: gzip, deflate",
        "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6",
    };
    EXPECT_EQ(post.header_lines, expected_lines);
    // The literal is split because a hex escape takes in every hex digit that follows: "\xDA22"
    // would be a single escape. "HashCode=" is 9 bytes and the issue 2 + 2 + 2, which makes the
    // Content-Length of 15.
    EXPECT_EQ(post.body, "HashCode=\xB5\xDA"
                         "22\xC6\xDA");
}

TEST_F(MatchForecast, ResetsTheGridThenAppendsOneColouredRowPerMatch) {
    // Gives the reset something to undo; on a fresh grid, old rows that stayed behind would go
    // unnoticed.
    leave_an_earlier_load();
    AtSend seen;
    const SendWatch watch = watch_sends(seen);

    double_click_row(2);

    ASSERT_TRUE(seen.sent);
    EXPECT_TRUE(seen.schedule_disabled);
    // One row is the header row. The user thus sees an empty forecast while waiting, not the
    // matches of the issue chosen before.
    EXPECT_EQ(seen.forecast_rows, 1) << "the earlier rows are gone before the request leaves";
    EXPECT_EQ(get_unit_property(viewer::ui::schedule_grid, UnitProperty::disabled), 0);
    expect_reset_header_row();
    // An ASSERT because the loop reads cells of every expected row, and a missing one could not be
    // looked up.
    ASSERT_EQ(get_unit_property(viewer::ui::forecast_grid, UnitProperty::row_count),
              static_cast<int>(std::size(matches)) + 1);
    for (std::size_t i = 0; i < std::size(matches); ++i) {
        const Match& match = matches[i];
        SCOPED_TRACE(match.name);
        const int row = static_cast<int>(i) + 1;
        // Probabilities are compared as the text in the answer, so "16.0" must not become "16".
        const ForecastRow expected = {gbk_from_utf8("英超"),
                                      "2021-02-13 18:0" + std::to_string(i),
                                      gbk_from_utf8("纽卡斯尔"),
                                      match.score,
                                      gbk_from_utf8("曼城"),
                                      gbk_from_utf8(match.star_level),
                                      "34.7",
                                      "16.0",
                                      "49.3"};
        for (int column = 0; column < forecast_column_count; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(forecast_cell(row, column).text, expected[column]);
            EXPECT_EQ(forecast_cell(row, column).colour,
                      match.red_columns.contains(column) ? 255u : 0u);
        }
    }
}

TEST_F(MatchForecast, AnAnswerWithoutAMatchListLeavesTheHeaderRowAlone) {
    const std::string plain = forecast_answer();
    const ByteSet compressed = gzip_member(ByteSet(plain.begin(), plain.end()));
    struct Case {
        const char* name;
        Reply answer;
    };
    // The compressed answer holds the full match list and would give eight rows if it were
    // unpacked. The redirect points back to the same path, so following it would show up as a
    // second request.
    const Case cases[] = {
        {"an error page", Reply::http(500, {"Content-Type: text/html"}, "<html>error</html>")},
        {"no match list", json_reply(R"({"Code":1,"Data":{"MatchForecastList":null}})")},
        {"an empty match list", json_reply(R"({"Code":0,"Data":{"MatchForecastList":[]}})")},
        {"a compressed answer",
         Reply::http(200, {"Content-Encoding: gzip", "Content-Type: application/json"},
                     std::string(compressed.begin(), compressed.end()))},
        {"a redirect, not followed",
         Reply::http(302, {std::string("Location: ") + match_forecast_path}, "moved")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve_forecast(c.answer);
        leave_an_earlier_load();
        // The log goes on across the passes and holds the GET from SetUp(), so the single new
        // request is measured as a difference.
        const std::size_t before = requests().size();
        AtSend seen;
        const SendWatch watch = watch_sends(seen);

        double_click_row(2);

        EXPECT_EQ(requests().size(), before + 1);
        EXPECT_TRUE(seen.schedule_disabled);
        EXPECT_EQ(get_unit_property(viewer::ui::schedule_grid, UnitProperty::disabled), 0);
        EXPECT_EQ(get_unit_property(viewer::ui::forecast_grid, UnitProperty::row_count), 1);
        expect_reset_header_row();
    }
}

TEST_F(MatchForecast, ADoubleClickOnTheHeaderRowSendsAndChangesNothing) {
    double_click_row(2);
    const std::size_t before = requests().size();
    // A width that differs from the 100 a reset would set, so that even a reset without a request
    // would be noticed.
    grid_set_column_width(viewer::ui::forecast_grid, 1, 120);

    GridView& grid = grid_view(viewer::ui::schedule_grid);
    // The header row is a widget of its own with its own viewport, so the double-click goes there
    // and not to the grid's viewport.
    double_click(grid.horizontalHeader()->viewport(), header_point(grid, 0));

    EXPECT_EQ(requests().size(), before);
    EXPECT_EQ(get_unit_property(schedule_grid, UnitProperty::disabled), 0);
    EXPECT_EQ(get_unit_property(forecast_grid, UnitProperty::row_count),
              static_cast<int>(std::size(matches)) + 1);
    EXPECT_EQ(forecast_cell(1, 0).text, gbk_from_utf8("英超"));
    EXPECT_EQ(forecast_cell(1, win_column).colour, 255u);
    EXPECT_EQ(grid_view(forecast_grid).columnWidth(1), 120);
}

TEST_F(MatchForecast, TwoDoubleClicksOnOneIssueSendTwiceAndLeaveItsRowsOnce) {
    double_click_row(2);
    double_click_row(2);

    const std::vector<RecordedRequest> sent = requests();
    // One GET from SetUp() and two POSTs. The second load clears the rows of the first, so the
    // grid ends with eight matches and not sixteen.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].body, sent[2].body);
    EXPECT_EQ(get_unit_property(viewer::ui::forecast_grid, UnitProperty::row_count),
              static_cast<int>(std::size(matches)) + 1);
}

TEST_F(MatchForecast, AnotherRowLoadsItsOwnIssue) {
    // Replaces the answers after the window has loaded its list, so the one served forecast
    // belongs to the issue in row 3. A request for any other issue would not get this match.
    serve(json_reply(issue_list),
          {{body_of("21023"),
            json_reply(R"({"MatchForecastList":[{"TournamentName":"L1","MatchTime":"t"}]})")}});
    double_click_row(3);

    const std::vector<RecordedRequest> sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body, "HashCode=21023");
    // The match lacks most of its fields and its list stands outside a "Data" object, yet it still
    // makes one row under the header row.
    EXPECT_EQ(get_unit_property(viewer::ui::forecast_grid, UnitProperty::row_count), 2);
    EXPECT_EQ(forecast_cell(1, 0).text, "L1");
}

} // namespace
