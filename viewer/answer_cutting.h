// Cutting the services' JSON answers into grid rows by marker search, without parsing them.
#pragma once

#include "platform/types.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace viewer {

using platform::Text;

/// One data row of `schedule_grid`.
struct IssueRow {
    Text issue;
    Text dates;
};

constexpr int forecast_column_count = 9;

/// The columns of `forecast_grid` that the viewer reads back or colours.
constexpr int score_column = 3;
constexpr int star_level_column = 5;
constexpr int win_column = 6;
constexpr int draw_column = 7;
constexpr int loss_column = 8;

/// One data row of `forecast_grid`: tournament, time, home team, score, away team, star level,
/// win, draw and loss probability, in column order, as cut from the answer.
using ForecastRow = std::array<Text, forecast_column_count>;

/// The most rows that one answer gives; the cutting stops there. Real answers hold some tens of
/// issues and some hundreds of matches, a thousand times fewer, but a "}," of two bytes makes a
/// row: without a limit, 20 MB of empty objects would make 10 million rows.
constexpr std::size_t max_answer_rows = 200'000;

/// The fields of one row, as views into the piece they were cut from.
using IssueFields = std::array<std::string_view, 2>;
using ForecastFields = std::array<std::string_view, forecast_column_count>;

/// The pieces of the list between the first "[" and the next "]", split at each "},", the
/// first `max_answer_rows` of them, as views into `answer`.
std::vector<std::string_view> issue_pieces(std::string_view answer);
/// The issue and its dates: each between its key's marker and the next "\",\"", empty when
/// either marker is missing.
IssueFields issue_fields(std::string_view piece);

/// The pieces of the list between "MatchForecastList\":[" and the next "]", as `issue_pieces`.
std::vector<std::string_view> forecast_pieces(std::string_view answer);
/// The nine fields of a match: text fields end at the next "\",\"", probabilities at the next
/// ",".
ForecastFields forecast_fields(std::string_view piece);

/// One row per piece of `issue_pieces`, its fields those of `issue_fields`.
std::vector<IssueRow> cut_issue_rows(std::string_view answer);
/// One row per piece of `forecast_pieces`, its fields those of `forecast_fields`.
std::vector<ForecastRow> cut_forecast_rows(std::string_view answer);

} // namespace viewer
