// The viewer's window as a user meets it: started as the program starts it, against a scripted
// forecast service, then driven by mouse and key events on the real widgets and read off the
// pixels that they draw.
#include "platform/codepage.h"
#include "tests/viewer/ui/forecast_service_fixture.h"
#include "viewer/answer_cutting.h"
#include "viewer/startup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <map>
#include <set>

using namespace platform;
using namespace platform::ui;
using namespace viewer;
using namespace viewer::ui;

namespace {

const char* const issue_list =
    R"({"Code":0,"Data":[{"Issue":"21021","Dates":"2021-02-13 至 2021-02-15","N":9},)"
    R"({"Issue":"21022","Dates":"2021-02-16 至 2021-02-18","N":9},)"
    R"({"Issue":"21023","Dates":"2021-02-19 至 2021-02-22","N":9}]})";

// Texts wider than their cells at the widths that a load sets, and both kinds of red mark.
const char* const forecast_answer =
    R"({"Code":0,"Data":{"MatchForecastList":[)"
    R"({"TournamentName":"欧洲冠军联赛资格赛","MatchTime":"2026-12-21 20:00",)"
    R"("HomeTeamName":"布鲁塞尔圣吉罗斯联合","ScoreFull":"10:2","AwayTeamName":"曼城",)"
    R"("StartLevel":"★★★★","WinProbability":34.7,"DrawProbability":16.0,)"
    R"("LossProbability":49.3,"MatchId":1},)"
    R"({"TournamentName":"英超","MatchTime":"2026-12-22 18:30","HomeTeamName":"纽卡斯尔",)"
    R"("ScoreFull":"1:1","AwayTeamName":"拜仁慕尼黑俱乐部","StartLevel":"★",)"
    R"("WinProbability":44.1,"DrawProbability":33.2,"LossProbability":22.7,"MatchId":2}]}})";

constexpr int forecast_rows = 2;

class WindowInUse : public ForecastServiceTest {
  protected:
    void SetUp() override {
        ForecastServiceTest::SetUp();
        serve(json_reply(issue_list), {{"HashCode=21021", json_reply(forecast_answer)},
                                       {"HashCode=21022", json_reply(forecast_answer)}});
        startup_routine();
        load(main_window_form());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_EQ(get_unit_property(schedule_grid, UnitProperty::row_count), 4);
    }

    static GridView& schedule() { return grid_view(schedule_grid); }
    static GridView& forecast() { return grid_view(forecast_grid); }

    /// The key as the system delivers it: to the widget that has the keyboard focus.
    static void press_key(Qt::Key key) { QTest::keyClick(static_cast<QWidget*>(nullptr), key); }

