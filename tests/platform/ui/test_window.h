// A small form for the tests of the window runtime and the grid.
//
// Two grids side by side and a hidden push button, with an event table that each test fills.
#pragma once

#include "tests/support/ui/window_fixture.h"

#include <initializer_list>

constexpr int test_window = 1;
constexpr platform::ui::ControlRef left_grid{test_window, 1};
constexpr platform::ui::ControlRef right_grid{test_window, 2};
constexpr platform::ui::ControlRef hidden_button{test_window, 3};

inline platform::ui::ControlDescription
test_control(platform::ui::ControlRef unit, platform::ui::ControlKind kind, int left, int width) {
    platform::ui::ControlDescription control;
    control.unit_id = unit.unit_id;
    control.kind = kind;
    control.left = left;
    control.width = width;
    control.height = 360;
    control.tab_order = unit.unit_id;
    return control;
}

inline platform::ui::ControlDescription test_grid(platform::ui::ControlRef unit, int left,
                                                  int width, int columns, int column_width) {
    platform::ui::ControlDescription grid =
        test_control(unit, platform::ui::ControlKind::grid, left, width);
    grid.grid.columns = columns;
    grid.grid.column_width = column_width;
    return grid;
}

/// The form with the given event table. The left grid has two columns of 80, the right one nine
/// of 60; every row is 24 high.
inline platform::ui::WindowDescription
test_window_form(std::initializer_list<platform::ui::EventBinding> events = {}) {
    platform::ui::ControlDescription button =
        test_control(hidden_button, platform::ui::ControlKind::push_button, 8, 64);
    button.height = 32;
    button.caption = "button";
    button.shown = false;

    platform::ui::WindowDescription form;
    form.window_id = test_window;
    form.outer_width = 760;
    form.outer_height = 400;
    form.controls = {test_grid(left_grid, 0, 168, 2, 80), test_grid(right_grid, 168, 560, 9, 60),
                     button};
    form.events = events;
    return form;
}

class TestWindowTest : public WindowTest {
  protected:
    TestWindowTest() : WindowTest(test_window) {}

    void load(const platform::ui::WindowDescription& form = test_window_form()) {
        WindowTest::load(form);
    }
};
