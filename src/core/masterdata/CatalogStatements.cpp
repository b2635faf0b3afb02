/*
 * Runs the same statements for either catalogue, on whichever pair of tables the CatalogTables
 * given at construction names. Models refer to their category by name, not by key, so deleting a
 * category covers both tables in one transaction, while the other writes are single statements.
 */
#include "masterdata/CatalogStatements.h"

#include "data/ShopDatabase.h"

namespace qinghe {

QStringList CatalogStatements::categories() { return nameList(db_, tables_.categories); }

QStringList CatalogStatements::models(const QString& category) { return nameList(db_, tables_.models, category); }

bool CatalogStatements::addCategory(const QString& name)
{
    return db_.write(QStringLiteral("insert into %1 (名称) values (?)").arg(tables_.categoryTable), {name}, Rows::Any)
        .ok();
}

bool CatalogStatements::deleteCategory(const QString& name)
{
    TransactionGuard transaction(db_);
    if (!transaction.started())
        return false;
    const Condition named = Condition::equals(QStringLiteral("名称"), name);
    // Both tables hold the category name in 名称, so one condition serves both; Rows::Any lets a
    // category without models be deleted.
    if (!db_.deleteWhere(tables_.categoryTable, named, Rows::Any) ||
        !db_.deleteWhere(tables_.modelTable, named, Rows::Any))
        return false;
    return transaction.commit();
}

bool CatalogStatements::addModel(const QString& category, const QString& model)
{
    return db_
        .write(QStringLiteral("insert into %1 (名称, 型号) values (?, ?)").arg(tables_.modelTable), {category, model},
               Rows::Any)
        .ok();
}

bool CatalogStatements::deleteModel(const QString& category, const QString& model)
{
    // The model alone is not enough: another category may list the same 型号 and must keep it.
    return db_
        .deleteWhere(tables_.modelTable,
                     Condition::equals(QStringLiteral("型号"), model) &&
                         Condition::equals(QStringLiteral("名称"), category),
                     Rows::Any)
        .ok();
}

} // namespace qinghe
