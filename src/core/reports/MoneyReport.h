#pragma once

#include "reports/ReportPeriod.h"
#include "reports/ReportTable.h"

#include <optional>
#include <vector>

namespace qinghe {

class ShopDatabase;

// What the shop took in and earned in a period, in fen. The jobs' side counts the jobs settled in the
// period (their completion day) from their stored part lines and fees; the ledger's side counts its
// entries by their date.
struct MoneyFigures {
    qint64 takings = 0;      // 营业额: what the customers paid, parts sold plus repair and service fees
    qint64 partsCost = 0;    // 配件成本: purchase price × quantity of the lines taken out of stock
    qint64 restock = 0;      // 进货支出: the ledger's stock purchases
    qint64 otherIncome = 0;  // 其他收入: ledger income that is not a settlement
    qint64 otherExpense = 0; // 其他支出: ledger expense that is not a stock purchase
    qint64 booked = 0;       // what the settlements booked as income in the ledger

    qint64 margin() const { return takings - partsCost; }
    // A stock purchase buys stock: the cost of the jobs done is their parts' cost.
    qint64 profit() const { return margin() + otherIncome - otherExpense; }
    // The ledger's 纯利润 over the same days.
    qint64 ledgerNet() const { return booked + otherIncome - restock - otherExpense; }
    qint64 cashIn() const { return takings + otherIncome; }
    qint64 cashOut() const { return restock + otherExpense; }
};

// Nothing when a statement failed.
std::optional<MoneyFigures> moneyFigures(ShopDatabase& db, const ReportPeriod& period);
// One figure set per calendar month the period touches.
std::optional<std::vector<MoneyFigures>> moneyByMonth(ShopDatabase& db, const ReportPeriod& period);

// The rows 营业额, 配件成本, 毛利, 进货支出, 其他收入, 其他支出, 利润, each amount positive (利润 may be
// negative), and the lines that say why the profit differs from the ledger's and what came in and went out.
ReportTable moneyTable(const MoneyFigures& figures, const ReportPeriod& period);
std::optional<ReportTable> moneyReport(ShopDatabase& db, const ReportPeriod& period);

// Why the profit is not the ledger's net profit, with the amounts of the period.
QString moneyExplanation(const MoneyFigures& figures);

} // namespace qinghe
