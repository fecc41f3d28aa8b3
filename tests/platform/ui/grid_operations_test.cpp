/*
 * Checks writing, reading, formatting and resizing of grid cells, partly through the unit-level
 * functions on the right grid and partly on a bare GridModel. Grid rows count the header as row 0,
 * while the Qt model exposes data rows only, so grid row n is model row n - 1. An appended row can
 * be read and written through the grid at once, but the Qt side learns of it when posted events
 * are delivered. Tests that look at the Qt side therefore deliver those events first.
 */
#include "platform/codepage.h"
#include "tests/platform/ui/test_window.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <array>

using namespace platform;
using namespace platform::ui;

namespace {

class GridOperations : public TestWindowTest {
  protected:
    void SetUp() override { load(); }

    // Returns what a view would get for a grid cell: row 0 is answered by the horizontal header
    // data, and row 2, for example, by model row 1.
    static QVariant shown(int row, int column, int role = Qt::DisplayRole) {
        // Without this a row appended just before would still be missing from the model's row
        // count.
        let_views_catch_up();
        GridModel& cells = grid_view(right_grid).cells();
        return row == 0 ? cells.headerData(column, Qt::Horizontal, role)
                        : cells.data(cells.index(row - 1, column), role);
    }
    // A default QBrush is black, so a cell for which the model gives no brush also reads as
    // QColor(0, 0, 0).
    static QColor colour_of(int row, int column) {
        return shown(row, column, Qt::ForegroundRole).value<QBrush>().color();
    }
    static Qt::Alignment alignment_of(int row, int column) {
        return shown(row, column, Qt::TextAlignmentRole).value<Qt::Alignment>();
    }
};

TEST_F(GridOperations, AppendRowWritesColumnZeroOfANewLastRow) {
    const Text home = gbk_from_utf8("主队");
    // The result is the new row's grid number. The header holds 0, so the first append gives 1,
    // and two appends make a row count of 3.
    EXPECT_EQ(grid_append_row(right_grid, home), 1);
    EXPECT_EQ(grid_append_row(right_grid, "second"), 2);
    EXPECT_EQ(get_unit_property(right_grid, UnitProperty::row_count), 3);
    EXPECT_EQ(grid_get_cell(right_grid, 1, 0), home);
    EXPECT_EQ(shown(1, 0).toString(), QString::fromUtf8("主队"));
    EXPECT_EQ(grid_get_cell(right_grid, 2, 0), "second");
    EXPECT_EQ(grid_get_cell(right_grid, 1, 8), "");
}

TEST_F(GridOperations, SetCellKeepsTheBytesAndShowsTheirCharacters) {
    grid_append_row(right_grid, "");
    struct Case {
        const char* name;
        int row;
        Text value;
        QString shown;
    };
    // In the last case 0x81 opens a two-byte GBK character that never ends. Reading the cell
    // returns that byte untouched, and only the displayed text replaces it with U+FFFD.
    const Case cases[] = {
        {"a header title", 0, gbk_from_utf8("胜概率(%)"), QString::fromUtf8("胜概率(%)")},
        {"a data cell", 1, gbk_from_utf8("英超 & 西甲"), QString::fromUtf8("英超 & 西甲")},
        {"a lead byte without its second byte", 1, "2:\x81", QString::fromUtf8("2:\uFFFD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(grid_set_cell(right_grid, c.row, 6, cell_kind_text, c.value));
        EXPECT_EQ(grid_get_cell(right_grid, c.row, 6), c.value);
        EXPECT_EQ(shown(c.row, 6).toString(), c.shown);
    }
}

// A row's cells share their row's storage: writing one, in any order and to any length, leaves
// every other cell of the row as it was.
TEST_F(GridOperations, EachCellKeepsItsTextWhateverIsWrittenBesideIt) {
    struct Step {
        const char* name;
        int column;
        Text value;
    };
    // The steps build on one another in a single row, so their order matters. The middle column
    // grows from 8 bytes to 18 and is later emptied while its neighbours hold text. The final text
    // has 1,001 bytes, an odd number, so its last byte has no partner.
    const Step steps[] = {
        {"the last column first", 8, "24.4"},
        {"the first column", 0, gbk_from_utf8("英超")},
        {"a middle column", 4, gbk_from_utf8("莱斯特城")},
        {"a middle column longer", 4, gbk_from_utf8("莱斯特城足球俱乐部")},
        {"a column before it", 3, "2:1"},
        {"the middle column emptied", 4, ""},
        {"the first column shorter", 0, "x"},
        {"the last column longer", 8, "24.4444444"},
        {"every byte of a long text", 5, Text(1'000, '\xA1') + "\xEF"},
    };
    grid_append_row(right_grid, "");
    // Mirrors the whole row, with unwritten columns empty. Comparing all nine columns after each
    // step exposes a write that shifts or cuts a neighbour, and names the step that did it.
    std::array<Text, 9> expected{};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(grid_set_cell(right_grid, 1, step.column, cell_kind_text, step.value));
        expected[step.column] = step.value;
        for (int column = 0; column < 9; ++column) {
            EXPECT_EQ(grid_get_cell(right_grid, 1, column), expected[column]) << column;
            EXPECT_EQ(shown(1, column).toString(),
                      QString::fromStdU16String(gbk_to_utf16(expected[column])))
                << column;
        }
    }
}

TEST_F(GridOperations, CellsOutsideTheGridAreNeitherWrittenNorRead) {
    grid_append_row(right_grid, "");
    struct Case {
        const char* name;
        int row;
        int column;
        int kind;
    };
    // With one appended row the grid has rows 0 and 1 and columns 0 to 8, so row 2 and column 9
    // are the first positions outside.
    static const Case cases[] = {
        {"row past the last", 2, 0, cell_kind_text},    {"negative row", -1, 0, cell_kind_text},
        {"column past the last", 1, 9, cell_kind_text}, {"negative column", 1, -1, cell_kind_text},
        {"a kind that is not text", 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(grid_set_cell(right_grid, c.row, c.column, c.kind, "x"));
        // For the wrong kind the position itself is valid: the cell reads as empty because it was
        // appended empty and the refused write left it so.
        EXPECT_EQ(grid_get_cell(right_grid, c.row, c.column), "");
    }
    // Writing to row 2 must not make the grid grow to reach it.
    EXPECT_EQ(get_unit_property(right_grid, UnitProperty::row_count), 2);
}

TEST_F(GridOperations, ClearDropsTextColourAndAlignmentButKeepsTheCounts) {
    append_rows(right_grid, 2);
    grid_set_cell(right_grid, 0, 3, cell_kind_text, "title");
    // A range is given as row, column, row, column with both corners included, so this one covers
    // the header and both data rows.
    grid_set_alignment(right_grid, 0, 0, 2, 8, CellAlignment::centre);
    grid_set_text_color(right_grid, 0, 0, 2, 8, 255);
    grid_clear(right_grid);
    EXPECT_EQ(get_unit_property(right_grid, UnitProperty::row_count), 3);
    EXPECT_EQ(grid_view(right_grid).model()->columnCount(), 9);
    // Starts at 0 because clearing also empties the header, unlike lowering the row count, which
    // keeps the titles.
    for (int row = 0; row <= 2; ++row) {
        for (int column = 0; column <= 8; ++column) {
            SCOPED_TRACE(testing::Message() << "cell " << row << "," << column);
            EXPECT_EQ(grid_get_cell(right_grid, row, column), "");
            EXPECT_EQ(colour_of(row, column), QColor(0, 0, 0));
            EXPECT_EQ(alignment_of(row, column), Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}

TEST_F(GridOperations, ColumnWidthsAreSetOneColumnAtATime) {
    grid_set_column_width(right_grid, 1, 100);
    grid_set_column_width(right_grid, 3, 30);
    GridView& grid = grid_view(right_grid);
    // Columns 0 and 2 keep the 60 that the form gave them, although a neighbour on either side or
    // both was resized.
    EXPECT_EQ(grid.columnWidth(0), 60);
    EXPECT_EQ(grid.columnWidth(1), 100);
    EXPECT_EQ(grid.columnWidth(2), 60);
    EXPECT_EQ(grid.columnWidth(3), 30);
}

TEST_F(GridOperations, AlignmentModeTwoCentresTheRangeOnly) {
    append_rows(right_grid, 1);
    // Both row numbers are 0, so just the header is centred and row 1 below it must keep the
    // default.
    grid_set_alignment(right_grid, 0, 0, 0, 8, CellAlignment::centre);
    for (int column = 0; column <= 8; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(alignment_of(0, column), Qt::AlignHCenter | Qt::AlignVCenter);
        EXPECT_EQ(alignment_of(1, column), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

TEST_F(GridOperations, TextColourIsAWindowsColourValueForOneCell) {
    struct Case {
        const char* name;
        Colour colour;
        QColor expected;
    };
    // The colour value holds red in its lowest byte and blue in its third, the reverse of the
    // usual RRGGBB notation: 0xFF0000 is blue here.
    static const Case cases[] = {
        {"red in the low byte", 255, QColor(255, 0, 0)},
        {"blue in the high byte", 0xFF0000, QColor(0, 0, 255)},
        {"green", 0x00FF00, QColor(0, 255, 0)},
    };
    append_rows(right_grid, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Using the same corner twice addresses one cell. The cells to the left, to the right and
        // above must stay black.
        grid_set_text_color(right_grid, 2, 5, 2, 5, c.colour);
        EXPECT_EQ(colour_of(2, 5), c.expected);
        EXPECT_EQ(colour_of(2, 4), QColor(0, 0, 0));
        EXPECT_EQ(colour_of(2, 6), QColor(0, 0, 0));
        EXPECT_EQ(colour_of(1, 5), QColor(0, 0, 0));
    }
}

TEST_F(GridOperations, RowCountOfOneLeavesOnlyTheHeaderRow) {
    grid_set_cell(right_grid, 0, 0, cell_kind_text, "title");
    append_rows(right_grid, 3);
    // Puts the focus on row 2, so that the -1 further down shows the focus going away with the
    // removed row.
    click(grid_view(right_grid).viewport(), row_point(grid_view(right_grid), 2));
    set_unit_property(right_grid, UnitProperty::row_count, 1);
    EXPECT_EQ(get_unit_property(right_grid, UnitProperty::row_count), 1);
    // The grid's count of 1 is the header, which the Qt model does not count as a row.
    EXPECT_EQ(grid_view(right_grid).model()->rowCount(), 0);
    EXPECT_EQ(grid_get_cell(right_grid, 0, 0), "title");
    EXPECT_EQ(grid_focus_row(right_grid), -1);
    // Numbering follows the rows that are left, so the next append is row 1 again and not row 4.
    EXPECT_EQ(grid_append_row(right_grid, "again"), 1);
}

TEST_F(GridOperations, RowCountGrowsWithEmptyRowsAndNeverDropsTheHeaderRow) {
    set_unit_property(right_grid, UnitProperty::row_count, 3);
    EXPECT_EQ(get_unit_property(right_grid, UnitProperty::row_count), 3);
    EXPECT_EQ(grid_get_cell(right_grid, 2, 8), "");
    // A count of 0 would remove the header, so it is raised to 1.
    set_unit_property(right_grid, UnitProperty::row_count, 0);
    EXPECT_EQ(get_unit_property(right_grid, UnitProperty::row_count), 1);
}

TEST_F(GridOperations, RowsKeepTheFixedRowHeight) {
    append_rows(right_grid, 3);
    GridView& grid = grid_view(right_grid);
    // The view counts data rows from 0, so these are grid rows 1 to 3.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(grid.rowHeight(row), 24);
    }
}

TEST(GridModelContract, HoldsThroughEveryChange) {
    GridSettings settings;
    settings.columns = 3;
    GridModel model(settings, nullptr);
    // The tester follows the model's signals and aborts on a broken rule, which is why most of the
    // calls below need no check of their own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.append_row("a");
    model.append_row("b");
    // Row 2 was appended a moment ago and no events have been delivered since, yet it can already
    // be written.
    EXPECT_TRUE(model.set_text(2, 2, "c"));
    model.set_colour({2, 0, 1, 2}, 255);
    model.set_alignment({0, 0, 0, 2}, CellAlignment::centre);
    model.set_grid_rows(5);
    model.clear();
    model.set_grid_rows(1);
    model.append_row("d");
    EXPECT_EQ(model.grid_rows(), 2);
    EXPECT_EQ(model.rowCount(), 0) << "the views learn of the new row at the loop's next turn";
    // No event loop runs in this test, so the model's own posted events are delivered by hand.
    QCoreApplication::sendPostedEvents(&model);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(GridModelContract, AppendedRowsReachTheViewsInOneInsertAtTheLoopsNextTurn) {
    GridSettings settings;
    settings.columns = 2;
    GridModel model(settings, nullptr);
    // Has to be connected before the appends, or an insert signalled too early would go unnoticed.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (const char* issue : {"21021", "21022", "21023"}) {
        model.append_row(issue);
    }
    // The header plus three appended rows, all readable although no insert has been signalled yet.
    EXPECT_EQ(model.grid_rows(), 4);
    EXPECT_EQ(model.cell(3, 0)->text, "21023");
    EXPECT_EQ(inserted.count(), 0);
    QCoreApplication::sendPostedEvents(&model);
    // Stops the test on a wrong count, since the lines below index the first recorded signal.
    ASSERT_EQ(inserted.count(), 1);
    // The signal's arguments are parent, first and last, so 0 to 2 announces all three rows
    // together.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(GridModelContract, RangesGivenCornerFirstOrLastAreTheSame) {
    GridSettings settings;
    settings.columns = 3;
    GridModel model(settings, nullptr);
    model.set_grid_rows(4);
    // The corners (3, 2) and (2, 1) come last one first and must mean rows 2 to 3 and columns 1 to
    // 2.
    model.set_colour({3, 2, 2, 1}, 255);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Row 3 and column 2 are the last ones in this grid, so the lower bounds are enough to
            // describe the range.
            const bool inside = row >= 2 && column >= 1;
            EXPECT_EQ(model.cell(row, column)->colour, inside ? 255u : 0u);
        }
    }
}

} // namespace
