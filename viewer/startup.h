// The program's start-up routine.
#pragma once

namespace viewer {

/// Runs before the main window is loaded; the start-up goes on whatever it returns.
int startup_routine();
void empty_routine();

} // namespace viewer