    void load_row(int row) {
        double_click(schedule().viewport(), row_point(schedule(), row));
        let_views_catch_up();
        ASSERT_EQ(get_unit_property(forecast_grid, UnitProperty::row_count), forecast_rows + 1);
    }
};

TEST_F(WindowInUse, HasNoFocusRowUntilAClickOrAKeyChoosesOne) {
    EXPECT_EQ(grid_focus_row(schedule_grid), -1);
    EXPECT_EQ(QApplication::focusWidget(), &schedule());

    double_click(schedule().viewport(), {20, row_point(schedule(), 3).y() + 100});
    EXPECT_EQ(requests().size(), 1u) << "only the issue list";
    EXPECT_EQ(get_unit_property(forecast_grid, UnitProperty::row_count), 1);
    EXPECT_EQ(grid_focus_row(schedule_grid), -1);

    press_key(Qt::Key_Down);
    EXPECT_EQ(grid_focus_row(schedule_grid), 1);
    press_key(Qt::Key_Down);
    EXPECT_EQ(grid_focus_row(schedule_grid), 2);
}

TEST_F(WindowInUse, KeepsTheKeyboardFocusOnTheIssueListThroughALoad) {
    load_row(1);
    EXPECT_EQ(QApplication::focusWidget(), &schedule());

    press_key(Qt::Key_Down);
    EXPECT_EQ(grid_focus_row(schedule_grid), 2);
    EXPECT_EQ(grid_focus_row(forecast_grid), -1);
}

TEST_F(WindowInUse, ADoubleClickOnAHeaderDividerKeepsTheWidthsAndReloadsTheFocusRow) {
    load_row(2);
    struct Case {
        const char* name;
        GridView& (*grid)();
        int column;
        std::size_t requests;
    };
    static const Case cases[] = {
        {"schedule_grid, after column 0", schedule, 0, 3},
        {"schedule_grid, after column 1", schedule, 1, 4},
        {"forecast_grid, after column 1", forecast, 1, 4},
        {"forecast_grid, after column 8", forecast, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridView& grid = c.grid();
        const int columns = grid.model()->columnCount();
        std::vector<int> widths;
        for (int column = 0; column < columns; ++column) {
            widths.push_back(grid.columnWidth(column));
        }
        double_click(grid.horizontalHeader()->viewport(), divider_point(grid, c.column));
        for (int column = 0; column < columns; ++column) {
            EXPECT_EQ(grid.columnWidth(column), widths[static_cast<std::size_t>(column)])
                << "column " << column;
        }
        const std::vector<RecordedRequest> sent = requests();
        ASSERT_EQ(sent.size(), c.requests);
        EXPECT_EQ(sent.back().body, "HashCode=21022");
        EXPECT_EQ(grid_focus_row(schedule_grid), 2);
    }
}

/// A point beyond the last column, in `part` (the header's viewport or the grid's), at `y`.
QPoint beyond_last_column(GridView& grid, const QWidget& part, int y) {
    const QHeaderView& header = *grid.horizontalHeader();
    const int last = header.count() - 1;
    const int end = header.sectionViewportPosition(last) + header.sectionSize(last);
    return {(end + part.width()) / 2, y};
}

TEST_F(WindowInUse, APressBeyondTheLastColumnKeepsTheFocusRow) {
    load_row(2);
    struct Case {
        const char* name;
        QWidget* (*part)(GridView& grid);
        int (*y)(GridView& grid);
        std::size_t requests;
    };
    static const Case cases[] = {
        {"in the header row", [](GridView& g) { return g.horizontalHeader()->viewport(); },
         [](GridView& g) { return g.horizontalHeader()->height() / 2; }, 3},
        {"beside the last row", [](GridView& g) { return g.viewport(); },
         [](GridView& g) { return row_point(g, 3).y(); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridView& grid = schedule();
        QWidget* part = c.part(grid);
        const QPoint beyond = beyond_last_column(grid, *part, c.y(grid));
        ASSERT_LT(beyond.x(), part->width());
        click(part, beyond);
        EXPECT_EQ(grid_focus_row(schedule_grid), 2);
        double_click(part, beyond);
        const std::vector<RecordedRequest> sent = requests();
        ASSERT_EQ(sent.size(), c.requests);
        EXPECT_EQ(sent.back().body, "HashCode=21022");
        EXPECT_EQ(grid_focus_row(schedule_grid), 2);

        QWidget* forecast_part = c.part(forecast());
        click(forecast().viewport(), row_point(forecast(), 1));
        click(forecast_part, beyond_last_column(forecast(), *forecast_part, c.y(forecast())));
        EXPECT_EQ(grid_focus_row(forecast_grid), 1);
    }
}

/// How far apart two colours are: the sum of their channels' differences.
int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// The colour of the pixels a grid draws, in its own coordinates.
QColor colour_at(const QImage& image, const GridView& grid, const QWidget& part, QPoint at) {
    return image.pixelColor(part.mapTo(&grid, at));
}

QColor selection_colour() {
    return {0, 120, 215};
}

/// A point of the background of a data row's cell, clear of its text.
QPoint cell_background_point(GridView& grid, int row, int column) {
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, column));
    return {cell.right() - 3, cell.top() + 2};
}

TEST_F(WindowInUse, AClickWithAnyModifierKeepsTheClickedRowSelected) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
    };
    static const Case cases[] = {
        {"Ctrl", Qt::ControlModifier},
        {"Shift", Qt::ShiftModifier},
        {"Alt", Qt::AltModifier},
        {"Ctrl+Shift", Qt::ControlModifier | Qt::ShiftModifier},
    };
    GridView& grid = schedule();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(grid.viewport(), row_point(grid, 2));
        for (const int row : {2, 3}) {
            SCOPED_TRACE(row);
            click(grid.viewport(), row_point(grid, row), c.keys);
            EXPECT_EQ(grid_focus_row(schedule_grid), row);
            const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
            EXPECT_EQ(selected.size(), 2);
            for (const QModelIndex& index : selected) {
                EXPECT_EQ(index.row() + 1, row);
            }
            // The focus cell may carry the style's faint focus frame over the highlight.
            const QImage drawn = grid.grab().toImage();
            for (const int column : {0, 1}) {
                const QColor seen = colour_at(drawn, grid, *grid.viewport(),
                                              cell_background_point(grid, row, column));
                EXPECT_LT(distance(seen, selection_colour()), 64)
                    << "column " << column << ": " << seen.name().toStdString();
            }
        }
    }
}

