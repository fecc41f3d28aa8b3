// The handlers that the event table of `main_window` names and that touch the grids.
//
// The schedule-by-date handler, which touches none, is in viewer/schedule_request.h.
#pragma once

namespace viewer::ui {

/// The creation event: loads the issue list before the window is first shown.
void on_window_created();
/// Fetches the issue list and appends one row per issue to `schedule_grid`.
void load_issue_list();
/// The left button pressed on `schedule_grid`; does nothing, so the grid moves its focus row.
void on_schedule_grid_mouse_down(int x, int y, int key_state);
/// Loads the forecasts of the issue in the focus row of `schedule_grid`.
void on_schedule_grid_double_click(int x, int y, int key_state);

} // namespace viewer::ui
