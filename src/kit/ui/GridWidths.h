#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QHeaderView;

namespace qinghe {

// Typical values of the kinds of text a grid shows. A column declared with one starts wide enough to
// show it in full at the running font, whatever width the window asked for.
namespace typical {
inline const QString phone = QStringLiteral("0571-88886666");
inline const QString mobile = QStringLiteral("13912345678");
inline const QString personName = QStringLiteral("王建国");
// The longest date-time text form: a two-digit month, day and hour, minutes and seconds.
inline const QString dateTime = QStringLiteral("2012年12月27日23时59分59秒");
} // namespace typical

// The column widths a user set on one grid, kept in the user's settings (not in the installation)
// for the next start, under "window objectName.grid objectName". What is kept is the header's own
// state (QHeaderView::saveState) with the header texts it was saved under, so a grid whose columns
// changed starts from its declared widths instead of someone else's; and which columns the user sized,
// since the others follow their declared widths and the running font. The grid applies its own rules
// over what comes back: a column of width 0 stays hidden, the last visible column takes the spare width.
class GridWidths {
public:
    // Puts back the header's state when it was kept under these header texts, and gives the width the
    // user set for each column, 0 where the user set none. Nothing is read for an empty key.
    static QList<int> restore(QHeaderView& header, const QString& key, const QStringList& headers);
    // Keeps the header's state under these header texts; userColumns are the columns the user sized.
    static void save(const QHeaderView& header, const QString& key, const QStringList& headers,
                     const QList<int>& userColumns);
};

} // namespace qinghe
