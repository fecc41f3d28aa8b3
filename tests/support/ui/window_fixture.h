// Loads a window from its form for a test and closes it afterwards.
//
// With helpers that press the mouse on a grid's rows, header row and column dividers.
#pragma once

#include "platform/ui/grid.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

inline platform::ui::GridView& grid_view(platform::ui::ControlRef grid) {
    return *platform::ui::unit_grid(grid);
}

/// Closes the window if it is loaded, and lets Qt delete it.
inline void close_window(int window_id) {
    if (QWidget* window = platform::ui::window_widget(window_id)) {
        window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The views of a grid learn of its new rows at the message loop's next turn, where they lay out
/// and paint; a test that reads a view lets that turn come first.
inline void let_views_catch_up() {
    QCoreApplication::sendPostedEvents();
}

/// A point inside a data row, in the grid's viewport.
inline QPoint row_point(platform::ui::GridView& grid, int row) {
    let_views_catch_up();
    return grid.visualRect(grid.model()->index(row - 1, 0)).center();
}

/// A point on the divider after `column`, in the header's viewport.
inline QPoint divider_point(platform::ui::GridView& grid, int column) {
    QHeaderView& header = *grid.horizontalHeader();
    return {header.sectionViewportPosition(column) + header.sectionSize(column) - 1,
            header.height() / 2};
}

inline QPoint header_point(platform::ui::GridView& grid, int column) {
    QHeaderView& header = *grid.horizontalHeader();
    return {header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
            header.height() / 2};
}

inline void click(QWidget* target, QPoint at, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(target, Qt::LeftButton, keys, at);
}

/// A double click as the system delivers it: a first click, then the double-click press.
inline void double_click(QWidget* target, QPoint at) {
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
}

/// Appends rows as a handler does, then lets the loop turn as it does once the handler returns.
inline void append_rows(platform::ui::ControlRef grid, int count) {
    for (int i = 1; i <= count; ++i) {
        grid_append_row(grid, "row " + std::to_string(i));
    }
    let_views_catch_up();
}

/// A test of one window, loaded under the id given at construction and closed after the test.
class WindowTest : public testing::Test {
  protected:
    explicit WindowTest(int window_id) : window_id_(window_id) {}

    void TearDown() override { close_window(window_id_); }

    void load(const platform::ui::WindowDescription& form) {
        ASSERT_EQ(form.window_id, window_id_);
        platform::ui::load_window(form);
        window = platform::ui::window_widget(window_id_);
        ASSERT_NE(window, nullptr);
    }

    QWidget* window = nullptr;

  private:
    int window_id_;
};
