/*
 * Answers requests for issues, match forecasts and schedules with files from a data folder. The
 * method and target choose the route; text taken from the body or query then names the file, but
 * only once is_plain_name accepts it. A missing forecast or schedule still gives status 200 with
 * an empty list, while a missing issue list gives 500. The files are read again for each request,
 * so an edited file shows in the next answer.
 */
#include "tools/sample_service/sample_answers.h"

#include "tests/support/gzip_data.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

using namespace platform;

namespace {

constexpr std::string_view issue_list_path = "/test/api/Data/GetDcIssueAndDate";
constexpr std::string_view match_forecast_path = "/test/api/data/GetDcMatchForecast";
constexpr std::string_view form_key = "HashCode=";
constexpr std::string_view schedule_path = "/phone/scheduleByDate.aspx";

constexpr std::string_view no_matches_scheduled = R"({"List":[]})";

constexpr std::string_view no_matches =
    R"({"Code":0,"Message":"成功","Data":{"MatchForecastList":[]}})";

std::optional<std::string> file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // A file that cannot be opened gives nullopt; an empty one gives an empty string, which
        // callers send as the body.
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Reply json(std::string body) {
    return Reply::http(200, {"Content-Type: application/json; charset=utf-8"}, std::move(body));
}

// Only plain names become file names, so that a request cannot reach outside the folder.
bool is_plain_name(std::string_view name) {
    // The ranges are spelled out so that the result depends on neither the locale nor the sign of
    // char. Query text is not percent-decoded, so a value holding "%" fails here.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '-' || c == '_';
    });
}

// The value of `name` in the query of `target`; empty when it has none.
std::string_view query_value(std::string_view target, std::string_view name) {
    const std::size_t query = target.find('?');
    std::string_view rest = query == std::string_view::npos ? "" : target.substr(query + 1);
    while (!rest.empty()) {
        // Without a further "&", find gives npos and the minimum takes all that is left as the
        // last pair.
        const std::size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        // The "=" must follow the name at once: for "date", the pair "date=2021-02-15" has it at
        // index 4 and yields the text from index 5, while "dates=1" has "s" there and is passed
        // over.
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            return pair.substr(name.size() + 1);
        }
        // Skips the "&" too; the clamp keeps the last pair, which has none, from removing more
        // than is left.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return {};
}

// The schedule service compresses its answers whatever the request asks for.
Reply schedule_of(std::string_view target, const std::filesystem::path& data_folder) {
    const std::string_view date = query_value(target, "date");
    std::optional<std::string> text;
    if (is_plain_name(date)) {
        text = file_text(data_folder / ("schedule-" + std::string(date) + ".json"));
    }
    const std::string plain = text ? std::move(*text) : std::string(no_matches_scheduled);
    const ByteSet packed = gzip_member(ByteSet(plain.begin(), plain.end()));
    return Reply::http(200,
                       {"Content-Type: application/json; charset=utf-8", "Content-Encoding: gzip"},
                       std::string(packed.begin(), packed.end()));
}

Reply forecast_of(std::string_view body, const std::filesystem::path& data_folder) {
    if (body.starts_with(form_key)) {
        const std::string_view issue = body.substr(form_key.size());
        // The body "HashCode=21021" gives the issue "21021" and so the file forecast-21021.json.
        if (is_plain_name(issue)) {
            if (auto text = file_text(data_folder / ("forecast-" + std::string(issue) + ".json"))) {
                return json(std::move(*text));
            }
        }
    }
    return json(std::string(no_matches));
}

} // namespace

Reply sample_answer(const RecordedRequest& request, const std::filesystem::path& data_folder) {
    const std::string method = request.method();
    const std::string target = request.target();
    if (method == "GET" && target == issue_list_path) {
        if (auto text = file_text(data_folder / "issues.json")) {
            return json(std::move(*text));
        }
        return Reply::http(500);
    }
    if (method == "POST" && target == match_forecast_path) {
        return forecast_of(request.body, data_folder);
    }
    // A bare path or one followed by "?" matches, so a longer path that merely begins the same way
    // falls through to the 404.
    if (method == "GET" &&
        (target == schedule_path || target.starts_with(std::string(schedule_path) + "?"))) {
        return schedule_of(target, data_folder);
    }
    return Reply::http(404);
}
