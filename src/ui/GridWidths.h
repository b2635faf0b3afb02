#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
// for the next start. Widths are stored with the header texts they were set under, so a grid whose
// columns changed starts from its declared widths instead of someone else's.
class GridWidths {
public:
    // One entry per header: the width the user set, or 0 where the user set none. Nothing is
    // read for an empty key.
    static QList<int> load(const QString& key, const QStringList& headers);
    static void save(const QString& key, const QStringList& headers, const QList<int>& widths);
};

} // namespace qinghe