TEST_F(WindowInUse, LeftAndRightLeaveTheFocusRowAsItIs) {
    GridView& grid = schedule();
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        press_key(key);
        EXPECT_EQ(grid_focus_row(schedule_grid), -1);
    }
    const QImage drawn = grid.grab().toImage();
    for (int row = 1; row <= 3; ++row) {
        for (const int column : {0, 1}) {
            const QColor seen =
                colour_at(drawn, grid, *grid.viewport(), cell_background_point(grid, row, column));
            EXPECT_EQ(seen, QColor(Qt::white))
                << "row " << row << ", column " << column << ": " << seen.name().toStdString();
        }
    }
    double_click(grid.viewport(), {20, row_point(grid, 3).y() + 100});
    EXPECT_EQ(requests().size(), 1u) << "only the issue list";

    click(grid.viewport(), row_point(grid, 2));
    const QModelIndex chosen = grid.currentIndex();
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
        press_key(key);
        EXPECT_EQ(grid_focus_row(schedule_grid), 2);
        EXPECT_EQ(grid.currentIndex(), chosen);
    }
}

TEST_F(WindowInUse, PaintsTheAreaBeyondTheLastColumnWhiteInTheHeaderRowToo) {
    load_row(1);
    for (GridView* grid : {&schedule(), &forecast()}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        const QImage drawn = grid->grab().toImage();
        QHeaderView& header = *grid->horizontalHeader();
        const int columns = header.count();
        const int end =
            header.sectionViewportPosition(columns - 1) + header.sectionSize(columns - 1);
        ASSERT_LT(end + 1, header.viewport()->width()) << "no area beyond the columns";
        int checked = 0;
        for (QWidget* part : {header.viewport(), grid->viewport()}) {
            for (int y = 0; y < part->height(); ++y) {
                for (int x = end + 1; x < part->width(); ++x) {
                    const QColor seen = colour_at(drawn, *grid, *part, {x, y});
                    ASSERT_EQ(seen, QColor(Qt::white))
                        << (part == header.viewport() ? "header row" : "data area") << " at " << x
                        << ", " << y;
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
}

// Drawn text is judged by its ink: the pixels that stand out from a cell's background.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<bool> marked;
    std::vector<bool> around; // ink within one pixel
    int count = 0;
    int red = 0; // inked pixels that are clearly red

    bool at(int x, int y) const { return inside(x, y) && marked[offset(x, y)]; }
    bool near(int x, int y) const { return inside(x, y) && around[offset(x, y)]; }

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::size_t offset(int x, int y) const { return static_cast<std::size_t>(y * width + x); }

    void mark(int x, int y) {
        marked[offset(x, y)] = true;
        ++count;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (inside(x + dx, y + dy)) {
                    around[offset(x + dx, y + dy)] = true;
                }
            }
        }
    }
};

/// The colour that most pixels of `area` have.
QColor background_of(const QImage& image, QRect area) {
    std::map<QRgb, int> seen;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++seen[image.pixel(x, y)];
        }
    }
    return std::max_element(seen.begin(), seen.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

/// The ink of `area`: the pixels more than half-way from its background to its pixel farthest
/// from the background, so that text shaded by a focus frame counts as plain text does.
Ink ink_of(const QImage& image, QRect area) {
    const QColor background = background_of(image, area);
    int farthest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            farthest = std::max(farthest, distance(image.pixelColor(x, y), background));
        }
    }
    const auto pixels = static_cast<std::size_t>(area.width() * area.height());
    Ink ink{area.width(), area.height(), std::vector<bool>(pixels), std::vector<bool>(pixels)};
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QColor pixel = image.pixelColor(area.left() + x, area.top() + y);
            if (2 * distance(pixel, background) > farthest && farthest > 100) {
                ink.mark(x, y);
                ink.red += pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90 ? 1 : 0;
            }
        }
    }
    return ink;
}

/// The ink of `text` alone drawn on one line, unclipped, `margin` pixels wider on each side than
/// a cell of `size`, aligned within the cell's width.
Ink text_alone(const QString& text, const QFont& font, QSize size, Qt::Alignment alignment,
               QColor background, QColor colour, int margin) {
    QImage image(size.width() + 2 * margin, size.height(), QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(margin, 0, size.width(), size.height()),
                     static_cast<int>(alignment | Qt::AlignVCenter) | Qt::TextSingleLine |
                         Qt::TextDontClip,
                     text);
    painter.end();
    return ink_of(image, image.rect());
}

/// The fewest inked pixels of `drawn` (a clipped cell) and of `text` (the text alone, `margin`
/// wider on each side) that have no ink of the other within a pixel, over small shifts of the
/// text: the cell's own padding, and where the two round a vertical centre.
int difference(const Ink& drawn, const Ink& text, int margin) {
    int fewest = drawn.count + text.count;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -8; dx <= 8; ++dx) {
            int differing = 0;
            for (int y = 0; y < drawn.height; ++y) {
                for (int x = 0; x < drawn.width; ++x) {
                    const int tx = x + margin - dx;
                    const int ty = y - dy;
                    differing += (drawn.at(x, y) && !text.near(tx, ty)) ||
                                         (text.at(tx, ty) && !drawn.near(x, y))
                                     ? 1
                                     : 0;
                }
            }
            fewest = std::min(fewest, differing);
        }
    }
    return fewest;
}

