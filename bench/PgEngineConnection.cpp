/*
 * Runs the program's statements against the server through plain libpq and measures the time to
 * the first screen of rows. Each statement is first translated and its parameter types are settled
 * with the server. It then goes out either as one command or, for a query, as a cursor read in
 * slices. The connection's transaction state steers both ways, so a caller's open transaction is
 * used and left open.
 */
#include "PgEngineConnection.h"
#include "PgResult.h"

#include "BenchDriver.h"

#include "data/PgDialect.h"
#include "data/PgValues.h"

#include <cstdio>
#include <memory>

namespace qinghe::bench {

namespace {

// libpq writes notices to stderr by default; this swallows them so that they do not mix with the
// bench's output.
void quiet(void*, const char*) {}

bool isSelect(const QByteArray& sql)
{
    const QByteArray verb = sql.trimmed().split(' ').first().toLower();
    return verb == "select" || verb == "with";
}

} // namespace

// The types and values are matched by index when they are sent, so they must come from the same
// prepare.
struct PgEngineConnection::Bound {
    QByteArray text;
    std::vector<Oid> types;
    PgParameters values;
};

bool PgEngineConnection::open(const ServerAddress& address, QString* error)
{
    close();
    const ServerAddress::Parameters p = address.parameters(QStringLiteral("qinghe-bench"));
    // These arrays only point into p, which must outlive the connect call; libpq finds their end
    // by the null entry.
    std::vector<const char*> keywords, values;
    for (std::size_t i = 0; i < p.keywords.size(); ++i) {
        keywords.push_back(p.keywords[i].constData());
        values.push_back(p.values[i].constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (PQstatus(conn_) != CONNECTION_OK) {
        *error = QString::fromUtf8(PQerrorMessage(conn_)).simplified();
        // A failed attempt still leaves a connection object to free, and its message has to be
        // copied before that.
        close();
        return false;
    }
    PQsetNoticeProcessor(conn_, quiet, nullptr);
    return true;
}

void PgEngineConnection::close()
{
    // PQfinish accepts null, so closing twice or before any open is harmless.
    PQfinish(conn_);
    conn_ = nullptr;
}

bool PgEngineConnection::exec(const QByteArray& sql, QString* error)
{
    const PgResult done(PQexec(conn_, sql.constData()));
    if (succeeded(done.get()))
        return true;
    if (error)
        *error = QString::fromUtf8(PQerrorMessage(conn_)).simplified();
    return false;
}

// The statement in the server's dialect with the values as the program's connection binds them:
// the placeholders' types as the server infers them, a fraction against a whole number as numeric.
bool PgEngineConnection::bind(const EngineStatement& statement, Bound* bound)
{
    const PgStatement translated = PgDialect::translate(QString::fromUtf8(statement.sql));
    bound->text = translated.text;
    std::vector<Oid> asked(size_t(translated.placeholders), 0);
    // The first attempt leaves all types to the server. If it infers an integer where the value is
    // 2.5, that index comes back in widen and the second attempt asks for numeric there. Values
    // that still need widening after that make bind fail.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const PgResult prepared(PQprepare(conn_, "", bound->text.constData(), translated.placeholders, asked.data()));
        const PgResult described(succeeded(prepared.get()) ? PQdescribePrepared(conn_, "") : nullptr);
        if (!succeeded(described.get()))
            return false;
        bound->types.clear();
        for (int i = 0; i < PQnparams(described.get()); ++i)
            bound->types.push_back(PQparamtype(described.get(), i));
        bound->values = bindParameters(statement.values, bound->types);
        if (bound->values.widen.empty())
            return bound->values.count() == translated.placeholders;
        for (const int i : bound->values.widen)
            asked[size_t(i)] = pgtype::numeric;
    }
    return false;
}

PgEngineConnection::Read PgEngineConnection::run(const EngineStatement& statement)
{
    Read read;
    QElapsedTimer timer;
    timer.start();
    Bound bound;
    const auto failed = [&](const char* what) {
        std::fprintf(stderr, "# engine cannot %s: %s (%s)\n", what, statement.sql.constData(),
                     QString::fromUtf8(PQerrorMessage(conn_)).simplified().toUtf8().constData());
        return read;
    };
    if (!bind(statement, &bound))
        return failed("prepare");
    if (!isSelect(statement.sql)) {
        // In a transaction a write that a key turns away must not end it, as on the file: the least
        // the server needs for that is a savepoint around it.
        const bool guarded = PQtransactionStatus(conn_) == PQTRANS_INTRANS && exec("SAVEPOINT bench_write");
        const PgResult done(PQexecParams(conn_, bound.text.constData(), bound.values.count(), bound.types.data(),
                                         bound.values.values.data(), bound.values.lengths.data(),
                                         bound.values.formats.data(), 0));
        // Reported before the savepoint is dealt with, since the next command replaces the
        // connection's error message.
        if (!succeeded(done.get()))
            failed("run");
        if (guarded)
            exec(succeeded(done.get()) ? "RELEASE SAVEPOINT bench_write" : "ROLLBACK TO SAVEPOINT bench_write");
        if (!succeeded(done.get()))
            return read;
        read.rows = QByteArray(PQcmdTuples(done.get())).toLongLong();
        read.firstMs = elapsedMs(timer);
        return read;
    }
    // A cursor declared without HOLD lives only inside a transaction, so one is opened when the
    // connection is idle.
    const bool ownTransaction = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    if (ownTransaction && !exec("BEGIN READ ONLY"))
        return failed("begin");
    const QByteArray declare = "DECLARE bench_rows NO SCROLL CURSOR FOR " + bound.text;
    const PgResult declared(PQexecParams(conn_, declare.constData(), bound.values.count(), bound.types.data(),
                                         bound.values.values.data(), bound.values.lengths.data(),
                                         bound.values.formats.data(), 0));
    if (!succeeded(declared.get())) {
        read = failed("declare");
        if (ownTransaction)
            exec("ROLLBACK");
        return read;
    }
    qint64 rows = 0;
    // The first slice is one screen, which gives firstMs; later ones are larger to save round
    // trips. 2 120 rows arrive as 50, 1000, 1000 and 70, and the short slice ends the loop.
    // Exactly 50 rows need a second, empty fetch.
    for (int slice = kScreenRows;; slice = 1000) {
        const PgResult fetched(PQexec(conn_, "FETCH FORWARD " + QByteArray::number(slice) + " FROM bench_rows"));
        if (!succeeded(fetched.get())) {
            rows = -1;
            break;
        }
        // libpq holds the slice's rows, every column as text, once the FETCH returns.
        const int n = PQntuples(fetched.get());
        if (read.firstMs < 0)
            read.firstMs = elapsedMs(timer);
        rows += n;
        if (n < slice)
            break;
    }
    exec("CLOSE bench_rows");
    // After a failed fetch the server treats this COMMIT as a rollback, so the connection is idle
    // again either way.
    if (ownTransaction)
        exec("COMMIT");
    read.rows = rows;
    return read;
}

} // namespace qinghe::bench
