/*
 * Sends mouse and key events to the left grid and checks which row it then reports as its focus
 * row. Rows are numbered with the header as 0, so data rows start at 1, and -1 means that no row
 * has the focus. Handlers bound in the form's event table copy what they see into two shared
 * probes, so a test can compare the focus row during an event with the one after it.
 */
#include "tests/platform/ui/test_window.h"

using namespace platform;
using namespace platform::ui;

namespace {

struct MouseProbe {
    int presses = 0;
    // Starts at -2, because -1 is a real answer: a handler that never ran must not look like one
    // that found no focus row.
    int focus_row_seen = -2;
    int x = 0;
    int y = 0;
    int key_state = -1;
};
// The handlers capture nothing and reach the probes as globals. The probes outlive a single test,
// so SetUp has to reset them.
MouseProbe press_probe;
MouseProbe double_click_probe;

void record(MouseProbe& probe, int x, int y, int key_state) {
    ++probe.presses;
    probe.focus_row_seen = grid_focus_row(left_grid);
    probe.x = x;
    probe.y = y;
    probe.key_state = key_state;
}

class GridFocusRow : public TestWindowTest {
  protected:
    void SetUp() override {
        press_probe = {};
        double_click_probe = {};
        load(test_window_form({
            {left_grid.unit_id, EventKind::left_button_down,
             MouseHandler{[](int x, int y, int keys) { record(press_probe, x, y, keys); }}},
            {left_grid.unit_id, EventKind::double_click,
             MouseHandler{[](int x, int y, int keys) { record(double_click_probe, x, y, keys); }}},
        }));
        append_rows(left_grid, 3);
    }

