/*
 * Runs SQL against one SQLCipher database file: it opens and checks the file, reads results into
 * cursors, makes writes, and wraps transactions. Reads go through query() and writes through
 * execute(), and both get their statement from prepareBound(), which compiles the text and binds
 * the values. fail() records the error text and failure kind in error_ and failure_, and
 * reportFailure() hands the kind to the registered handler. Long lists are left open as RowStream
 * objects, whose addresses are kept in streams_ so that close() can end them before the connection
 * goes.
 */
#include "data/ShopDatabase.h"

#include "data/DataLog.h"
#include "data/Schema.h"
#include "data/TextForms.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QFile>

#include <algorithm>

namespace qinghe {

namespace {

// 64 * 1024 KiB is 65,536 KiB, or 64 MiB; open() hands it to the file as its cache size.
constexpr int kCacheKiB = 64 * 1024; // the whole working set of a shop's ten years stays in memory

// The steps from schema version 1 (schema.sql) up: kSchemaSteps[n] takes version n+1 to n+2.
const char* const kSchemaSteps[] = {
    // The unfinished jobs by appointment: today's reminders count and list them from this small
    // index alone, however many finished jobs the shop's history holds.
    "CREATE INDEX IF NOT EXISTS 维修业务_未完成预约 ON 维修业务 (预约时间, 维修状态) WHERE 维修状态<>4",
};
static_assert(std::size(kSchemaSteps) == kSchemaVersion - 1, "one step per schema version after the first");

// year(), month() and day() of a stored date-time text "YYYY-MM-DD ...", read straight from its bytes.
void datePart(sqlite3_context* context, int argc, sqlite3_value** argv, int part)
{
    // A NULL argument gives no text, so the length stays 0 and the check below returns NULL before
    // any byte is read. The length is asked for after the text because fetching the text may
    // convert the value, and the byte count must describe the converted form.
    const unsigned char* text = argc == 1 ? sqlite3_value_text(argv[0]) : nullptr;
    const int length = text ? sqlite3_value_bytes(argv[0]) : 0;
    const auto digits = [text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (length < 10 || text[4] != '-' || text[7] != '-') {
        sqlite3_result_null(context);
        return;
    }
    // Only the requested part is checked for digits, and its range is not checked. For "2024-03-15
    // 09:30", part 1 reads "03" and gives 3. For "2024-xx-15" the month is NULL while the year is
    // still 2024, and a month of "13" comes back as 13.
    const int value = part == 0 ? digits(0, 4) : part == 1 ? digits(5, 2) : digits(8, 2);
    if (value < 0)
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, value);
}

void sqlYear(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 0); }
void sqlMonth(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 1); }
void sqlDay(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 2); }

