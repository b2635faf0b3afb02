/*
 * Lists the parts of 配件管理 with their use in a period and the value of their stock. Use is summed
 * per part number from the settled jobs' lines, then looked up for each stock row. The rows are
 * sorted by use and closed with a total.
 */
#include "reports/PartsReport.h"

#include "data/ShopDatabase.h"

#include <QHash>

#include <algorithm>

namespace qinghe {

namespace {

// The fields are filled by position from the stock query below, so their order must match that
// push_back.
struct Part {
    qint64 number = 0;
    QString name;
    QString model;
    double used = 0;
    double stock = 0;
    double alarm = 0;
    double price = 0;
    bool low = false;
};

} // namespace

std::optional<ReportTable> partsReport(ShopDatabase& db, const ReportPeriod& period)
{
    const RecordCursor used = db.query(QStringLiteral("select p.配件编号, total(p.数量) from 维修业务 j "
                                                      "join 检修配件 p on p.业务编号 = j.业务编号 "
                                                      "where j.完成时间 >= ? and j.完成时间 < ? and +j.维修状态 = 4 "
                                                      "and p.扣除 = 1 group by p.配件编号"),
                                       {period.first(), period.next()});
    // The alarm test is strict: with an alarm level of 5, a stock of 5 is not low and a stock of 4
    // is. When either value is NULL the comparison is not true and the part counts as not low.
    const RecordCursor stock = db.query(
        QStringLiteral("select 配件编号, 名称, 型号, 数量, 警戒线, 进货价, case when 警戒线 > 数量 then 1 else 0 end "
                       "from 配件管理 order by 配件编号"));
    if (used.failed() || stock.failed())
        return std::nullopt;
    QHash<qint64, double> usedBy;
    for (RecordCursor rows = used; !rows.isEOF(); rows.moveNext())
        usedBy.insert(rows.value(0).toLongLong(), rows.value(1).toDouble());
    // The stock list decides which parts appear. A part without use in the period gets 0 from the
    // hash and still has its row.
    std::vector<Part> parts;
    for (RecordCursor rows = stock; !rows.isEOF(); rows.moveNext()) {
        const qint64 number = rows.value(0).toLongLong();
        parts.push_back({number, rows.readText(1), rows.readText(2), usedBy.value(number), rows.value(3).toDouble(),
                         rows.value(4).toDouble(), rows.value(5).toDouble(), rows.value(6).toLongLong() == 1});
    }
    // The sort is stable and the query ordered by part number, so parts with equal use, such as
    // all the unused ones, stay in number order.
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.used > b.used; });

    ReportTable table;
    table.title = QStringLiteral("配件统计 ") + period.text();
    table.columns = {
        {QStringLiteral("配件编号"), ReportColumnKind::Text}, {QStringLiteral("名称"), ReportColumnKind::Text},
        {QStringLiteral("型号"), ReportColumnKind::Text},     {QStringLiteral("本期用量"), ReportColumnKind::Count},
        {QStringLiteral("库存"), ReportColumnKind::Count},    {QStringLiteral("警戒线"), ReportColumnKind::Count},
        {QStringLiteral("进货价"), ReportColumnKind::Money},  {QStringLiteral("库存金额"), ReportColumnKind::Money},
        {QStringLiteral("状态"), ReportColumnKind::Text}};
    double totalUsed = 0;
    qint64 stockValue = 0;
    qint64 low = 0;
    for (const Part& part : parts) {
        const double value = part.stock * part.price;
        totalUsed += part.used;
        // Adds the values already rounded to fen, so the total equals the sum of the amounts shown
        // in the rows.
        stockValue += toFen(value);
        low += part.low ? 1 : 0;
        table.rows.push_back({QStringLiteral("PJ-") + QString::number(part.number), part.name, part.model,
                              qint64(part.used), qint64(part.stock), qint64(part.alarm), toFen(part.price),
                              toFen(value), part.low ? QStringLiteral("低于警戒线") : QString()});
    }
    // The invalid values leave stock, alarm level and price blank in the total row; a 0 would be
    // written as a figure. Each row needs its cells in the order of the nine columns.
    table.rows.push_back({QStringLiteral("合计"), QString(), QString(), qint64(totalUsed), QVariant(), QVariant(),
                          QVariant(), stockValue, QString()});
    table.notes << QStringLiteral(
                       "库存金额（按进货价）%1元；低于警戒线的配件%2种。本期用量为本期完成的业务从库存扣除的数量。")
                       .arg(fenText(stockValue))
                       .arg(low);
    return table;
}

} // namespace qinghe
