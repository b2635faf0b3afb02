/*
 * Turns a NameList value into a query and the column to show, runs it and returns that column's
 * texts. PartModels and ApplianceModels are filtered by a name; the others cover a whole table.
 */
#include "data/NameLists.h"

#include "data/ShopDatabase.h"

namespace qinghe {

QStringList nameList(ShopDatabase& db, NameList list, const QString& of)
{
    struct Source {
        const char16_t* sql;
        const char16_t* column;
    };
    const auto source = [list]() -> Source {
        switch (list) {
        case NameList::Brands:
            return {u"select * from 品牌", u"品牌"};
        case NameList::Appliances:
            return {u"select * from 家电", u"名称"};
        case NameList::Appearances:
            return {u"select * from 外观", u"外观"};
        case NameList::Accessories:
            return {u"select * from 附件", u"附件"};
        case NameList::Employees:
            return {u"select * from 员工管理", u"姓名"};
        case NameList::Suppliers:
            return {u"select * from 进货商", u"进货商"};
        case NameList::JobTitles:
            return {u"select * from 职务", u"职务"};
        case NameList::PartNames:
            return {u"select * from 配件", u"名称"};
        case NameList::PartModels:
            return {u"select * from 型号 where 名称=?", u"型号"};
        case NameList::ApplianceModels:
            break;
        }
        // ApplianceModels breaks out of the switch to here. A new list needs its own case, or it
        // would get this query too.
        return {u"select * from 家电型号 where 名称=?", u"型号"};
    }();
    // A table whose only column is indexed would otherwise come back in the index's order.
    const QString sql = QString::fromUtf16(source.sql) + QStringLiteral(" order by rowid");
    // `of` is bound only where the statement has a placeholder and is ignored otherwise:
    // PartModels ends in "where 名称=? order by rowid" and takes one value, Brands takes none.
    const QVariantList values = sql.contains(QLatin1Char('?')) ? QVariantList{of} : QVariantList{};
    return db.query(sql, values).columnTexts(QString::fromUtf16(source.column));
}

} // namespace qinghe
