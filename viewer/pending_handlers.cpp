// Handlers whose work has not been built yet: the window opens with two empty grids.
#include "viewer/handlers.h"

void on_window_created() {}

void load_issue_list() {}

void on_schedule_grid_double_click(int, int, int) {}