/// Expects the cell in `area` of `drawn` to show `text` clipped at the cell's edges: the same
/// ink as the text alone, over the whole width of the cell, with none of an ellipsis.
void expect_clipped_text(const QImage& drawn, QRect area, const QString& text, const QFont& font,
                         Qt::Alignment alignment, bool red) {
    SCOPED_TRACE(text.toStdString());
    constexpr int margin = 200;
    const Ink cell = ink_of(drawn, area);
    const QColor colour = red ? QColor(Qt::red) : QColor(Qt::black);
    const Ink alone =
        text_alone(text, font, area.size(), alignment, background_of(drawn, area), colour, margin);
    ASSERT_GT(cell.count, 0) << "nothing drawn";
    const int differing = difference(cell, alone, margin);
    EXPECT_LE(differing, std::max(4, cell.count / 20))
        << "drawn with " << cell.count << " inked pixels";
    if (red) {
        EXPECT_GT(cell.red, cell.count / 3) << "not red";
    } else {
        EXPECT_EQ(cell.red, 0) << "red";
    }
}

/// A data cell as drawn, without the grid lines on its right and bottom edges.
QRect cell_area(GridView& grid, int row, int column) {
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, column));
    return {grid.viewport()->mapTo(&grid, cell.topLeft()), cell.size() - QSize(1, 1)};
}

/// A header section as drawn, without the edges that the style draws around it.
QRect section_area(GridView& grid, int column) {
    const QHeaderView& header = *grid.horizontalHeader();
    const QRect section(header.sectionViewportPosition(column), 0, header.sectionSize(column),
                        header.height());
    return {header.viewport()->mapTo(&grid, section.topLeft() + QPoint(1, 1)),
            section.size() - QSize(2, 2)};
}

QString shown_text(ControlRef grid, int row, int column) {
    return QString::fromStdU16String(gbk_to_utf16(grid_get_cell(grid, row, column)));
}

/// Expects every data cell of `ref` to show its text clipped, in red where `red` says, except
/// in a selected row, whose text is black.
void expect_data_rows_clipped(ControlRef ref, const std::set<std::pair<int, int>>& red = {}) {
    GridView& grid = grid_view(ref);
    const QImage drawn = grid.grab().toImage();
    for (int row = 1; row < get_unit_property(ref, UnitProperty::row_count); ++row) {
        const bool selected = grid.selectionModel()->isRowSelected(row - 1);
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
            expect_clipped_text(drawn, cell_area(grid, row, column), shown_text(ref, row, column),
                                grid.font(), Qt::AlignLeft,
                                red.contains({row, column}) && !selected);
        }
    }
}

TEST_F(WindowInUse, ClipsTextAtTheCellEdgesWithoutAnEllipsisAndShowsTheRedMarks) {
    // Row 1: a star level of 8 bytes and a home win; row 2: a draw.
    const std::set<std::pair<int, int>> red_marks = {
        {1, star_level_column}, {1, win_column}, {2, draw_column}};
    load_row(1);
    // The user narrows a title's column by dragging its divider.
    QWidget* header = forecast().horizontalHeader()->viewport();
    const QPoint divider = divider_point(forecast(), 6);
    QTest::mousePress(header, Qt::LeftButton, {}, divider);
    QTest::mouseMove(header, divider - QPoint(25, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, divider - QPoint(25, 0));
    ASSERT_EQ(forecast().columnWidth(6), 35);

    {
        SCOPED_TRACE("forecast_grid");
        expect_data_rows_clipped(forecast_grid, red_marks);
        const QImage drawn = forecast().grab().toImage();
        for (int column = 0; column < forecast_column_count; ++column) {
            SCOPED_TRACE("header, column " + std::to_string(column));
            expect_clipped_text(drawn, section_area(forecast(), column),
                                shown_text(forecast_grid, 0, column),
                                forecast().horizontalHeader()->font(), Qt::AlignHCenter, false);
        }
    }
    {
        SCOPED_TRACE("schedule_grid, row 1 the focus row");
        expect_data_rows_clipped(schedule_grid);
    }
    {
        SCOPED_TRACE("forecast_grid, row 1 clicked");
        click(forecast().viewport(), row_point(forecast(), 1));
        expect_data_rows_clipped(forecast_grid, red_marks);
    }
}

} // namespace
