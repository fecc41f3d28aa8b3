// Loads the viewer's window for a test and closes it afterwards; helpers that press the mouse
// on a grid's rows, header row and column dividers.
#pragma once

#include "platform/ui/grid.h"
#include "platform/ui/grid_view.h"
#include "viewer/ui/main_window.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

inline void load_nothing() {}

/// The viewer's form with a creation handler that loads nothing, so that tests of the window
/// itself make no request.
inline platform::ui::WindowDescription offline_main_window_form() {
    platform::ui::WindowDescription form = viewer::ui::main_window_form();
    for (platform::ui::EventBinding& binding : form.events) {
        if (binding.event == platform::ui::EventKind::created) {
            binding.handler = platform::ui::PlainHandler{load_nothing};
        }
    }
    return form;
}

/// The offline form with the handler of one event replaced.
inline platform::ui::WindowDescription
main_window_form_with(platform::ui::EventBinding replacement) {
    platform::ui::WindowDescription form = offline_main_window_form();
    for (platform::ui::EventBinding& binding : form.events) {
        if (binding.unit_id == replacement.unit_id && binding.event == replacement.event) {
            binding = replacement;
        }
    }
    return form;
}

inline platform::ui::GridView& grid_view(platform::ui::ControlRef grid) {
    return *qobject_cast<platform::ui::GridView*>(unit_widget(grid));
}

inline void close_main_window() {
    if (QWidget* window = platform::ui::window_widget(viewer::ui::main_window)) {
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

class MainWindowTest : public testing::Test {
  protected:
    void TearDown() override { close_main_window(); }

    void load(const platform::ui::WindowDescription& form = offline_main_window_form()) {
        platform::ui::load_window(form);
        window = platform::ui::window_widget(viewer::ui::main_window);
        ASSERT_NE(window, nullptr);
    }

    QWidget* window = nullptr;
};
