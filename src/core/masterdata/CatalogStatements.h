#pragma once

#include "data/NameLists.h"

#include <QString>
#include <QStringList>

namespace qinghe {

class ShopDatabase;

// Where one of the two catalogues is kept: a table of category names and a table of models, a model
// belonging to the category whose name its 名称 holds.
struct CatalogTables {
    QString categoryTable; // 家电 or 配件, column 名称
    QString modelTable;    // 家电型号 or 型号, columns 名称 and 型号
    NameList categories;
    NameList models;
};

// The statements of a catalogue window. Values are always bound.
class CatalogStatements {
public:
    CatalogStatements(ShopDatabase& db, const CatalogTables& tables) : db_(db), tables_(tables) {}

    QStringList categories();
    // The models of one category only, in the order they were added.
    QStringList models(const QString& category);
    // False when the table refuses the name (a duplicate) or the insert fails.
    bool addCategory(const QString& name);
    // The category and every model filed under its name, both or neither.
    bool deleteCategory(const QString& name);
    bool addModel(const QString& category, const QString& model);
    // Every row of the category holding the model.
    bool deleteModel(const QString& category, const QString& model);

private:
    ShopDatabase& db_;
    CatalogTables tables_;
};

} // namespace qinghe