    static GridView& grid() { return grid_view(left_grid); }
};

TEST_F(GridFocusRow, FollowsClicksOnDataRowsAndTheHeaderRow) {
    struct Case {
        const char* name;
        void (*press)(GridView& grid);
        int focus_row;
    };
    static const Case cases[] = {
        {"a data row", [](GridView& g) { click(g.viewport(), row_point(g, 3)); }, 3},
        {"the header row",
         [](GridView& g) { click(g.horizontalHeader()->viewport(), header_point(g, 1)); }, -1},
        {"below the last row",
         [](GridView& g) {
             // Rows are 24 high, so 100 below a point in the last row is well past its bottom edge
             // yet still inside the viewport.
             click(g.viewport(), {20, row_point(g, 3).y() + 100});
         },
         2},
        {"a column divider",
         [](GridView& g) { click(g.horizontalHeader()->viewport(), divider_point(g, 0)); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from row 2, so an expected 2 means that the press left the focus row
        // alone.
        click(grid().viewport(), row_point(grid(), 2));
        ASSERT_EQ(grid_focus_row(left_grid), 2);
        c.press(grid());
        EXPECT_EQ(grid_focus_row(left_grid), c.focus_row);
    }
}

TEST_F(GridFocusRow, SelectsTheWholeFocusRow) {
    click(grid().viewport(), row_point(grid(), 2));
    const QModelIndexList selected = grid().selectionModel()->selectedIndexes();
    EXPECT_EQ(selected.size(), 2);
    for (const QModelIndex& index : selected) {
        // The model leaves the header out and counts from 0, so its row 1 is grid row 2.
        EXPECT_EQ(index.row() + 1, 2);
    }
}

TEST_F(GridFocusRow, NoFocusRowBeforeAnyClick) {
    EXPECT_EQ(grid_focus_row(left_grid), -1);
}

TEST_F(GridFocusRow, MouseDownHandlerRunsBeforeTheGridMovesItsFocusRow) {
    click(grid().viewport(), row_point(grid(), 1));
    click(grid().viewport(), row_point(grid(), 3));
    EXPECT_EQ(press_probe.presses, 2);
    // The second press overwrote the probe: while row 3 was being pressed, the handler still saw
    // row 1.
    EXPECT_EQ(press_probe.focus_row_seen, 1);
    EXPECT_EQ(grid_focus_row(left_grid), 3);
}

TEST_F(GridFocusRow, MouseDownHandlerGetsClientPositionAndKeyState) {
    const QPoint in_row = row_point(grid(), 2);
    click(grid().viewport(), in_row, Qt::ControlModifier | Qt::ShiftModifier);
    // Handlers get positions relative to the grid's contents, not its viewport, so a viewport y of
    // 30 arrives as 54.
    const QPoint expected =
        grid().viewport()->mapTo(&grid(), in_row) - grid().contentsRect().topLeft();
    EXPECT_EQ(press_probe.x, expected.x());
    EXPECT_EQ(press_probe.y, expected.y());
    EXPECT_EQ(press_probe.y, in_row.y() + 24); // below the header row
    EXPECT_EQ(press_probe.key_state, 3);

    // The header starts at the contents' origin, so its points arrive unshifted.
    click(grid().horizontalHeader()->viewport(), {10, 5}, Qt::AltModifier);
    EXPECT_EQ(press_probe.x, 10);
    EXPECT_EQ(press_probe.y, 5);
    EXPECT_EQ(press_probe.key_state, 4);
}

TEST_F(GridFocusRow, DoubleClickHandlerSeesTheRowThatTheFirstClickChose) {
    click(grid().viewport(), row_point(grid(), 1));
    press_probe = {};
    double_click(grid().viewport(), row_point(grid(), 2));
    EXPECT_EQ(double_click_probe.presses, 1);
    // The first click of the pair has already moved the focus from row 1 to row 2 when this
    // handler runs.
    EXPECT_EQ(double_click_probe.focus_row_seen, 2);
    EXPECT_EQ(press_probe.presses, 1); // the first click only
}

TEST_F(GridFocusRow, DoubleClickOnTheHeaderRowFindsNoFocusRow) {
    // Gives the grid a focus row first, so the -1 below must come from the header click and not
    // from the initial state.
    click(grid().viewport(), row_point(grid(), 2));
    double_click(grid().horizontalHeader()->viewport(), header_point(grid(), 0));
    EXPECT_EQ(double_click_probe.presses, 1);
    EXPECT_EQ(double_click_probe.focus_row_seen, -1);
}

TEST_F(GridFocusRow, DisabledGridTakesNoInput) {
    click(grid().viewport(), row_point(grid(), 1));
    press_probe = {};
    set_unit_property(left_grid, UnitProperty::disabled, 1);
    EXPECT_EQ(get_unit_property(left_grid, UnitProperty::disabled), 1);
    click(grid().viewport(), row_point(grid(), 3));
    double_click(grid().viewport(), row_point(grid(), 3));
    QTest::keyClick(&grid(), Qt::Key_Down);
    // Neither the clicks on row 3 nor the Down key, which would lead to row 2, moved the focus,
    // and disabling did not clear it.
    EXPECT_EQ(grid_focus_row(left_grid), 1);
    EXPECT_EQ(press_probe.presses, 0);
    EXPECT_EQ(double_click_probe.presses, 0);

    set_unit_property(left_grid, UnitProperty::disabled, 0);
    EXPECT_EQ(get_unit_property(left_grid, UnitProperty::disabled), 0);
    click(grid().viewport(), row_point(grid(), 3));
    EXPECT_EQ(grid_focus_row(left_grid), 3);
}

TEST_F(GridFocusRow, DraggingAColumnDividerInTheHeaderRowResizesTheColumn) {
    QWidget* header = grid().horizontalHeader()->viewport();
    const QPoint divider = divider_point(grid(), 0);
    QTest::mousePress(header, Qt::LeftButton, {}, divider);
    QTest::mouseMove(header, divider + QPoint(30, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, divider + QPoint(30, 0));
    // The starting width of 80 plus the drag of 30.
    EXPECT_EQ(grid().columnWidth(0), 110);
}

} // namespace
