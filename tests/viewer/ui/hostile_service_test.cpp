// The whole window against a forecast service that answers with too much, with broken text,
// with compressed bytes or not at all: the grids keep their header rows, hold exactly the rows
// that the answers allow, at most an answer's row limit, and the schedule grid takes input again.
#include "platform/codepage.h"
#include "platform/curl_request_layer.h"
#include "platform/inet.h"
#include "tests/support/gzip_data.h"
#include "tests/support/seam_swap.h"
#include "tests/viewer/ui/forecast_service_fixture.h"
#include "viewer/answer_cutting.h"

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace platform;
using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Puts a libcurl layer that gives up after `receive_timeout` of silence in place for its life.
class ImpatientLayer {
  public:
    explicit ImpatientLayer(std::chrono::milliseconds receive_timeout)
        : layer_(CurlLimits{.receive_timeout = receive_timeout}) {}

  private:
    // Declared before swap_, which takes a reference to it: members are built in this order and
    // destroyed in reverse, so the swap is gone before the layer it refers to.
    CurlRequestLayer layer_;
    RequestLayerSwap swap_{layer_};
};

// An issue as the service writes it, in UTF-8.
struct Issue {
    std::string issue;
    std::string dates;
};

// The nine cut fields of a match, in column order, in UTF-8; the probabilities as JSON numbers.
using Match = std::array<std::string, forecast_column_count>;

// The answer's objects carry one more key after the cut ones, so that each cut field has a stop
// marker behind it.
std::string issue_list_answer(const std::vector<Issue>& issues) {
    // The texts are pasted in without JSON escaping, so a quote or backslash in an issue would
    // change the structure of the answer. An empty vector gives "Data":[].
    std::string answer = R"({"Code":0,"Message":"成功","Data":[)";
    for (std::size_t i = 0; i < issues.size(); ++i) {
        answer += (i == 0 ? "" : ",");
        answer += R"({"Issue":")" + issues[i].issue + R"(","Dates":")" + issues[i].dates +
                  R"(","MatchCount":9})";
    }
    return answer + "]}";
}

// Fields 6 to 8 go in without quotes, so they must be valid JSON numbers. The answer ends in
// "]}}", three bytes that half_a_forecast_then_silence counts on when it cuts the list's end off.
std::string forecast_answer(const std::vector<Match>& matches, const std::string& remark = "") {
    std::string answer = R"({"Code":0,"Data":{"MatchForecastList":[)";
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const Match& m = matches[i];
        answer += (i == 0 ? "" : ",");
        answer += R"({"TournamentName":")" + m[0] + R"(","MatchTime":")" + m[1] +
                  R"(","HomeTeamName":")" + m[2] + R"(","ScoreFull":")" + m[3] +
                  R"(","AwayTeamName":")" + m[4] + R"(","StartLevel":")" + m[5] +
                  R"(","WinProbability":)" + m[6] + R"(,"DrawProbability":)" + m[7] +
                  R"(,"LossProbability":)" + m[8] + R"(,"Remark":")" + remark + R"("})";
    }
    return answer + "]}}";
}

// Builds the expected rows from the same issues that the answer is written from. The grids hold
// GBK text while the service sends UTF-8, hence the conversion of both fields.
std::vector<IssueRow> issue_rows(const std::vector<Issue>& issues) {
    std::vector<IssueRow> rows;
    rows.reserve(issues.size());
    for (const Issue& issue : issues) {
        rows.push_back({gbk_from_utf8(issue.issue), gbk_from_utf8(issue.dates)});
    }
    return rows;
}

std::vector<ForecastRow> forecast_rows(const std::vector<Match>& matches) {
    std::vector<ForecastRow> rows;
    rows.reserve(matches.size());
    for (const Match& match : matches) {
        ForecastRow& row = rows.emplace_back();
        for (int column = 0; column < forecast_column_count; ++column) {
            row[column] = gbk_from_utf8(match[column]);
        }
    }
    return rows;
}

