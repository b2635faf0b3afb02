/*
 * Turns an empty or already filled server database into a shop the bench can use.
 * prepareServerShop counts the tables, creates or joins the shop, and calls fill only when the
 * jobs table is empty. fill drops the spare indexes, has the generator write through ServerRows,
 * rebuilds the indexes and commits, then vacuums. ServerRows picks COPY or single inserts by the
 * shape of each statement, and all of them share one connection, so the rows and index changes
 * belong to one transaction.
 */
#include "ServerShop.h"

#include "BenchPrompts.h"
#include "PgEngineConnection.h"
#include "PgResult.h"

#include "admin/ServerInstallation.h"
#include "data/PgDialect.h"
#include "data/ShopFolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cstdio>
#include <vector>

namespace qinghe::bench {

namespace {

// Returns false whatever happened, so a caller can store the connection's message and leave in one
// statement.
bool failed(PGconn* conn, QString* error)
{
    *error = QString::fromUtf8(PQerrorMessage(conn)).simplified();
    return false;
}

// A table the generated rows go to, filled by COPY in slices of text rows; the last slice goes when
// the writer does, its failure kept in *lateError.
class CopyTable final : public RowWriter {
public:
    CopyTable(PGconn* conn, QByteArray copy, QString* lateError)
        : conn_(conn), copy_(std::move(copy)), lateError_(lateError)
    {
    }
    // A destructor cannot return a failure, so it goes to *lateError, where the first one is kept.
    // The connection and that string must outlive the writer.
    ~CopyTable() override
    {
        QString error;
        if (!flush(&error) && lateError_->isEmpty())
            *lateError_ = error;
    }

