#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

class ShopDatabase;

// The shop's word lists that the edit windows offer in their drop-down lists.
enum class NameList {
    Brands,
    Appliances,
    Appearances,
    Accessories,
    Employees,
    Suppliers,
    PartNames,
    PartModels,      // the models of the part named `of`
    ApplianceModels, // the models of the appliance named `of`
};

// One list, in its table's stored order; empty when the query fails (and the data log says why).
QStringList nameList(ShopDatabase& db, NameList list, const QString& of = QString());

} // namespace qinghe
