#pragma once

#include "data/ServerAddress.h"

#include <QString>

namespace qinghe::countertrial {

// The shop the clients race on: `jobs` jobs in progress, each with two part lines, and `parts` parts
// with 1000 in stock; beside the shop's tables, the trial's own: each part's stock at the start, and
// every deduction a settlement marked (written by a trigger in the settlement's own transaction).
struct ShopSize {
    int jobs = 40;
    int parts = 12;
};

// Lays the shop out in the empty database of `server`; with `recreate`, the database is dropped and
// made again first. False, and why on stderr, when it cannot.
bool setUpShop(const ServerAddress& server, const ShopSize& size, bool recreate);

} // namespace qinghe::countertrial
