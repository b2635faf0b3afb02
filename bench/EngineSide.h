#pragma once

#include "EngineConnection.h"

#include <QList>
#include <QString>

namespace qinghe {
class Program;
}

namespace qinghe::bench {

// The engine's own time for a line's statements: every row read (ms), and the first screen of the
// first statement (firstMs, where the engine reports one).
struct EngineTiming {
    double ms = -1;
    double firstMs = -1;
};

// What the bench needs of the engine under the shop: the program's statements heard as it runs
// them, the program's connection opened cold, and the same statements timed on a connection of the
// bench's own. One for the encrypted file, one for a server.
class EngineSide {
public:
    virtual ~EngineSide() = default;

    // The program signed in: its statements are heard from now on.
    virtual void attach(Program& program) = 0;
    // Drops what the engine caches, where the bench can.
    virtual void evictCache() = 0;
    // Closes the program's connection, drops the cache, and opens the connection again.
    virtual void reopenCold(Program& program) = 0;

    virtual void startTrace() = 0;
    virtual QList<EngineStatement> takeTrace() = 0;
    // Whether the program ran a statement of exactly this text (values as "?") since clearTexts().
    virtual bool ran(const QByteArray& sql) const = 0;
    virtual void clearTexts() = 0;

    // The median of `runs` warm runs of the statements (after one that warms the cache); writes run
    // inside a transaction that is rolled back.
    virtual EngineTiming median(const QList<EngineStatement>& statements, bool writes, int runs) = 0;
    // The median of `runs` sign-ins: a new connection, then the reminders' counts.
    virtual double signInMedian(const QList<EngineStatement>& counts, int runs) = 0;
    // A search line's plan on the program's own connection, printed beside it; false when the line
    // is to fail for it.
    virtual bool checkSearch(const QString& line, const EngineStatement& streamed, Program& program) = 0;
    // The shop is a file: backup, restore and check of the file run too.
    virtual bool isFile() const = 0;
};

} // namespace qinghe::bench
