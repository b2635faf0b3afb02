#pragma once

#include <QString>
#include <QStringList>

namespace qinghe {

class ShopDatabase;

// The shop's word lists that the edit windows offer in their drop-down lists and the basic
// information and catalogue windows keep.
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
    JobTitles,       // an employee's title is its position in this list
    Faults,
    Causes,
};

// One list in its table's stored order (the order rows were added in, never an index's order: job
// titles are referred to by position); empty when the query fails (and the data log says why).
QStringList nameList(ShopDatabase& db, NameList list, const QString& of = QString());

} // namespace qinghe
