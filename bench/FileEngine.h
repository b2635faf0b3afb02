#pragma once

#include "BenchMeasure.h"
#include "EngineSide.h"

#include <QStringList>

namespace qinghe::bench {

// The encrypted shop file under the bench: the SQLCipher C API on a connection of its own, set up
// as the program's, and the program's statements heard through the engine's trace.
class FileEngine final : public EngineSide {
public:
    FileEngine(QString dbPath, QString key);

    void attach(Program& program) override;
    void evictCache() override;
    void reopenCold(Program& program) override;
    void startTrace() override { trace_.start(); }
    QList<EngineStatement> takeTrace() override { return trace_.take(); }
    bool ran(const QByteArray& sql) const override { return trace_.ran(sql); }
    void clearTexts() override { trace_.clearTexts(); }
    EngineTiming median(const QList<EngineStatement>& statements, bool writes, int runs) override;
    double signInMedian(const QList<EngineStatement>& counts, int runs) override;
    bool checkSearch(const QString&, const EngineStatement&, Program&) override { return true; }
    bool isFile() const override { return true; }

private:
    QString dbPath_;
    QString key_;
    QStringList dataFiles_;
    StatementTrace trace_;
};

} // namespace qinghe::bench
