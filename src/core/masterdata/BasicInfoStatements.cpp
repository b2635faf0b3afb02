/*
 * Keeps the word lists of the shop, with one set of statements driven by the table, column and
 * kind that a WordCategory names. Reading goes through nameList, while rename and remove find
 * their rows through matching, which narrows the shared table 故障 to one kind. Removing a job title
 * also renumbers the employees who store titles by position, so that work and the deletion share a
 * transaction.
 */
#include "masterdata/BasicInfoStatements.h"

#include "data/ShopDatabase.h"

#include <algorithm>

namespace qinghe {

const std::array<WordCategory, 7>& wordCategories()
{
    static const std::array<WordCategory, 7> categories{{
        {QStringLiteral("机器品牌"), QStringLiteral("机器品牌"), NameList::Brands, QStringLiteral("品牌"),
         QStringLiteral("品牌"), QString()},
        {QStringLiteral("机器外观"), QStringLiteral("机器外观"), NameList::Appearances, QStringLiteral("外观"),
         QStringLiteral("外观"), QString()},
        {QStringLiteral("随机附件"), QStringLiteral("随机附件"), NameList::Accessories, QStringLiteral("附件"),
         QStringLiteral("附件"), QString()},
        {QStringLiteral("员工职务"), QStringLiteral("员工职位"), NameList::JobTitles, QStringLiteral("职务"),
         QStringLiteral("职务"), QString()},
        {QStringLiteral("机器故障"), QStringLiteral("机器故障"), NameList::Faults, QStringLiteral("故障"),
         QStringLiteral("名称"), QStringLiteral("故障")},
        {QStringLiteral("故障原因"), QStringLiteral("故障原因"), NameList::Causes, QStringLiteral("故障"),
         QStringLiteral("名称"), QStringLiteral("原因")},
        {QStringLiteral("供货商"), QStringLiteral("供货商"), NameList::Suppliers, QStringLiteral("进货商"),
         QStringLiteral("进货商"), QString()},
    }};
    return categories;
}

Condition BasicInfoStatements::matching(const WordCategory& category, const QString& text) const
{
    const Condition holding = Condition::equals(category.column, text);
    if (category.kind.isEmpty())
        return holding;
    // The same word may be stored as a fault and as a cause; without the kind, renaming or
    // deleting one would change the other too.
    return Condition::equals(QStringLiteral("类型"), category.kind) && holding;
}

QStringList BasicInfoStatements::entries(const WordCategory& category) { return nameList(db_, category.list); }

bool BasicInfoStatements::add(const WordCategory& category, const QString& text)
{
    // A row of 故障 needs its 类型 from the start, since matching would not find it without one.
    if (category.kind.isEmpty())
        return db_
            .write(QStringLiteral("insert into %1 (%2) values (?)").arg(category.table, category.column), {text},
                   Rows::Any)
            .ok();
    return db_
        .write(QStringLiteral("insert into %1 (类型, %2) values (?, ?)").arg(category.table, category.column),
               {category.kind, text}, Rows::Any)
        .ok();
}

BasicInfoStatements::RenameOutcome BasicInfoStatements::rename(const WordCategory& category, const QString& from,
                                                               const QString& to)
{
    TransactionGuard transaction(db_);
    if (!transaction.started())
        return RenameOutcome::Failed;
    // An unchanged text skips the count, which would find the entry itself and report a duplicate;
    // the update below still tells whether the entry exists.
    if (to != from) {
        const ListStatement holdingTo{category.table, matching(category, to), QString()};
        const RecordCursor taken = db_.query(holdingTo.select(QStringLiteral("count(*)")), holdingTo.values());
        if (taken.failed())
            return RenameOutcome::Failed;
        if (taken.value(0).toLongLong() > 0)
            return RenameOutcome::Duplicate;
    }
    const Condition holdingFrom = matching(category, from);
    // Values bind in the order of the question marks: the new text for "set" comes first, then
    // those of the condition. For a fault that is the new name, 故障, the old name.
    QVariantList values{to};
    values << holdingFrom.values();
    // The entry shown may have gone meanwhile: nothing was renamed then.
    if (!db_.write(QStringLiteral("update %1 set %2=?").arg(category.table, category.column) +
                       holdingFrom.whereClause(),
                   values, Rows::AtLeastOne))
        return RenameOutcome::Failed;
    return transaction.commit() ? RenameOutcome::Renamed : RenameOutcome::Failed;
}

bool BasicInfoStatements::remove(const WordCategory& category, const QString& text)
{
    TransactionGuard transaction(db_);
    if (!transaction.started())
        return false;
    // Has to run before the deletion, because the positions are read from the list while the title
    // is still in it.
    if (category.list == NameList::JobTitles && !moveJobTitlesAfterDelete(text))
        return false;
    if (!db_.deleteWhere(category.table, matching(category, text), Rows::Any))
        return false;
    return transaction.commit();
}

bool BasicInfoStatements::moveJobTitlesAfterDelete(const QString& text)
{
    // Rowid order is what gives each title its position, so the numbers stored with employees are
    // matched against this order.
    RecordCursor titles = db_.query(QStringLiteral("select 职务 from 职务 order by rowid"));
    if (titles.failed())
        return false;
    std::vector<qint64> positions;
    // Collects every match, since the deletion removes all rows holding the text. With matches at
    // 2 and 4, position 4 is handled first and a holder of 5 moves to 4, then position 2 moves
    // that holder to 3, the title's place once both rows are gone.
    for (titles.moveFirst(); !titles.isEOF(); titles.moveNext())
        if (titles.readString(QStringLiteral("职务")) == text)
            positions.push_back(titles.position());
    // From the last position back, so each shift counts positions as they stand before it.
    std::sort(positions.rbegin(), positions.rend());
    for (const qint64 position : positions) {
        // Holders are cleared before the shift. The other way round, for position 2 the holders of
        // 3 would move to 2 and then lose their title as well.
        if (!db_.write(QStringLiteral("update 员工管理 set 职务=-1 where 职务=?"), {position}, Rows::Any) ||
            !db_.write(QStringLiteral("update 员工管理 set 职务=职务-1 where 职务>?"), {position}, Rows::Any))
            return false;
    }
    return true;
}

} // namespace qinghe
