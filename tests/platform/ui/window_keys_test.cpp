/*
 * Drives key presses and close requests through a loaded test window and checks where the focus
 * goes, which grid row is current and whether the window survives. The fixture loads the window
 * and waits until it is active, because Qt reports a focus widget only for the active window.
 * Tests that need a different form close that window first and load their own. Keys go straight to
 * a chosen widget; only the closing test runs the message loop.
 */
#include "tests/platform/ui/test_window.h"

#include <QTimer>

using namespace platform;
using namespace platform::ui;

namespace {

class WindowKeys : public TestWindowTest {
  protected:
    void SetUp() override {
        load();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

TEST_F(WindowKeys, EscOrACloseRequestClosesTheWindowAndTheLoopReturnsZero) {
    struct Case {
        const char* name;
        void (*close)();
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case.
    static const Case cases[] = {
        {"Esc in left_grid", [] { QTest::keyClick(unit_widget(left_grid), Qt::Key_Escape); }},
        {"Esc in right_grid", [] { QTest::keyClick(unit_widget(right_grid), Qt::Key_Escape); }},
        {"the close box", [] { window_widget(test_window)->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the window from SetUp; each later one finds it closed by the case
        // before and loads a new one.
        if (window_widget(test_window) == nullptr) {
            load();
        }
        // Queued before the loop starts, so that the close happens inside run_message_loop.
        // Without it the loop would have nothing to end it.
        QTimer::singleShot(0, c.close);
        EXPECT_EQ(run_message_loop(), 0);
        EXPECT_EQ(window_widget(test_window), nullptr);
    }
}

// Outlives a single test, so each test that counts clicks sets it to zero first.
int button_clicks = 0;

TEST_F(WindowKeys, EnterAndF1ChangeNothing) {
    // A form cannot be loaded while another window is loaded, so the one from SetUp has to go
    // first.
    close_window(test_window);
    button_clicks = 0;
    load(test_window_form(
        {{hidden_button.unit_id, EventKind::clicked, PlainHandler{[] { ++button_clicks; }}}}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    append_rows(left_grid, 3);
    GridView& grid = grid_view(left_grid);
    // Puts the focus row at 2, so a key that moved it either way would show.
    click(grid.viewport(), row_point(grid, 2));
    static const std::pair<const char*, Qt::Key> keys[] = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"F1", Qt::Key_F1}};
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        QTest::keyClick(&grid, key);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &grid);
        EXPECT_EQ(grid_focus_row(left_grid), 2);
        EXPECT_EQ(button_clicks, 0);
    }
}

TEST_F(WindowKeys, EnterClicksADefaultButtonOnlyWhenItIsShown) {
    close_window(test_window);
    button_clicks = 0;
    WindowDescription form = test_window_form(
        {{hidden_button.unit_id, EventKind::clicked, PlainHandler{[] { ++button_clicks; }}}});
    // Unit ids start at 1 and the vector at 0: the control with unit id 3 is controls[2]. The flag
    // has to be set before load takes the form.
    form.controls[hidden_button.unit_id - 1].default_button = true;
    load(form);
    QTest::keyClick(unit_widget(left_grid), Qt::Key_Return);
    EXPECT_EQ(button_clicks, 0);
    // The same key on the same grid now counts one click, so being shown is the only difference
    // between the two halves.
    unit_widget(hidden_button)->show();
    QTest::keyClick(unit_widget(left_grid), Qt::Key_Return);
    EXPECT_EQ(button_clicks, 1);
}

TEST_F(WindowKeys, TabLeavesTheFocusInTheGrid) {
    append_rows(left_grid, 3);
    GridView& grid = grid_view(left_grid);
    click(grid.viewport(), row_point(grid, 1));
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    EXPECT_EQ(grid_focus_row(left_grid), 1);
}

TEST_F(WindowKeys, ShiftTabMovesTheFocusToTheOtherGridAndBack) {
    QWidget* left = unit_widget(left_grid);
    QWidget* right = unit_widget(right_grid);
    ASSERT_EQ(QApplication::focusWidget(), left);
    // Shift+Tab is sent in both forms that Qt knows, Key_Tab with Shift here and Key_Backtab
    // below.
    QTest::keyClick(left, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), right);
    QTest::keyClick(right, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), left);
}

TEST_F(WindowKeys, UpAndDownMoveTheFocusRowWithinTheDataRows) {
    append_rows(left_grid, 3);
    GridView& grid = grid_view(left_grid);
    struct Step {
        Qt::Key key;
        int focus_row;
    };
    // From no focus row (-1), Down enters at row 1. Up stays at 1, two Downs reach 3, a third
    // stays there, Left and Right change nothing, and Up returns to 2.
    static const Step steps[] = {
        {Qt::Key_Down, 1}, {Qt::Key_Up, 1},   {Qt::Key_Down, 2},  {Qt::Key_Down, 3},
        {Qt::Key_Down, 3}, {Qt::Key_Left, 3}, {Qt::Key_Right, 3}, {Qt::Key_Up, 2},
    };
    ASSERT_EQ(grid_focus_row(left_grid), -1);
    int step_number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++step_number));
        QTest::keyClick(&grid, step.key);
        EXPECT_EQ(grid_focus_row(left_grid), step.focus_row);
    }
}

} // namespace
