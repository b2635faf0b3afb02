/*
 * Puts the reports behind one entry point and writes their tables as CSV or plain text. Names are
 * turned into kinds and back through one list, shopReport passes a kind on to the function that
 * builds its table, and both writers take their cells from ReportTable's written forms, so the
 * amounts read the same in each.
 */
#include "reports/ShopReport.h"

#include "data/CsvField.h"
#include "reports/AgeReport.h"
#include "reports/JobGroupReport.h"
#include "reports/MoneyReport.h"
#include "reports/PartsReport.h"
#include "reports/TechnicianReport.h"

#include <numeric>

namespace qinghe {

namespace {

struct KindName {
    ReportKind kind;
    const char* name;
    const char* caption;
};

// The one place that ties a kind to its name and caption. A kind without an entry here cannot be
// found by name and has an empty name and caption.
constexpr KindName kKinds[] = {
    {ReportKind::Money, "money", "收支"},
    {ReportKind::Technicians, "technicians", "维修人员"},
    {ReportKind::Appliances, "appliances", "品牌与家电"},
    {ReportKind::Faults, "faults", "故障与原因"},
    {ReportKind::Age, "age", "未完成业务"},
    {ReportKind::Parts, "parts", "配件"},
};

// Width in terminal columns: characters from U+2E80 up, where the CJK blocks begin, count as two
// and others as one. "配件" is 4 wide, "PJ-12" is 5.
qsizetype displayWidth(const QString& text)
{
    return std::accumulate(text.begin(), text.end(), qsizetype(0),
                           [](qsizetype sum, QChar c) { return sum + (c.unicode() >= 0x2E80 ? 2 : 1); });
}

} // namespace

std::optional<ReportKind> reportKindOf(const QString& name)
{
    // The match is exact and case matters: "money" is found, "Money" is not.
    for (const KindName& k : kKinds)
        if (name == QLatin1String(k.name))
            return k.kind;
    return std::nullopt;
}

QString reportKindName(ReportKind kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return {};
}

QString reportKindCaption(ReportKind kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return QString::fromUtf8(k.caption);
    return {};
}

std::optional<ReportTable> shopReport(ShopDatabase& db, ReportKind kind, const ReportPeriod& period, const QDate& today)
{
    // Only the age report uses today, and it ignores the period; the others use the period alone.
    // There is no default label, so a compiler can warn about a kind added without a case.
    switch (kind) {
    case ReportKind::Money:
        return moneyReport(db, period);
    case ReportKind::Technicians:
        return technicianReport(db, period);
    case ReportKind::Appliances:
        return jobGroupReport(db, period, JobGrouping::Appliances);
    case ReportKind::Faults:
        return jobGroupReport(db, period, JobGrouping::Faults);
    case ReportKind::Age:
        return ageReport(db, today);
    case ReportKind::Parts:
        return partsReport(db, period);
    }
    return std::nullopt;
}

QString reportCsv(const ReportTable& table)
{
    QString csv;
    const auto line = [&csv, &table](const QStringList& cells, bool header) {
        for (int column = 0; column < cells.size(); ++column) {
            if (column > 0)
                csv += u',';
            // Headers are passed as text even above number columns. For the rows, the column's
            // kind tells csvField whether the cell is a number.
            const bool number = !header && table.columns[size_t(column)].kind != ReportColumnKind::Text;
            csv += csvField(cells[column], number);
        }
        csv += QStringLiteral("\r\n");
    };
    // The title and the notes are left out, so the file holds one header line and then the rows,
    // each ended by CRLF.
    line(table.headers(), true);
    for (int row = 0; row < table.rowCount(); ++row)
        line(table.rowTexts(row), false);
    return csv;
}

QString reportText(const ReportTable& table)
{
    std::vector<qsizetype> widths(size_t(table.columnCount()), 0);
    const auto measure = [&widths](const QStringList& cells) {
        for (int column = 0; column < cells.size(); ++column)
            widths[size_t(column)] = std::max(widths[size_t(column)], displayWidth(cells[column]));
    };
    // Headers and rows are all measured before any line is written, so no cell is wider than its
    // column and the padding below cannot be negative.
    measure(table.headers());
    for (int row = 0; row < table.rowCount(); ++row)
        measure(table.rowTexts(row));
    QString text = table.title + u'\n';
    const auto line = [&](const QStringList& cells) {
        QString out;
        for (int column = 0; column < cells.size(); ++column) {
            // Padding goes by display width, not by length: in a column 6 wide, "配件" gets 2 spaces
            // although it has only two characters.
            const QString pad(widths[size_t(column)] - displayWidth(cells[column]), u' ');
            // Figures are set to the right so that their digits line up, text to the left.
            const bool right = table.columns[size_t(column)].kind != ReportColumnKind::Text;
            out +=
                (column > 0 ? QStringLiteral("  ") : QString()) + (right ? pad + cells[column] : cells[column] + pad);
        }
        // Removes the padding after a last text column, or after empty cells at the end of a row.
        while (out.endsWith(u' '))
            out.chop(1);
        text += out + u'\n';
    };
    line(table.headers());
    for (int row = 0; row < table.rowCount(); ++row)
        line(table.rowTexts(row));
    for (const QString& note : table.notes)
        text += note + u'\n';
    return text;
}

} // namespace qinghe
