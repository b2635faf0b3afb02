#pragma once

#include "data/ShopDatabase.h"

namespace qinghe {

// The transaction of one change and its history line: the caller's when one is open (a settlement, a
// cancellation), else one of its own that rolls back unless commit() is reached.
class WriteScope {
public:
    explicit WriteScope(ShopDatabase& db)
        : db_(db), joined_(db.inTransaction()), active_(!joined_ && db.beginTransaction())
    {
    }
    ~WriteScope()
    {
        if (active_)
            db_.rollbackTransaction();
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    bool started() const { return joined_ || active_; }
    // Inside the caller's transaction the caller commits, or rolls back what failed after.
    bool commit()
    {
        if (joined_)
            return true;
        if (!active_ || !db_.commitTransaction())
            return false;
        active_ = false;
        return true;
    }

private:
    ShopDatabase& db_;
    bool joined_;
    bool active_;
};

} // namespace qinghe
