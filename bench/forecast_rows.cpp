/*
 * Cuts a forecast answer by plain text markers instead of parsing JSON: first the match list, then
 * one piece per match, then nine fields from each piece.
 */
#include "bench/forecast_rows.h"

#include "http/text_cutting.h"
#include "platform/text.h"

// The position here is the column in ForecastFields. Quoted values stop at the quote and comma
// before the next key, bare numbers at the comma alone, so a field must not be the last of its
// object.
const std::array<FieldMarkers, 9> forecast_field_markers{{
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

std::vector<ForecastFields> cut_forecast_fields(std::string_view answer) {
    const Text list = text_between(answer, "MatchForecastList\":[", "]");
    const TextArray pieces = split_text(list, "},");
    std::vector<ForecastFields> rows(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t field = 0; field < forecast_field_markers.size(); ++field) {
            rows[i][field] = text_between(pieces[i], forecast_field_markers[field].start,
                                          forecast_field_markers[field].stop);
        }
    }
    return rows;
}
