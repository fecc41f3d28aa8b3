/*
 * Forwards the grid operations to a control's GridView or its cell model, after one shared lookup
 * that ends the program when the reference yields no grid.
 */
#include "platform/ui/grid.h"

#include "platform/runtime_error.h"
#include "platform/ui/grid_view.h"

namespace platform::ui {

namespace {

GridView& grid_of(ControlRef grid) {
    GridView* view = unit_grid(grid);
    if (view == nullptr) {
        platform::runtime_error("the control is not a grid");
    }
    return *view;
}

} // namespace

int grid_append_row(ControlRef grid, std::string_view column0) {
    GridModel& cells = grid_of(grid).cells();
    cells.append_row(column0);
    // Counted after the append, so 5 grid rows give 4, the new last row.
    return cells.grid_rows() - 1;
}

bool grid_set_cell(ControlRef grid, int row, int column, int kind, std::string_view value) {
    GridModel& cells = grid_of(grid).cells();
    // Another kind returns false before `set_text` runs, leaving the cell unchanged.
    return kind == cell_kind_text && cells.set_text(row, column, value);
}

Text grid_get_cell(ControlRef grid, int row, int column) {
    const std::optional<GridCell> cell = grid_of(grid).cells().cell(row, column);
    // Returns an owned copy; callers can't tell a missing cell from an empty one.
    return cell ? Text(cell->text) : Text{};
}

int grid_focus_row(ControlRef grid) {
    return grid_of(grid).focus_row();
}

void grid_clear(ControlRef grid) {
    grid_of(grid).cells().clear();
}

void grid_set_column_width(ControlRef grid, int column, int width) {
    grid_of(grid).setColumnWidth(column, width);
}

void grid_set_alignment(ControlRef grid, int first_row, int first_column, int last_row,
                        int last_column, CellAlignment alignment) {
    // Row comes before column in both corners; all four are ints, so a swapped pair would still
    // compile.
    grid_of(grid).cells().set_alignment({first_row, first_column, last_row, last_column},
                                        alignment);
}

void grid_set_text_color(ControlRef grid, int first_row, int first_column, int last_row,
                         int last_column, Colour colour) {
    grid_of(grid).cells().set_colour({first_row, first_column, last_row, last_column}, colour);
}

} // namespace platform::ui
