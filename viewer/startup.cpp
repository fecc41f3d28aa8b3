#include "viewer/startup.h"

int startup_routine() {
    empty_routine();
    return 0;
}

void empty_routine() {}
