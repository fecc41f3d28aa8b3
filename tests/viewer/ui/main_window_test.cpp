/*
 * Checks the main window itself: its frame, colours, controls and grids as designed, and the way
 * its events reach their handlers. load() uses the offline form, whose creation handler does
 * nothing, so no service is needed. Two tests swap in a handler of their own through
 * main_window_form_with() and read its effect from variables at namespace scope, which they reset
 * before loading.
 */
#include "tests/viewer/ui/main_window_fixture.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

using namespace platform;
using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

namespace {

using MainWindow = MainWindowTest;

TEST_F(MainWindow, ShowsItsChineseCaption) {
    load();
    EXPECT_EQ(window->windowTitle(),
              QString::fromUtf8("MarlowenV1.2 -- 只供参考，请谨慎使用，后果自负！"));
}

TEST_F(MainWindow, OpensCentredAtItsFixedOuterSize) {
    load();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The position comes from the whole screen, not the area left free by a task bar, and from the
    // outer size. It is therefore compared with frameGeometry(), which includes the title bar and
    // borders.
    const WindowPosition expected = centred_position(screen.width(), screen.height(), 860, 516);
    EXPECT_EQ(window->frameGeometry(), QRect(expected.left, expected.top, 860, 516));
    // Equal limits are what keeps the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

TEST_F(MainWindow, CanBeMinimisedButNotMaximised) {
    load();
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
}

TEST_F(MainWindow, ShowsTheButtonFaceColourBehindItsControlsAndInTheHeaderRows) {
    load();
    const QColor button_face = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(window->palette().color(QPalette::Window), button_face);
    // The palette colour alone may not be painted; this flag makes Qt fill the background with it.
    EXPECT_TRUE(window->autoFillBackground());
    for (const ControlRef grid : {viewer::ui::schedule_grid, viewer::ui::forecast_grid}) {
        EXPECT_EQ(grid_view(grid).horizontalHeader()->palette().color(QPalette::Button),
                  button_face);
    }
}

TEST_F(MainWindow, HasA32PixelIcon) {
    load();
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
}

TEST_F(MainWindow, CreatesItsControlsInOrderWithTheirGeometryAndVisibility) {
    struct Expected {
        const char* name;
        QRect geometry;
        bool shown;
    };
    static const Expected controls[] = {
        {"issue_list_button", {8, 8, 72, 32}, false},
        {"schedule_grid", {0, 0, 168, 488}, true},
        {"forecast_grid", {168, 0, 688, 488}, true},
        {"button2", {88, 8, 64, 32}, false},
    };
    load();
    // Direct children only, since the grids have inner widgets such as viewports and headers that
    // would otherwise be listed too.
    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Has to be an ASSERT: the loop indexes the children by the table's size.
    ASSERT_EQ(children.size(), std::size(controls));
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        SCOPED_TRACE(controls[i].name);
        QWidget* child = children[static_cast<qsizetype>(i)];
        EXPECT_EQ(child->objectName(), controls[i].name);
        EXPECT_EQ(child->geometry(), controls[i].geometry);
        EXPECT_EQ(child->isVisible(), controls[i].shown);
    }
}

TEST_F(MainWindow, HiddenButtonsCarryTheirCaptionsAndAreNoDefaultButtons) {
    load();
    auto* issue_list = qobject_cast<QPushButton*>(unit_widget(viewer::ui::issue_list_button));
    auto* second = qobject_cast<QPushButton*>(unit_widget(viewer::ui::button2));
    ASSERT_NE(issue_list, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(issue_list->text(), QString::fromUtf8("比赛日程"));
    EXPECT_EQ(second->text(), QString::fromUtf8("按钮"));
    for (QPushButton* button : {issue_list, second}) {
        // In a dialog, Enter can press a default or autoDefault button, which would set off an
        // action of a button that nobody sees.
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
}

TEST_F(MainWindow, GridsHaveTheirDesignTimeSettings) {
    struct Expected {
        const char* name;
        ControlRef grid;
        int columns;
        int column_width;
    };
    static const Expected grids[] = {
        {"schedule_grid", viewer::ui::schedule_grid, 2, 80},
        {"forecast_grid", viewer::ui::forecast_grid, 9, 60},
    };
    load();
    for (const Expected& expected : grids) {
        SCOPED_TRACE(expected.name);
        GridView& grid = grid_view(expected.grid);
        // The one row is the header row. The columns fit their grids without scrolling: 2 × 80 =
        // 160 of 168 pixels, and 9 × 60 = 540 of 688.
        EXPECT_EQ(get_unit_property(expected.grid, UnitProperty::row_count), 1);
        ASSERT_EQ(grid.model()->columnCount(), expected.columns);
        for (int column = 0; column < expected.columns; ++column) {
            EXPECT_EQ(grid.columnWidth(column), expected.column_width);
        }
        EXPECT_EQ(grid.horizontalHeader()->height(), 24);
        EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 24);
        EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        EXPECT_EQ(grid.palette().color(QPalette::Highlight), QColor(0, 120, 215));
        EXPECT_EQ(grid.palette().color(QPalette::HighlightedText), QColor(0, 0, 0));
        EXPECT_EQ(grid.palette().color(QPalette::Base), QColor(255, 255, 255));
    }
}

TEST_F(MainWindow, GivesTheKeyboardFocusToTheScheduleGrid) {
    load();
    // Asks the window for its focus child instead of the grid for hasFocus(), which would also
    // need the window to be the active one.
    EXPECT_EQ(window->focusWidget(), unit_widget(viewer::ui::schedule_grid));
}

// Each start value is the one that fails the test, so a handler that did not run cannot pass for
// one that found things in order.
struct CreationProbe {
    bool ran = false;
    bool window_visible = true;
    bool grids_shown = false;
    bool buttons_hidden = false;
};
// At namespace scope because the creation handler is a plain function that takes no arguments and
// returns nothing.
CreationProbe creation_probe;

void probe_creation() {
    QWidget* window = window_widget(main_window);
    creation_probe.ran = true;
    creation_probe.window_visible = window->isVisible();
    // isVisible() would be false for the grids while their window is still hidden. isVisibleTo()
    // tells whether they would show once the window does.
    creation_probe.grids_shown = unit_widget(viewer::ui::schedule_grid)->isVisibleTo(window) &&
                                 unit_widget(viewer::ui::forecast_grid)->isVisibleTo(window);
    creation_probe.buttons_hidden = unit_widget(viewer::ui::issue_list_button)->isHidden() &&
                                    unit_widget(viewer::ui::button2)->isHidden();
    // Leaves a row behind, which lands in row 1 under the header row and must still be there when
    // the window is shown.
    grid_append_row(schedule_grid, "20240101");
}

TEST_F(MainWindow, IsShownOnlyAfterTheCreationHandlerHasReturned) {
    creation_probe = {};
    // Takes the place of the offline form's empty creation handler, so load() runs the probe.
    load(main_window_form_with({window_unit, EventKind::created, PlainHandler{probe_creation}}));
    EXPECT_TRUE(creation_probe.ran);
    EXPECT_FALSE(creation_probe.window_visible);
    EXPECT_TRUE(creation_probe.grids_shown);
    EXPECT_TRUE(creation_probe.buttons_hidden);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(grid_get_cell(viewer::ui::schedule_grid, 1, 0), "20240101");
}

// The handler is a lambda without captures, so its counter has to live outside the test body.
int button_clicks = 0;

TEST_F(MainWindow, ButtonClicksReachTheirHandlersAlthoughTheButtonsAreHidden) {
    button_clicks = 0;
    load(main_window_form_with(
        {viewer::ui::button2.unit_id, EventKind::clicked, PlainHandler{[] { ++button_clicks; }}}));
    qobject_cast<QPushButton*>(unit_widget(button2))->click();
    EXPECT_EQ(button_clicks, 1);
}

} // namespace
