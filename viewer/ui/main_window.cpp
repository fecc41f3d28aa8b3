/*
 * Describes the window as data: helpers fill in what the two buttons and the two grids share, and
 * one function puts the controls and their event table together. The start-up code hands the
 * finished description to the platform, which then reaches the handlers through the table.
 * Controls and events meet only by unit id, so the list of controls has to stay in the order of
 * the ids in the header. The description is built on the first request and kept from then on.
 */
#include "viewer/ui/main_window.h"

#include "platform/codepage.h"
#include "viewer/schedule_request.h"
#include "viewer/ui/handlers.h"

#include <QtGlobal>

// The icon lives in this static library, whose resources are registered by hand. The macro
// declares the resources' initialiser where it stands, so it stands outside the namespace.
static void register_viewer_resources() {
    // Nothing else refers to the resource object, so without this call the linker could leave it
    // out and ":/viewer/icon.png" would name nothing.
    Q_INIT_RESOURCE(viewer);
}

namespace viewer::ui {

namespace {

// The single row is also the fixed one, so a new grid holds just its header and appended rows
// start at index 1. Colours keep red in the low byte: 0xD77800 is blue 0xD7, green 0x78 and red 0.
// Cells cannot be edited and a selection covers the whole row, which suits handlers that ask for
// the focus row only.
platform::ui::GridSettings grid_of(int columns, int column_width) {
    return {
        .columns = columns,
        .rows = 1,
        .fixed_rows = 1,
        .fixed_columns = 0,
        .row_height = 24,
        .column_width = column_width,
        .editable = false,
        .whole_row_selection = true,
        .client_edge = true,
        .resizable_columns = true,
        .cell_background = 0xFFFFFF,
        .cell_text = 0x000000,
        .cell_alignment = platform::ui::CellAlignment::left,
        .grid_lines = 0xC0C0C0,
        .header_background = platform::ui::colour_button_face,
        .header_text = platform::ui::colour_window_text,
        .selection_background = 0xD77800,
        .selection_text = 0x000000,
        .empty_area = 0xFFFFFF,
        .font = platform::ui::FontChoice::message,
    };
}

// Buttons start hidden, in the area that the schedule grid covers. The caption arrives as UTF-8
// from the source and is stored as GBK, the encoding of the form's texts.
platform::ui::ControlDescription button_of(platform::ui::ControlRef unit, const char* name,
                                           int left, int width, const char* caption_utf8) {
    return {
        .unit_id = unit.unit_id,
        .name = name,
        .kind = platform::ui::ControlKind::push_button,
        .left = left,
        .top = 8,
        .width = width,
        .height = 32,
        .caption = platform::gbk_from_utf8(caption_utf8),
        .shown = false,
        .tab_stop = true,
        .tab_order = 0,
        .default_button = false,
        .grid = {},
    };
}

// Both grids start at the top and share one height, so they stand side by side: the first spans 0
// to 168, and the second goes on from 168 to 856, within the outer width of 860.
platform::ui::ControlDescription grid_control(platform::ui::ControlRef unit, const char* name,
                                              int left, int width, int tab_order,
                                              platform::ui::GridSettings grid) {
    return {
        .unit_id = unit.unit_id,
        .name = name,
        .kind = platform::ui::ControlKind::grid,
        .left = left,
        .top = 0,
        .width = width,
        .height = 488,
        .caption = {},
        .shown = true,
        .tab_stop = true,
        .tab_order = tab_order,
        .default_button = false,
        .grid = grid,
    };
}

// The nine columns given to the forecast grid have to agree with the number of forecast titles,
// since the reset writes one title into each column. A new control needs its constant in the
// header, its place in the list and, if it reacts to anything, an entry in the event table.
platform::ui::WindowDescription make_main_window_form() {
    return {
        .window_id = main_window,
        .name = "main_window",
        .caption = platform::gbk_from_utf8("MarlowenV1.2 -- 只供参考，请谨慎使用，后果自负！"),
        .outer_width = 860,
        .outer_height = 516,
        .centred_on_screen = true,
        .left = 0,
        .top = 0,
        .style = platform::ui::style_clip_children | platform::ui::style_caption |
                 platform::ui::style_system_menu | platform::ui::style_minimise_box,
        .extended_style = 0,
        .taskbar_button = true,
        .always_on_top = false,
        .icon = ":/viewer/icon.png",
        .background = platform::ui::colour_button_face,
        .font = platform::ui::FontChoice::default_gui,
        .esc_closes = true,
        .controls =
            {
                button_of(issue_list_button, "issue_list_button", 8, 72, "比赛日程"),
                grid_control(schedule_grid, "schedule_grid", 0, 168, 1, grid_of(2, 80)),
                grid_control(forecast_grid, "forecast_grid", 168, 688, 2, grid_of(9, 60)),
                button_of(button2, "button2", 88, 64, "按钮"),
            },
        .events =
            {
                {platform::ui::window_unit, platform::ui::EventKind::created,
                 platform::ui::PlainHandler{on_window_created}},
                {schedule_grid.unit_id, platform::ui::EventKind::left_button_down,
                 platform::ui::MouseHandler{on_schedule_grid_mouse_down}},
                {schedule_grid.unit_id, platform::ui::EventKind::double_click,
                 platform::ui::MouseHandler{on_schedule_grid_double_click}},
                {issue_list_button.unit_id, platform::ui::EventKind::clicked,
                 platform::ui::PlainHandler{load_issue_list}},
                {button2.unit_id, platform::ui::EventKind::clicked,
                 platform::ui::PlainHandler{viewer::on_button2_click}},
            },
    };
}

} // namespace

// The resources are registered before the description that names the icon is handed out.
// Registering again on a later call does no harm.
const platform::ui::WindowDescription& main_window_form() {
    ::register_viewer_resources();
    // A local static is built once, on the first call, so the returned reference stays valid until
    // the program ends.
    static const platform::ui::WindowDescription form = make_main_window_form();
    return form;
}

} // namespace viewer::ui
