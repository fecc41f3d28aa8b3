#include "platform/ui/grid_view.h"

#include "platform/ui/grid_delegate.h"
#include "platform/ui/qt_values.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>

namespace platform::ui {

namespace {

int key_state_of(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::ControlModifier) ? 1 : 0) +
           (modifiers.testFlag(Qt::ShiftModifier) ? 2 : 0) +
           (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

/// Whether `x` lies on the grip of a column divider, measured as QHeaderView measures it when
/// it decides to start a resize.
bool on_column_divider(const QHeaderView& header, int x) {
    const int visual = header.visualIndexAt(x);
    if (visual == -1) {
        return false;
    }
    const int grip = header.style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, &header);
    const int logical = header.logicalIndex(visual);
    const int start = header.sectionViewportPosition(logical);
    const int end = start + header.sectionSize(logical);
    return (visual > 0 && x - start < grip) || end - x < grip;
}

// The application's style with the grid's own colours for the lines between the cells and for
// the header row beyond the last column, which the style would paint as an empty header. A style
// sheet would say the same, but it would also send every cell of every paint through the
// style-sheet machinery.
class GridLookStyle : public QProxyStyle {
  public:
    GridLookStyle(QColor lines, QColor empty_area)
        : QProxyStyle(QApplication::style()->name()), lines_(lines), empty_area_(empty_area) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_Table_GridLineColor) {
            return static_cast<int>(lines_.rgba());
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_HeaderEmptyArea) {
            painter->fillRect(option->rect, empty_area_);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

  private:
    QColor lines_;
    QColor empty_area_;
};

void set_colours(QPalette& palette, QPalette::ColorRole role, Colour colour) {
    palette.setColor(QPalette::Active, role, qcolor_from(colour));
    palette.setColor(QPalette::Inactive, role, qcolor_from(colour));
}

} // namespace

GridView::GridView(const GridSettings& settings, QWidget* parent)
    : QTableView(parent), cells_(new GridModel(settings, this)) {
    setModel(cells_);
    setItemDelegate(new GridDelegate(*cells_, this));
    setEditTriggers(settings.editable ? QAbstractItemView::DoubleClicked
                                      : QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(settings.whole_row_selection ? QAbstractItemView::SelectRows
                                                      : QAbstractItemView::SelectItems);
    setFrameStyle(settings.client_edge ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    setWordWrap(false);
    // A cell's text that does not fit is clipped at the cell's edge, never shortened.
    setTextElideMode(Qt::ElideNone);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setFont(qfont_for(settings.font));

    QPalette colours = palette();
    set_colours(colours, QPalette::Base, settings.empty_area);
    set_colours(colours, QPalette::Text, settings.cell_text);
    set_colours(colours, QPalette::Highlight, settings.selection_background);
    set_colours(colours, QPalette::HighlightedText, settings.selection_text);
    setPalette(colours);
    auto* look =
        new GridLookStyle(qcolor_from(settings.grid_lines), qcolor_from(settings.empty_area));
    look->setParent(this);
    setStyle(look);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(settings.row_height);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(settings.column_width);
    header->setSectionResizeMode(settings.resizable_columns ? QHeaderView::Interactive
                                                            : QHeaderView::Fixed);
    header->setTextElideMode(Qt::ElideNone);
    // Widths change by dragging a divider only: the table view would fit a column to its
    // contents on a double click on its divider.
    QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    header->setFixedHeight(settings.row_height);
    QPalette header_colours = header->palette();
    set_colours(header_colours, QPalette::Button, settings.header_background);
    set_colours(header_colours, QPalette::ButtonText, settings.header_text);
    set_colours(header_colours, QPalette::Base, settings.empty_area);
    header->setPalette(header_colours);
    header->setStyle(look);
    // The header row beyond the last column belongs to the empty area.
    header->viewport()->setBackgroundRole(QPalette::Base);
    // The header row's pixels do not depend on its width, so when the vertical scroll bar comes
    // or goes only the strip it uncovers is painted, not every section again.
    header->setAttribute(Qt::WA_StaticContents);
    header->viewport()->setAttribute(Qt::WA_StaticContents);

    viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);
}

int GridView::focus_row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : -1;
}

void GridView::focusInEvent(QFocusEvent* event) {
    // The item view makes its first cell current when it takes the focus without one; a grid
    // has no focus row until a click or a key sets one.
    const bool had_focus_row = currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (!had_focus_row && currentIndex().isValid()) {
        selectionModel()->clearCurrentIndex();
    }
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // With whole rows selected Left and Right have nowhere to go; the item view would move the
    // focus cell along the row, or, without one, choose the first row.
    if (selectionBehavior() == SelectRows && (action == MoveLeft || action == MoveRight)) {
        return currentIndex();
    }
    return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    // Ctrl would take the selection off a selected row; a row that is chosen is always selected.
    if (command.testFlag(QItemSelectionModel::Deselect)) {
        command.setFlag(QItemSelectionModel::Deselect, false);
        command |= QItemSelectionModel::ClearAndSelect;
    }
    return command;
}

void GridView::press_header_row(int x) {
    // Beyond the last column the press is on the grid's empty area, not on the header row.
    const QHeaderView& header = *horizontalHeader();
    if (header.logicalIndexAt(x) != -1 && !on_column_divider(header, x)) {
        selectionModel()->clear();
    }
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    const bool on_header = watched == horizontalHeader()->viewport();
    const bool on_cells = watched == viewport();
    const bool left_press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if ((on_header || on_cells) && left_press && isEnabled()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint local = mouse->position().toPoint();
            const QPoint client =
                static_cast<QWidget*>(watched)->mapTo(this, local) - contentsRect().topLeft();
            const MouseHandler handler =
                event->type() == QEvent::MouseButtonPress ? left_button_down_ : double_click_;
            if (handler != nullptr) {
                handler(client.x(), client.y(), key_state_of(mouse->modifiers()));
            }
            if (on_header) {
                press_header_row(local.x());
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace platform::ui
