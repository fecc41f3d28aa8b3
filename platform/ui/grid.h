// The grid control's operations. Rows and columns are 0-based; row 0 is the fixed header row.
#pragma once

#include "platform/ui/window.h"

#include <string_view>

namespace platform::ui {

/// The kind of value that `grid_set_cell` writes.
constexpr int cell_kind_text = 1;

/// Appends a row whose column 0 holds `column0`; returns the new row.
int grid_append_row(ControlRef grid, std::string_view column0);
/// Writes a cell; false when the cell does not exist or the kind is not `cell_kind_text`.
bool grid_set_cell(ControlRef grid, int row, int column, int kind, std::string_view value);
/// The text of a cell; empty when the cell does not exist.
Text grid_get_cell(ControlRef grid, int row, int column);
/// The row of the focus cell, -1 when no cell has the focus.
int grid_focus_row(ControlRef grid);
/// Removes the text, colour and alignment of every cell, keeping the row and column counts.
void grid_clear(ControlRef grid);
void grid_set_column_width(ControlRef grid, int column, int width);
/// Aligns the cells from (first_row, first_column) to (last_row, last_column).
void grid_set_alignment(ControlRef grid, int first_row, int first_column, int last_row,
                        int last_column, CellAlignment alignment);
void grid_set_text_color(ControlRef grid, int first_row, int first_column, int last_row,
                         int last_column, Colour colour);

} // namespace platform::ui