// The body is compressed for real and the headers say so, so a reader that ignores
// Content-Encoding sees bytes without readable markers.
Reply gzip_reply(const std::string& body) {
    const ByteSet compressed = gzip_member(ByteSet(body.begin(), body.end()));
    return Reply::http(200, {"Content-Type: application/json", "Content-Encoding: gzip"},
                       std::string(compressed.begin(), compressed.end()));
}

// Headers that promise `promised` bytes of body, then `body`, then nothing more on a connection
// that stays open.
Reply stalled_reply(const std::string& body, std::size_t promised) {
    // `promised` has to be larger than the body's size. With an equal size the answer would be
    // complete and the request would end without waiting for the timeout.
    return Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(promised) + "\r\n\r\n" + body);
}

// run() builds the key of the served forecast from this issue and double-clicks row 1 to ask for
// it, so a scenario with a forecast has to list this issue first.
const std::vector<Issue> one_issue = {{"21021", "2021-02-13 至 2021-02-15"}};

const std::vector<Match> two_matches = {
    Match{"英超", "02-13 20:30", "利物浦", "2:1", "莱斯特城", "★★★★", "45.5", "30.1", "24.4"},
    Match{"西甲", "02-14 03:00", "巴萨", "1:1", "阿拉维斯", "★★", "60", "25", "15"},
};

// What the service answers, and what the grids then hold.
struct Scenario {
    Reply issue_list{};
    /// When set, row 1 of `schedule_grid` is double-clicked and this answers its forecast.
    std::optional<Reply> forecast{};
    // Rows below the header row. Left empty, as in the scenarios that expect nothing from an
    // answer, it means that the header row stands alone.
    std::vector<IssueRow> schedule_rows{};
    std::vector<ForecastRow> forecast_rows{};
    /// When set, the request layer gives up after this much silence.
    std::optional<std::chrono::milliseconds> receive_timeout{};
};

struct Case {
    const char* name;
    // A function rather than a finished Scenario, so that an answer of many megabytes is built
    // when its case runs and released before the next one is made.
    Scenario (*make)();
};

