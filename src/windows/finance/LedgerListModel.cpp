/*
 * Turns a stored ledger entry, read through a cursor, into one grid row with its texts, kind
 * colour and key.
 */
#include "finance/LedgerListModel.h"

#include "data/RecordCursor.h"
#include "finance/LedgerRules.h"

#include <QColor>

namespace qinghe {

namespace {

const QColor kIncomeColor(0x00, 0x80, 0x80);
const QColor kExpenseColor(0xFF, 0x00, 0x00);

} // namespace

LedgerListModel::LedgerListModel(QObject* parent) : GridModel(parent) { setHeaders(headers()); }

QStringList LedgerListModel::headers()
{
    return {QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("类型"),     QStringLiteral("客户"),
            QStringLiteral("金额"),     QStringLiteral("备注"), QStringLiteral("收入类型"), QStringLiteral("员工"),
            QStringLiteral("业务编号"), QStringLiteral("编号")};
}

void LedgerListModel::writeEntry(int row, const RecordCursor& entry)
{
    const auto read = [&entry](const char* column) { return entry.readText(QString::fromUtf8(column)); };
    // A null kind becomes empty text, so it does not match 收入 and gets the expense colour below.
    const QString kind = entry.isNull(QStringLiteral("类型"))
                             ? QString()
                             : ledgerKindText(int(entry.readInteger(QStringLiteral("类型"))));
    // The order must follow the Column enum, by which the cells are read back. 业务编号 is filled from
    // the stored column 收入编号.
    setRowTexts(row, {read("单据编号"), read("日期"), kind, read("客户"), read("金额"), read("备注"), read("收入类型"),
                      read("员工"), read("收入编号"), read("编号")});
    setForeground(row, Kind, kind == ledgerKindText(0) ? kIncomeColor : kExpenseColor);
    // An entry with a null 编号 is given no key here.
    if (!entry.isNull(QStringLiteral("编号")))
        setRowKey(row, entry.readInteger(QStringLiteral("编号")));
}

bool LedgerListModel::isJobIncome(int row) const { return text(row, Origin) == QStringLiteral("维修业务"); }

} // namespace qinghe
