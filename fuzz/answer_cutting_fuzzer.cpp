// The viewer's cutting of whole answers into rows against the plain model: the list lies between
// its markers, its pieces are those of split_text, one row per piece up to the row limit, and each
// field is the text that follows the first start marker of its piece up to the next stop marker
// after it. The outcome of a score is checked against the comparison written out directly.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "platform/text.h"
#include "viewer/answer_cutting.h"
#include "viewer/outcome_column.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

using namespace platform;
using namespace viewer;

namespace {

struct Markers {
    std::string_view start;
    std::string_view stop;
};

constexpr Markers issue_list_markers{"[", "]"};
constexpr Markers issue_markers{"Issue\":\"", "\",\""};
constexpr Markers dates_markers{"Dates\":\"", "\",\""};
constexpr Markers forecast_list_markers{"MatchForecastList\":[", "]"};
constexpr std::array<Markers, forecast_column_count> forecast_markers{{
    {"TournamentName\":\"", "\",\""},
    {"MatchTime\":\"", "\",\""},
    {"HomeTeamName\":\"", "\",\""},
    {"ScoreFull\":\"", "\",\""},
    {"AwayTeamName\":\"", "\",\""},
    {"StartLevel\":\"", "\",\""},
    {"WinProbability\":", ","},
    {"DrawProbability\":", ","},
    {"LossProbability\":", ","},
}};

// The first start marker, and the next stop marker that begins after it.
Text model_between(std::string_view source, Markers markers) {
    const int start_at = model_find_text(source, markers.start, 1, false);
    if (start_at == -1) {
        return {};
    }
    const std::size_t after = static_cast<std::size_t>(start_at) - 1 + markers.start.size();
    const int stop_at = model_find_text(source, markers.stop, static_cast<int>(after) + 1, false);
    if (stop_at == -1) {
        return {};
    }
    return Text(source.substr(after, static_cast<std::size_t>(stop_at) - 1 - after));
}

// A field of the piece: empty, or the bytes right after an occurrence of its start marker.
bool follows_its_start_marker(std::string_view piece, std::string_view field,
                              std::string_view start) {
    return field.empty() || piece.find(Text(start) + Text(field)) != std::string_view::npos;
}

void check_issue_rows(std::string_view answer) {
    const TextArray pieces = split_text(model_between(answer, issue_list_markers), "},");
    const std::vector<IssueRow> rows = cut_issue_rows(answer);
    FUZZ_CHECK(rows.size() == std::min(pieces.size(), max_answer_rows));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(follows_its_start_marker(pieces[i], rows[i].issue, issue_markers.start));
        FUZZ_CHECK(follows_its_start_marker(pieces[i], rows[i].dates, dates_markers.start));
        FUZZ_CHECK(rows[i].issue == model_between(pieces[i], issue_markers));
        FUZZ_CHECK(rows[i].dates == model_between(pieces[i], dates_markers));
    }
}

std::optional<int> model_outcome_column(std::string_view score) {
    if (score.size() < 2) {
        return std::nullopt;
    }
    const int first = model_find_text(score, ":", 1, false);
    const int last = model_find_text_last(score, ":", static_cast<int>(score.size()) + 1, false);
    const Text home_goals = first == -1 ? Text() : Text(score.substr(0, first - 1));
    const Text away_goals =
        last == -1 ? Text() : Text(score.substr(static_cast<std::size_t>(last)));
    const double difference = to_number(home_goals) - to_number(away_goals);
    if (difference > 0.0000001) {
        return win_column;
    }
    if (difference < -0.0000001) {
        return loss_column;
    }
    return draw_column;
}

void check_outcome_column(std::string_view score) {
    FUZZ_CHECK(outcome_column(score) == model_outcome_column(score));
}

void check_forecast_rows(std::string_view answer) {
    const TextArray pieces = split_text(model_between(answer, forecast_list_markers), "},");
    const std::vector<ForecastRow> rows = cut_forecast_rows(answer);
    FUZZ_CHECK(rows.size() == std::min(pieces.size(), max_answer_rows));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int column = 0; column < forecast_column_count; ++column) {
            const Markers markers = forecast_markers[column];
            FUZZ_CHECK(follows_its_start_marker(pieces[i], rows[i][column], markers.start));
            FUZZ_CHECK(rows[i][column] == model_between(pieces[i], markers));
        }
        check_outcome_column(rows[i][score_column]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Text score = consume_text(in, 16);
    const Text answer = consume_rest_as_text(in);

    check_outcome_column(score);
    check_issue_rows(answer);
    check_forecast_rows(answer);
    return 0;
}
