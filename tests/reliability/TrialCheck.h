#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace qinghe::killtrial {

// What a kind's writes touch in the shop, row by row: a key per row ("part 3", "job 1001",
// "voucher KT-7") and its content as one text. A trial compares it with the state its writes predict.
using ShopState = std::map<QString, QString>;

// The state of the shop in dir as the engine reads it after a reopen; nothing and *error when the
// shop does not open, fails integrity_check, or breaks a rule that holds for every shop: a job is
// completed exactly when it has one settlement income row and all its part lines are deducted.
std::optional<ShopState> readShopState(const QString& dir, const QString& kind, QString* error);

// The state after one more write ("settle 1004", "restock 3 -2", …), as printed by the worker.
bool applyWrite(ShopState& state, const QString& write, QString* error);

} // namespace qinghe::killtrial
