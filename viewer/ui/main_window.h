// The viewer's one window: its form description and the references to its controls.
#pragma once

#include "platform/ui/window.h"

namespace viewer::ui {

constexpr int main_window = 1;

// Unit ids follow the creation order of the controls.
constexpr platform::ui::ControlRef issue_list_button{main_window, 1};
constexpr platform::ui::ControlRef schedule_grid{main_window, 2};
constexpr platform::ui::ControlRef forecast_grid{main_window, 3};
constexpr platform::ui::ControlRef button2{main_window, 4};

/// The form description of `main_window`, with its event table.
const platform::ui::WindowDescription& main_window_form();

} // namespace viewer::ui
