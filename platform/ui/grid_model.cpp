#include "platform/ui/grid_model.h"

#include "platform/codepage.h"
#include "platform/ui/qt_values.h"

#include <QBrush>
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

namespace platform::ui {

namespace {

// Appends a cell's characters to `shown`; the number appended. Most cells are short ASCII texts
// (times, scores, probabilities), which are simply widened; other short ones are decoded on the
// stack.
std::size_t append_decoded(std::string_view gbk, std::vector<char16_t>& shown) {
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return (c & 0x80) == 0; })) {
        shown.insert(shown.end(), gbk.begin(), gbk.end());
        return gbk.size();
    }
    constexpr std::size_t short_text = 256;
    if (gbk.size() <= short_text) {
        std::array<char16_t, short_text> units;
        const std::size_t count = platform::gbk_to_utf16(gbk, units.data());
        shown.insert(shown.end(), units.data(), units.data() + count);
        return count;
    }
    const std::u16string units = platform::gbk_to_utf16(gbk);
    shown.insert(shown.end(), units.begin(), units.end());
    return units.size();
}

// Replaces `length` elements of `held` from `start` by those of `by`.
template <typename Unit>
void replace_span(std::vector<Unit>& held, std::size_t start, std::size_t length,
                  std::basic_string_view<Unit> by) {
    const auto at = held.begin() + static_cast<std::ptrdiff_t>(start);
    held.erase(at, at + static_cast<std::ptrdiff_t>(length));
    held.insert(held.begin() + static_cast<std::ptrdiff_t>(start), by.begin(), by.end());
}

