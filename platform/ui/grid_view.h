// The grid control's widget: a table view over a GridModel.
//
// It has the grid's look and its focus-row rules, and its mouse events reach their handlers before
// the view handles them.
#pragma once

#include "platform/ui/form.h"
#include "platform/ui/grid_model.h"

#include <QTableView>

namespace platform::ui {

class GridView : public QTableView {
    Q_OBJECT

  public:
    GridView(const GridSettings& settings, QWidget* parent);

    GridModel& cells() { return *cells_; }
    /// The grid row of the focus cell, -1 when there is none.
    int focus_row() const;
    void set_left_button_down_handler(MouseHandler handler) { left_button_down_ = handler; }
    void set_double_click_handler(MouseHandler handler) { double_click_ = handler; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

  private:
    /// The header row's own handling of a press: no focus row, unless on a column divider or
    /// beyond the last column.
    void press_header_row(int x);

    GridModel* cells_; // owned by the view, as a child object
    MouseHandler left_button_down_ = nullptr;
    MouseHandler double_click_ = nullptr;
};

} // namespace platform::ui
