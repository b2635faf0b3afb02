/*
 * Holds the fixed list of clearing groups and empties one group at a time. The list supplies table
 * names and follow-up statements; emptyGroup deletes the rows and then runs the statements under a
 * single transaction guard, so an early return leaves the commit unreached and the group as it
 * was.
 */
#include "maintenance/ClearingGroups.h"

#include "data/SchemaNames.h"
#include "data/ShopDatabase.h"

namespace qinghe {

const std::vector<ClearingGroup>& clearingGroups()
{
    // Built on the first call and kept until the program ends, so callers may hold references into
    // it.
    static const std::vector<ClearingGroup> groups{
        {QStringLiteral("业务管理"),
         QStringLiteral("业务管理"),
         {schema::Jobs::table, schema::Fees::table, schema::PartLines::table, QStringLiteral("业务记录"),
          QStringLiteral("保修")}},
        {QStringLiteral("客户管理"), QStringLiteral("客户管理"), {schema::Customers::table}},
        {QStringLiteral("员工管理"), QStringLiteral("员工管理"), {schema::Employees::table}},
        {QStringLiteral("配件管理"), QStringLiteral("配件管理"), {schema::Parts::table}},
        {QStringLiteral("收入管理"), QStringLiteral("收入管理"), {schema::Ledger::table}},
        {QStringLiteral("基础"),
         QStringLiteral("基础信息"),
         {QStringLiteral("附件"), QStringLiteral("故障"), QStringLiteral("品牌"), QStringLiteral("外观"),
          QStringLiteral("职务"), QStringLiteral("进货商")},
         {QStringLiteral("update 员工管理 set 职务=-1")}},
        {QStringLiteral("配件"), QStringLiteral("配件信息"), {QStringLiteral("配件"), QStringLiteral("型号")}},
        {QStringLiteral("家电"), QStringLiteral("家电信息"), {QStringLiteral("家电"), QStringLiteral("家电型号")}},
    };
    return groups;
}

bool emptyGroup(ShopDatabase& db, const ClearingGroup& group)
{
    TransactionGuard transaction(db);
    if (!transaction.started())
        return false;
    // The empty Condition selects every row, and Rows::Any accepts a table that has none, so
    // clearing a group twice still succeeds.
    for (const QString& table : group.tables)
        if (!db.deleteWhere(table, Condition(), Rows::Any))
            return false;
    // Runs last and before the commit: a follow-up that fails takes the deletions back with it.
    for (const QString& statement : group.thenRun)
        if (!db.write(statement, {}, Rows::Any))
            return false;
    return transaction.commit();
}

} // namespace qinghe
