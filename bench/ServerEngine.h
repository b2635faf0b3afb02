#pragma once

#include "EngineSide.h"

#include "data/ServerAddress.h"

#include <mutex>

namespace qinghe::bench {

// A shop on a PostgreSQL server under the bench: the program's statements heard as its connection
// sends them, and timed again on a libpq connection of the bench's own. The server's cache is the
// server's: a cold run only opens the program's connection again (its prepared statements gone).
class ServerEngine final : public EngineSide {
public:
    explicit ServerEngine(ServerAddress server) : server_(std::move(server)) {}
    ~ServerEngine() override;

    void attach(Program& program) override;
    void evictCache() override {}
    void reopenCold(Program& program) override;
    void startTrace() override;
    QList<EngineStatement> takeTrace() override;
    bool ran(const QByteArray& sql) const override;
    void clearTexts() override
    {
        const std::lock_guard lock(textsLock_);
        texts_.clear();
    }
    EngineTiming median(const QList<EngineStatement>& statements, bool writes, int runs) override;
    double signInMedian(const QList<EngineStatement>& counts, int runs) override;
    bool checkSearch(const QString& line, const EngineStatement& streamed, Program& program) override;
    bool isFile() const override { return false; }

private:
    ServerAddress server_;
    bool tracing_ = false;
    QList<EngineStatement> traced_;
    mutable std::mutex textsLock_;
    QList<QByteArray> texts_;
};

} // namespace qinghe::bench
