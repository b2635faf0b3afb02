#pragma once

#include <QString>

#include <functional>

namespace qinghe {
class Session;
}

namespace qinghe::bench {

// What the history lines need of the run: the shop file and its key, the warm runs per line and
// which lines to run.
struct HistoryBenchSetup {
    QString dbPath;
    QString key;
    int runs = 5;
    std::function<bool(const QString&)> wanted;
};

// A job's history and the repair warranty at the shop's size: the history filled in first (several
// lines a job, a warranty for every settled one), then the intake's phone lookup, opening a job's
// timeline, and a settlement with and without its history line and warranty, in one run.
void runHistoryBench(Session& session, const HistoryBenchSetup& setup);

} // namespace qinghe::bench
