#include "tools/sample_service/sample_answers.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view issue_list_path = "/test/api/Data/GetDcIssueAndDate";
constexpr std::string_view match_forecast_path = "/test/api/data/GetDcMatchForecast";
constexpr std::string_view form_key = "HashCode=";

constexpr std::string_view no_matches =
    R"({"Code":0,"Message":"成功","Data":{"MatchForecastList":[]}})";

std::optional<std::string> file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Reply json(std::string body) {
    return Reply::http(200, {"Content-Type: application/json; charset=utf-8"}, std::move(body));
}

// Only plain issue names become file names, so that a body cannot reach outside the folder.
bool is_plain_issue(std::string_view issue) {
    return !issue.empty() && std::all_of(issue.begin(), issue.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '-' || c == '_';
    });
}

Reply forecast_of(std::string_view body, const std::filesystem::path& data_folder) {
    if (body.starts_with(form_key)) {
        const std::string_view issue = body.substr(form_key.size());
        if (is_plain_issue(issue)) {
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
    // The schedule-by-date path (GET /phone/scheduleByDate.aspx, a gzip body) is the schedule
    // service's, on a host of its own: its answer belongs beside these two.
    return Reply::http(404);
}
