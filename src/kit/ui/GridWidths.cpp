/*
 * Keeps a header view's layout in QSettings, in a group named after the grid's key. save stores
 * the header texts, the view's state and the columns the caller lists; restore applies that state
 * and returns one width per column, with 0 for a column that has none kept. An empty key turns
 * both into no-ops.
 */
#include "ui/GridWidths.h"

#include <QHeaderView>
#include <QSettings>

#include <algorithm>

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

QList<int> GridWidths::restore(QHeaderView& header, const QString& key, const QStringList& headers)
{
    QList<int> widths(headers.size(), 0);
    if (key.isEmpty())
        return widths;
    QSettings settings;
    settings.beginGroup(groupOf(key));
    // A state kept for other columns would put widths on the wrong ones, so any change in the
    // header texts leaves the view as it is.
    if (settings.value(QStringLiteral("headers")).toStringList() != headers)
        return widths;
    const QByteArray state = settings.value(QStringLiteral("state")).toByteArray();
    if (state.isEmpty()) {
        // Kept by an earlier version: the user's width of each column, 0 where none.
        const QStringList stored = settings.value(QStringLiteral("widths")).toStringList();
        // Stops at the shorter list; a negative or unreadable entry counts as 0, so "120", "-5"
        // gives 120 and 0.
        for (int column = 0; column < int(headers.size()) && column < int(stored.size()); ++column)
            widths[column] = std::max(stored.at(column).toInt(), 0);
        return widths;
    }
    if (!header.restoreState(state))
        return widths;
    for (const QString& text : settings.value(QStringLiteral("userColumns")).toStringList()) {
        bool number = false;
        const int column = text.toInt(&number);
        if (!number || column < 0 || column >= int(headers.size()))
            continue;
        // A column hidden when the state was kept comes back at the width it had before.
        if (header.isSectionHidden(column))
            header.showSection(column);
        // Read after showSection, because a hidden section reports a size of 0.
        widths[column] = std::max(header.sectionSize(column), 0);
    }
    return widths;
}

void GridWidths::save(const QHeaderView& header, const QString& key, const QStringList& headers,
                      const QList<int>& userColumns)
{
    if (key.isEmpty())
        return;
    QStringList columns;
    for (int column : userColumns)
        columns.append(QString::number(column));
    QSettings settings;
    settings.beginGroup(groupOf(key));
    settings.setValue(QStringLiteral("headers"), headers);
    settings.setValue(QStringLiteral("state"), header.saveState());
    settings.setValue(QStringLiteral("userColumns"), columns);
    // restore looks at this older entry only when there is no state, and one has just been stored.
    settings.remove(QStringLiteral("widths"));
}

} // namespace qinghe
