/*
 * Paints one table cell in a fixed order: background, borders over it, then the text inside the
 * padding. Text too big for the cell is either cut with an ellipsis or drawn in a smaller font, as
 * the look's fit says. The painter keeps the last pen and font set here, so a caller that draws on
 * must set its own.
 */
#include "documents/CellPainter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qinghe {

namespace {

void drawBorders(QPainter& painter, const QRectF& cell, const CellLook& look)
{
    if (look.borders == 0)
        return;
    painter.setPen(QPen(look.borderColor, look.borderWidth, Qt::SolidLine, Qt::SquareCap));
    if (look.borders & CellLook::Top)
        painter.drawLine(cell.topLeft(), cell.topRight());
    if (look.borders & CellLook::Bottom)
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    if (look.borders & CellLook::Left)
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
    if (look.borders & CellLook::Right)
        painter.drawLine(cell.topRight(), cell.bottomRight());
}

} // namespace

void paintCell(QPainter& painter, const QRectF& cell, const QString& text, const CellLook& look)
{
    if (look.background.isValid())
        painter.fillRect(cell, look.background);
    drawBorders(painter, cell, look);
    if (text.isEmpty())
        return;

    // The padding counts half above and below: a padding of 4 takes 4 from the left and right and
    // 2 from the top and bottom.
    const QRectF inner = cell.adjusted(look.padding, look.padding / 2, -look.padding, -look.padding / 2);
    const int flags = int(look.alignment) | (look.wrap ? int(Qt::TextWordWrap) : 0);
    QFont font = look.font;
    painter.setFont(font);
    painter.setPen(look.color.isValid() ? look.color : QColor(Qt::black));
    if (look.fit == CellLook::Fit::Elide) {
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width()));
        painter.drawText(inner, flags, shown);
        return;
    }
    // Shrink until the text fits, but never below 60 % of its size: past that it is clipped instead.
    const double smallest = font.pointSizeF() * 0.6;
    // Each pass takes 8 % off: 10 pt goes 9.2, 8.5, 7.8, 7.2, 6.6, 6.1 and stops there, as the
    // next step (5.6) would fall below 6.
    for (;;) {
        const QRectF needed = painter.boundingRect(inner, flags, text);
        if ((needed.height() <= inner.height() + 0.5 && needed.width() <= inner.width() + 0.5) ||
            font.pointSizeF() * 0.92 < smallest)
            break;
        font.setPointSizeF(font.pointSizeF() * 0.92);
        painter.setFont(font);
    }
    // Without the save and restore the clip would stay on the painter and cut off the cells drawn
    // next.
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.drawText(inner, flags, text);
    painter.restore();
}

} // namespace qinghe