Qt::Alignment qt_alignment(CellAlignment alignment) {
    return (alignment == CellAlignment::centre ? Qt::AlignHCenter : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

} // namespace

GridModel::GridModel(const GridSettings& settings, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::max(settings.columns, 1)),
      text_colour_(settings.cell_text), background_(settings.cell_background),
      alignment_(settings.cell_alignment) {
    add_blank_rows(std::max(settings.rows, 1));
    told_rows_ = grid_rows() - 1;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : told_rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::role_of(const GridCell& cell, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        // A copy: the cell's own characters are raw data that the next change may move.
        return QString(cell.shown.constData(), cell.shown.size());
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

void GridModel::add_blank_rows(int count) {
    const auto columns = static_cast<std::size_t>(columns_);
    for (int added = 0; added < count; ++added) {
        const int row = rows_++;
        if (static_cast<std::size_t>(row) == blocks_.size() * rows_per_block) {
            auto block = std::make_unique<RowBlock>();
            block->places = std::make_unique<CellSlot[]>(rows_per_block * columns);
            blocks_.push_back(std::move(block));
        }
        std::fill_n(slots_of(row), columns, blank_slot());
    }
}

void GridModel::keep_rows(int rows) {
    // The blocks that go free their rows; the rows that go from the last block kept free their
    // texts now, and their slots are made blank when they come back.
    const std::size_t blocks =
        (static_cast<std::size_t>(rows) + rows_per_block - 1) / rows_per_block;
    const int block_end = std::min(rows_, static_cast<int>(blocks * rows_per_block));
    for (int row = rows; row < block_end; ++row) {
        row_at(row) = Row{};
    }
    rows_ = rows;
    blocks_.resize(blocks);
}

void GridModel::set_grid_rows(int rows) {
    rows = std::max(rows, 1);
    if (rows - 1 < told_rows_) {
        beginRemoveRows({}, rows - 1, told_rows_ - 1);
        keep_rows(rows);
        told_rows_ = rows - 1;
        endRemoveRows();
    } else if (rows < grid_rows()) {
        keep_rows(rows);
    } else if (rows > grid_rows()) {
        add_blank_rows(rows - grid_rows());
        tell_later();
    }
}

void GridModel::append_row(std::string_view column0) {
    const int row = grid_rows();
    add_blank_rows(1);
    // Rows that are appended one after another are alike, so the last one's size is a good
    // guess at the new one's and its cells are written without growing it again and again.
    if (row > 1) {
        const Row& previous = row_at(row - 1);
        Row& added = row_at(row);
        added.text.reserve(std::max(previous.text.size(), column0.size()));
        added.shown.reserve(std::max(previous.shown.size(), column0.size()));
    }
    set_text(row, 0, column0);
    tell_later();
}

std::optional<GridCell> GridModel::cell(int row, int column) const {
    if (row < 0 || row >= grid_rows() || column < 0 || column >= columns_) {
        return std::nullopt;
    }
    const Row& cells = row_at(row);
    const CellSlot* places = slots_of(row);
    const std::uint32_t text_start = column == 0 ? 0 : places[column - 1].text_end;
    const std::uint32_t shown_start = column == 0 ? 0 : places[column - 1].shown_end;
    return GridCell{
        std::string_view(cells.text.data() + text_start, places[column].text_end - text_start),
        QString::fromRawData(reinterpret_cast<const QChar*>(cells.shown.data() + shown_start),
                             places[column].shown_end - shown_start),
        places[column].colour, places[column].alignment};
}

bool GridModel::set_text(int row, int column, std::string_view value) {
    if (row < 0 || row >= grid_rows() || column < 0 || column >= columns_) {
        return false;
    }
    Row& cells = row_at(row);
    CellSlot* places = slots_of(row);
    const std::uint32_t text_start = column == 0 ? 0 : places[column - 1].text_end;
    const std::size_t kept = cells.text.size() - (places[column].text_end - text_start);
    if (value.size() >= std::numeric_limits<std::uint32_t>::max() - kept) {
        return false;
    }
    write_text(cells, places, column, value);
    cells_changed(row, row);
    return true;
}

void GridModel::write_text(Row& cells, CellSlot* places, int column, std::string_view value) {
    const std::uint32_t text_start = column == 0 ? 0 : places[column - 1].text_end;
    const std::uint32_t shown_start = column == 0 ? 0 : places[column - 1].shown_end;
    const std::size_t old_text = places[column].text_end - text_start;
    const std::size_t old_shown = places[column].shown_end - shown_start;
    std::size_t units = 0;
    if (places[column].text_end == cells.text.size()) {
        // The cell ends its row, as each cell does while a row is filled from left to right.
        cells.text.resize(text_start);
        cells.text.insert(cells.text.end(), value.begin(), value.end());
        cells.shown.resize(shown_start);
        units = append_decoded(value, cells.shown);
    } else {
        const std::u16string decoded = platform::gbk_to_utf16(value);
        units = decoded.size();
        replace_span(cells.text, text_start, old_text, value);
        replace_span(cells.shown, shown_start, old_shown, std::u16string_view(decoded));
    }
    // The ends of this cell and of those after it move by the change in length; unsigned
    // arithmetic wraps back into range when the text got shorter.
    const auto text_moved = static_cast<std::uint32_t>(value.size() - old_text);
    const auto shown_moved = static_cast<std::uint32_t>(units - old_shown);
    for (int later = column; later < columns_; ++later) {
        places[later].text_end += text_moved;
        places[later].shown_end += shown_moved;
    }
}

void GridModel::clear() {
    for (int row = 0; row < grid_rows(); ++row) {
        row_at(row) = Row{};
        std::fill_n(slots_of(row), columns_, blank_slot());
    }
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
        CellSlot* places = slots_of(row);
        for (int column = first_column; column <= last_column; ++column) {
            change(places[column]);
        }
    }
    cells_changed(first_row, last_row);
}

void GridModel::set_alignment(CellRange range, CellAlignment alignment) {
    change_range(range, [alignment](CellSlot& place) { place.alignment = alignment; });
}

void GridModel::set_colour(CellRange range, Colour colour) {
    change_range(range, [colour](CellSlot& place) { place.colour = colour; });
}

void GridModel::cells_changed(int first_row, int last_row) {
    if (first_row == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    }
    // Rows that the views do not know of yet need no notice: they come with their insert.
    const int first = std::max(first_row, 1) - 1;
    const int last = std::min(last_row - 1, told_rows_ - 1);
    if (first > last) {
        return;
    }
    // Views repaint from the message loop anyway, so the changes of one handler are told to
    // them once, there, and filling many rows is no storm of signals.
    const bool noted = changed_first_ <= changed_last_;
    changed_first_ = noted ? std::min(changed_first_, first) : first;
    changed_last_ = noted ? std::max(changed_last_, last) : last;
    tell_later();
}

void GridModel::tell_later() {
    if (!telling_) {
        telling_ = true;
        QMetaObject::invokeMethod(this, &GridModel::tell_changes, Qt::QueuedConnection);
    }
}

void GridModel::tell_changes() {
    telling_ = false;
    // Rows removed since the change was noted are no longer the views' business, and rows not
    // yet told need no change of their own.
    const int first = changed_first_;
    const int last = std::min(changed_last_, told_rows_ - 1);
    changed_first_ = 0;
    changed_last_ = -1;
    if (first <= last) {
        emit dataChanged(index(first, 0), index(last, columns_ - 1));
    }
    if (grid_rows() - 1 > told_rows_) {
        beginInsertRows({}, told_rows_, grid_rows() - 2);
        told_rows_ = grid_rows() - 1;
        endInsertRows();
    }
}

} // namespace platform::ui
