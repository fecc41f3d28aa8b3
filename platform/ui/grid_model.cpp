#include "platform/ui/grid_model.h"

#include "platform/ui/qt_values.h"

#include <QBrush>
#include <algorithm>

namespace platform::ui {

namespace {

Qt::Alignment qt_alignment(CellAlignment alignment) {
    return (alignment == CellAlignment::centre ? Qt::AlignHCenter : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

} // namespace

GridModel::GridModel(const GridSettings& settings, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::max(settings.columns, 1)),
      text_colour_(settings.cell_text), background_(settings.cell_background),
      alignment_(settings.cell_alignment),
      cells_(static_cast<std::size_t>(std::max(settings.rows, 1) * columns_), blank_cell()) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_rows() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::role_of(const GridCell& cell, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return cell.shown;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(qt_alignment(cell.alignment));
    case Qt::ForegroundRole:
        return QBrush(qcolor_from(cell.colour));
    default:
        return {};
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    if (role == Qt::BackgroundRole) {
        return QBrush(qcolor_from(background_));
    }
    return role_of(*cell(index.row() + 1, index.column()), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_) {
        return {};
    }
    return role_of(*cell(0, section), role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void GridModel::set_grid_rows(int rows) {
    rows = std::max(rows, 1);
    const int old_rows = grid_rows();
    if (rows < old_rows) {
        beginRemoveRows({}, rows - 1, old_rows - 2);
        cells_.resize(static_cast<std::size_t>(rows * columns_));
        endRemoveRows();
    } else if (rows > old_rows) {
        beginInsertRows({}, old_rows - 1, rows - 2);
        cells_.resize(static_cast<std::size_t>(rows * columns_), blank_cell());
        endInsertRows();
    }
}

void GridModel::append_row(const Text& column0) {
    const int row = grid_rows();
    beginInsertRows({}, row - 1, row - 1);
    cells_.resize(cells_.size() + static_cast<std::size_t>(columns_), blank_cell());
    GridCell& first = at(row, 0);
    first.text = column0;
    first.shown = qstring_from_gbk(column0);
    endInsertRows();
}

const GridCell* GridModel::cell(int row, int column) const {
    if (row < 0 || row >= grid_rows() || column < 0 || column >= columns_) {
        return nullptr;
    }
    return &cells_[static_cast<std::size_t>(row * columns_ + column)];
}

bool GridModel::set_text(int row, int column, const Text& value) {
    if (cell(row, column) == nullptr) {
        return false;
    }
    GridCell& target = at(row, column);
    target.text = value;
    target.shown = qstring_from_gbk(value);
    cells_changed(row, row);
    return true;
}

void GridModel::clear() {
    std::fill(cells_.begin(), cells_.end(), blank_cell());
    cells_changed(0, grid_rows() - 1);
}

template <typename Change>
void GridModel::change_range(CellRange range, Change change) {
    const int first_row = std::max(std::min(range.first_row, range.last_row), 0);
    const int last_row = std::min(std::max(range.first_row, range.last_row), grid_rows() - 1);
    const int first_column = std::max(std::min(range.first_column, range.last_column), 0);
    const int last_column = std::min(std::max(range.first_column, range.last_column), columns_ - 1);
    if (first_row > last_row || first_column > last_column) {
        return;
    }
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = first_column; column <= last_column; ++column) {
            change(at(row, column));
        }
    }
    cells_changed(first_row, last_row);
}

void GridModel::set_alignment(CellRange range, CellAlignment alignment) {
    change_range(range, [alignment](GridCell& cell) { cell.alignment = alignment; });
}

void GridModel::set_colour(CellRange range, Colour colour) {
    change_range(range, [colour](GridCell& cell) { cell.colour = colour; });
}

void GridModel::cells_changed(int first_row, int last_row) {
    if (first_row == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    }
    const int first = std::max(first_row, 1) - 1;
    const int last = last_row - 1;
    if (first > last) {
        return;
    }
    // Views repaint from the message loop anyway, so the changes of one handler are told to
    // them once, there, and filling many rows is no storm of signals.
    const bool posted = changed_first_ <= changed_last_;
    changed_first_ = posted ? std::min(changed_first_, first) : first;
    changed_last_ = posted ? std::max(changed_last_, last) : last;
    if (!posted) {
        QMetaObject::invokeMethod(this, &GridModel::tell_changes, Qt::QueuedConnection);
    }
}

void GridModel::tell_changes() {
    // Rows removed since the change was noted are no longer the views' business.
    const int first = changed_first_;
    const int last = std::min(changed_last_, rowCount() - 1);
    changed_first_ = 0;
    changed_last_ = -1;
    if (first <= last) {
        emit dataChanged(index(first, 0), index(last, columns_ - 1));
    }
}

} // namespace platform::ui
