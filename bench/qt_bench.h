// What the benchmarks of the window share: a paint counter, the first paint, and the peers' table
// model and view.
#pragma once

#include <QAbstractTableModel>
#include <QObject>
#include <QString>
#include <QTableView>
#include <array>
#include <cstddef>
#include <vector>

constexpr int bench_columns = 9;

/// Counts the paints of a widget, so that a run that painted nothing is told apart.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget);
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Lets the views lay out and paint what changed, as the message loop does once the handler that
/// filled a grid returns; false when the counted widget painted nothing.
bool first_paint(const PaintCounter& counter);

/// A few turns of the message loop: a change's layout can take more than one (a scroll bar going,
/// then the frame at its new width), and a timed paint after it must not inherit any of them.
void settle_events();

/// Shapes a peer's view like the forecast grid (its size, fixed rows of its height, no row
/// header), shows it and lets it settle.
void shape_view(QTableView& view);

/// A model of rows of decoded cells that takes all its rows in one insert: the peers' model.
class BulkModel : public QAbstractTableModel {
  public:
    using Row = std::array<QString, bench_columns>;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void clear();
    /// Appends `count` rows in one insert, `fill(row, i)` writing the cells of the i-th.
    template <typename Fill>
    void insert(std::size_t count, Fill fill) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, first + static_cast<int>(count) - 1);
        rows_.reserve(rows_.size() + count);
        for (std::size_t i = 0; i < count; ++i) {
            fill(rows_.emplace_back(), i);
        }
        endInsertRows();
    }

  private:
    std::vector<Row> rows_;
};
