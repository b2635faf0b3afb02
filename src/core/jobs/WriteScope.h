#pragma once

#include "data/ShopDatabase.h"

#include <memory>

namespace qinghe {

// The transaction of one change and its history line: the caller's when one is open (a settlement, a
// cancellation), else one of its own that rolls back unless commit() is reached.
class WriteScope {
public:
    explicit WriteScope(ShopDatabase& db) : own_(db.inTransaction() ? nullptr : std::make_unique<TransactionGuard>(db))
    {
    }

    bool started() const { return !own_ || own_->started(); }
    // Inside the caller's transaction the caller commits, or rolls back what failed after.
    bool commit() { return !own_ || own_->commit(); }

private:
    std::unique_ptr<TransactionGuard> own_;
};

} // namespace qinghe
