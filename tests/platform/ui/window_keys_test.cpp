#include "tests/viewer/ui/main_window_fixture.h"

#include <QTimer>

using namespace platform;
using namespace platform::ui;
using namespace viewer::ui;

namespace {

class WindowKeys : public MainWindowTest {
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
    static const Case cases[] = {
        {"Esc in schedule_grid",
         [] { QTest::keyClick(unit_widget(viewer::ui::schedule_grid), Qt::Key_Escape); }},
        {"Esc in forecast_grid",
         [] { QTest::keyClick(unit_widget(viewer::ui::forecast_grid), Qt::Key_Escape); }},
        {"the close box", [] { window_widget(main_window)->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (window_widget(main_window) == nullptr) {
            load();
        }
        QTimer::singleShot(0, c.close);
        EXPECT_EQ(run_message_loop(), 0);
        EXPECT_EQ(window_widget(main_window), nullptr);
    }
}

int button_clicks = 0;

TEST_F(WindowKeys, EnterAndF1ChangeNothing) {
    close_main_window();
    button_clicks = 0;
    WindowDescription form = offline_main_window_form();
    for (EventBinding& binding : form.events) {
        if (binding.event == EventKind::clicked) {
            binding.handler = PlainHandler{[] { ++button_clicks; }};
        }
    }
    load(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    append_rows(viewer::ui::schedule_grid, 3);
    GridView& grid = grid_view(schedule_grid);
    click(grid.viewport(), row_point(grid, 2));
    static const std::pair<const char*, Qt::Key> keys[] = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"F1", Qt::Key_F1}};
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        QTest::keyClick(&grid, key);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &grid);
        EXPECT_EQ(grid_focus_row(schedule_grid), 2);
        EXPECT_EQ(button_clicks, 0);
    }
}

TEST_F(WindowKeys, EnterClicksADefaultButtonOnlyWhenItIsShown) {
    close_main_window();
    button_clicks = 0;
    WindowDescription form = main_window_form_with(
        {viewer::ui::button2.unit_id, EventKind::clicked, PlainHandler{[] { ++button_clicks; }}});
    form.controls[3].default_button = true;
    load(form);
    QTest::keyClick(unit_widget(viewer::ui::schedule_grid), Qt::Key_Return);
    EXPECT_EQ(button_clicks, 0);
    unit_widget(button2)->show();
    QTest::keyClick(unit_widget(schedule_grid), Qt::Key_Return);
    EXPECT_EQ(button_clicks, 1);
}

TEST_F(WindowKeys, TabLeavesTheFocusInTheGrid) {
    append_rows(viewer::ui::schedule_grid, 3);
    GridView& grid = grid_view(schedule_grid);
    click(grid.viewport(), row_point(grid, 1));
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    EXPECT_EQ(grid_focus_row(schedule_grid), 1);
}

TEST_F(WindowKeys, ShiftTabMovesTheFocusToTheOtherGridAndBack) {
    QWidget* schedule = unit_widget(viewer::ui::schedule_grid);
    QWidget* forecast = unit_widget(viewer::ui::forecast_grid);
    ASSERT_EQ(QApplication::focusWidget(), schedule);
    QTest::keyClick(schedule, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), forecast);
    QTest::keyClick(forecast, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), schedule);
}

TEST_F(WindowKeys, UpAndDownMoveTheFocusRowWithinTheDataRows) {
    append_rows(viewer::ui::schedule_grid, 3);
    GridView& grid = grid_view(schedule_grid);
    struct Step {
        Qt::Key key;
        int focus_row;
    };
    static const Step steps[] = {
        {Qt::Key_Down, 1}, {Qt::Key_Up, 1},   {Qt::Key_Down, 2},  {Qt::Key_Down, 3},
        {Qt::Key_Down, 3}, {Qt::Key_Left, 3}, {Qt::Key_Right, 3}, {Qt::Key_Up, 2},
    };
    ASSERT_EQ(grid_focus_row(schedule_grid), -1);
    int step_number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++step_number));
        QTest::keyClick(&grid, step.key);
        EXPECT_EQ(grid_focus_row(schedule_grid), step.focus_row);
    }
}

} // namespace
