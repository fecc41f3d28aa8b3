// The grid's cells: a table model whose grid row 0 is the header (served as header data) and
// whose grid rows 1.. are the model's rows 0.. .
#pragma once

#include "platform/ui/form.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace platform::ui {

struct GridCell {
    Text text;
    QString shown; ///< `text` decoded once, when it is set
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
    int grid_rows() const { return static_cast<int>(cells_.size()) / columns_; }
    int grid_columns() const { return columns_; }
    Colour background() const { return background_; }
    /// Keeps at least the header row; new rows are empty.
    void set_grid_rows(int rows);
    void append_row(const Text& column0);
    /// nullptr when the cell does not exist.
    const GridCell* cell(int row, int column) const;
    bool set_text(int row, int column, const Text& value);
    void clear();
    void set_alignment(CellRange range, CellAlignment alignment);
    void set_colour(CellRange range, Colour colour);

  private:
    GridCell blank_cell() const { return {Text{}, QString{}, text_colour_, alignment_}; }
    GridCell& at(int row, int column) {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    QVariant role_of(const GridCell& cell, int role) const;
    /// Applies `change` to the cells of `range` that exist and tells the views.
    template <typename Change>
    void change_range(CellRange range, Change change);
    void cells_changed(int first_row, int last_row);
    void tell_changes();

    int columns_;
    Colour text_colour_;
    Colour background_;
    CellAlignment alignment_;
    std::vector<GridCell> cells_; ///< row by row, the header row first
    /// The model rows changed since the views were last told; none while first > last.
    int changed_first_ = 0;
    int changed_last_ = -1;
};

} // namespace platform::ui
