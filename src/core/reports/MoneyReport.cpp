/*
 * Works out a period's money from two sides, the settled jobs and the ledger, and explains where
 * they differ. moneyFigures runs the queries and turns the sums into fen; the table and the
 * explanation then work from those figures without the database. A failed statement leads to no
 * result rather than to zeros, which would read as a period without business.
 */
#include "reports/MoneyReport.h"

#include "data/ShopDatabase.h"

namespace qinghe {

namespace {

QString yuan(qint64 fen) { return QStringLiteral("￥") + fenText(fen); }

} // namespace

std::optional<MoneyFigures> moneyFigures(ShopDatabase& db, const ReportPeriod& period)
{
    const QVariantList range{period.first(), period.next()};
    // The jobs settled in the period, by the completion index. The fee row is one per job; the lines
    // counted are the ones the settlement took out of stock, as it booked them.
    const RecordCursor fees = db.query(QStringLiteral("select total(f.维修费) + total(f.服务费) from 维修业务 j "
                                                      "join 费用 f on f.业务编号 = j.业务编号 "
                                                      "where j.完成时间 >= ? and j.完成时间 < ? and +j.维修状态 = 4"),
                                       range);
    const RecordCursor parts =
        db.query(QStringLiteral("select total(p.总汇), total(p.进货价 * p.数量) from 维修业务 j "
                                "join 检修配件 p on p.业务编号 = j.业务编号 "
                                "where j.完成时间 >= ? and j.完成时间 < ? and +j.维修状态 = 4 and p.扣除 = 1"),
                 range);
    // An entry of no kind counts as expense, as the ledger's totals count it.
    const RecordCursor ledger = db.query(
        QStringLiteral("select "
                       "total(case when 类型 = 0 and 收入类型 = '维修业务' then 金额 end), "
                       "total(case when 类型 = 0 and (收入类型 is null or 收入类型 <> '维修业务') then 金额 end), "
                       "total(case when (类型 is null or 类型 <> 0) and 收入类型 = '配件续货' then 金额 end), "
                       "total(case when (类型 is null or 类型 <> 0) and (收入类型 is null or 收入类型 <> '配件续货') "
                       "then 金额 end) "
                       "from 日常收支 where [日期] >= ? and [日期] < ?"),
        range);
    if (fees.failed() || parts.failed() || ledger.failed())
        return std::nullopt;
    MoneyFigures figures;
    // Fees and parts are added in yuan and rounded once, so the takings carry a single rounding.
    figures.takings = toFen(fees.value(0).toDouble() + parts.value(0).toDouble());
    figures.partsCost = toFen(parts.value(1).toDouble());
    figures.booked = toFen(ledger.value(0).toDouble());
    figures.otherIncome = toFen(ledger.value(1).toDouble());
    figures.restock = toFen(ledger.value(2).toDouble());
    figures.otherExpense = toFen(ledger.value(3).toDouble());
    return figures;
}

// Gives the months in calendar order. One failed month discards the whole result, so no caller
// sees a gap in the series; an invalid period has no months and gives an empty list, not a
// failure.
std::optional<std::vector<MoneyFigures>> moneyByMonth(ShopDatabase& db, const ReportPeriod& period)
{
    std::vector<MoneyFigures> months;
    for (const ReportPeriod& month : period.months()) {
        const std::optional<MoneyFigures> figures = moneyFigures(db, month);
        if (!figures)
            return std::nullopt;
        months.push_back(*figures);
    }
    return months;
}

QString moneyExplanation(const MoneyFigures& figures)
{
    // Other income and other expense stand on both sides and cancel, which leaves margin + restock
    // - booked. With a margin of 40 yuan, 40 booked and 60 of restock, the profit is 40, the
    // ledger's net -20 and the difference 60.
    const qint64 difference = figures.profit() - figures.ledgerNet();
    if (difference == 0)
        return QStringLiteral("利润与收支管理的纯利润相同，都是%1。").arg(yuan(figures.profit()));
    // A difference other than zero means that restock is not zero or that booked differs from the
    // margin, so at least one reason is listed. A new term in profit or ledgerNet would need its
    // reason here too.
    QStringList reasons;
    if (figures.restock != 0)
        reasons << QStringLiteral("收支管理把进货支出%1记为开支，而每笔结算的收入已减去了配件的进货价，"
                                  "同一批配件的钱被减了两次；进货是买进库存，不是已完成业务的成本")
                       .arg(yuan(figures.restock));
    if (figures.booked != figures.margin())
        reasons << QStringLiteral("收支管理中本期的结算收入%1与本期已完成业务的毛利%2不同"
                                  "（结算后取消或改过费用的业务）")
                       .arg(yuan(figures.booked), yuan(figures.margin()));
    // The direction is given by the word 多 or 少, so the amount itself is written without a sign.
    return QStringLiteral("利润%1比收支管理的纯利润%2%3%4：")
               .arg(yuan(figures.profit()), yuan(figures.ledgerNet()),
                    difference > 0 ? QStringLiteral("多") : QStringLiteral("少"), yuan(std::abs(difference))) +
           reasons.join(QStringLiteral("；")) + QStringLiteral("。");
}

ReportTable moneyTable(const MoneyFigures& figures, const ReportPeriod& period)
{
    ReportTable table;
    table.title = QStringLiteral("收支统计 ") + period.text();
    table.columns = {{QStringLiteral("项目"), ReportColumnKind::Text},
                     {QStringLiteral("金额"), ReportColumnKind::Money}};
    // The restock row is shown for information and is not part of the profit below it: profit is
    // margin plus other income less other expense. The values stay in fen, as a Money column
    // expects.
    const std::pair<const char*, qint64> rows[] = {
        {"营业额", figures.takings},   {"配件成本", figures.partsCost},   {"毛利", figures.margin()},
        {"进货支出", figures.restock}, {"其他收入", figures.otherIncome}, {"其他支出", figures.otherExpense},
        {"利润", figures.profit()},
    };
    for (const auto& [label, fen] : rows)
        table.rows.push_back({QString::fromUtf8(label), fen});
    table.notes << moneyExplanation(figures)
                << QStringLiteral("现金收入%1（营业额与其他收入），现金支出%2（进货与其他支出），净现金%3。")
                       .arg(yuan(figures.cashIn()), yuan(figures.cashOut()),
                            yuan(figures.cashIn() - figures.cashOut()));
    return table;
}

// Returns nothing when the figures could not be read; otherwise the table is built without further
// queries.
std::optional<ReportTable> moneyReport(ShopDatabase& db, const ReportPeriod& period)
{
    const std::optional<MoneyFigures> figures = moneyFigures(db, period);
    if (!figures)
        return std::nullopt;
    return moneyTable(*figures, period);
}

} // namespace qinghe
