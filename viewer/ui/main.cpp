// Start-up: the runtime, the start-up routine, the main window and its message loop.
#include "platform/ui/window.h"
#include "viewer/startup.h"
#include "viewer/ui/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    install_runtime_error_box();
    startup_routine();
    load_window(main_window_form());
    return run_message_loop();
}
