#include "ServerEngine.h"

#include "BenchDriver.h"
#include "BenchMeasure.h"
#include "PgEngineConnection.h"

#include "data/PgConnection.h"
#include "data/PgDialect.h"
#include "data/ShopDatabase.h"
#include "shell/Program.h"

#include <QRegularExpression>

#include <cstdio>

namespace qinghe::bench {

ServerEngine::~ServerEngine() { PgConnection::setStatementTrace({}); }

void ServerEngine::attach(Program&)
{
    PgConnection::setStatementTrace([this](const QString& sql, const QVariantList& values) {
        // A search runs on a thread and a connection of its own.
        const QByteArray text = sql.toUtf8();
        const std::lock_guard lock(textsLock_);
        texts_ << text;
        if (tracing_)
            traced_.append({text, values});
    });
}

void ServerEngine::reopenCold(Program& program)
{
    program.database().close();
    if (!program.shop().openDatabase())
        giveUp(QStringLiteral("the program's database does not open again"));
}

void ServerEngine::startTrace()
{
    const std::lock_guard lock(textsLock_);
    traced_.clear();
    tracing_ = true;
}

QList<EngineStatement> ServerEngine::takeTrace()
{
    const std::lock_guard lock(textsLock_);
    tracing_ = false;
    QList<EngineStatement> taken;
    taken.swap(traced_);
    return taken;
}

bool ServerEngine::ran(const QByteArray& sql) const
{
    // A list is streamed as its keys alone.
    const std::lock_guard lock(textsLock_);
    return texts_.contains(sql) || texts_.contains(PgDialect::keysOnly(QString::fromUtf8(sql)).toUtf8());
}

EngineTiming ServerEngine::median(const QList<EngineStatement>& statements, bool writes, int runs)
{
    PgEngineConnection engine;
    QString error;
    if (!engine.open(server_, &error))
        giveUp(QStringLiteral("the engine cannot connect to the shop's server: ") + error);
    QList<double> times, firsts;
    for (int r = 0; r <= runs; ++r) {
        if (writes)
            engine.exec("BEGIN");
        QElapsedTimer timer;
        timer.start();
        double first = -1;
        for (qsizetype s = 0; s < statements.size(); ++s) {
            const double before = elapsedMs(timer);
            const PgEngineConnection::Read read = engine.run(statements[s]);
            // What shows first: everything before the last statement, and the last one's first screen.
            if (s == statements.size() - 1 && read.firstMs >= 0)
                first = before + read.firstMs;
        }
        if (r > 0) { // the first run warms the server's cache and the session, as the program's has them
            times << elapsedMs(timer);
            firsts << first;
        }
        if (writes)
            engine.exec("ROLLBACK");
    }
    return {bench::median(times), bench::median(firsts)};
}

double ServerEngine::signInMedian(const QList<EngineStatement>& counts, int runs)
{
    return warmMedian(runs, [&] {
        PgEngineConnection engine;
        QString error;
        if (!engine.open(server_, &error))
            giveUp(error);
        for (const EngineStatement& count : counts)
            engine.run(count);
    });
}

bool ServerEngine::checkSearch(const QString& line, const EngineStatement& streamed, Program& program)
{
    // A "contains" search of a customer's name, a mobile number or a serial number is to be answered
    // by the column's trigram index, whenever the typed text holds a trigram (three characters).
    static const QRegularExpression trigramLine(QStringLiteral("^search_(客户名称|手机|序列号)_"));
    if (!trigramLine.match(line).hasMatch())
        return true;
    // The plan of the list's cursor as the program declares it, on its own connection and settings.
    const QString keys = PgDialect::keysOnly(QString::fromUtf8(streamed.sql));
    ShopDatabase& db = program.database();
    if (!db.beginTransaction())
        giveUp(QStringLiteral("the program's connection cannot begin: ") + db.errorText());
    const RecordCursor said =
        db.query(QStringLiteral("explain declare bench_plan no scroll cursor for ") + keys, streamed.values);
    db.rollbackTransaction();
    if (said.failed())
        giveUp(QStringLiteral("the server explains no plan for ") + keys + QStringLiteral(": ") + db.errorText());
    static const QRegularExpression cost(QStringLiteral("\\s*\\(cost=.*$"));
    const QStringList plan = said.columnTexts(said.columnNames().value(0));
    QStringList scans;
    for (const QString& node : plan)
        if (node.contains(QStringLiteral("Scan")))
            scans << node.trimmed().remove(QStringLiteral("->")).trimmed().remove(cost);
    std::printf("#   plan %s: %s\n", qPrintable(line), qPrintable(scans.join(QStringLiteral(" / "))));
    const QString typed = streamed.values.value(0).toString().remove(u'%');
    const bool indexed = scans.join(u'\n').contains(QStringLiteral("_trgm"));
    const bool failed = typed.size() >= 3 && !indexed;
    if (failed)
        std::printf("#   FAILED %s: no trigram index answers it; the plan:\n%s\n", qPrintable(line),
                    qPrintable(plan.join(u'\n')));
    std::fflush(stdout);
    return !failed;
}

} // namespace qinghe::bench
