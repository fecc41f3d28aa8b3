#include "viewer/answer_cutting.h"

#include "platform/char_boundary.h"
#include "platform/text.h"
#include "viewer/piece_fields.h"

#include <cstring>
#include <utility>

namespace viewer {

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

// text_between as a view into `source`, not a copy: of an answer only the fields are copied. None
// of the markers here holds the quote escape that text_between would undo.
std::string_view between(std::string_view source, FieldMarkers markers) {
    const int left_at = platform::find_text(source, markers.start);
    if (left_at == -1) {
        return {};
    }
    const int after_left = left_at + platform::text_byte_length(markers.start);
    const int right_at = platform::find_text(source, markers.stop, after_left);
    if (right_at == -1) {
        return {};
    }
    return source.substr(static_cast<std::size_t>(after_left - 1),
                         static_cast<std::size_t>(right_at - after_left));
}

// The first `max_answer_rows` pieces of split_text, as views into `list`, not copies: an empty
// piece between two separators counts, the piece after the last one only when it is not empty.
// Gathered first, so that the rows are allocated once. A "}" is rare in an answer, so that memchr
// finds the separators faster than find_text's filter on both of their bytes.
std::vector<std::string_view> pieces_of(std::string_view list) {
    std::vector<std::string_view> pieces;
    const char* bytes = list.data();
    std::size_t piece_start = 0;
    std::size_t from = 0;
    while (from + 1 < list.size() && pieces.size() < max_answer_rows) {
        const void* found = std::memchr(bytes + from, piece_separator[0], list.size() - 1 - from);
        if (found == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
        from = at + 1;
        if (bytes[at + 1] != piece_separator[1]) {
            continue;
        }
        // A character begins at the piece's start, which follows a separator's ",".
        if (platform::starts_character(list, at, piece_start)) {
            pieces.push_back(list.substr(piece_start, at - piece_start));
            piece_start = at + piece_separator.size();
            from = piece_start;
        }
    }
    if (piece_start < list.size() && pieces.size() < max_answer_rows) {
        pieces.push_back(list.substr(piece_start));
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

// A row's fields, turned into the row where the vector makes its element, so that each field is
// built in its place: neither an empty row filled in nor a row moved in.
struct RowInPlace {
    ForecastFields fields;

    template <std::size_t... Column>
    ForecastRow row(std::index_sequence<Column...>) const {
        return {Text(fields[Column])...};
    }
    operator ForecastRow() const { return row(std::make_index_sequence<forecast_column_count>()); }
};

} // namespace

std::vector<std::string_view> issue_pieces(std::string_view answer) {
    return pieces_of(between(answer, {"[", "]"}));
}

IssueFields issue_fields(std::string_view piece) {
    return fields_of(piece, issue_markers);
}

std::vector<std::string_view> forecast_pieces(std::string_view answer) {
    return pieces_of(between(answer, {"MatchForecastList\":[", "]"}));
}

ForecastFields forecast_fields(std::string_view piece) {
    return fields_of(piece, forecast_markers);
}

std::vector<IssueRow> cut_issue_rows(std::string_view answer) {
    const std::vector<std::string_view> pieces = issue_pieces(answer);
    std::vector<IssueRow> rows;
    rows.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        const auto [issue, dates] = issue_fields(piece);
        rows.push_back({Text(issue), Text(dates)});
    }
    return rows;
}

std::vector<ForecastRow> cut_forecast_rows(std::string_view answer) {
    const std::vector<std::string_view> pieces = forecast_pieces(answer);
    std::vector<ForecastRow> rows;
    rows.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        rows.emplace_back(RowInPlace{forecast_fields(piece)});
    }
    return rows;
}

} // namespace viewer
