// Paints the grid's cells without the style's item machinery.
//
// The pixels are those that Qt's default delegate gives our cells, for a fraction of its cost per
// cell.
#pragma once

#include "platform/ui/grid_model.h"

#include <QFont>
#include <QStyledItemDelegate>

namespace platform::ui {

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    GridDelegate(const GridModel& cells, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    const GridModel& cells_;
};

} // namespace platform::ui