Scenario many_issues() {
    std::vector<Issue> issues;
    // The issues run from 100000 to 199999. The expected rows are not cut, so this case holds only
    // while max_answer_rows is at least 100,000.
    for (int i = 0; i < 100'000; ++i) {
        issues.push_back({std::to_string(100'000 + i), "第" + std::to_string(i) + "期 至 02-15"});
    }
    return {.issue_list = json_reply(issue_list_answer(issues)),
            .schedule_rows = issue_rows(issues)};
}

Scenario huge_forecast() {
    // 2,000 matches, each followed by a remark of 25,200 bytes of double-byte characters and
    // braces that close nothing: an answer of 50.9 MB.
    std::string remark;
    // One repeat is 14 bytes in UTF-8, four characters of 3 bytes and two braces, so 1,800 repeats
    // make 25,200 bytes, and 2,000 matches carry 50.4 MB of remarks alone.
    for (int i = 0; i < 1'800; ++i) {
        remark += "预测{比分}";
    }
    std::vector<Match> matches;
    // The number goes into six of the nine fields, so that a lost, doubled or shifted row shows up
    // in the comparison. Match 5, for example, has the score "5:2" and the win probability 5.5.
    for (int i = 0; i < 2'000; ++i) {
        const std::string n = std::to_string(i);
        matches.push_back(Match{"联赛" + n, "02-13 " + n, "主队" + n,
                                n + ":" + std::to_string(i % 3), "客队" + n, "★★★★", n + ".5", "30",
                                "20"});
    }
    const std::string answer = forecast_answer(matches, remark);
    EXPECT_GE(answer.size(), 50'000'000u);
    return {.issue_list = json_reply(issue_list_answer(one_issue)),
            .forecast = json_reply(answer),
            .schedule_rows = issue_rows(one_issue),
            .forecast_rows = forecast_rows(matches)};
}

// A list of `pieces` empty objects: two bytes of "}," make a row, 20 MB ten million of them.
std::string empty_objects(std::string_view list_start, int pieces) {
    std::string answer(list_start);
    // The loop appends 3 bytes for each object but the last, so this room keeps it from
    // reallocating while the text grows to megabytes. The cast comes first so that the product is
    // computed in std::size_t.
    answer.reserve(answer.size() + 3 * static_cast<std::size_t>(pieces) + 4);
    // Starts at 1 because the last object is added after the loop, without a comma: 3 pieces give
    // "{},{},{}". A count of 0 would still give one object.
    for (int i = 1; i < pieces; ++i) {
        answer += "{},";
    }
    return answer + "{}]}}";
}

Scenario issue_list_of_empty_objects() {
    const std::string answer = empty_objects(R"({"Code":0,"Data":[)", 7'000'000);
    // 7,000,000 objects of 3 bytes, less the last comma, are 20,999,999 bytes before the start and
    // end of the text are added.
    EXPECT_GE(answer.size(), 20'000'000u);
    // An object without the wanted keys still makes a row, with empty cells, so the grid fills
    // with blank rows until the limit stops it.
    return {.issue_list = json_reply(answer),
            .schedule_rows = std::vector<IssueRow>(max_answer_rows)};
}

Scenario forecast_of_empty_objects() {
    const std::string answer =
        empty_objects(R"({"Code":0,"Data":{"MatchForecastList":[)", 7'000'000);
    return {.issue_list = json_reply(issue_list_answer(one_issue)),
            .forecast = json_reply(answer),
            .schedule_rows = issue_rows(one_issue),
            .forecast_rows = std::vector<ForecastRow>(max_answer_rows)};
}

Scenario more_issues_than_one_answer_gives() {
    std::vector<Issue> issues;
    // Goes 50,000 issues past the limit. The numbered texts show which rows were kept: the
    // expected rows are the first max_answer_rows, so cutting must stop there and not drop the
    // earlier ones.
    for (int i = 0; i < static_cast<int>(max_answer_rows) + 50'000; ++i) {
        issues.push_back({std::to_string(i), "d" + std::to_string(i)});
    }
    std::vector<IssueRow> shown = issue_rows(issues);
    shown.resize(max_answer_rows);
    return {.issue_list = json_reply(issue_list_answer(issues)), .schedule_rows = shown};
}

// Each maximal invalid stretch becomes one substitute, "?" in GBK; the bytes around it, markers
// included, stay as they are.
Scenario invalid_utf8_issue_list() {
    // E4 before "[" is a cut-off character and becomes one "?", while the "[" still opens the
    // list. FF gives one "?", and so does E4 B8, the valid start of an unfinished character. C0 AF
    // gives two because neither byte can begin a character. ED cannot be followed by A0, nor F4 by
    // 90, so those stretches count byte by byte and give three and four. The final E4 B8 AD is a
    // valid 中.
    const std::string answer = "{\"Data\":\xE4["
                               R"({"Issue":"21)"
                               "\xFF"
                               R"(","Dates":")"
                               "\xE4\xB8"
                               R"(","N":9},)"
                               R"({"Issue":")"
                               "\xC0\xAF"
                               R"(","Dates":"a)"
                               "\xED\xA0\x80z"
                               R"(","N":9},)"
                               R"({"Issue":")"
                               "\xF4\x90\x80\x80"
                               R"(","Dates":")"
                               "\xE4\xB8\xAD"
                               R"(","N":9}]})";
    return {.issue_list = json_reply(answer),
            .schedule_rows = {{"21?", "?"}, {"??", "a???z"}, {"????", gbk_from_utf8("中")}}};
}

// The s suffixes matter: they make std::string literals that keep their length, where a plain
// literal would lose the part behind the zero byte before it was even sent. No row is expected,
// not even for the complete issue 21021, because its list has no end.
Scenario zero_byte_in_issue_list() {
    // The text ends at the zero byte, before the list's "]".
    return {.issue_list = json_reply(R"({"Data":[{"Issue":"21021","Dates":"02-13","N":9},)"s +
                                     "{\"Issue\":\"21\0\",\"Dates\":\"02-16\",\"N\":9}]}"s)};
}

// Read byte by byte, "皚," would look like "}," in GBK and end its object early, and 癩 would look
// like the end of the list. Both issues must come out whole, which needs a search that steps over
// full characters.
Scenario markers_inside_double_byte_characters() {
    // In GBK 癩 is B0 5D and 皚 is B0 7D: their second bytes are no "]" and no "}".
    const std::vector<Issue> issues = {{"癩21021", "皚,02-13"}, {"21022", "02-16癩"}};
    return {.issue_list = json_reply(issue_list_answer(issues)),
            .schedule_rows = issue_rows(issues)};
}

