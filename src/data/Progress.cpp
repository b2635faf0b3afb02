#include "data/Progress.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace qinghe {

namespace {

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

} // namespace

QString progressText(qint64 done, qint64 total)
{
    return QStringLiteral("已完成 %1 MB / %2 MB").arg(megabytes(done), megabytes(total));
}

int percentDone(qint64 done, qint64 total)
{
    if (total <= 0 || done >= total)
        return 100;
    return std::clamp(int(double(done) / double(total) * 100.0), 0, 99);
}

ProgressMeter::ProgressMeter(ProgressSink sink, qint64 units, qint64 shownTotal)
    : sink_(std::move(sink)), units_(std::max<qint64>(units, 0)), shown_(std::max<qint64>(shownTotal, 0))
{
}

void ProgressMeter::reach(qint64 done)
{
    done_ = std::clamp(done, done_, units_);
    // Nothing to show of a work of no size until it is done.
    if (!sink_ || shown_ == 0)
        return;
    // In floating point: units times total may not fit 64 bits. The quotient only grows with done.
    // The total itself is said only by finish(), so that a work that fails at its last step never
    // looks done.
    const qint64 shown = units_ == 0 ? 0 : qint64(double(done_) / double(units_) * double(shown_));
    sink_(std::min(shown, shown_ - 1), shown_);
}

void ProgressMeter::finish()
{
    done_ = units_;
    if (sink_)
        sink_(shown_, shown_);
}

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
