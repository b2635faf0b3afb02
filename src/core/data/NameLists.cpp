/*
 * Reads one word list: the enum value picks a fixed statement and the column to take, and the
 * query's rows are reduced to that column's texts.
 */
#include "data/NameLists.h"

#include "data/ShopDatabase.h"

namespace qinghe {

QStringList nameList(ShopDatabase& db, NameList list, const QString& of)
{
    // Both pointers lead to string literals, which outlive the lambda that returns them.
    struct Source {
        const char16_t* sql;
        const char16_t* column;
    };
    // Every statement names its order: a unique index covers these one-column tables, and the engine
    // would otherwise be free to read them in the index's (alphabetical) order.
    const auto source = [list]() -> Source {
        switch (list) {
        case NameList::Brands:
            return {u"select * from 品牌 order by rowid", u"品牌"};
        case NameList::Appliances:
            return {u"select * from 家电 order by rowid", u"名称"};
        case NameList::Appearances:
            return {u"select * from 外观 order by rowid", u"外观"};
        case NameList::Accessories:
            return {u"select * from 附件 order by rowid", u"附件"};
        // Employees are ordered by their own number column, the other lists by rowid.
        case NameList::Employees:
            return {u"select * from 员工管理 order by 流水号", u"姓名"};
        case NameList::Suppliers:
            return {u"select * from 进货商 order by rowid", u"进货商"};
        case NameList::PartNames:
            return {u"select * from 配件 order by rowid", u"名称"};
        case NameList::PartModels:
            return {u"select * from 型号 where 名称=? order by rowid", u"型号"};
        case NameList::ApplianceModels:
            return {u"select * from 家电型号 where 名称=? order by rowid", u"型号"};
        case NameList::JobTitles:
            return {u"select * from 职务 order by rowid", u"职务"};
        case NameList::Faults:
            return {u"select * from 故障 where 类型='故障' order by rowid", u"名称"};
        case NameList::Causes:
            // Causes leaves the switch for the return below it, which gives the lambda a result on
            // every path.
            break;
        }
        return {u"select * from 故障 where 类型='原因' order by rowid", u"名称"};
    }();
    const QString sql = QString::fromUtf16(source.sql);
    // Only the two model lists hold a placeholder; for the others `of` is ignored, since a value
    // without a placeholder would not match the statement.
    const QVariantList values = sql.contains(QLatin1Char('?')) ? QVariantList{of} : QVariantList{};
    return db.query(sql, values).columnTexts(QString::fromUtf16(source.column));
}

} // namespace qinghe
