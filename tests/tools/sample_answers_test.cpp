/*
 * Calls the sample service's answer function directly, without a socket, and inspects the raw HTTP
 * bytes it returns. The fixture's tests use a temporary folder of short marker texts, so a body
 * shows which file it came from. The last test instead reads the service's real data and runs it
 * through the viewer's own cutting routines, which ties the shipped samples to what the viewer can
 * parse.
 */
#include "http/code_page_conversion.h"
#include "http/gzip_inflation.h"
#include "tools/sample_service/sample_answers.h"
#include "viewer/answer_cutting.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace http;
using namespace viewer;

namespace {

// A data folder of the test's own, so that the sample files may change without this test.
class SampleAnswers : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("sample-answers-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        write("issues.json", "issues");
        write("forecast-21021.json", "forecast 21021");
        // Both answer tests ask for "../secret" and expect an empty list instead of this text.
        write("secret.json", "secret");
        write("schedule-2021-02-15.json", "schedule of the day");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // request reads it.
    void write(const char* name, const char* text) const { std::ofstream(folder_ / name) << text; }

    std::filesystem::path folder_;
};

// Fills only the request line and the body; the other fields keep their defaults, so the answers
// tested here must not depend on headers.
RecordedRequest request(const std::string& request_line, const std::string& body = {}) {
    RecordedRequest recorded;
    recorded.request_line = request_line + " HTTP/1.1";
    recorded.body = body;
    return recorded;
}

TEST_F(SampleAnswers, AnswerEachPathFromItsFile) {
    struct Case {
        const char* name;
        RecordedRequest request;
        int status;
        std::string body; // empty: any body
    };
    // An issue without a file, or a body without `HashCode`, is still a 200 with an empty forecast
    // list; 404 is for a wrong method or path. Paths are case-sensitive: the forecast answers
    // under "data" but not under "Data".
    const Case cases[] = {
        {"the issue list", request("GET /test/api/Data/GetDcIssueAndDate"), 200, "issues"},
        {"a known issue", request("POST /test/api/data/GetDcMatchForecast", "HashCode=21021"), 200,
         "forecast 21021"},
        {"an unknown issue", request("POST /test/api/data/GetDcMatchForecast", "HashCode=1"), 200,
         ""},
        {"a body that tries to leave the folder",
         request("POST /test/api/data/GetDcMatchForecast", "HashCode=../secret"), 200, ""},
        {"no issue at all", request("POST /test/api/data/GetDcMatchForecast", "x=21021"), 200, ""},
        {"the issue list by POST", request("POST /test/api/Data/GetDcIssueAndDate"), 404, ""},
        {"the forecast path in the other case",
         request("POST /test/api/Data/GetDcMatchForecast", "HashCode=21021"), 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = sample_answer(c.request, folder_);
        // Must hold before `pieces[0]` is read, hence an assertion that stops the test.
        ASSERT_EQ(reply.pieces.size(), 1u);
        const std::string& bytes = reply.pieces[0];
        EXPECT_TRUE(bytes.starts_with("HTTP/1.1 " + std::to_string(c.status) + " "));
        // The body starts after the blank line, whose search string is 4 bytes long.
        const std::string body = bytes.substr(bytes.find("\r\n\r\n") + 4);
        if (!c.body.empty()) {
            EXPECT_EQ(body, c.body);
        } else if (c.status == 200) {
            // An expected 200 without a fixed text must at least carry the empty list; the body of
            // a 404 is left unchecked.
            EXPECT_NE(body.find(R"("MatchForecastList":[])"), std::string::npos) << body;
        }
    }
}

TEST_F(SampleAnswers, ScheduleAnswersAreGzipBodiesOfTheQueriedDate) {
    struct Case {
        const char* name;
        const char* target;
        std::string plain;
    };
    // The first target has other parameters around `date`, so the date must be found by its name
    // and not by its position. The remaining targets fall back to one fixed empty list.
    const Case cases[] = {
        {"the date of the file", "/phone/scheduleByDate.aspx?subversion=3&date=2021-02-15&kind=0",
         "schedule of the day"},
        {"a date without a file", "/phone/scheduleByDate.aspx?date=2021-02-16", R"({"List":[]})"},
        {"a date that tries to leave the folder", "/phone/scheduleByDate.aspx?date=../secret",
         R"({"List":[]})"},
        {"no query", "/phone/scheduleByDate.aspx", R"({"List":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = sample_answer(request(std::string("GET ") + c.target), folder_);
        ASSERT_EQ(reply.pieces.size(), 1u);
        const std::string& bytes = reply.pieces[0];
        EXPECT_TRUE(bytes.starts_with("HTTP/1.1 200 "));
        // The line ends on both sides make this match a complete header line.
        EXPECT_NE(bytes.find("\r\nContent-Encoding: gzip\r\n"), std::string::npos);
        const std::string body = bytes.substr(bytes.find("\r\n\r\n") + 4);
        // Compares the unpacked text, so the test does not depend on the exact compressed bytes.
        const ByteSet plain = gzip_decompress(ByteSet(body.begin(), body.end()));
        EXPECT_EQ(std::string(plain.begin(), plain.end()), c.plain);
    }
    EXPECT_TRUE(sample_answer(request("POST /phone/scheduleByDate.aspx"), folder_)
                    .pieces[0]
                    .starts_with("HTTP/1.1 404 "));
}

// A data file as the viewer sees it: converted to GBK.
Text gbk_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return utf8_to_gbk(ByteSet(std::istreambuf_iterator<char>(file), {}));
}

TEST(SampleData, EveryIssueHasDatesAndForecastRows) {
    // The build supplies this path. Unlike the tests above, this one depends on the sample files'
    // content, so editing them can make it fail.
    const std::filesystem::path data = SAMPLE_SERVICE_DATA_DIR;
    const std::vector<IssueRow> rows = cut_issue_rows(gbk_file(data / "issues.json"));
    // Without this, an issue list that yields no rows would skip the loop and check nothing.
    ASSERT_FALSE(rows.empty());
    for (const IssueRow& row : rows) {
        SCOPED_TRACE(row.issue);
        EXPECT_FALSE(row.dates.empty()) << "the dates need a key after them";
        // Each issue in the list needs its own forecast file: an issue 21021 is looked up in
        // "forecast-21021.json", which must give at least one row.
        EXPECT_FALSE(
            cut_forecast_rows(gbk_file(data / ("forecast-" + row.issue + ".json"))).empty());
    }
    // The schedule sample must mention the date in its own file name.
    EXPECT_NE(gbk_file(data / "schedule-2021-02-15.json").find("2021-02-15"), Text::npos);
}

} // namespace
