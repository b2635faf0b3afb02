/*
 * Keeps column widths in QSettings, one group per grid key, as two lists: the header texts and the
 * widths. Loading returns the stored widths only when the headers still match.
 */
#include "ui/GridWidths.h"

#include <QSettings>

namespace qinghe {

namespace {

QString groupOf(const QString& key)
{
    // A slash would open a sub-group in the settings file.
    QString name = key;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("grids/") + name;
}

} // namespace

QList<int> GridWidths::load(const QString& key, const QStringList& headers)
{
    // Starting from zeros gives each early return below one entry per header.
    QList<int> widths(headers.size(), 0);
    if (key.isEmpty())
        return widths;
    QSettings settings;
    settings.beginGroup(groupOf(key));
    if (settings.value(QStringLiteral("headers")).toStringList() != headers)
        return widths;
    const QStringList stored = settings.value(QStringLiteral("widths")).toStringList();
    // A shorter stored list leaves the remaining columns at 0; text that is not a number also
    // reads as 0, and a negative width is raised to 0.
    for (int column = 0; column < int(headers.size()) && column < int(stored.size()); ++column)
        widths[column] = std::max(stored.at(column).toInt(), 0);
    return widths;
}

void GridWidths::save(const QString& key, const QStringList& headers, const QList<int>& widths)
{
    if (key.isEmpty())
        return;
    QStringList texts;
    for (int width : widths)
        texts.append(QString::number(width));
    QSettings settings;
    settings.beginGroup(groupOf(key));
    settings.setValue(QStringLiteral("headers"), headers);
    settings.setValue(QStringLiteral("widths"), texts);
}

} // namespace qinghe
