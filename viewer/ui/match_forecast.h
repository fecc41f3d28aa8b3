// The match forecast of the issue double-clicked in `schedule_grid`.
//
// Fetched, cut into rows of `forecast_grid` and coloured. Its handler,
// `on_schedule_grid_double_click`, is declared with the others.
#pragma once

namespace viewer::ui {

/// Puts `forecast_grid` back to its header row with the nine centred titles and its widths.
void reset_forecast_grid();

/// Fetches the forecasts of the issue in column 0 of `row` of `schedule_grid` and appends them
/// to `forecast_grid`, marking long star levels and the realised outcome in red.
void load_match_forecast(int row);

} // namespace viewer::ui
