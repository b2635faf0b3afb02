#pragma once

#include "ShopWriter.h"

#include <QString>

namespace qinghe::bench {

// What the generator made, for the lines that pick jobs by kind.
struct ShopShape {
    qint64 jobs = 0;
    qint64 customers = 0;
    qint64 unfinished = 0;
    qint64 overdue = 0;
    qint64 dueToday = 0;
};

// Fills the shop database at `dbPath` (made by the installation code, still empty) with `jobs` repair
// jobs over the ten years before today, every column of a job filled, and with customers (a quarter
// of the jobs), a few dozen employees, parts, fees, part lines and ledger rows. About 3 % of the jobs
// are unfinished: some overdue, some due today (at 00:00 and at other hours), the rest due later.
// Runs straight on the engine in one transaction.
bool generateShop(const QString& dbPath, const QString& key, qint64 jobs, ShopShape* shape, QString* error);
// The same shop's rows, into any store: the same values in the same order for the same `jobs`.
bool generateRows(ShopWriter& shop, qint64 jobs, ShopShape* shape, QString* error);

} // namespace qinghe::bench
