#pragma once

#include "CounterShop.h"

namespace qinghe::countertrial {

// One counter: `operations` random pieces of the shop's work on the shop's hottest jobs and parts
// (settlements, cancellations, restocks, part picks, intakes, ledger entries), each acknowledged on
// stdout once it is stored ("ok settle 7"); the last line counts what it met ("done …").
int runClient(const ServerAddress& server, const ShopSize& size, int client, int operations, unsigned seed);

} // namespace qinghe::countertrial
