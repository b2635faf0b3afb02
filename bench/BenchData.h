#pragma once

#include <QString>

namespace qinghe {
class ShopDatabase;
}

namespace qinghe::bench {

// Fills a shop database with `jobs` repair jobs spread over the years before today, with customers,
// parts, fees, used parts and ledger rows in the proportions of a busy shop.
bool generateShop(ShopDatabase& db, int jobs, QString* error);

} // namespace qinghe::bench
