#include "viewer/startup.h"

#include "viewer/handlers.h"

int startup_routine() {
    empty_routine();
    return 0;
}

void empty_routine() {}

void on_schedule_grid_mouse_down(int, int, int) {}
