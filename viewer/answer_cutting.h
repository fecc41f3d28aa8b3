// Cutting the services' JSON answers into grid rows by marker search, without parsing them.
#pragma once

#include "platform/types.h"

#include <array>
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

/// The list between the first "[" and the next "]", one row per "},"-separated piece, each
/// field between its key's marker and the next "\",\"". Missing markers give empty fields.
std::vector<IssueRow> cut_issue_rows(std::string_view answer);

/// The list between "MatchForecastList\":[" and the next "]", one row per "},"-separated
/// piece; text fields end at the next "\",\"", probabilities at the next ",".
std::vector<ForecastRow> cut_forecast_rows(std::string_view answer);

} // namespace viewer
