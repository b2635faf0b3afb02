#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qinghe {

class ShopDatabase;

// A unique key the shop relies on: one job, customer, employee or part per number, one fee row per
// job, a part once per job, a voucher number once (the restock vouchers, date and part number,
// repeat when a part is restocked twice a day, and are left out of the key).
struct UniqueKey {
    QString index;
    QString table;
    QString columns; // "业务编号" or "业务编号, 配件编号"
    QString rows;    // a condition on the rows the key covers; empty: every row
};
const std::vector<UniqueKey>& uniqueKeys();

// The schema step that turns these into unique indexes of the database.
QString uniqueKeysStep();

// The values a key holds more than once, with how often: "维修业务 的 业务编号 1001 有 2 条".
// Empty when there are none; nothing (failed) when a table cannot be read.
struct DuplicateKeys {
    bool failed = false;
    QStringList found;
};
DuplicateKeys findDuplicateKeys(ShopDatabase& db, int maxPerKey = 20);

} // namespace qinghe
