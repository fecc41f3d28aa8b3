#include "viewer/answer_cutting.h"

#include "platform/text.h"
#include "viewer/piece_fields.h"

#include <utility>

namespace {

constexpr std::string_view piece_separator = "},";

constexpr std::array<FieldMarkers, 2> issue_markers{{
    {"Issue\":\"", "\",\""},
    {"Dates\":\"", "\",\""},
}};
static_assert(fits_piece_scan(issue_markers));

constexpr std::array<FieldMarkers, forecast_column_count> forecast_markers{{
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
static_assert(fits_piece_scan(forecast_markers));

// What text_between gives, as a view into `source`: an answer's list and its pieces are cut
// without copying, so that only the fields themselves are copied. None of the markers here holds
// the quote escape that text_between would undo.
std::string_view between(std::string_view source, FieldMarkers markers) {
    const int left_at = find_text(source, markers.start);
    if (left_at == -1) {
        return {};
    }
    const int after_left = left_at + text_byte_length(markers.start);
    const int right_at = find_text(source, markers.stop, after_left);
    if (right_at == -1) {
        return {};
    }
    return source.substr(static_cast<std::size_t>(after_left - 1),
                         static_cast<std::size_t>(right_at - after_left));
}

// The pieces that split_text would give, as views into `list`: an empty piece between two
// separators counts, the piece after the last one only when it is not empty. Gathered first, so
// that the rows are allocated once.
std::vector<std::string_view> pieces_of(std::string_view list) {
    std::vector<std::string_view> pieces;
    const int length = text_byte_length(list);
    int piece_start = 1;
    for (int at = find_text(list, piece_separator); at != -1;
         at = find_text(list, piece_separator, piece_start)) {
        pieces.push_back(list.substr(static_cast<std::size_t>(piece_start - 1),
                                     static_cast<std::size_t>(at - piece_start)));
        piece_start = at + text_byte_length(piece_separator);
    }
    if (piece_start <= length) {
        pieces.push_back(list.substr(static_cast<std::size_t>(piece_start - 1)));
    }
    return pieces;
}

// The fields of a piece, by one scan of it when it is short, else by a search for each marker.
template <std::size_t Count>
std::array<std::string_view, Count> fields_of(std::string_view piece,
                                              const std::array<FieldMarkers, Count>& markers) {
    std::array<std::string_view, Count> fields;
    if (!cut_piece_fields(piece, markers, fields)) {
        for (std::size_t field = 0; field < Count; ++field) {
            fields[field] = between(piece, markers[field]);
        }
    }
    return fields;
}

// Each field is built in its place in the row, with no empty row filled in first.
template <std::size_t... Column>
ForecastRow forecast_row(const std::array<std::string_view, forecast_column_count>& fields,
                         std::index_sequence<Column...>) {
    return {Text(fields[Column])...};
}

} // namespace

std::vector<IssueRow> cut_issue_rows(std::string_view answer) {
    const std::vector<std::string_view> pieces = pieces_of(between(answer, {"[", "]"}));
    std::vector<IssueRow> rows;
    rows.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        const auto [issue, dates] = fields_of(piece, issue_markers);
        rows.push_back({Text(issue), Text(dates)});
    }
    return rows;
}

std::vector<ForecastRow> cut_forecast_rows(std::string_view answer) {
    const std::vector<std::string_view> pieces =
        pieces_of(between(answer, {"MatchForecastList\":[", "]"}));
    std::vector<ForecastRow> rows;
    rows.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        rows.push_back(forecast_row(fields_of(piece, forecast_markers),
                                    std::make_index_sequence<forecast_column_count>()));
    }
    return rows;
}
