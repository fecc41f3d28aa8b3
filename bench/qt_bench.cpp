/*
 * An event filter counts the watched widget's paints, and first_paint turns the event loop until
 * that count moves, which ends a timed load. BulkModel tells its attached view of each change, and
 * so brings about the paint being waited for.
 */
#include "bench/qt_bench.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>

namespace {

constexpr int grid_width = 688;
constexpr int grid_height = 488;
constexpr int row_height = 24;

} // namespace

PaintCounter::PaintCounter(QWidget* widget) {
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject*, QEvent* event) {
    // The filter runs before the widget handles the event; returning false lets the paint still
    // reach it.
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
}

bool first_paint(const PaintCounter& counter) {
    constexpr int most_passes = 100;
    // Earlier paints don't count: entered at 7, the loop stops once the count passes 7, or after
    // 100 passes.
    const int before = counter.paints;
    for (int pass = 0; pass < most_passes && counter.paints == before; ++pass) {
        QCoreApplication::processEvents();
    }
    return counter.paints > before;
}

void settle_events() {
    constexpr int settling_turns = 5;
    for (int turn = 0; turn < settling_turns; ++turn) {
        QCoreApplication::processEvents();
    }
}

void shape_view(QTableView& view) {
    view.resize(grid_width, grid_height);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(row_height);
    view.setWordWrap(false);
    view.show();
    settle_events();
}

int BulkModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BulkModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : bench_columns;
}

QVariant BulkModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(index.row())][index.column()];
}

void BulkModel::clear() {
    // The reset makes views drop their old indexes; the next insert starts at row 0.
    beginResetModel();
    rows_ = {};
    endResetModel();
}