// Binds the values by position; SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT
// makes SQLite copy each text or blob during the call, which is needed because the converted bytes
// are temporaries that are gone before the statement is stepped.
bool bindAll(sqlite3_stmt* stmt, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case QMetaType::QDate:
                rc = sqlite3_bind_text(stmt, at, sqlDate(v.toDate()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
                break;
            case QMetaType::QDateTime:
                rc =
                    sqlite3_bind_text(stmt, at, sqlDateTime(v.toDateTime()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Bound with its length: a text holding a NUL character is stored whole, not cut there.
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    // A surplus value already fails above, as SQLite refuses an index past the last parameter.
    // This check catches the opposite case: with three parameters and two values, the third would
    // otherwise silently stay NULL.
    return sqlite3_bind_parameter_count(stmt) == values.size();
}

// Sorts a column by its declared type, ignoring case. DATETIME, REAL and TEXT must match exactly,
// while anything containing INT counts as an integer, so INTEGER and BIGINT both do. A computed
// column such as count(*) has no declared type; SQLite gives a null pointer and the kind is Other.
RecordCursor::ColumnKind kindOf(const char* declared)
{
    const QByteArray d = QByteArray(declared ? declared : "").toUpper();
    if (d == "DATETIME")
        return RecordCursor::ColumnKind::DateTime;
    if (d.contains("INT"))
        return RecordCursor::ColumnKind::Integer;
    if (d == "REAL")
        return RecordCursor::ColumnKind::Real;
    if (d == "TEXT")
        return RecordCursor::ColumnKind::Text;
    return RecordCursor::ColumnKind::Other;
}

} // namespace

ShopDatabase::ShopDatabase() = default;
ShopDatabase::~ShopDatabase() { close(); }

// Any connection already open is closed first, which also ends its streams and rolls back its
// transaction. ExistingOnly is used for writing, so making a new file is left to create().
bool ShopDatabase::open(const QString& path, const QString& key, Access access)
{
    close();
    failure_ = DataFailure::None;
    schemaStepsPending_ = 0;
    const auto mode =
        access == Access::ReadOnly ? SqlCipherFile::OpenMode::ReadOnly : SqlCipherFile::OpenMode::ExistingOnly;
    if (!file_.open(path, key, mode, kCacheKiB)) {
        error_ = file_.errorText();
        failure_ = file_.failure();
        return false;
    }
    if (!prepareConnection(access)) {
        if (error_.isEmpty())
            error_ = file_.errorText();
        // A rejected schema version is not an engine error, so when the file reports no failure of
        // its own the kind becomes Damaged. Both the text and the kind are copied before the file
        // is closed.
        failure_ = file_.failure() != DataFailure::None ? file_.failure() : DataFailure::Damaged;
        file_.close();
        return false;
    }
    return true;
}

bool ShopDatabase::prepareConnection(Access access)
{
    sqlite3* db = file_.handle();
    // SQLITE_DETERMINISTIC promises the same result for the same input, which lets SQLite evaluate
    // a call with constant arguments once instead of for every row. The functions belong to the
    // connection, so they are registered again at each open.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function(db, "year", 1, flags, nullptr, sqlYear, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(db, "month", 1, flags, nullptr, sqlMonth, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(db, "day", 1, flags, nullptr, sqlDay, nullptr, nullptr) != SQLITE_OK)
        return false;
    // A file without our tables is not a shop database.
    const int version = file_.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    // SQLite reports user_version 0 for a file where it was never set, so a foreign database is
    // turned away here. A version above kSchemaVersion is refused too, before anything is written
    // to it.
    if (version < 1 || version > kSchemaVersion) {
        error_ = QStringLiteral("not a shop database (schema version %1)").arg(version);
        return false;
    }
    // A read-only connection cannot apply steps, so it opens at the old version and only records
    // how many are outstanding.
    if (access == Access::ReadOnly) {
        schemaStepsPending_ = kSchemaVersion - version;
        return true;
    }
    // A shop made by an earlier version of the program gets the later steps, each in its own transaction.
    for (int from = version; from < kSchemaVersion; ++from) {
        // user_version is changed inside the same transaction as the step, so the number on disk
        // always matches the steps that took effect. If a step fails, the transaction is still
        // open, and the ROLLBACK below ends it before open() closes the file.
        if (!file_.exec(QStringLiteral("BEGIN IMMEDIATE; %1; PRAGMA user_version = %2; COMMIT")
                            .arg(QString::fromUtf8(kSchemaSteps[from - 1]))
                            .arg(from + 1))) {
            file_.exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    return true;
}

void ShopDatabase::close()
{
    // A list still being read cannot outlive the connection it reads on.
    const std::vector<RowStream*> open = streams_;
    for (RowStream* stream : open)
        stream->finish(QStringLiteral("the database was closed while the list was read"), DataFailure::None);
    if (inTransaction_)
        rollbackTransaction();
    file_.close();
}

// Builds one script: the base schema, then each step, then the version number, joined by
// semicolons. A new file thus goes through the same steps as an upgraded one and starts at
// kSchemaVersion.
bool ShopDatabase::create(const QString& path, const QString& key, QString* error)
{
    QString sql = QString::fromUtf8(schemaSql());
    for (const char* step : kSchemaSteps)
        sql += QStringLiteral(";\n") + QString::fromUtf8(step);
    return SqlCipherFile::create(path, key, sql + QStringLiteral(";\nPRAGMA user_version = %1").arg(kSchemaVersion),
                                 error);
}

// Reads the whole result into memory before returning; streamRows() is the way to read a long list
// in slices. A failed statement is reported to the handler whatever its kind, unlike a failed
// write, which writeFailed() filters. On a closed database the cursor is marked failed but the
// handler is not called.
RecordCursor ShopDatabase::query(const QString& sql, const QVariantList& values)
{
    RecordCursor cursor;
    if (!isOpen()) {
        cursor.failure_ = DataFailure::Other;
        return cursor;
    }
    sqlite3_stmt* stmt = prepareBound(sql, values);
    if (!stmt) {
        cursor.failure_ = failure_;
        reportFailure(failure_);
        return cursor;
    }
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        cursor.names_ << QString::fromUtf8(sqlite3_column_name(stmt, c));
        cursor.kinds_.push_back(kindOf(sqlite3_column_decltype(stmt, c)));
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        cursor.appendRow(stmt);
    if (rc != SQLITE_DONE) {
        fail("step", sql, QString::fromUtf8(sqlite3_errmsg(file_.handle())));
        sqlite3_finalize(stmt);
        // Rows read before the error are dropped: the caller gets a new, empty cursor marked as
        // failed, so a partial result cannot pass for a complete one.
        RecordCursor failed;
        failed.failure_ = failure_;
        reportFailure(failure_);
        return failed;
    }
    sqlite3_finalize(stmt);
    error_.clear();
    failure_ = DataFailure::None;
    cursor.position_ = 0;
    return cursor;
}

void ShopDatabase::forgetStream(RowStream* stream) { std::erase(streams_, stream); }

// SQLite cannot bind a table name, so it is put into the text as it stands, without quotes; the
// rowid is bound.
RecordCursor ShopDatabase::rowById(const QString& table, qint64 rowId)
{
    return query(QStringLiteral("select * from %1 where rowid=?").arg(table), {rowId});
}

bool ShopDatabase::execute(const QString& sql, const QVariantList& values)
{
    refusedByKey_ = false;
    if (!isOpen())
        return false;
    // failAfter_ counts down the executions that may still pass. With 2, two calls run normally
    // and the third fails without touching the database; the counter then becomes -1, which
    // switches this off again.
    if (failAfter_ == 0) {
        failAfter_ = -1;
        fail("execute", sql, QStringLiteral("injected failure"));
        return false;
    }
    if (failAfter_ > 0)
        --failAfter_;
    sqlite3_stmt* stmt = prepareBound(sql, values);
    if (!stmt) {
        writeFailed();
        return false;
    }
    int rc;
    // Any rows the statement returns are stepped over, since it has finished only when SQLite
    // answers SQLITE_DONE.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (ok) {
        error_.clear();
        failure_ = DataFailure::None;
    } else {
        // The low byte of an extended code is its primary code, so every constraint kind matches:
        // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
        refusedByKey_ = (sqlite3_extended_errcode(file_.handle()) & 0xff) == SQLITE_CONSTRAINT;
        fail("step", sql, QString::fromUtf8(sqlite3_errmsg(file_.handle())));
        writeFailed();
    }
    sqlite3_finalize(stmt);
    return ok;
}

WriteResult ShopDatabase::write(const QString& sql, const QVariantList& values, Rows expect)
{
    if (!execute(sql, values)) {
        // A unique key turned the row away: the same answer as a guard in the statement.
        if (refusedByKey_ && failure_ == DataFailure::Other)
            return WriteResult::refusal();
        return WriteResult::failedWith(failure_);
    }
    // The row count is judged after the statement has run. With ExactlyOne, 0 rows gives a
    // refusal, and so does 2, but those two rows are already changed; only rolling back a
    // surrounding transaction undoes them.
    const long long rows = changes();
    const bool expected = expect == Rows::Any || (expect == Rows::AtLeastOne && rows >= 1) ||
                          (expect == Rows::ExactlyOne && rows == 1);
    return expected ? WriteResult::written(rows) : WriteResult::refusal(rows);
}

sqlite3_stmt* ShopDatabase::prepare(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    // Empty or comment-only SQL compiles without error but yields no statement, so it is treated
    // as a failure too. Only the first statement in the text is compiled; scripts with several go
    // through file_.exec().
    if (sqlite3_prepare_v2(file_.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        fail("prepare", sql, QString::fromUtf8(sqlite3_errmsg(file_.handle())));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

sqlite3_stmt* ShopDatabase::prepareBound(const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* stmt = prepare(sql);
    if (stmt && !bindAll(stmt, values)) {
        fail("bind", sql, QStringLiteral("bound values do not match the statement"));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

void ShopDatabase::fail(const char* step, const QString& sql, const QString& message)
{
    error_ = message;
    failure_ = file_.engineFailure();
    // The engine may have nothing to report, as when the number of values is wrong; Other keeps
    // failure_ from reading as None after a failure.
    if (failure_ == DataFailure::None)
        failure_ = DataFailure::Other;
    logStatementFailure(step, sql, message);
}

void ShopDatabase::writeFailed()
{
    // Only failures of the file or the disk reach the handler from a write. Others, such as a
    // constraint violation, go back to the caller alone.
    if (failure_ == DataFailure::Damaged || failure_ == DataFailure::DiskFull || failure_ == DataFailure::Io)
        reportFailure(failure_);
}

void ShopDatabase::reportFailure(DataFailure failure)
{
    failure_ = failure;
    if (failureHandler_ && failure != DataFailure::None)
        failureHandler_(failure);
}

qint64 ShopDatabase::lastInsertRowId() const { return isOpen() ? sqlite3_last_insert_rowid(file_.handle()) : 0; }
int ShopDatabase::changes() const { return isOpen() ? sqlite3_changes(file_.handle()) : 0; }

bool ShopDatabase::beginTransaction()
{
    if (inTransaction_ || !isOpen())
        return false;
    // IMMEDIATE takes the write lock at once, so a conflict with another writer shows up here and
    // not at the first change. Transactions do not nest: a second call returns false and leaves
    // the running one alone.
    if (!file_.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        failure_ = file_.failure();
        writeFailed();
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool ShopDatabase::commitTransaction()
{
    if (!inTransaction_)
        return false;
    if (!file_.exec(QStringLiteral("COMMIT"))) {
        // inTransaction_ stays true after a failed commit, so the caller can try again or roll
        // back, and close() still rolls back if neither happens.
        failure_ = file_.failure();
        writeFailed();
        return false;
    }
    inTransaction_ = false;
    return true;
}

bool ShopDatabase::rollbackTransaction()
{
    if (!inTransaction_)
        return false;
    // Cleared before the statement runs, so the flag is down even if ROLLBACK fails. SQLite ends a
    // transaction by itself after some errors, such as a full disk, and ROLLBACK then reports an
    // error.
    inTransaction_ = false;
    return file_.exec(QStringLiteral("ROLLBACK"));
}

// Offers the key of the last row in the given order plus one, "1" for an empty table, and empty
// text when a query fails. If the last row holds 7 but an older one holds 8, then 8 is taken; with
// 12 as the largest key, the answer is "13".
QString ShopDatabase::nextSerial(const QString& table, const QString& key, const QString& ordering)
{
    lastStatement_ = QStringLiteral("select %1 from %2 order by %3 desc limit 1").arg(key, table, ordering);
    const RecordCursor cursor = query(lastStatement_);
    if (cursor.failed())
        return {};
    if (cursor.isEOF())
        return QStringLiteral("1");
    const double next = cursor.value(0).toDouble() + 1;
    // Numbers need not rise with the rows (an older row may hold a larger one): a number already
    // taken gives way to the largest plus one, so the number offered can always be stored.
    const RecordCursor taken = query(QStringLiteral("select 1 from %1 where %2=? limit 1").arg(table, key), {next});
    if (taken.failed())
        return {};
    if (taken.isEOF())
        return numberText(next);
    const RecordCursor largest = query(QStringLiteral("select max(%1) from %2").arg(key, table));
    if (largest.failed())
        return {};
    return numberText(largest.value(0).toDouble() + 1);
}

WriteResult ShopDatabase::deleteWhere(const QString& table, const Condition& which, Rows expect)
{
    lastStatement_ = QStringLiteral("delete from ") + table + which.whereClause();
    return write(lastStatement_, which.values(), expect);
}

// Counts all matching rows, then fetches the first 100: a list of 250 gives a total of 250 and 100
// rows. A failed count is copied into the rows as well, so a caller looking only at the cursor
// still sees it.
PageLoad ShopDatabase::loadPage(const ListStatement& list)
{
    PageLoad page;
    lastStatement_ = list.select(QStringLiteral("count(*)"));
    const RecordCursor count = query(lastStatement_, list.values());
    page.total = count.value(0).toLongLong();
    pageTotal_ = page.total;
    pageRowCount = 0;
    if (count.failed()) {
        page.failure = count.failure();
        page.rows.failure_ = count.failure();
        return page;
    }
    lastStatement_ = list.sql() + QStringLiteral(" limit 100");
    page.rows = query(lastStatement_, list.values());
    page.failure = page.rows.failure();
    return page;
}

std::unique_ptr<RowStream> ShopDatabase::streamRows(const ListStatement& list)
{
    if (!isOpen() || list.isEmpty())
        return nullptr;
    // The list's own statement with the rowid in front: the same plan, so the same rows in the same order.
    const QString streamed = list.select(QStringLiteral("rowid, *")) + list.orderClause();
    sqlite3_stmt* stmt = prepareBound(streamed, list.values());
    if (!stmt) {
        reportFailure(failure_);
        return nullptr;
    }
    // The caller owns the stream, while streams_ holds only its plain address. That address must
    // be removed through forgetStream() before the stream is destroyed, or close() would call into
    // freed memory. No row has been stepped yet at this point.
    std::unique_ptr<RowStream> stream(new RowStream(*this, stmt, list.table, streamed));
    streams_.push_back(stream.get());
    error_.clear();
    return stream;
}

} // namespace qinghe
