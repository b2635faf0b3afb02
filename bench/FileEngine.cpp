/*
 * Times statements on the encrypted shop file through connections opened here, and makes the
 * program's connection start again on a cold cache. The trace hangs on the handle of the program's
 * database, so each reopening has to attach it again.
 */
#include "FileEngine.h"

#include "BenchDriver.h"

#include "shell/Program.h"

#include <QElapsedTimer>

#include <malloc.h>

namespace qinghe::bench {

// dataFiles_ is built from the member dbPath_, since the parameter has been moved from by then, so
// dbPath_ must stay declared first.
FileEngine::FileEngine(QString dbPath, QString key)
    : dbPath_(std::move(dbPath)),
      key_(std::move(key)), dataFiles_{dbPath_, dbPath_ + QStringLiteral("-wal"), dbPath_ + QStringLiteral("-shm")}
{
}

void FileEngine::attach(Program& program) { trace_.attach(program.database().file().handle()); }

void FileEngine::evictCache() { evictFromPageCache(dataFiles_); }

void FileEngine::reopenCold(Program& program)
{
    program.database().close();
    evictCache();
    if (!program.shop().openDatabase())
        giveUp(QStringLiteral("the program's database does not open again"));
    attach(program);
}

EngineTiming FileEngine::median(const QList<EngineStatement>& statements, bool writes, int runs)
{
    EngineConnection engine;
    QString error;
    if (!engine.open(dbPath_, key_, kProgramCacheKiB, &error))
        giveUp(QStringLiteral("the engine cannot open the shop: ") + error);
    QList<double> times;
    // One pass more than asked for: runs = 5 gives six, of which five are timed. BEGIN and
    // ROLLBACK stay outside the timed span.
    for (int r = 0; r <= runs; ++r) {
        if (writes)
            engine.exec("BEGIN");
        QElapsedTimer timer;
        timer.start();
        engine.runAll(statements);
        if (r > 0) // the first run warms the cache, as the program's long-lived connection has it
            times << elapsedMs(timer);
        if (writes)
            engine.exec("ROLLBACK");
    }
    engine.close();
    malloc_trim(0); // the engine's cache is no part of the program's memory
    return {bench::median(times), -1};
}

double FileEngine::signInMedian(const QList<EngineStatement>& counts, int runs)
{
    return warmMedian(runs, [&] {
        // The connection is built and destroyed inside the measured body, so each sign-in pays for
        // opening.
        EngineConnection connection;
        QString error;
        if (!connection.open(dbPath_, key_, kProgramCacheKiB, &error))
            giveUp(error);
        connection.runAll(counts);
    });
}

} // namespace qinghe::bench
