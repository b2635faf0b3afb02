#include "EngineConnection.h"

#include "data/SqlCipherFile.h"
#include "data/TextForms.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDateTime>

#include <cstdio>

namespace qinghe::bench {

namespace {

// year(), month() and day() of a stored "YYYY-MM-DD ..." text, which the program's connection offers
// to its statements; a replayed statement may use them.
void datePart(sqlite3_context* context, int argc, sqlite3_value** argv, int from, int length)
{
    const unsigned char* text = argc == 1 ? sqlite3_value_text(argv[0]) : nullptr;
    // The text is fetched before its byte count, so the count is that of the UTF-8 form. "2024-03"
    // has 7 bytes: month needs 5 + 2 and gives 3, day needs 8 + 2 and gives NULL.
    if (!text || sqlite3_value_bytes(argv[0]) < from + length) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context, QByteArray(reinterpret_cast<const char*>(text) + from, length).toInt());
}

void sqlYear(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 0, 4); }
void sqlMonth(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 5, 2); }
void sqlDay(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 8, 2); }

bool bind(sqlite3_stmt* stmt, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        // Null is tested before the type, since a null QVariant can still carry one, and a null
        // Int would otherwise be stored as 0.
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(stmt, at);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, at, v.toDouble());
            break;
        case QMetaType::QDate:
            // The UTF-8 buffer is a temporary that dies with this line, so SQLITE_TRANSIENT makes
            // SQLite take its own copy.
            rc = sqlite3_bind_text(stmt, at, sqlDate(v.toDate()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(stmt, at, sqlDateTime(v.toDateTime()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        default:
            rc = sqlite3_bind_text(stmt, at, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK)
            return false;
    }
    // Too few values would leave the remaining parameters NULL without an error, so the counts
    // must match.
    return sqlite3_bind_parameter_count(stmt) == values.size();
}

} // namespace

bool EngineConnection::open(const QString& path, const QString& key, int cacheKiB, QString* error)
{
    close();
    // The message is read before close(), because it belongs to the handle; a failed open can
    // leave a handle that needs closing too.
    const auto failed = [&](const char* what) {
        *error = QString::fromUtf8(what) + QStringLiteral(": ") +
                 (db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no connection"));
        close();
        return false;
    };
    // Without SQLITE_OPEN_CREATE a wrong path fails here instead of making an empty database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK)
        return failed("open");
    // Key and page size must be set before anything reads the file, as the first page is decrypted
    // with them.
    const QByteArray setup = (QStringLiteral("PRAGMA key = ") + SqlCipherFile::quotedLiteral(key) +
                              QStringLiteral("; PRAGMA cipher_page_size = 4096;"))
                                 .toUtf8();
    if (sqlite3_exec(db_, setup.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("key");
    if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("first read (wrong key?)");
    // A negative cache_size counts KiB rather than pages, so 65536 becomes -65536, a 64 MiB cache.
    const QByteArray pragmas =
        QByteArrayLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -") +
        QByteArray::number(cacheKiB);
    if (sqlite3_exec(db_, pragmas.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("pragmas");
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db_, "year", 1, flags, nullptr, sqlYear, nullptr, nullptr);
    sqlite3_create_function(db_, "month", 1, flags, nullptr, sqlMonth, nullptr, nullptr);
    sqlite3_create_function(db_, "day", 1, flags, nullptr, sqlDay, nullptr, nullptr);
    // A locked database is retried for up to 5 seconds before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    return true;
}

void EngineConnection::close()
{
    if (db_)
        sqlite3_close_v2(db_);
    // Clearing the handle lets open(), the destructor or a second close() call this again without
    // harm.
    db_ = nullptr;
}

bool EngineConnection::exec(const char* sql, QString* error)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : "?");
    sqlite3_free(message);
    return false;
}

qint64 EngineConnection::run(const EngineStatement& statement)
{
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled; blank or comment-only text gives no stmt
    // and counts as a failure.
    if (sqlite3_prepare_v2(db_, statement.sql.constData(), int(statement.sql.size()), &stmt, nullptr) != SQLITE_OK ||
        !stmt || !bind(stmt, statement.values)) {
        std::fprintf(stderr, "# engine cannot run: %s (%s)\n", statement.sql.constData(), sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        return -1;
    }
    const int columns = sqlite3_column_count(stmt);
    qint64 rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Fetching each column makes SQLite decode it and turn numbers into text, work that
        // stepping alone would leave out.
        for (int c = 0; c < columns; ++c)
            sqlite3_column_text(stmt, c);
        ++rows;
    }
    // Any end but SQLITE_DONE is an error and discards the count of rows already read; the message
    // is taken before finalize.
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "# engine step failed: %s (%s)\n", statement.sql.constData(), sqlite3_errmsg(db_));
        rows = -1;
    }
    sqlite3_finalize(stmt);
    return rows;
}

qint64 EngineConnection::runAll(const QList<EngineStatement>& statements)
{
    qint64 rows = 0;
    // A failed statement adds 0 instead of its -1 and the rest still run: 10, -1 and 5 give 15.
    for (const EngineStatement& statement : statements)
        rows += std::max<qint64>(0, run(statement));
    return rows;
}

} // namespace qinghe::bench
