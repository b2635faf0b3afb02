#pragma once

#include "data/ShopDatabase.h"

namespace qinghe {

// How often one piece of work is run when other counters keep holding the rows it needs.
constexpr int kBusyAttempts = 5;

// A short pause before the next attempt, longer each time and never the same on two counters, so
// two that met once do not meet again.
void pauseBeforeRetry(int attempt);

// Runs `work`, one transaction of its own that is stored whole or not at all, again when the server
// gave it up because another counter held the same rows (a deadlock, a transaction it could not
// order among the others): at most kBusyAttempts times. Work that committed is never run again.
// Gives the last attempt's outcome; `gaveUp` (when given) says whether every attempt met another
// counter, which the user hears as failureMessage(DataFailure::Busy).
template <typename Work> auto retryWhenBusy(ShopDatabase& db, Work&& work, bool* gaveUp = nullptr) -> decltype(work())
{
    for (int attempt = 1;; ++attempt) {
        const quint64 busy = db.busyCount();
        const quint64 commits = db.commitCount();
        auto outcome = work();
        const bool metOthers = db.busyCount() != busy && db.commitCount() == commits && !db.inTransaction();
        if (!metOthers || attempt == kBusyAttempts) {
            if (gaveUp)
                *gaveUp = metOthers;
            return outcome;
        }
        pauseBeforeRetry(attempt);
    }
}

} // namespace qinghe
