/*
 * Runs the shop's SQL on a PostgreSQL server through libpq. query() and write() go through run(),
 * which checks the session, finds or prepares the statement and, within a transaction, puts it
 * under a savepoint. Lists are read from cursors on a second session, which is opened at first use
 * and shared by the streams open at the time. A failure is kept in error_, sqlState_ and failure_
 * until succeeded() clears them. Only the stream session's cancel handle has a lock, for
 * interrupt(); the rest expects one thread at a time.
 */
#include "data/PgConnection.h"

#include "data/DataLog.h"
#include "data/PgDialect.h"
#include "data/PgRowStream.h"
#include "data/PgSchema.h"
#include "data/PgValues.h"

#include <libpq-fe.h>

#include <QSet>

#include <algorithm>
#include <charconv>

namespace qinghe {

namespace {

constexpr int kPreparedLimit = 2000; // statements kept prepared in one session
const char* const kSavepoint = "SAVEPOINT qinghe_statement";
const char* const kRelease = "RELEASE SAVEPOINT qinghe_statement";
// ROLLBACK TO leaves the savepoint itself standing, so it is released as well; otherwise each
// failed statement would leave one more behind in the transaction.
const char* const kUndo = "ROLLBACK TO SAVEPOINT qinghe_statement; RELEASE SAVEPOINT qinghe_statement";

// Why bound values were not sent: the log's words, never the values themselves.
QString bindRefusal(const PgParameters& bound)
{
    return bound.textWithNul ? QStringLiteral("a bound text holds a NUL character, which the server cannot store")
                             : QStringLiteral("bound values do not match the statement");
}

// The server's notices (an index that already exists, a rollback without a transaction) are not the
// shop's business, and must not go to the terminal.
void ignoreNotice(void*, const char*) {}

// One trace serves every connection of the process and has no lock, so it has to be set while no
// other thread runs statements.
PgConnection::StatementTrace& statementTrace()
{
    static PgConnection::StatementTrace trace;
    return trace;
}

void traceStatement(const QString& sql, const QVariantList& values)
{
    if (const PgConnection::StatementTrace& trace = statementTrace())
        trace(sql, values);
}

} // namespace

void PgConnection::setStatementTrace(StatementTrace trace) { statementTrace() = std::move(trace); }

// PQstatus() does not ask the server: a broken link shows only after a call on it has failed. A
// statement can therefore still fail on a connection that looked good a moment before.
bool PgConnection::isLost(const pg_conn* conn) { return !conn || PQstatus(conn) == CONNECTION_BAD; }

void PgConnection::ResultDeleter::operator()(pg_result* result) const { PQclear(result); }

bool PgConnection::ok(const pg_result* result)
{
    // libpq returns null when it could not send a command or ran out of memory, so null counts as
    // a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

PgConnection::~PgConnection() { close(); }

PGconn* PgConnection::connect()
{
    // The two pointer arrays point into the byte arrays of `p`, which must live until the connect
    // call has returned. libpq finds the arrays' end by the null that closes each.
    const ServerAddress::Parameters p = address_.parameters(QStringLiteral("qinghe"));
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (std::size_t i = 0; i < p.keywords.size(); ++i) {
        keywords.push_back(p.keywords[i].constData());
        values.push_back(p.values[i].constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (conn && PQstatus(conn) == CONNECTION_OK && prepareSession(conn))
        return conn;
    // libpq's words name the server and the cause, never the password.
    const QString why = conn ? QString::fromUtf8(PQerrorMessage(conn)).simplified() : QStringLiteral("out of memory");
    // A server that answers and turns the login away is not a lost connection: `database "x" does
    // not exist` gives Other, while an unreachable host, whose message has none of these words,
    // gives ConnectionLost. The message is copied first because PQfinish() frees it.
    const bool refused =
        conn && (PQconnectionNeedsPassword(conn) || why.contains(QStringLiteral("password")) ||
                 why.contains(QStringLiteral("authentication")) || why.contains(QStringLiteral("does not exist")));
    PQfinish(conn);
    failWith(refused ? DataFailure::Other : DataFailure::ConnectionLost, why, "connect", address_.describe());
    return nullptr;
}

// These settings belong to the server session, so they are made again whenever a session is: in
// connect() and after the reset in usable().
bool PgConnection::prepareSession(PGconn* conn)
{
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    // A list's cursor is read to its last key: the grid shows the first slice at once and reads the
    // rest behind it. Planned for a cursor's first tenth (the server's default), a "contains" search
    // that the planner guesses to match ten times the jobs it does walks the job list's order with the
    // search as a filter instead of asking the trigram index (half a second before the first screen
    // of a million-job shop), and a reminder list walks every job instead of the unfinished jobs'
    // index. Planned for the whole read, a search that matches a fifth of the jobs sorts them all
    // before the first screen. Half the rows keeps the first screen of both kinds quick.
    if (!ok(command(conn, QStringLiteral("SET cursor_tuple_fraction = 0.5")).get()))
        return false;
    // Makes the server itself refuse writes in the session's transactions, unless one explicitly
    // asks to be read-write.
    if (access_ == Access::ReadOnly &&
        !ok(command(conn, QStringLiteral("SET default_transaction_read_only = on")).get()))
        return false;
    return true;
}

// An open connection is closed first, whatever becomes of the new one. The address is kept even
// when it is refused, and usable() names it in later failures.
bool PgConnection::open(const ServerAddress& address, Access access)
{
    close();
    address_ = address;
    access_ = access;
    const QString refusal = address.refusal();
    if (!refusal.isEmpty()) {
        failWith(DataFailure::Other, refusal, "connect", address.describe());
        return false;
    }
    conn_ = connect();
    if (!conn_)
        return false;
    succeeded();
    return true;
}

// Ends things in order of dependence: the streams, the open transaction, the stream session, then
// the main session. Calling it on a closed connection does no harm, as PQfinish() accepts null.
// The prepared names go too, because they exist only in the session that ended.
void PgConnection::close()
{
    // A list still being read cannot outlive the connection it reads on.
    const std::vector<PgRowStream*> open = streams_;
    // Runs over a copy, so the loop stays valid if a stream is taken off streams_ by
    // forgetStream() meanwhile.
    for (PgRowStream* stream : open)
        stream->finish(QStringLiteral("the database was closed while the list was read"), DataFailure::None);
    if (inTransaction_)
        rollback();
    finishStreamSession();
    PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
}

void PgConnection::succeeded()
{
    error_.clear();
    sqlState_.clear();
    failure_ = DataFailure::None;
}

void PgConnection::failWith(DataFailure failure, const QString& message, const char* step, const QString& sql)
{
    error_ = message;
    sqlState_.clear();
    failure_ = failure == DataFailure::None ? DataFailure::Other : failure;
    logStatementFailure(step, sql, message);
}

// The message comes from the first source that has one: a fixed text for SQLSTATE class 22, the
// result's primary message, then the connection's own. A dead connection outranks the SQLSTATE in
// choosing the failure kind.
void PgConnection::fail(const char* step, const QString& sql, const pg_result* result, PGconn* conn)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray sqlState(state ? state : "");
    QString message;
    if (sqlState.startsWith("22")) {
        // A value the server could not take: its message would quote the value.
        message = QStringLiteral("a bound value does not fit its column (SQLSTATE %1)").arg(QLatin1String(sqlState));
    } else if (const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr) {
        message = QString::fromUtf8(primary);
    } else {
        message = QString::fromUtf8(conn ? PQerrorMessage(conn) : "no connection").simplified();
    }
    failWith(isLost(conn) ? DataFailure::ConnectionLost : failureOfSqlState(sqlState), message, step, sql);
    // Set after failWith(), which clears it; write() reads it to recognise a constraint violation.
    sqlState_ = sqlState;
}

// Reports just the failures that concern the store or the link to it. Others, such as values that
// do not match their statement, reach the caller through the return value alone.
void PgConnection::writeFailed()
{
    if (failure_ == DataFailure::Damaged || failure_ == DataFailure::DiskFull || failure_ == DataFailure::Io ||
        failure_ == DataFailure::ConnectionLost)
        reportFailure(failure_);
}

// PQexec() accepts several statements separated by semicolons, stops at the first that fails and
// returns the last result. kUndo and the scripts rely on this; prepared statements could not hold
// more than one command.
PgConnection::Result PgConnection::command(PGconn* conn, const QString& sql)
{
    return Result(PQexec(conn, sql.toUtf8().constData()));
}

bool PgConnection::usable()
{
    if (!conn_) {
        failWith(DataFailure::Other, QStringLiteral("the database is not open"), "statement", {});
        return false;
    }
    if (PQstatus(conn_) == CONNECTION_OK)
        return true;
    // A new session would not have the transaction's earlier statements, and going on would write
    // half of the work. The statement fails instead, and inTransaction_ stays set until
    // rollback().
    if (inTransaction_) {
        failWith(DataFailure::ConnectionLost, QStringLiteral("the connection to the server was lost"), "statement",
                 address_.describe());
        return false;
    }
    // Between statements the connection is made again once: the user was asked to retry.
    PQreset(conn_);
    // The names were known to the old session only; kept, they would make the next execution fail.
    prepared_.clear();
    if (PQstatus(conn_) != CONNECTION_OK || !prepareSession(conn_)) {
        failWith(DataFailure::ConnectionLost, QString::fromUtf8(PQerrorMessage(conn_)).simplified(), "connect",
                 address_.describe());
        return false;
    }
    return true;
}

// Returns the statement prepared for this text, preparing it at first use, with the values bound
// to the types the server reported. If a 2.5 meets a whole-number placeholder, the first attempt
// lists index 0 in `widen`; the second prepares the same text with that placeholder as numeric and
// keeps it under the text plus the separator and "0,". The result points into prepared_ and holds
// until that changes. Null means failure, with the server's result in `error` if there is one.
const PgConnection::Prepared* PgConnection::preparedFor(const QString& sql, const QVariantList& values,
                                                        PgParameters* bound, Result* error)
{
    QString key = sql;
    std::vector<int> numeric;
    // A fraction compared with a whole-number column needs the placeholder as numeric: a second form.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = prepared_.find(key);
        if (it == prepared_.end()) {
            // At the limit the whole cache goes, on the server and here together, so that the two
            // stay in step. The name counter runs on, so a name is not used twice.
            if (prepared_.size() >= kPreparedLimit) {
                command(conn_, QStringLiteral("DEALLOCATE ALL"));
                prepared_.clear();
            }
            const PgStatement statement = PgDialect::translate(sql);
            Prepared p;
            p.name = "qinghe_" + QByteArray::number(++statementsPrepared_);
            p.placeholders = statement.placeholders;
            p.returnsKey = statement.returnsKey;
            // Type 0 leaves it to the server to infer the placeholder's type; the description
            // fetched below tells what it chose.
            std::vector<Oid> asked(size_t(statement.placeholders), 0);
            for (const int i : numeric)
                if (i < int(asked.size()))
                    asked[size_t(i)] = pgtype::numeric;
            Result prepared(
                PQprepare(conn_, p.name.constData(), statement.text.constData(), statement.placeholders, asked.data()));
            if (!ok(prepared.get())) {
                *error = std::move(prepared);
                return nullptr;
            }
            Result described(PQdescribePrepared(conn_, p.name.constData()));
            if (!ok(described.get())) {
                *error = std::move(described);
                return nullptr;
            }
            for (int i = 0; i < PQnparams(described.get()); ++i)
                p.types.push_back(PQparamtype(described.get(), i));
            it = prepared_.insert(key, std::move(p));
        }
        *bound = bindParameters(values, it->types);
        if (bound->widen.empty())
            return &*it;
        numeric = bound->widen;
        // The control character keeps the widened form's key apart from any ordinary statement
        // text.
        key = sql + QChar(0x1f);
        for (const int i : numeric)
            key += QString::number(i) + u',';
    }
    // Reached when even the numeric form asks for widening; `error` then stays empty.
    return nullptr;
}

PgConnection::Result PgConnection::execute(PGconn* conn, const Prepared& statement, const PgParameters& bound)
{
    return Result(PQexecPrepared(conn, statement.name.constData(), bound.count(), bound.values.data(),
                                 bound.lengths.data(), bound.formats.data(), 0));
}

// Sends savepoint, statement and release in one pipeline, which costs one round trip instead of
// three. If the statement fails, the server skips the release up to the sync point, and the
// savepoint is rolled back afterwards. The statement's own result is returned, or an empty one if
// pipeline mode could not be entered.
PgConnection::Result PgConnection::executeGuarded(const Prepared& statement, const PgParameters& bound)
{
    if (PQenterPipelineMode(conn_) != 1)
        return Result();
    bool sent = PQsendQueryParams(conn_, kSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                PQsendQueryPrepared(conn_, statement.name.constData(), bound.count(), bound.values.data(),
                                    bound.lengths.data(), bound.formats.data(), 0) == 1 &&
                PQsendQueryParams(conn_, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                PQpipelineSync(conn_) == 1;
    Result results[3];
    // Results arrive in the order sent: savepoint, statement, release. All three have to be read
    // before the connection can be used again, though only the middle one decides the outcome.
    for (Result& result : results) {
        // Each query's results end with a null; a lost connection ends them all.
        while (sent) {
            PGresult* next = PQgetResult(conn_);
            if (!next)
                break;
            result.reset(next);
        }
        sent = sent && !isLost(conn_);
    }
    // The sync point, then whatever a broken pipeline left, before the connection leaves the pipeline.
    if (sent)
        Result(PQgetResult(conn_));
    // libpq refuses to leave pipeline mode while results are pending, so each refusal reads one
    // more. The second try after a null ends the loop when nothing is left to read.
    while (PQexitPipelineMode(conn_) != 1 && !isLost(conn_)) {
        PGresult* left = PQgetResult(conn_);
        if (!left && PQexitPipelineMode(conn_) != 1)
            break;
        PQclear(left);
    }
    // Has to wait until here, because PQexec() is not allowed in pipeline mode.
    if (!ok(results[1].get()) && !isLost(conn_))
        command(conn_, QString::fromLatin1(kUndo));
    return std::move(results[1]);
}

PgConnection::Result PgConnection::run(const char* step, const QString& sql, const QVariantList& values,
                                       const Prepared** used)
{
    if (!usable())
        return Result();
    traceStatement(sql, values);
    // In a transaction a statement that fails must not end it: each runs under a savepoint.
    const bool guarded = inTransaction_;
    // An unknown text gets its savepoint before it is prepared, since a failed prepare aborts a
    // transaction just as a failed statement does. For a known text executeGuarded() sends the
    // savepoint along with the statement.
    const bool known = prepared_.contains(sql);
    if (guarded && !known && !ok(command(conn_, QString::fromLatin1(kSavepoint)).get())) {
        fail(step, sql, nullptr, conn_);
        return Result();
    }
    PgParameters bound;
    Result result;
    const Prepared* statement = preparedFor(sql, values, &bound, &result);
    // Checked before anything is executed. The savepoint is undone only if it was already sent,
    // which is the case for an unknown text.
    if (statement && (statement->placeholders != values.size() || bound.textWithNul)) {
        if (guarded && !known)
            command(conn_, QString::fromLatin1(kUndo));
        failWith(DataFailure::Other, bindRefusal(bound), "bind", sql);
        return Result();
    }
    if (statement)
        result = guarded && known ? executeGuarded(*statement, bound) : execute(conn_, *statement, bound);
    // Also covers a failed prepare: `result` then holds the server's error, and the undo makes the
    // transaction usable again.
    if (guarded && !known && !isLost(conn_))
        command(conn_, QString::fromLatin1(ok(result.get()) ? kRelease : kUndo));
    if (!ok(result.get())) {
        fail(statement ? step : "prepare", sql, result.get(), conn_);
        return Result();
    }
    // Points into prepared_, so the caller must be done with it before another statement runs.
    if (used)
        *used = statement;
    succeeded();
    return result;
}

RecordCursor PgConnection::query(const QString& sql, const QVariantList& values)
{
    if (!isOpen())
        return RecordCursor::failedWith(DataFailure::Other);
    const Result rows = run("step", sql, values, nullptr);
    if (!rows) {
        reportFailure(failure_);
        return RecordCursor::failedWith(failure_);
    }
    RecordCursor cursor;
    appendResult(cursor, rows.get());
    cursor.finished();
    return cursor;
}

// Tells three outcomes apart: written, refused (a constraint or an unexpected row count) and
// failed. A wrong row count is found after the statement has taken effect: two rows changed under
// ExactlyOne give refusal(2), and the changes stay unless the caller rolls its transaction back.
WriteResult PgConnection::write(const QString& sql, const QVariantList& values, Rows expect)
{
    if (!isOpen())
        return WriteResult::failedWith(DataFailure::Other);
    const Prepared* statement = nullptr;
    const Result done = run("step", sql, values, &statement);
    if (!done) {
        // A key of the schema (or another constraint) turned the row away: as a guard would.
        if (sqlState_.startsWith("23"))
            return WriteResult::refusal();
        writeFailed();
        return WriteResult::failedWith(failure_);
    }
    // The count is an empty text for commands that have none, which becomes 0; such a command
    // passes only with Rows::Any.
    const long long rows = QByteArray(PQcmdTuples(done.get())).toLongLong();
    if (statement && statement->returnsKey && PQntuples(done.get()) > 0) {
        // Of several returned keys the last one counts: 41, 42, 43 leave 43. A null key has length
        // 0, so from_chars() reads nothing and the former key stays.
        const int last = PQntuples(done.get()) - 1;
        const char* text = PQgetvalue(done.get(), last, 0);
        std::from_chars(text, text + PQgetlength(done.get(), last, 0), lastInsertKey_);
    }
    const bool expected =
        expect == Rows::Any || (expect == Rows::AtLeastOne && rows >= 1) || (expect == Rows::ExactlyOne && rows == 1);
    return expected ? WriteResult::written(rows) : WriteResult::refusal(rows);
}

// Frees the cancel handle under the lock interrupt() holds while using it, so another thread
// cannot cancel through a freed handle. Both libpq calls accept null.
void PgConnection::finishStreamSession()
{
    {
        const std::lock_guard lock(cancelLock_);
        PQfreeCancel(streamCancel_);
        streamCancel_ = nullptr;
    }
    PQfinish(streamConn_);
    streamConn_ = nullptr;
}

PGconn* PgConnection::streamConnection()
{
    // A dead session is replaced only when no stream is left on it, as open streams still refer to
    // it.
    if (streamConn_ && PQstatus(streamConn_) != CONNECTION_OK && streams_.empty())
        finishStreamSession();
    if (!streamConn_) {
        streamConn_ = connect();
        // What interrupt() needs to stop a list's statement from another thread.
        const std::lock_guard lock(cancelLock_);
        streamCancel_ = streamConn_ ? PQgetCancel(streamConn_) : nullptr;
    }
    return streamConn_;
}

std::unique_ptr<RowStream> PgConnection::stream(const QString& sql, const QVariantList& values, const QString& table)
{
    // Only the keys travel, read in the list's order from a cursor.
    return openCursor(PgDialect::keysOnly(sql), values, table);
}

std::unique_ptr<RowStream> PgConnection::streamRecords(const QString& sql, const QVariantList& values,
                                                       const QString& table)
{
    return openCursor(sql, values, table);
}

// May be called from another thread, because PQcancel() uses the handle and not the connection. It
// stops whatever the stream session is running at that moment; if that is nothing, the request has
// no effect and a later statement runs normally. The caller may have to ask again.
void PgConnection::interrupt()
{
    const std::lock_guard lock(cancelLock_);
    if (streamCancel_) {
        char why[256];
        PQcancel(streamCancel_, why, int(sizeof why));
    }
}

// Declares a cursor for the list on the stream session. The first list begins a read-only
// transaction; later ones join it, because a cursor lives only as long as its transaction. They
// declare theirs under a savepoint, so that a bad statement does not close the cursors of the
// lists already open.
std::unique_ptr<RowStream> PgConnection::openCursor(const QString& keys, const QVariantList& values,
                                                    const QString& table)
{
    if (!isOpen())
        return nullptr;
    traceStatement(keys, values);
    PGconn* conn = usable() ? streamConnection() : nullptr;
    if (!conn) {
        reportFailure(failure_);
        return nullptr;
    }
    const bool others = !streams_.empty();
    if (!ok(command(conn, QString::fromLatin1(others ? "SAVEPOINT qinghe_list" : "BEGIN READ ONLY")).get())) {
        fail("stream", keys, nullptr, conn);
        reportFailure(failure_);
        return nullptr;
    }
    const QByteArray cursor = "qinghe_list_" + QByteArray::number(++cursorsDeclared_);
    const PgStatement statement = PgDialect::translate(keys);
    const QByteArray declare = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + statement.text;
    Result done;
    QString refusal = bindRefusal({});
    std::vector<Oid> asked(size_t(statement.placeholders), 0);
    // A second round comes only when a value needs its placeholder as numeric. A result of any
    // kind, good or bad, ends the loop.
    for (int attempt = 0; attempt < 2 && !done; ++attempt) {
        // The empty name is the session's unnamed statement, which each prepare replaces, so there
        // is nothing to count or deallocate.
        Result prepared(PQprepare(conn, "", declare.constData(), statement.placeholders, asked.data()));
        Result described(ok(prepared.get()) ? PQdescribePrepared(conn, "") : nullptr);
        if (!ok(described.get())) {
            // If the prepare failed there is no description, and the prepare's result carries the
            // error; otherwise the description's does.
            done = std::move(described ? described : prepared);
            break;
        }
        std::vector<Oid> types;
        for (int i = 0; i < PQnparams(described.get()); ++i)
            types.push_back(PQparamtype(described.get(), i));
        const PgParameters bound = bindParameters(values, types);
        if (!bound.widen.empty() && attempt == 0) {
            for (const int i : bound.widen)
                asked[size_t(i)] = pgtype::numeric;
            continue;
        }
        if (bound.count() != statement.placeholders || bound.textWithNul) {
            refusal = bindRefusal(bound);
            done.reset();
            break;
        }
        Prepared unnamed;
        done = execute(conn, unnamed, bound);
    }
    if (!ok(done.get())) {
        if (done)
            fail("stream", keys, done.get(), conn);
        else
            failWith(DataFailure::Other, refusal, "bind", keys);
        command(conn, QString::fromLatin1(others ? "ROLLBACK TO SAVEPOINT qinghe_list" : "ROLLBACK"));
        reportFailure(failure_);
        return nullptr;
    }
    // Releasing keeps the cursor and hands it to the outer transaction, where rolling back would
    // close it.
    if (others)
        command(conn, QStringLiteral("RELEASE SAVEPOINT qinghe_list"));
    auto stream = std::make_unique<PgRowStream>(*this, cursor, table, keys);
    // streams_ holds a plain pointer while the caller owns the stream, so the stream has to be
    // taken off through forgetStream() before it dies: close() calls every entry.
    streams_.push_back(stream.get());
    succeeded();
    return stream;
}

void PgConnection::forgetStream(PgRowStream* stream)
{
    std::erase(streams_, stream);
    // The last list read ends the stream session's transaction.
    if (streams_.empty() && streamConn_ && !isLost(streamConn_) && PQtransactionStatus(streamConn_) != PQTRANS_IDLE)
        command(streamConn_, QStringLiteral("ROLLBACK"));
}

// LISTEN takes a name and no bound value, so the channel is put into the text. Within a
// transaction it takes effect at the commit.
bool PgConnection::listen(const QByteArray& channel)
{
    if (!usable())
        return false;
    // The channel is the program's own name, never the user's.
    const QString sql = QStringLiteral("LISTEN ") + QString::fromLatin1(channel);
    const Result listening = command(conn_, sql);
    if (!ok(listening.get())) {
        fail("listen", sql, listening.get(), conn_);
        return false;
    }
    return true;
}

int PgConnection::socket() const { return conn_ ? PQsocket(conn_) : -1; }

// The same number arrives with each notification as its sender, so a caller can tell its own from
// those of other sessions.
int PgConnection::backendPid() const { return conn_ && PQstatus(conn_) == CONNECTION_OK ? PQbackendPID(conn_) : 0; }

// Reads what has arrived without waiting for more, and adds it to `arrived`. PQnotifies() gives
// out just what was already read in, so PQconsumeInput() has to come first. A lost link closes the
// whole connection, open lists included.
bool PgConnection::takeNotifications(std::vector<Notification>* arrived)
{
    if (!conn_)
        return false;
    if (PQconsumeInput(conn_) != 1 || PQstatus(conn_) != CONNECTION_OK) {
        failWith(DataFailure::ConnectionLost, QString::fromUtf8(PQerrorMessage(conn_)).simplified(), "listen",
                 address_.describe());
        close();
        return false;
    }
    while (PGnotify* notice = PQnotifies(conn_)) {
        arrived->push_back({QString::fromUtf8(notice->extra), notice->be_pid});
        PQfreemem(notice);
    }
    return true;
}

// Transactions do not nest: a second begin() returns false and leaves the first one running.
bool PgConnection::begin()
{
    if (inTransaction_ || !isOpen() || !usable())
        return false;
    const Result begun = command(conn_, QStringLiteral("BEGIN"));
    if (!ok(begun.get())) {
        fail("begin", QStringLiteral("BEGIN"), begun.get(), conn_);
        writeFailed();
        return false;
    }
    inTransaction_ = true;
    return true;
}

// After a failure inTransaction_ stays set, so the caller still has to call rollback() before it
// can begin again.
bool PgConnection::commit()
{
    if (!inTransaction_)
        return false;
    const Result committed = command(conn_, QStringLiteral("COMMIT"));
    // A transaction the server had given up answers COMMIT with ROLLBACK.
    if (!ok(committed.get()) || QByteArray(PQcmdStatus(committed.get())) != "COMMIT") {
        if (ok(committed.get()))
            failWith(DataFailure::Other, QStringLiteral("the transaction was rolled back"), "commit",
                     QStringLiteral("COMMIT"));
        else
            fail("commit", QStringLiteral("COMMIT"), committed.get(), conn_);
        writeFailed();
        return false;
    }
    inTransaction_ = false;
    return true;
}

bool PgConnection::rollback()
{
    if (!inTransaction_)
        return false;
    // Cleared whatever the server answers: a lost session has dropped its transaction anyway, and
    // usable() may connect again only once this is false.
    inTransaction_ = false;
    return !isLost(conn_) && ok(command(conn_, QStringLiteral("ROLLBACK")).get());
}

// Returns 0 on failure, and also when the version table does not hold exactly one row.
int PgConnection::schemaVersion()
{
    if (!usable())
        return 0;
    const QString sql = QStringLiteral("SELECT version FROM %1").arg(PgSchema::versionTable);
    const Result version = command(conn_, sql);
    if (!ok(version.get()) || PQntuples(version.get()) != 1) {
        fail("schema version", sql, version.get(), conn_);
        return 0;
    }
    succeeded();
    return QByteArray(PQgetvalue(version.get(), 0, 0)).toInt();
}

// Runs several statements as a whole: either all take effect or none. Without an open transaction
// it makes its own; within one it uses a savepoint, so a failure leaves the caller's earlier work
// in place. The text goes to PQexec() as it is, without bound values.
bool PgConnection::executeScript(const QString& statements)
{
    if (!usable())
        return false;
    // Inside the caller's transaction the statements join it, under a savepoint of their own.
    if (inTransaction_) {
        const Result done = command(conn_, QStringLiteral("SAVEPOINT qinghe_script;\n") + statements +
                                               QStringLiteral(";\nRELEASE SAVEPOINT qinghe_script"));
        if (!ok(done.get())) {
            fail("script", statements, done.get(), conn_);
            if (!isLost(conn_))
                command(conn_, QStringLiteral("ROLLBACK TO SAVEPOINT qinghe_script; RELEASE SAVEPOINT qinghe_script"));
            return false;
        }
        // Server and cache are emptied together, since a statement prepared before a table changed
        // may no longer fit it.
        command(conn_, QStringLiteral("DEALLOCATE ALL"));
        prepared_.clear();
        succeeded();
        return true;
    }
    if (!ok(command(conn_, QStringLiteral("BEGIN")).get())) {
        fail("script", QStringLiteral("BEGIN"), nullptr, conn_);
        return false;
    }
    const Result done = command(conn_, statements);
    if (!ok(done.get())) {
        fail("script", statements, done.get(), conn_);
        command(conn_, QStringLiteral("ROLLBACK"));
        return false;
    }
    const Result committed = command(conn_, QStringLiteral("COMMIT"));
    if (!ok(committed.get())) {
        fail("script", QStringLiteral("COMMIT"), committed.get(), conn_);
        return false;
    }
    // The tables may have changed under the prepared statements (select * among them).
    command(conn_, QStringLiteral("DEALLOCATE ALL"));
    prepared_.clear();
    succeeded();
    return true;
}

// The version is raised in the same script as the change, so a step that fails leaves the old
// number and can be run again. With newVersion 7 the added statement sets version = 7 in every
// row, as the table is meant to hold just one.
bool PgConnection::applySchemaStep(const QString& statements, int newVersion)
{
    return executeScript(statements +
                         QStringLiteral(";\nUPDATE %1 SET version = %2").arg(PgSchema::versionTable).arg(newVersion));
}

// Compares table names only: a missing table fails the check, while extra tables, columns and
// contents are not looked at. `report` may be null.
bool PgConnection::integrityCheck(QString* report)
{
    if (!usable())
        return false;
    const QString sql =
        QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    const Result tables = command(conn_, sql);
    if (!ok(tables.get())) {
        fail("integrity check", sql, tables.get(), conn_);
        if (report)
            *report = error_;
        return false;
    }
    QSet<QString> present;
    for (int row = 0; row < PQntuples(tables.get()); ++row)
        present.insert(QString::fromUtf8(PQgetvalue(tables.get(), row, 0)));
    QStringList missing;
    QStringList expected = PgSchema::tableNames();
    expected << PgSchema::versionTable;
    for (const QString& table : expected)
        if (!present.contains(table))
            missing << table;
    succeeded();
    if (report)
        *report = missing.isEmpty() ? QStringLiteral("ok") : QStringLiteral("缺少数据表：") + missing.join(u'、');
    return missing.isEmpty();
}

} // namespace qinghe
