#include "data/PageReadWatch.h"

#include <sqlcipher/sqlite3.h>

namespace qinghe {

// About every 20 000 engine steps: often enough for a repaint every few milliseconds, seldom
// enough to cost nothing against the pages read meanwhile.
constexpr int kStepsPerTick = 20000;

PageReadWatch::PageReadWatch(sqlite3* db, std::function<void(qint64 pagesRead)> pagesRead)
    : db_(db), pagesRead_(std::move(pagesRead))
{
    if (db_ && pagesRead_) {
        int current = 0;
        int highwater = 0;
        sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_MISS, &current, &highwater, 1); // from zero
        sqlite3_progress_handler(db_, kStepsPerTick, &PageReadWatch::tick, this);
    }
}

PageReadWatch::~PageReadWatch()
{
    if (db_ && pagesRead_)
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

qint64 PageReadWatch::pagesRead() const
{
    int current = 0;
    int highwater = 0;
    if (!db_ || sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_MISS, &current, &highwater, 0) != SQLITE_OK)
        return 0;
    return current;
}

int PageReadWatch::tick(void* self)
{
    auto* watch = static_cast<PageReadWatch*>(self);
    watch->pagesRead_(watch->pagesRead());
    return 0; // never interrupts the statement
}

} // namespace qinghe