Scenario gzip_issue_list() {
    const std::vector<Issue> issues = {{"21021", "02-13"}, {"21022", "02-16"}, {"21023", "02-19"}};
    Reply reply = gzip_reply(issue_list_answer(issues));
    // The scenario expects no rows because the bytes are cut as they arrive, without being
    // unpacked. A chance "[" among them could look like the start of a list, so its absence is
    // checked first.
    EXPECT_EQ(reply.pieces.front().find('['), std::string::npos)
        << "the compressed bytes themselves hold a list";
    return {.issue_list = std::move(reply)};
}

// The list is plain so that there is a row to double-click. The forecast would give two rows if it
// were unpacked, but the expected grid has its titles alone.
Scenario gzip_forecast() {
    return {.issue_list = json_reply(issue_list_answer(one_issue)),
            .forecast = gzip_reply(forecast_answer(two_matches)),
            .schedule_rows = issue_rows(one_issue)};
}

Scenario issue_list_headers_then_silence() {
    // Not one of the 1,000 promised bytes arrives, so the request ends after 300 ms of silence
    // with an empty body and no rows.
    return {.issue_list = stalled_reply("", 1'000), .receive_timeout = 300ms};
}

Scenario issue_list_then_silence() {
    // The list arrives whole, the rest of the answer never does.
    const std::vector<Issue> issues = {{"21021", "02-13"}, {"21022", "02-16"}};
    std::string answer = issue_list_answer(issues);
    // Drops the final "}", which leaves the list's "]" as the last byte sent. The request still
    // fails by timeout, yet both rows are expected: what arrived before the silence is cut like a
    // full answer.
    answer.pop_back();
    return {.issue_list = stalled_reply(answer, answer.size() + 1'000),
            .schedule_rows = issue_rows(issues),
            .receive_timeout = 300ms};
}

Scenario forecast_headers_then_silence() {
    return {.issue_list = json_reply(issue_list_answer(one_issue)),
            .forecast = stalled_reply("", 1'000),
            .schedule_rows = issue_rows(one_issue),
            .receive_timeout = 300ms};
}

Scenario half_a_forecast_then_silence() {
    // Whole objects arrive, the "]" that ends their list does not.
    const std::string answer = forecast_answer(two_matches);
    // Takes off "]}}". The promised length is that of the full answer, so just these 3 bytes are
    // awaited. Both matches are there, but a list without its end gives no rows.
    const std::string half = answer.substr(0, answer.size() - 3);
    return {.issue_list = json_reply(issue_list_answer(one_issue)),
            .forecast = stalled_reply(half, answer.size()),
            .schedule_rows = issue_rows(one_issue),
            .receive_timeout = 300ms};
}

std::vector<Text> forecast_titles() {
    std::vector<Text> titles;
    for (const char* title :
         {"赛事", "时间", "主队", "比分", "客队", "星级", "胜概率(%)", "平概率(%)", "负概率(%)"}) {
        titles.push_back(gbk_from_utf8(title));
    }
    return titles;
}

std::vector<Text> header_row(ControlRef grid, int columns) {
    std::vector<Text> cells;
    for (int column = 0; column < columns; ++column) {
        cells.push_back(grid_get_cell(grid, 0, column));
    }
    return cells;
}

// Row 0 is the header row, so expected[0] belongs to grid row 1 and the row count is one more than
// the expected size. A wrong count ends this function but not run(), which goes on to close the
// window.
void expect_forecast_rows(const std::vector<ForecastRow>& expected) {
    ASSERT_EQ(get_unit_property(viewer::ui::forecast_grid, UnitProperty::row_count),
              static_cast<int>(expected.size()) + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        for (int column = 0; column < forecast_column_count; ++column) {
            const Text shown = grid_get_cell(viewer::ui::forecast_grid, row, column);
            if (shown != expected[i][column]) {
                // Stops at the first difference, since one shifted row in a long list would
                // otherwise report thousands of cells.
                ADD_FAILURE() << "forecast row " << row << ", column " << column << ": \"" << shown
                              << "\" where \"" << expected[i][column] << "\" was due";
                return;
            }
        }
    }
}

class HostileService : public ForecastServiceTest {
  protected:
    // Plays one scenario from a new window to a closed one. The answers must be served and the
    // layer swapped before load(), because the form's creation handler already requests the issue
    // list.
    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        const Scenario scenario = c.make();
        std::map<std::string, Reply> forecasts;
        if (scenario.forecast) {
            // The key is the form body that the double-click posts, "HashCode=21021". The issue is
            // plain ASCII, so it needs no conversion to GBK here.
            forecasts.emplace("HashCode=" + one_issue[0].issue, *scenario.forecast);
        }
        serve(scenario.issue_list, std::move(forecasts));
        // Stays empty when there is no timeout, which leaves the usual layer in place. Declared at
        // this level, it lasts until run() returns, after the window has been closed.
        std::optional<ImpatientLayer> layer;
        if (scenario.receive_timeout) {
            layer.emplace(*scenario.receive_timeout);
        }

        load(viewer::ui::main_window_form());
        EXPECT_TRUE(window->isVisible());
        // The titles are written by the double-click and not at creation, so without one the nine
        // header cells are still empty. With one they must be there even if the answer gives no
        // rows.
        if (scenario.forecast) {
            GridView& schedule = grid_view(viewer::ui::schedule_grid);
            double_click(schedule.viewport(), row_point(schedule, 1));
            EXPECT_EQ(header_row(viewer::ui::forecast_grid, forecast_column_count),
                      forecast_titles());
        } else {
            EXPECT_EQ(header_row(viewer::ui::forecast_grid, forecast_column_count),
                      std::vector<Text>(forecast_column_count));
        }

        EXPECT_EQ(header_row(viewer::ui::schedule_grid, 2), std::vector<Text>(2));
        expect_schedule_rows(scenario.schedule_rows);
        expect_forecast_rows(scenario.forecast_rows);
        // The grid is disabled while a forecast is requested. It must take input again after a
        // timeout or a useless answer too, or the user could ask for nothing more.
        EXPECT_EQ(get_unit_property(viewer::ui::schedule_grid, UnitProperty::disabled), 0);
        // Several cases share one fixture, so the window has to go before the next case loads its
        // own and counts rows from a fresh grid.
        close_main_window();
    }
};

TEST_F(HostileService, LongAnswersFillTheGridsToTheLastRow) {
    static const Case cases[] = {
        {"a list of 100,000 issues", many_issues},
        {"a forecast answer of 50 MB", huge_forecast},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST_F(HostileService, AnAnswerGivesAtMostItsRowLimitAndShowsTheRowsBeforeIt) {
    static const Case cases[] = {
        {"an issue list of 20 MB of empty objects", issue_list_of_empty_objects},
        {"a forecast answer of 20 MB of empty objects", forecast_of_empty_objects},
        {"an issue list of more issues than the limit", more_issues_than_one_answer_gives},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST_F(HostileService, BrokenAnswersGiveTheRowsTheirTextAllows) {
    static const Case cases[] = {
        {"invalid UTF-8 in the issue list", invalid_utf8_issue_list},
        {"a zero byte inside the issue list", zero_byte_in_issue_list},
        {"markers inside double-byte characters", markers_inside_double_byte_characters},
        {"a gzip issue list", gzip_issue_list},
        {"a gzip forecast", gzip_forecast},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

// Each case waits out its 300 ms, and the outcome depends on whether the end of the list came
// before the silence.
TEST_F(HostileService, AnswersThatNeverEndGiveWhatArrivedOnceTheLayerGivesUp) {
    static const Case cases[] = {
        {"issue list: headers, then silence", issue_list_headers_then_silence},
        {"issue list: the list, then silence", issue_list_then_silence},
        {"forecast: headers, then silence", forecast_headers_then_silence},
        {"forecast: whole objects without the list's end, then silence",
         half_a_forecast_then_silence},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

} // namespace
