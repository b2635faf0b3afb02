/*
 * Reads a list in slices from a server cursor on the connection's stream session, either as bare
 * keys or as whole records. Both readers go through fetch(), and a slice shorter than asked for
 * marks the end of the list. Every ending, whether by exhaustion, cancellation or error, passes
 * through finish(), which clears connection_; a null connection_ therefore means the stream is
 * over, and later reads send nothing.
 */
#include "data/PgRowStream.h"

#include "data/DataLog.h"
#include "data/PgConnection.h"
#include "data/PgValues.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace qinghe {

namespace {

constexpr int kSliceRows = 1000; // keys fetched from a list's cursor at a time

} // namespace

PgRowStream::PgRowStream(PgConnection& connection, QByteArray cursor, QString table, QString sql)
    : RowStream(std::move(table)), connection_(&connection), cursor_(std::move(cursor)), sql_(std::move(sql))
{
}

// The caller owns the result and must wrap it at once. Null means the stream has already been
// finished and error_ tells why. The cursor's name is part of the text because FETCH takes no
// bound parameters.
pg_result* PgRowStream::fetch(int count)
{
    PGconn* conn = connection_->streamConn_;
    PgConnection::Result rows(
        PQexec(conn, QByteArray("FETCH FORWARD " + QByteArray::number(count) + " FROM " + cursor_).constData()));
    if (PgConnection::ok(rows.get()))
        return rows.release();
    const char* state = rows ? PQresultErrorField(rows.get(), PG_DIAG_SQLSTATE) : nullptr;
    // A statement cancelled on purpose (interrupt()) is no failure of the data.
    if (state && QByteArrayView(state) == "57014") {
        // Set before finish(), which gets an empty reason and so neither logs nor reports the
        // stop.
        error_ = QStringLiteral("stopped");
        finish({});
        return nullptr;
    }
    const DataFailure kind = PgConnection::isLost(conn) ? DataFailure::ConnectionLost : failureOfSqlState(state);
    const char* primary = rows ? PQresultErrorField(rows.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    finish(QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).simplified(),
           kind == DataFailure::None ? DataFailure::Other : kind);
    return nullptr;
}

bool PgRowStream::read(std::vector<qint64>& keys, std::size_t max, std::chrono::nanoseconds budget)
{
    if (!connection_)
        return !failed();
    const auto until = std::chrono::steady_clock::now() + budget;
    std::size_t added = 0;
    // With max 2500 the slices are 1000, 1000 and 500. The budget is checked after a slice, so
    // even a zero budget makes progress. Keys are appended, and those read before a failure stay
    // in the vector.
    while (added < max) {
        const int slice = int(std::min<std::size_t>(max - added, kSliceRows));
        const PgConnection::Result rows(fetch(slice));
        if (!rows)
            return false;
        const int n = PQntuples(rows.get());
        for (int row = 0; row < n; ++row) {
            qint64 key = 0;
            const char* text = PQgetvalue(rows.get(), row, 0);
            std::from_chars(text, text + PQgetlength(rows.get(), row, 0), key);
            keys.push_back(key);
        }
        added += std::size_t(n);
        if (n < slice) {
            finish({});
            return true;
        }
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
    return true;
}

RecordCursor PgRowStream::readRecords(std::size_t max)
{
    const auto failedCursor = [this] {
        // A stopped stream has an error text but no failure kind, so None is turned into Other
        // here.
        return RecordCursor::failedWith(failure_ == DataFailure::None ? DataFailure::Other : failure_);
    };
    if (!connection_)
        return failed() ? failedCursor() : RecordCursor();
    const int count = int(std::min<std::size_t>(max, std::size_t(std::numeric_limits<int>::max())));
    const PgConnection::Result rows(fetch(count));
    if (!rows)
        return failedCursor();
    RecordCursor records;
    appendResult(records, rows.get());
    records.finished();
    if (PQntuples(rows.get()) < count)
        finish({});
    return records;
}

void PgRowStream::finish(const QString& why, DataFailure kind)
{
    if (!connection_)
        return;
    PgConnection* connection = connection_;
    // Cleared first, so a second call returns at once.
    connection_ = nullptr;
    PGconn* conn = connection->streamConn_;
    // After an error the transaction is aborted and the server would refuse CLOSE, so it is sent
    // only while the transaction is sound.
    if (!PgConnection::isLost(conn) && PQtransactionStatus(conn) == PQTRANS_INTRANS)
        PgConnection::Result(PQexec(conn, QByteArray("CLOSE " + cursor_).constData()));
    connection->forgetStream(this);
    if (!why.isEmpty() && error_.isEmpty()) {
        error_ = why;
        failure_ = kind;
        logStatementFailure("stream", sql_, why);
        if (kind != DataFailure::None)
            connection->reportFailure(kind);
    }
}

} // namespace qinghe
