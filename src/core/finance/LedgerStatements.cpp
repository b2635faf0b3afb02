/*
 * Builds and runs the ledger's SQL on the shop database. listStatement and jobStatement only
 * describe a selection and touch no data; totals sums over such a description, so given the list's
 * own statement it covers the same rows. The remaining methods run one statement each, with the
 * values bound.
 */
#include "finance/LedgerStatements.h"

#include "data/SchemaNames.h"
#include "data/ShopDatabase.h"
#include "data/TextForms.h"

namespace qinghe {

ListStatement LedgerStatements::listStatement(LedgerKind kind, LedgerPeriod period, const QDate& today,
                                              const QDate& picked)
{
    Condition which;
    switch (kind) {
    case LedgerKind::All:
        break;
    case LedgerKind::Income:
        which = Condition::test(QStringLiteral("类型 = 0"));
        break;
    case LedgerKind::Expense:
        which = Condition::test(QStringLiteral("类型 = 1"));
        break;
    case LedgerKind::Jobs:
        which = Condition::test(QStringLiteral("收入类型 = '维修业务'"));
        break;
    case LedgerKind::Restock:
        which = Condition::test(QStringLiteral("收入类型 = '配件续货'"));
        break;
    }

    // A period is a range of the stored date text, so the date index answers it instead of a scan
    // that takes every row's date apart.
    QDate first = today;
    // The range is half open, its end being the first day outside. Today's range follows today;
    // month and year follow picked: 15 December 2024 by month gives 2024-12-01 up to, but not
    // including, 2025-01-01.
    QDate next = today.addDays(1);
    if (period == LedgerPeriod::Month) {
        first = QDate(picked.year(), picked.month(), 1);
        next = first.addMonths(1);
    } else if (period == LedgerPeriod::Year) {
        first = QDate(picked.year(), 1, 1);
        next = first.addYears(1);
    }
    which &= Condition::test(QStringLiteral("[日期] >= ? and [日期] < ?"), {sqlDate(first), sqlDate(next)});
    return {schema::Ledger::table, which, schema::Ledger::running};
}

ListStatement LedgerStatements::jobStatement(const QString& jobNumber)
{
    bool isNumber = false;
    // A numeric text is bound as a number, so " 12 " looks for 12; any other text is bound as it
    // came, untrimmed.
    const qlonglong number = jobNumber.trimmed().toLongLong(&isNumber);
    return {schema::Jobs::table,
            Condition::equals(schema::Jobs::number, isNumber ? QVariant(number) : QVariant(jobNumber)), QString()};
}

std::optional<std::pair<double, double>> LedgerStatements::totals(const ListStatement& statement)
{
    // SQLite's total() gives 0.0 rather than null when nothing matches, so an empty list sums to
    // zero. A null 类型 fails the test "类型=0" and falls to the else branch, hence to expense.
    const RecordCursor sums =
        db_.query(statement.select(QStringLiteral("total(case when 类型=0 then 金额 end), "
                                                  "total(case when 类型=0 then 0 else 金额 end)")),
                  statement.values());
    if (sums.failed())
        return std::nullopt;
    return std::pair{sums.value(0).toDouble(), sums.value(1).toDouble()};
}

RecordCursor LedgerStatements::entry(qint64 rowId)
{
    return db_.query(QStringLiteral("select * from 日常收支 where 编号 = ?"), {rowId});
}

std::optional<qint64> LedgerStatements::entryCount()
{
    const RecordCursor count = db_.query(QStringLiteral("SELECT Count(*) FROM 日常收支"));
    if (count.failed())
        return std::nullopt;
    return count.value(0).toLongLong();
}

bool LedgerStatements::voucherExists(const QString& voucher)
{
    // A check that cannot be read refuses the voucher rather than let a duplicate in.
    const RecordCursor found =
        db_.query(QStringLiteral("select 编号 from 日常收支 where 单据编号 = ? limit 1"), {voucher});
    return found.failed() || !found.isEOF();
}

// The test and the insert are one statement, which is why the voucher is bound twice. A voucher
// already stored yields no row to insert, and Rows::ExactlyOne turns that into a failure.
bool LedgerStatements::insert(const LedgerEntry& entry)
{
    // The voucher was checked when typed; another counter may have stored it since (the schema's key
    // refuses it too, when two store it at the same moment).
    return db_
        .write(QStringLiteral("insert into 日常收支 (单据编号, 日期, 类型, 客户, 金额, 备注) "
                              "select ?, ?, ?, ?, ?, ? "
                              "where not exists (select 1 from 日常收支 where 单据编号 = ?)"),
               {entry.voucher, entry.date, entry.kind, entry.customer, entry.amount, entry.note, entry.voucher},
               Rows::ExactlyOne)
        .ok();
}

bool LedgerStatements::update(qint64 rowId, const LedgerEntry& entry)
{
    // 单据编号 is left out of the set list, so entry.voucher is ignored here and the stored voucher
    // stays.
    return db_
        .write(QStringLiteral("update 日常收支 set 日期 = ?, 类型 = ?, 客户 = ?, 金额 = ?, 备注 = ? where 编号 = ?"),
               {entry.date, entry.kind, entry.customer, entry.amount, entry.note, rowId}, Rows::ExactlyOne)
        .ok();
}

bool LedgerStatements::remove(qint64 rowId)
{
    return db_.deleteWhere(schema::Ledger::table, Condition::equals(schema::Ledger::running, rowId), Rows::Any).ok();
}

QStringList LedgerStatements::customerNames()
{
    return db_.query(QStringLiteral("select 姓名 from 客户管理 order by 流水号 desc"))
        .columnTexts(QStringLiteral("姓名"));
}

} // namespace qinghe
