#include "data/PgRowStream.h"

#include "data/DataLog.h"
#include "data/PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>

namespace qinghe {

namespace {

constexpr int kSliceRows = 1000; // keys fetched from a list's cursor at a time

} // namespace

PgRowStream::PgRowStream(PgConnection& connection, QByteArray cursor, QString table, QString sql)
    : RowStream(std::move(table)), connection_(&connection), cursor_(std::move(cursor)), sql_(std::move(sql))
{
}

bool PgRowStream::read(std::vector<qint64>& keys, std::size_t max, std::chrono::nanoseconds budget)
{
    if (!connection_)
        return !failed();
    const auto until = std::chrono::steady_clock::now() + budget;
    std::size_t added = 0;
    while (added < max) {
        const int slice = int(std::min<std::size_t>(max - added, kSliceRows));
        PGconn* conn = connection_->streamConn_;
        PgConnection::Result rows(
            PQexec(conn, QByteArray("FETCH FORWARD " + QByteArray::number(slice) + " FROM " + cursor_).constData()));
        if (!PgConnection::ok(rows.get())) {
            const char* state = rows ? PQresultErrorField(rows.get(), PG_DIAG_SQLSTATE) : nullptr;
            const DataFailure kind =
                PgConnection::isLost(conn) ? DataFailure::ConnectionLost : failureOfSqlState(state);
            const char* primary = rows ? PQresultErrorField(rows.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
            finish(QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).simplified(),
                   kind == DataFailure::None ? DataFailure::Other : kind);
            return false;
        }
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

void PgRowStream::finish(const QString& why, DataFailure kind)
{
    if (!connection_)
        return;
    PgConnection* connection = connection_;
    connection_ = nullptr;
    PGconn* conn = connection->streamConn_;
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
