#pragma once

#include "EngineConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace qinghe::bench {

// Peak memory of this process: reset the high-water mark, read it back later (MiB).
void resetPeakMemory();
double peakMemoryMiB();

// Drops the files' pages from the kernel's page cache (written pages are synced first).
void evictFromPageCache(const QStringList& paths);
// Reads a file after evicting it: the disk's sequential read rate in bytes per millisecond.
double measureReadRate(const QString& path);
qint64 fileBytes(const QStringList& paths);

double median(QList<double> values);
// Runs `work` once to warm what it touches, then `runs` times more: the median of those (ms).
double warmMedian(int runs, const std::function<void()>& work);

// Records the statements a connection starts, with their values written in (the engine replays
// them to do exactly the program's work).
class StatementTrace {
public:
    void attach(sqlite3* db);
    void start() { statements_.clear(); }
    QList<EngineStatement> take();
    // Whether a statement with exactly this text (values as "?") ran since start().
    bool ran(const QByteArray& sql) const { return texts_.contains(sql); }
    void clearTexts() { texts_.clear(); }

private:
    static int callback(unsigned type, void* context, void* statement, void* text);
    QList<EngineStatement> statements_;
    QList<QByteArray> texts_;
};

// The statements a replay runs, without the program's transaction control; true when one of them writes.
QList<EngineStatement> replayable(const QList<EngineStatement>& traced, bool* writes);

// One line of the report.
struct LineResult {
    QString name;
    double appMs = -1;
    double engineMs = -1;
    double peakMiB = -1;
    double coldMs = -1;
    double firstMs = -1;
    double limitMs = -1;
    double engineFirstMs = -1; // the engine's first screen, where it reports one
    qint64 rows = -1;
    double bound = -1; // the ratio the line is to stay within
};
void printLine(const LineResult& line);

} // namespace qinghe::bench
