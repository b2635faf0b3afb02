#pragma once

#include <QString>

namespace qinghe {

class ShopDatabase;

// Fills an empty shop database with a small, plausible shop: lists, catalogues, stock, staff,
// customers, about thirty jobs in every state with their fees and parts, and the ledger behind them.
// Dates are placed around today so that the main window's reminders have something to show.
bool fillDemoShop(ShopDatabase& db, QString* error);

} // namespace qinghe
