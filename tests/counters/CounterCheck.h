#pragma once

#include "data/ServerAddress.h"

#include <QStringList>

namespace qinghe::countertrial {

// What the clients' logs and the shop say together: every invariant that failed (empty when all
// hold), and the figures of the run.
struct CheckResult {
    QStringList failures;
    qint64 operations = 0;
    qint64 stored = 0;
    qint64 refused = 0;
    qint64 busy = 0;
    qint64 gaveUp = 0;
    qint64 clientFailures = 0;
};

// Reads the clients' logs (their "ok" lines and the "done" line of each) and checks the shop: no job
// settled twice and one income row per settlement, every part's stock its start plus the restocks
// minus the deductions, no number used twice, no part line left without its job, and every
// acknowledged write present.
CheckResult checkShop(const ServerAddress& server, const QStringList& logs);

} // namespace qinghe::countertrial
