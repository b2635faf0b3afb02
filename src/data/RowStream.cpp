/*
 * Steps an open SQLite statement in slices bounded by a row count and a time budget, collecting
 * the first column as keys. The end of the rows and an engine error both lead to finish, which
 * finalizes the statement once and detaches the stream from its database, so later reads touch
 * neither.
 */
#include "data/RowStream.h"

#include "data/DataLog.h"
#include "data/ShopDatabase.h"

#include <sqlcipher/sqlite3.h>

namespace qinghe {

RowStream::RowStream(ShopDatabase& db, sqlite3_stmt* statement, QString table, QString sql)
    : db_(&db), statement_(statement), table_(std::move(table)), sql_(std::move(sql))
{
}

RowStream::~RowStream() { finish({}); }

void RowStream::finish(const QString& why, DataFailure kind)
{
    if (statement_) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        if (!why.isEmpty() && error_.isEmpty()) {
            error_ = why;
            failure_ = kind;
            logStatementFailure("stream", sql_, why);
            if (db_ && kind != DataFailure::None)
                db_->reportFailure(kind);
        }
    }
    if (db_) {
        db_->forgetStream(this);
        db_ = nullptr;
    }
}

bool RowStream::read(std::vector<qint64>& rowIds, std::size_t max, std::chrono::nanoseconds budget)
{
    // Once closed, a stream repeats its outcome: true after a normal end, false after a failure.
    if (!statement_)
        return !failed();
    const auto until = std::chrono::steady_clock::now() + budget;
    for (std::size_t n = 0; n < max; ++n) {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE) {
            finish({});
            return true;
        }
        if (rc != SQLITE_ROW) {
            sqlite3* db = sqlite3_db_handle(statement_);
            const DataFailure kind = failureOfEngineCode(rc, sqlite3_system_errno(db));
            // The message is copied before finish finalizes the statement. None becomes Other
            // because finish passes no None on to the database.
            finish(QString::fromUtf8(sqlite3_errmsg(db)), kind == DataFailure::None ? DataFailure::Other : kind);
            return false;
        }
        rowIds.push_back(sqlite3_column_int64(statement_, 0));
        // A step of a search that matches few rows may scan many: look at the clock after each.
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
    return true;
}

} // namespace qinghe
