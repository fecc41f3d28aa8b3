// What the simdjson peers share: the forecast's keys in column order, and how they read a string
// value: as it stands in the answer when it holds no escape.
#pragma once

#include <array>
#include <simdjson.h>
#include <string_view>

constexpr std::array<const char*, 9> forecast_keys{
    "TournamentName", "MatchTime",      "HomeTeamName",    "ScoreFull",      "AwayTeamName",
    "StartLevel",     "WinProbability", "DrawProbability", "LossProbability"};
/// The first keys hold strings; the probabilities after them are taken as their raw JSON.
constexpr std::size_t forecast_string_keys = 6;

/// The characters of a string value, a view into the answer unless it holds an escape.
inline std::string_view string_of(simdjson::ondemand::value value) {
    std::string_view token = value.raw_json_token();
    token = token.substr(0, token.find_last_not_of(" \t\n\r") + 1);
    if (token.size() >= 2 && token.front() == '"' && token.find('\\') == std::string_view::npos) {
        return token.substr(1, token.size() - 2);
    }
    return value.get_string();
}

/// Calls `take(column, text)` for the nine fields of a match object, in column order.
template <typename Take>
void take_forecast_fields(simdjson::ondemand::object object, Take take) {
    for (std::size_t field = 0; field < forecast_keys.size(); ++field) {
        simdjson::ondemand::value value = object[forecast_keys[field]];
        take(field, field < forecast_string_keys ? string_of(value)
                                                 : std::string_view(value.raw_json_token()));
    }
}
