#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace qinghe {

// How one cell of a printed table looks. Both printed grids and filled templates draw their cells
// with it.
struct CellLook {
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };
    // What happens to a text too long for its cell.
    enum class Fit { Elide, ShrinkToFit };

    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    Fit fit = Fit::Elide;
    QColor background; // invalid: none
    QColor color = Qt::black;
    int borders = AllSides;
    QColor borderColor = Qt::black;
    double borderWidth = 0; // device units; 0 is the thinnest line the device draws
    double padding = 0;     // device units, left and right of the text (half of it above and below)
};

// Fills the background, draws the chosen border sides and the text inside the padding. A text that
// does not fit is elided, or drawn in a smaller font (down to 60 %), then wrapped anywhere within the
// cell's height and, when even that is too long, ended with "…". False when the text is not shown whole.
bool paintCell(QPainter& painter, const QRectF& cell, const QString& text, const CellLook& look);

} // namespace qinghe
