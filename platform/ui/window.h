// The window runtime: windows loaded from their form descriptions, their events and controls.
//
// It loads a window from its form description, dispatches its events to the handlers that the event
// table names, runs the message loop and reads and writes control properties.
#pragma once

#include "platform/ui/form.h"

class QWidget;

namespace platform::ui {

class GridView;

/// A control of a loaded window.
struct ControlRef {
    int window_id = 0;
    int unit_id = 0;
};

enum class UnitProperty {
    disabled = 6, ///< logical: while true the control takes no input
    row_count,    ///< grids: the rows, the header row included
};

struct WindowPosition {
    int left = 0;
    int top = 0;
};

/// Where a window of the given outer size opens centred on a screen: each free margin is halved,
/// the remainder dropped toward zero, so a screen smaller than the window gives a negative edge.
WindowPosition centred_position(int screen_width, int screen_height, int outer_width,
                                int outer_height);

/// Whether `form` describes a window that `load_window` can build.
bool can_load_window(const WindowDescription& form);

/// Creates the window hidden, creates its controls in order, shows those marked shown, runs the
/// creation handler to its end, and only then shows the window with the keyboard focus on the
/// first control of the tab order. A form that cannot be loaded is a runtime error.
void load_window(const WindowDescription& form);

/// Dispatches the windows' events until every loaded window has been closed; returns 0.
int run_message_loop();

/// Reads a property of a control; a control that does not exist or does not hold the property
/// is a runtime error. Logical values are 1 and 0.
int get_unit_property(ControlRef control, UnitProperty property);
void set_unit_property(ControlRef control, UnitProperty property, int value);

/// Makes the runtime error show its message in a message box before the program ends.
void install_runtime_error_box();

/// The widget of a loaded window, nullptr when none is loaded under that id.
QWidget* window_widget(int window_id);
/// The widget of a control, nullptr when there is none.
QWidget* unit_widget(ControlRef control);
/// The view of a grid control, nullptr when there is none or the control is no grid.
GridView* unit_grid(ControlRef control);

} // namespace platform::ui
