/*
 * Reads and edits a two-level catalogue, categories and the models under them, kept in two tables
 * that tables_ names. A model row repeats its category's name in 名称, and that text is what links
 * the two.
 */
#include "masterdata/CatalogStatements.h"

#include "data/ShopDatabase.h"

namespace qinghe {

QStringList CatalogStatements::categories() { return nameList(db_, tables_.categories); }

QStringList CatalogStatements::models(const QString& category) { return nameList(db_, tables_.models, category); }

bool CatalogStatements::addCategory(const QString& name)
{
    // Only the table name goes into the SQL text; the typed name is bound, so quotes in it need no
    // escaping.
    return db_.execute(QStringLiteral("insert into %1 (名称) values (?)").arg(tables_.categoryTable), {name});
}

bool CatalogStatements::deleteCategory(const QString& name)
{
    TransactionGuard transaction(db_);
    if (!transaction.started())
        return false;
    // Commit is reached only after both deletes succeed, so a category is never committed away
    // with its models left behind.
    if (!db_.deleteWhere(tables_.categoryTable, QStringLiteral("名称=?"), {name}) ||
        !db_.deleteWhere(tables_.modelTable, QStringLiteral("名称=?"), {name}))
        return false;
    return transaction.commit();
}

bool CatalogStatements::addModel(const QString& category, const QString& model)
{
    return db_.execute(QStringLiteral("insert into %1 (名称, 型号) values (?, ?)").arg(tables_.modelTable),
                       {category, model});
}

bool CatalogStatements::deleteModel(const QString& category, const QString& model)
{
    return db_.deleteWhere(tables_.modelTable, QStringLiteral("型号=? and 名称=?"), {model, category});
}

} // namespace qinghe
