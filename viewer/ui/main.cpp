// Start-up: the runtime, the start-up routine, the main window and its message loop.
#include "platform/ui/window.h"
#include "viewer/startup.h"
#include "viewer/ui/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::ui::install_runtime_error_box();
    viewer::startup_routine();
    platform::ui::load_window(viewer::ui::main_window_form());
    return platform::ui::run_message_loop();
}
