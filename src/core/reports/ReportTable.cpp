/*
 * Holds the conversions between yuan, fen and written amounts, and reads table cells by the kind
 * of their column.
 */
#include "reports/ReportTable.h"

#include <cmath>

namespace qinghe {

QString fenText(qint64 fen)
{
    // The sign is written separately because whole-number division would lose it: -5 / 100 is 0.
    const qint64 whole = std::abs(fen);
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// Rounds to the nearest fen, as cutting off would lose one where the product falls just short:
// 0.29 * 100 is slightly under 29 in binary.
qint64 toFen(double yuan) { return std::llround(yuan * 100.0); }

QStringList ReportTable::headers() const
{
    QStringList texts;
    for (const ReportColumn& column : columns)
        texts.append(column.header);
    return texts;
}

QString ReportTable::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const std::vector<QVariant>& cells = rows[size_t(row)];
    // A row may have fewer cells than the table has columns; a missing or invalid cell reads as
    // empty text.
    if (size_t(column) >= cells.size() || !cells[size_t(column)].isValid())
        return {};
    const QVariant& cell = cells[size_t(column)];
    switch (columns[size_t(column)].kind) {
    case ReportColumnKind::Text:
        return cell.toString();
    case ReportColumnKind::Count:
        return QString::number(cell.toLongLong());
    case ReportColumnKind::Money:
        return fenText(cell.toLongLong());
    case ReportColumnKind::Days:
        return QString::number(cell.toDouble(), 'f', 1);
    }
    return {};
}

QStringList ReportTable::rowTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < columnCount(); ++column)
        texts.append(text(row, column));
    return texts;
}

double ReportTable::number(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return 0;
    // A missing cell becomes an invalid QVariant and so counts as 0, where text() gives an empty
    // string.
    const QVariant cell = rows[size_t(row)].size() > size_t(column) ? rows[size_t(row)][size_t(column)] : QVariant();
    if (columns[size_t(column)].kind == ReportColumnKind::Money)
        return double(cell.toLongLong()) / 100.0;
    return cell.toDouble();
}

int ReportTable::rowOf(const QString& label) const
{
    // Compares the written form of the first cell and returns the first match, so a label that
    // occurs twice finds the upper row.
    for (int row = 0; row < rowCount(); ++row)
        if (text(row, 0) == label)
            return row;
    return -1;
}

} // namespace qinghe
