#pragma once

#include "data/ListStatement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <utility>
#include <vector>

namespace qinghe {

// How a report column holds and writes its figures.
enum class ReportColumnKind {
    Text,
    Count, // a whole number
    Money, // fen, written with two decimals ("24.00"): sums stay exact
    Days,  // days with one decimal
};

struct ReportColumn {
    QString header;
    ReportColumnKind kind = ReportColumnKind::Text;
};

// One view of the reports as plain data: the window, the print-out, the CSV file and the terminal all
// show the same table.
struct ReportTable {
    QString title;
    std::vector<ReportColumn> columns;
    std::vector<std::vector<QVariant>> rows;
    // Lines under the table that explain its figures.
    QStringList notes;
    // The jobs behind a count, by (row, column): opening the board on them lists exactly those jobs.
    std::map<std::pair<int, int>, ListStatement> jobLists;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(columns.size()); }
    QStringList headers() const;
    // A cell in its written form: money "1234.50", days "3.5", counts in digits, a missing cell empty.
    QString text(int row, int column) const;
    QStringList rowTexts(int row) const;
    // Money in yuan, counts and days as numbers (for charts).
    double number(int row, int column) const;
    // The row whose first cell reads `label`, -1 without one.
    int rowOf(const QString& label) const;
};

// Fen as yuan with two decimals: 2400 → "24.00", -5 → "-0.05".
QString fenText(qint64 fen);
// An amount as summed by the engine, to the fen.
qint64 toFen(double yuan);

} // namespace qinghe
