#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qinghe {

class ShopDatabase;

// One check box of the initialization window and the tables it empties.
struct ClearingGroup {
    QString box;     // the check box's objectName
    QString caption; // its caption before any mark
    QStringList tables;
    // Fixed statements run in the same transaction after the tables are emptied, for rows elsewhere
    // that point into them (an employee's title is a position in the 职务 list).
    QStringList thenRun = {};
};

// The eight groups in the order they are emptied, the jobs first. Table names are fixed here and
// never come from input.
const std::vector<ClearingGroup>& clearingGroups();

// Empties every table of the group in one transaction: all of them, or none when any statement fails.
bool emptyGroup(ShopDatabase& db, const ClearingGroup& group);

} // namespace qinghe
