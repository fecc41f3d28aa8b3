#include "platform/ui/grid_delegate.h"

#include "platform/ui/qt_values.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace platform::ui {

namespace {

QPalette::ColorGroup colour_group(const QStyleOptionViewItem& option) {
    if (!option.state.testFlag(QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return option.state.testFlag(QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

/// One unwrapped line of `text` laid out in `width`, aligned as `options` say.
QTextLine lay_out(QTextLayout& layout, const QString& text, const QTextOption& options, int width) {
    layout.setText(text);
    layout.setTextOption(options);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    return line;
}

} // namespace

GridDelegate::GridDelegate(const GridModel& cells, QObject* parent)
    : QStyledItemDelegate(parent), cells_(cells) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const std::optional<GridCell> cell = cells_.cell(index.row() + 1, index.column());
    // The focus cell is rare enough to leave to the style, whose focus frame is its own.
    if (!cell || option.state.testFlag(QStyle::State_HasFocus)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QPalette::ColorGroup group = colour_group(option);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->fillRect(option.rect, selected ? option.palette.brush(group, QPalette::Highlight)
                                            : QBrush(qcolor_from(cells_.background())));
    if (cell->shown.isEmpty()) {
        return;
    }
    // The margins and alignment of the style's own item text; text wider than its cell is
    // clipped at the cell's edge, never shortened.
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect text_rect = option.rect.adjusted(margin, 0, -margin, 0);
    QTextOption options;
    options.setWrapMode(QTextOption::ManualWrap);
    options.setTextDirection(option.direction);
    options.setAlignment(QStyle::visualAlignment(
        option.direction,
        (cell->alignment == CellAlignment::centre ? Qt::AlignHCenter : Qt::AlignLeft) |
            Qt::AlignVCenter));
    QTextLayout layout({}, option.font);
    const QTextLine line = lay_out(layout, cell->shown, options, text_rect.width());
    const QRect layout_rect =
        QStyle::alignedRect(option.direction, Qt::AlignVCenter,
                            {text_rect.width(), static_cast<int>(line.height())}, text_rect);
    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(selected ? option.palette.color(group, QPalette::HighlightedText)
                             : qcolor_from(cell->colour));
    layout.draw(painter, layout_rect.topLeft());
    painter->restore();
}

} // namespace platform::ui
