/*
 * Keeps one list of the shop's unique keys and derives two things from it: the SQL that creates
 * the unique indexes, and a search for the values that would make that SQL fail. Both walk
 * uniqueKeys(), so a key added there is enforced and searched for alike. The search has to cover
 * exactly the rows the index covers, or it would report harmless repeats or miss real ones.
 */
#include "data/SchemaKeys.h"

#include "data/SchemaNames.h"
#include "data/ShopDatabase.h"

namespace qinghe {

const std::vector<UniqueKey>& uniqueKeys()
{
    using namespace schema;
    // Built on the first call and kept, so the returned reference stays valid. The ledger's
    // coalesce matters: with a null 收入类型, a bare <> would yield null and leave the row out of the
    // key.
    static const std::vector<UniqueKey> keys{
        {QStringLiteral("维修业务_业务编号_唯一"), Jobs::table, Jobs::number, {}},
        {QStringLiteral("客户管理_客户编号_唯一"), Customers::table, Customers::number, {}},
        {QStringLiteral("员工管理_员工编号_唯一"), Employees::table, Employees::number, {}},
        {QStringLiteral("配件管理_配件编号_唯一"), Parts::table, Parts::number, {}},
        {QStringLiteral("费用_业务编号_唯一"), Fees::table, Fees::job, {}},
        {QStringLiteral("检修配件_业务配件_唯一"),
         PartLines::table,
         PartLines::job + QStringLiteral(", ") + PartLines::part,
         {}},
        {QStringLiteral("日常收支_单据编号_唯一"), Ledger::table, Ledger::voucher,
         QStringLiteral("coalesce(收入类型, '') <> '配件续货'")},
    };
    return keys;
}

// For 检修配件 the unique index starts with 业务编号, so it also serves lookups by job alone; swapping its
// two columns would lose that. IF EXISTS and IF NOT EXISTS let the step run again over its own
// result.
QString uniqueKeysStep()
{
    // The plain indexes on the same columns give way to the unique ones, which answer the same lookups.
    QStringList statements{QStringLiteral("DROP INDEX IF EXISTS 维修业务_业务编号"),
                           QStringLiteral("DROP INDEX IF EXISTS 客户管理_客户编号"),
                           QStringLiteral("DROP INDEX IF EXISTS 员工管理_员工编号"),
                           QStringLiteral("DROP INDEX IF EXISTS 配件管理_配件编号"),
                           QStringLiteral("DROP INDEX IF EXISTS 费用_业务编号"),
                           QStringLiteral("DROP INDEX IF EXISTS 检修配件_业务编号")};
    for (const UniqueKey& key : uniqueKeys())
        statements << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)%4")
                          .arg(key.index, key.table, key.columns,
                               key.rows.isEmpty() ? QString() : QStringLiteral(" WHERE ") + key.rows);
    return statements.join(QStringLiteral(";\n"));
}

DuplicateKeys findDuplicateKeys(ShopDatabase& db, int maxPerKey)
{
    DuplicateKeys result;
    for (const UniqueKey& key : uniqueKeys()) {
        // A unique index lets nulls repeat while GROUP BY puts them in one group, so rows with a
        // null in a key column are left out. Each column gets its own test: "业务编号, 配件编号" becomes
        // "业务编号 is not null and 配件编号 is not null".
        const QString covered =
            QStringLiteral(" where ") + key.columns.split(u',').join(QStringLiteral(" is not null and ")) +
            QStringLiteral(" is not null") + (key.rows.isEmpty() ? QString() : QStringLiteral(" and ") + key.rows);
        // The limit counts repeated values per key, not the rows that hold them.
        RecordCursor repeated = db.query(QStringLiteral("select %1, count(*) as 条数 from %2%3 group by %1 "
                                                        "having count(*) > 1 order by %1 limit %4")
                                             .arg(key.columns, key.table, covered)
                                             .arg(maxPerKey));
        // One unreadable table ends the search, so look at failed before taking an empty list to
        // mean no duplicates.
        if (repeated.failed()) {
            result.failed = true;
            return result;
        }
        // The count is the last column: the two-column key of 检修配件 reads three columns, of which
        // two are values.
        const int valueColumns = repeated.columnCount() - 1;
        for (; !repeated.isEOF(); repeated.moveNext()) {
            QStringList values;
            for (int c = 0; c < valueColumns; ++c)
                values << repeated.readText(c);
            result.found << QStringLiteral("%1 的 %2 %3 有 %4 条")
                                .arg(key.table, key.columns, values.join(QStringLiteral(", ")),
                                     repeated.readText(valueColumns));
        }
    }
    return result;
}

} // namespace qinghe
