/*
 * Paints one table cell in layers: background, borders, then text. Text is either elided on one
 * line or fitted in stages, by shrinking, wrapping anywhere and finally cutting, each stage tried
 * only when the one before was not enough. The result tells the caller whether the whole text was
 * drawn.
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
    // Square caps run half a pen width past each end, so two sides meeting at a corner leave no
    // notch.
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

bool paintCell(QPainter& painter, const QRectF& cell, const QString& text, const CellLook& look)
{
    if (look.background.isValid())
        painter.fillRect(cell, look.background);
    // Borders come after the fill, which would otherwise cover their inner half.
    drawBorders(painter, cell, look);
    if (text.isEmpty())
        return true;

    const QRectF inner = cell.adjusted(look.padding, look.padding / 2, -look.padding, -look.padding / 2);
    int flags = int(look.alignment) | (look.wrap ? int(Qt::TextWordWrap) : 0);
    QFont font = look.font;
    painter.setFont(font);
    painter.setPen(look.color.isValid() ? look.color : QColor(Qt::black));
    if (look.fit == CellLook::Fit::Elide) {
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width()));
        painter.drawText(inner, flags, shown);
        return shown == text;
    }
    // Measures with the painter's current font and the current `flags`, both of which change
    // below, so each stage is tested as it will be drawn. The half unit of slack absorbs rounding.
    const auto fits = [&](const QString& candidate) {
        const QRectF needed = painter.boundingRect(inner, flags, candidate);
        return needed.height() <= inner.height() + 0.5 && needed.width() <= inner.width() + 0.5;
    };
    // Shrink until the text fits, but never below 60 % of its size.
    const double smallest = font.pointSizeF() * 0.6;
    // Each step takes 8 % off: 10 pt goes through 9.2, 8.46, 7.79, 7.16 and 6.59 to 6.06, and
    // stops there because 5.58 would be under 6.
    while (!fits(text) && font.pointSizeF() * 0.92 >= smallest) {
        font.setPointSizeF(font.pointSizeF() * 0.92);
        painter.setFont(font);
    }
    QString shown = text;
    if (!fits(text)) {
        // Then it wraps, anywhere: a mail address or a long model number has no spaces to break at.
        flags = (flags & ~int(Qt::TextWordWrap)) | int(Qt::TextWrapAnywhere);
        if (!fits(text)) {
            // The longest beginning that fits with "…" after it, so the cut is seen.
            const QString ellipsis(QChar(0x2026));
            qsizetype low = 0;
            qsizetype high = text.size() - 1;
            while (low < high) {
                // Rounds up so that the search always advances: with low 0 and high 1, rounding
                // down would test 0 again and never end.
                const qsizetype middle = (low + high + 1) / 2;
                if (fits(text.left(middle) + ellipsis))
                    low = middle;
                else
                    high = middle - 1;
            }
            // Characters beyond the basic plane take two code units; stepping back keeps the cut
            // from leaving half of one.
            if (low > 0 && text.at(low - 1).isHighSurrogate())
                --low;
            shown = text.left(low) + ellipsis;
        }
    }
    // Only the clip is undone by restore(); the font and pen set above stay on the painter.
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.drawText(inner, flags, shown);
    painter.restore();
    return shown == text;
}

} // namespace qinghe
