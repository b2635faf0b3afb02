#pragma once

#include <QString>

#include <functional>

namespace qinghe {
class Program;
}

namespace qinghe::bench {

// The lines of the long waits of a list: the CSV export of a long list (the board's preset list of
// 200 000 jobs and of every job) against the engine's own read of the same rows, and a board search
// that finds nothing on a column without an index, the window's first answer against the scan.
struct WaitsBench {
    QString dbPath;
    QString key;
    int runs = 5;
    std::function<bool(const QString& line)> wanted;
};
void benchWaits(Program& program, const WaitsBench& bench);

} // namespace qinghe::bench
