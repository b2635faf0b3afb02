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
    JobTitles,
    PartNames,
    PartModels,      // the models of the part named `of`
    ApplianceModels, // the models of the appliance named `of`
};

// One list in the order its rows were stored (never an index's order: employees keep their job title
// as a position in that list); empty when the query fails (and the data log says why).
QStringList nameList(ShopDatabase& db, NameList list, const QString& of = QString());

} // namespace qinghe
