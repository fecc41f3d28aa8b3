// Opens the viewer's window as the program does, double-clicks an issue so that its forecast
// loads, and saves a picture of the window: the README's screenshot.
#include "platform/ui/grid_view.h"
#include "platform/ui/window.h"
#include "viewer/startup.h"
#include "viewer/ui/main_window.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <string>

using namespace platform;
using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

// Exits with 2 on wrong usage, 1 when the window or the picture fails, and 0 once the picture is
// saved.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: forecast-screenshot ROW PICTURE.png\n", stderr);
        return 2;
    }
    const int row = std::stoi(argv[1]);
    QApplication application(argc, argv);
    install_runtime_error_box();
    startup_routine();
    load_window(viewer::ui::main_window_form());
    QWidget* window = window_widget(main_window);
    // Waits for the window to be on screen, so that the grid is laid out before a row's position
    // is asked for.
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fputs("forecast-screenshot: the window was never shown\n", stderr);
        return 1;
    }
    GridView* grid = unit_grid(viewer::ui::schedule_grid);
    // ROW counts from 1 and the model from 0, so ROW 1 is index 0.
    const QPoint in_row = grid->visualRect(grid->model()->index(row - 1, 0)).center();
    // This click gives the row the focus, which the double-click handler reads.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, in_row);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, in_row);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, in_row);
    // The test events are delivered directly, so the handler has finished loading before the
    // picture is taken.
    if (!window->grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "forecast-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
