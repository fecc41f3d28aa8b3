// The viewer's one window: its form description and the references to its controls.
#pragma once

#include "platform/ui/window.h"

constexpr int main_window = 1;

// Unit ids follow the creation order of the controls.
constexpr ControlRef issue_list_button{main_window, 1};
constexpr ControlRef schedule_grid{main_window, 2};
constexpr ControlRef forecast_grid{main_window, 3};
constexpr ControlRef button2{main_window, 4};

/// The form description of `main_window`, with its event table.
const WindowDescription& main_window_form();
