/*
 * Provides a startup step that does no work and returns 0.
 */
#include "viewer/startup.h"

namespace viewer {

int startup_routine() {
    empty_routine();
    return 0;
}

void empty_routine() {}

} // namespace viewer
