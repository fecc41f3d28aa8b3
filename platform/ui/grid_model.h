// The grid's cells: a table model whose grid row 0 is the header (served as header data) and
// whose grid rows 1.. are the model's rows 0.. . The grid's operations see every row at once;
// the views see appended rows at the next turn of the message loop, all in one insert.
#pragma once

#include "platform/ui/form.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::ui {

/// A cell as the grid holds it. Its views point into the grid: they hold until the grid next
/// changes.
struct GridCell {
    std::string_view text;
    QString shown; ///< `text` decoded once, when it was set; raw data in the grid, not a copy
    Colour colour = 0;
    CellAlignment alignment = CellAlignment::left;
};

/// A rectangle of grid cells, corners included, in any order.
struct CellRange {
    int first_row = 0;
    int first_column = 0;
    int last_row = 0;
    int last_column = 0;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    GridModel(const GridSettings& settings, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The rows, the header row included.
    int grid_rows() const { return rows_; }
    int grid_columns() const { return columns_; }
    Colour background() const { return background_; }
    /// Keeps at least the header row; new rows are empty.
    void set_grid_rows(int rows);
    void append_row(std::string_view column0);
    /// None when the cell does not exist.
    std::optional<GridCell> cell(int row, int column) const;
    /// False when the cell does not exist, or when its row would hold 4 GiB of text or more.
    bool set_text(int row, int column, std::string_view value);
    void clear();
    void set_alignment(CellRange range, CellAlignment alignment);
    void set_colour(CellRange range, Colour colour);

  private:
    // A row keeps its cells' bytes one after another, and their decoded characters likewise,
    // rather than two strings per cell: a row of an answer costs about its own bytes.
    struct Row {
        std::vector<char> text;
        std::vector<char16_t> shown;
    };
    // A cell's place in its row, as the ends of its text and of its characters, and its settings.
    struct CellSlot {
        std::uint32_t text_end = 0;
        std::uint32_t shown_end = 0;
        Colour colour = 0;
        CellAlignment alignment = CellAlignment::left;
    };
    /// Rows are kept in blocks of this many, each with its rows' slots side by side.
    static constexpr std::size_t rows_per_block = 256;
    struct RowBlock {
        std::array<Row, rows_per_block> rows;
        std::unique_ptr<CellSlot[]> places; ///< `columns_` a row
    };

    CellSlot blank_slot() const { return {0, 0, text_colour_, alignment_}; }
    /// The row's place in its block; the block is `row / rows_per_block`.
    static std::size_t in_block(int row) { return static_cast<std::size_t>(row) % rows_per_block; }
    RowBlock& block_of(int row) { return *blocks_[static_cast<std::size_t>(row) / rows_per_block]; }
    const RowBlock& block_of(int row) const {
        return *blocks_[static_cast<std::size_t>(row) / rows_per_block];
    }
    Row& row_at(int row) { return block_of(row).rows[in_block(row)]; }
    const Row& row_at(int row) const { return block_of(row).rows[in_block(row)]; }
    CellSlot* slots_of(int row) {
        return block_of(row).places.get() + in_block(row) * static_cast<std::size_t>(columns_);
    }
    const CellSlot* slots_of(int row) const {
        return block_of(row).places.get() + in_block(row) * static_cast<std::size_t>(columns_);
    }
    void add_blank_rows(int count);
    void keep_rows(int rows);
    /// Writes the text of cell `column` of the row that `cells` and `places` hold.
    void write_text(Row& cells, CellSlot* places, int column, std::string_view value);
    QVariant role_of(const GridCell& cell, int role) const;
    /// Applies `change` to the cells of `range` that exist and tells the views.
    template <typename Change>
    void change_range(CellRange range, Change change);
    void cells_changed(int first_row, int last_row);
    void tell_later();
    void tell_changes();

    int columns_;
    Colour text_colour_;
    Colour background_;
    CellAlignment alignment_;
    // The blocks never move what they hold as the grid grows, so a grid of many rows never holds
    // them twice, as one vector of rows would while it grows.
    std::vector<std::unique_ptr<RowBlock>> blocks_;
    int rows_ = 0; ///< the header row included
    /// The model rows that the views know of. Rows appended after them are told at the next turn
    /// of the message loop, where the views lay out and paint, in one insert.
    int told_rows_ = 0;
    bool telling_ = false; ///< whether a call of tell_changes is waiting in the loop
    /// The model rows changed since the views were last told; none while first > last.
    int changed_first_ = 0;
    int changed_last_ = -1;
};

} // namespace platform::ui
