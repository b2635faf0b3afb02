#pragma once

#include <QDate>
#include <QString>

// The ledger's rules that need neither widgets nor the database.
namespace qinghe {

// Which entries the ledger lists: the radio buttons of its two frames.
enum class LedgerPeriod { Today, Month, Year };
enum class LedgerKind { All, Income, Expense, Jobs, Restock };

// The kind column's text: 0 "收入", 1 "支出", anything else empty.
QString ledgerKindText(int kind);

// The voucher number offered by 新建: the date, "-0" and the number of entries so far
// (the twelfth entry on 5 March 2024 is offered "2024-3-5-011").
QString offeredVoucherNumber(const QDate& date, qint64 entryCount);

// "日常收支  收入合计:…元 开支合计:…元 纯利润:…", each sum in the shop's number form.
QString ledgerTitle(double income, double expense);

} // namespace qinghe