    RowWriter& text(const QString& value) override
    {
        separate();
        // Walking bytes is enough: in UTF-8 no byte of a multi-byte character equals a backslash,
        // tab or line break. Doubling the backslash also keeps a text of \N, sent as \\N, apart
        // from the \N that stands for null.
        for (const char c : value.toUtf8()) {
            switch (c) {
            case '\\':
                row_ += "\\\\";
                break;
            case '\t':
                row_ += "\\t";
                break;
            case '\n':
                row_ += "\\n";
                break;
            case '\r':
                row_ += "\\r";
                break;
            default:
                row_ += c;
            }
        }
        return *this;
    }
    RowWriter& integer(qint64 value) override
    {
        separate();
        row_ += QByteArray::number(value);
        return *this;
    }
    RowWriter& real(double value) override
    {
        separate();
        // The shortest digits that read back as the same double: 0.1 goes out as 0.1, not as
        // 0.10000000000000001.
        row_ += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
        return *this;
    }
    RowWriter& null() override
    {
        separate();
        row_ += "\\N";
        return *this;
    }
    bool step(QString* error) override
    {
        row_ += '\n';
        fields_ = 0;
        // row_ gathers many rows and is sent once it reaches 8 MiB (8 << 20 bytes). Below that,
        // true means only that the row is kept; a server error for it may surface at a later step
        // or in the destructor.
        return row_.size() < (8 << 20) || flush(error);
    }
    // Sends the rows kept so far in one COPY.
    bool flush(QString* error)
    {
        if (row_.isEmpty())
            return true;
        const PgResult started(PQexec(conn_, copy_.constData()));
        if (PQresultStatus(started.get()) != PGRES_COPY_IN)
            return failed(conn_, error);
        if (PQputCopyData(conn_, row_.constData(), int(row_.size())) != 1 || PQputCopyEnd(conn_, nullptr) != 1)
            return failed(conn_, error);
        row_.clear();
        bool done = true;
        // libpq takes no new command until PQgetResult has returned null, so the loop reads on
        // after a failed result too. The outcome of the COPY itself arrives here, not from
        // PQputCopyEnd.
        while (PGresult* result = PQgetResult(conn_)) {
            done = done && succeeded(result);
            PQclear(result);
        }
        return done || failed(conn_, error);
    }

private:
    void separate()
    {
        // The tab goes before every value but the first, so three values get two tabs; step() sets
        // the count back to 0 for the next row.
        if (fields_++ > 0)
            row_ += '\t';
    }
    PGconn* conn_;
    QByteArray copy_;
    QString* lateError_;
    QByteArray row_;
    int fields_ = 0;
};

// A short list without its columns named (the basic word lists): inserted row by row as the
// program inserts them, so "or ignore" keeps its meaning.
class InsertRows final : public RowWriter {
public:
    InsertRows(PgEngineConnection& engine, const char* insert) : engine_(engine), sql_(insert) {}
    RowWriter& text(const QString& value) override { return keep(value); }
    RowWriter& integer(qint64 value) override { return keep(value); }
    RowWriter& real(double value) override { return keep(value); }
    RowWriter& null() override { return keep(QVariant()); }
    bool step(QString* error) override
    {
        // Only a negative count is a failure; a statement that stores 0 rows passes.
        const bool done = engine_.run({sql_, values_}).rows >= 0;
        // Emptied before the result is looked at, so a failed row's values never run into the next
        // row.
        values_.clear();
        if (!done)
            *error = QStringLiteral("cannot run ") + QString::fromUtf8(sql_);
        return done;
    }

private:
    RowWriter& keep(const QVariant& value)
    {
        values_ << value;
        return *this;
    }
    PgEngineConnection& engine_;
    QByteArray sql_;
    QVariantList values_;
};

class ServerRows final : public ShopWriter {
public:
    explicit ServerRows(PgEngineConnection& engine) : engine_(engine) {}
    std::unique_ptr<RowWriter> rows(const char* insert) override
    {
        // "insert into t (a, b) values (?, ?)" becomes "COPY t (a, b) FROM STDIN". With "or
        // ignore", or without a column list, the pattern does not match and the rows are inserted
        // singly. Values must come in the order of the listed columns.
        static const QRegularExpression named(QStringLiteral("^insert into (\\S+) \\(([^)]*)\\) values"));
        const QRegularExpressionMatch match = named.match(QString::fromUtf8(insert));
        if (!match.hasMatch())
            return std::make_unique<InsertRows>(engine_, insert);
        return std::make_unique<CopyTable>(
            engine_.handle(),
            QStringLiteral("COPY %1 (%2) FROM STDIN").arg(match.captured(1), match.captured(2)).toUtf8(), &lateError);
    }
    // Each CopyTable holds this string's address, so it is complete only once the writers are
    // gone.
    QString lateError;

private:
    PgEngineConnection& engine_;
};

// Both the index search and the final vacuum go by this list.
const char* const kFilledTables[] = {"维修业务", "费用", "检修配件", "客户管理", "员工管理", "配件管理", "日常收支"};

QString filledTableList()
{
    QStringList names;
    for (const char* table : kFilledTables)
        names << QStringLiteral("'%1'").arg(QString::fromUtf8(table));
    return names.join(u',');
}

// The indexes of the filled tables that no constraint needs: dropped before the rows go in and
// made again after, which is many times faster than keeping them up to date row by row.
QStringList droppableIndexes(PGconn* conn, QStringList* definitions, QString* error)
{
    const QByteArray sql =
        QStringLiteral("select i.indexrelid::regclass::text, pg_get_indexdef(i.indexrelid) "
                       "from pg_index i join pg_class t on t.oid = i.indrelid "
                       "where t.relname in (%1) and t.relnamespace = current_schema()::regnamespace "
                       "and not exists (select 1 from pg_constraint c where c.conindid = i.indexrelid)")
            .arg(filledTableList())
            .toUtf8();
    const PgResult found(PQexec(conn, sql.constData()));
    QStringList names;
    if (!succeeded(found.get())) {
        failed(conn, error);
        return names;
    }
    for (int row = 0; row < PQntuples(found.get()); ++row) {
        names << QString::fromUtf8(PQgetvalue(found.get(), row, 0));
        *definitions << QString::fromUtf8(PQgetvalue(found.get(), row, 1));
    }
    return names;
}

// Gives -1 when the query fails or does not return exactly one row, which keeps a failure apart
// from a true count of 0.
qint64 countOf(PgEngineConnection& engine, const char* sql)
{
    const PgResult counted(PQexec(engine.handle(), sql));
    return succeeded(counted.get()) && PQntuples(counted.get()) == 1
               ? QByteArray(PQgetvalue(counted.get(), 0, 0)).toLongLong()
               : -1;
}

bool fill(PgEngineConnection& engine, qint64 jobs, QString* error)
{
    QElapsedTimer timer;
    timer.start();
    PGconn* conn = engine.handle();
    // One transaction: a run that stops half-way leaves the shop as server-init made it.
    if (!engine.exec("BEGIN; SET LOCAL maintenance_work_mem = '512MB'; SET LOCAL synchronous_commit = off", error))
        return false;
    QStringList definitions;
    const QStringList indexes = droppableIndexes(conn, &definitions, error);
    // An empty index list can also mean there is nothing to drop, so the message alone tells a
    // failure; *error must be empty on the way in.
    if (!error->isEmpty())
        return false;
    // PostgreSQL undoes DROP INDEX with its transaction, so the indexes are back if the fill ends
    // before COMMIT.
    for (const QString& index : indexes)
        if (!engine.exec("DROP INDEX " + index.toUtf8(), error))
            return false;
    ShopShape shape;
    {
        ServerRows rows(engine);
        if (!generateRows(rows, jobs, &shape, error))
            return false;
        // Generation can report success while a writer's last slice failed in its destructor;
        // without this check, missing rows would go unnoticed.
        if (!rows.lateError.isEmpty()) {
            *error = rows.lateError;
            return false;
        }
    }
    const double loaded = timer.elapsed() / 1000.0;
    for (const QString& definition : definitions)
        if (!engine.exec(definition.toUtf8(), error))
            return false;
    const double indexed = timer.elapsed() / 1000.0;
    // VACUUM cannot run inside a transaction block, so the commit comes first.
    if (!engine.exec("COMMIT", error))
        return false;
    // The planner's statistics, and the visibility map that lets an index answer without the table.
    for (const char* table : kFilledTables)
        if (!engine.exec(QByteArray("VACUUM (ANALYZE) ") + table, error))
            return false;
    // The timer is never restarted, so phases are differences: marks at 40 s and 55 s with an end
    // at 62 s print as rows 40, indexes 15, vacuum 7.
    std::printf("# generated %lld jobs (%lld unfinished, %lld overdue, %lld due today), %lld customers on the server "
                "in %.1f s (rows %.1f s, %lld indexes %.1f s, vacuum and analyze %.1f s)\n",
                shape.jobs, shape.unfinished, shape.overdue, shape.dueToday, shape.customers, timer.elapsed() / 1000.0,
                loaded, qint64(definitions.size()), indexed - loaded, timer.elapsed() / 1000.0 - indexed);
    return true;
}

} // namespace

bool prepareServerShop(const QString& folder, const ServerAddress& server, qint64 jobs, QString* error)
{
    PgEngineConnection engine;
    if (!engine.open(server, error))
        return false;
    // A failed count is -1, not 0, so it never leads to creating a shop.
    const qint64 tables =
        countOf(engine, "select count(*) from pg_catalog.pg_tables where schemaname = current_schema()");
    const bool hasFolder = ShopFolder(folder).isServerShop();
    if (tables == 0) {
        if (hasFolder) {
            *error = QStringLiteral("%1 is the folder of another server shop; name a new one with --dir").arg(folder);
            return false;
        }
        InstallationOptions options;
        options.adminPassword = kBenchPassword;
        if (!createServerShop(folder, server, options, error))
            return false;
    } else if (!hasFolder && !joinServerShop(folder, server, error)) {
        return false;
    }
    const qint64 held = countOf(engine, "select count(*) from 维修业务");
    if (held < 0) {
        *error = QStringLiteral("the database holds tables but no shop of this program");
        return false;
    }
    // Any job count above 0 is kept even if it differs from `jobs`: 5000 held with 20000 asked
    // stays 5000. A shop laid out but still empty goes on to fill.
    if (held > 0) {
        std::printf("# the server's shop holds %lld jobs already: used as it is\n", held);
        return true;
    }
    return fill(engine, jobs, error);
}

} // namespace qinghe::bench
