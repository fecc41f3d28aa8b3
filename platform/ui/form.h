// The form description: a window, its controls and its event table as plain data.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace platform::ui {

/// A Windows colour value, 0x00BBGGRR; a value with the high bit set names a system colour.
using Colour = std::uint32_t;
constexpr Colour colour_window_text = 0x80000008;
constexpr Colour colour_button_face = 0x8000000F;

/// Window style bits, with the values of the Windows styles they stand for.
constexpr std::uint32_t style_clip_children = 0x02000000;
constexpr std::uint32_t style_caption = 0x00C00000;
constexpr std::uint32_t style_system_menu = 0x00080000;
constexpr std::uint32_t style_sizing_frame = 0x00040000;
constexpr std::uint32_t style_minimise_box = 0x00020000;
constexpr std::uint32_t style_maximise_box = 0x00010000;

enum class FontChoice {
    default_gui, ///< the system's default GUI font
    message,     ///< the system's message font
};

/// Horizontal placement of a cell's text; the text is always vertically centred on one line.
/// The numbers are the grid library's alignment modes.
enum class CellAlignment : int {
    left = 0,
    centre = 2,
};

struct GridSettings {
    int columns = 1;
    int rows = 1; ///< at creation, the header row included
    int fixed_rows = 1;
    int fixed_columns = 0;
    int row_height = 24;
    int column_width = 80;
    bool editable = false;
    bool whole_row_selection = true;
    bool client_edge = true; ///< a sunken border
    bool resizable_columns = true;
    Colour cell_background = 0xFFFFFF;
    Colour cell_text = 0x000000;
    CellAlignment cell_alignment = CellAlignment::left;
    Colour grid_lines = 0xC0C0C0;
    Colour header_background = colour_button_face;
    Colour header_text = colour_window_text;
    Colour selection_background = 0xD77800;
    Colour selection_text = 0x000000;
    Colour empty_area = 0xFFFFFF;
    FontChoice font = FontChoice::message;
};

enum class ControlKind { grid, push_button };

struct ControlDescription {
    int unit_id = 0;
    Text name;
    ControlKind kind = ControlKind::grid;
    int left = 0; ///< geometry within the window's client area
    int top = 0;
    int width = 0;
    int height = 0;
    Text caption; ///< push buttons
    bool shown = true;
    bool tab_stop = true;
    int tab_order = 0;
    bool default_button = false; ///< push buttons: whether Enter clicks it
    GridSettings grid;           ///< grids
};

/// The unit id under which the event table names the window itself.
constexpr int window_unit = 0;

enum class EventKind {
    created,          ///< the window: all controls exist, the window is not shown yet
    left_button_down, ///< a grid: x, y, key state
    double_click,     ///< a grid: x, y, key state
    clicked,          ///< a push button
};

using PlainHandler = void (*)();
/// x and y within the control's client area; key state: 1 Ctrl, 2 Shift, 4 Alt, summed.
using MouseHandler = void (*)(int x, int y, int key_state);

struct EventBinding {
    int unit_id = window_unit;
    EventKind event = EventKind::created;
    std::variant<PlainHandler, MouseHandler> handler;
};

struct WindowDescription {
    int window_id = 0;
    Text name;
    Text caption;
    int outer_width = 0; ///< frame and caption bar included
    int outer_height = 0;
    bool centred_on_screen = true; ///< otherwise at left, top
    int left = 0;
    int top = 0;
    std::uint32_t style = 0;
    std::uint32_t extended_style = 0;
    bool taskbar_button = true;
    bool always_on_top = false;
    const char* icon = nullptr; ///< a Qt resource path of a PNG image
    Colour background = colour_button_face;
    FontChoice font = FontChoice::default_gui;
    bool esc_closes = true;
    std::vector<ControlDescription> controls; ///< in creation order
    std::vector<EventBinding> events;
};

} // namespace platform::ui
