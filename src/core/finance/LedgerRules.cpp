/*
 * Forms the ledger's display texts from plain values, keeping no state.
 */
#include "finance/LedgerRules.h"

#include "data/TextForms.h"

namespace qinghe {

QString ledgerKindText(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("收入");
    case 1:
        return QStringLiteral("支出");
    default:
        return {};
    }
}

QString offeredVoucherNumber(const QDate& date, qint64 entryCount)
{
    // The zero is a fixed part of the text, not padding to a width: 5 entries give "-05" and 123
    // give "-0123".
    return dateLiteral(date) + QStringLiteral("-0") + QString::number(entryCount);
}

QString ledgerTitle(double income, double expense)
{
    return QStringLiteral("日常收支  收入合计:") + numberText(income) + QStringLiteral("元 开支合计:") +
           numberText(expense) + QStringLiteral("元 纯利润:") + numberText(income - expense);
}

} // namespace qinghe
