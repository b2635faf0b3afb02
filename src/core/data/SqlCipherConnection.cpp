/*
 * Runs SQL on one SQLCipher file. query(), write() and stream() share prepareBound(), which
 * compiles a statement and binds its values; query() and write() finish the statement before they
 * return, while a stream keeps it open between slices. The connection lists its open streams so
 * that close() can end them before the file goes. Failures are kept in error_ and failure_, and
 * those that concern the data itself are also passed to reportFailure(). begin(), commit() and
 * rollback() track the transaction in inTransaction_.
 */
#include "data/SqlCipherConnection.h"

#include "data/DataLog.h"
#include "data/TextForms.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>

#include <algorithm>

namespace qinghe {

namespace {

// year(), month() and day() of a stored date-time text "YYYY-MM-DD ...", read straight from its bytes.
void datePart(sqlite3_context* context, int argc, sqlite3_value** argv, int part)
{
    // The text is fetched before its length because fetching may convert the value, which can
    // change the byte count. An SQL NULL gives a null pointer, so the length stays 0 and the
    // result is NULL.
    const unsigned char* text = argc == 1 ? sqlite3_value_text(argv[0]) : nullptr;
    const int length = text ? sqlite3_value_bytes(argv[0]) : 0;
    // Gives -1 at the first character that is not a digit, a value no run of digits can produce.
    // For "2024-03-15", digits(5, 2) reads '0' and '3' and gives 3.
    const auto digits = [text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // The length is tested first, which keeps the fixed positions below inside the text.
    if (length < 10 || text[4] != '-' || text[7] != '-') {
        sqlite3_result_null(context);
        return;
    }
    const int value = part == 0 ? digits(0, 4) : part == 1 ? digits(5, 2) : digits(8, 2);
    if (value < 0)
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, value);
}

void sqlYear(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 0); }
void sqlMonth(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 1); }
void sqlDay(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 2); }

bool bindAll(sqlite3_stmt* stmt, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        // SQLite numbers its parameters from 1, the list from 0.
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
                // SQLITE_TRANSIENT makes SQLite take its own copy during the call. The UTF-8 bytes
                // are a temporary that is gone at the end of this statement, long before the first
                // step reads them.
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
    // A surplus value already failed above, as its position is out of range. Missing ones would go
    // unnoticed, since SQLite treats an unbound parameter as NULL: three placeholders with two
    // values end here with false.
    return sqlite3_bind_parameter_count(stmt) == values.size();
}

// An expression such as COUNT(*) has no declared type, so SQLite gives null and the kind is Other.
// "INT" is looked for anywhere in the name, which covers INTEGER and BIGINT; the other names must
// match whole, so "VARCHAR(20)" is Other.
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

// The statement's columns, named and typed as declared; gives how many.
int setColumns(RecordCursor& cursor, sqlite3_stmt* statement)
{
    const int columns = sqlite3_column_count(statement);
    QStringList names;
    std::vector<RecordCursor::ColumnKind> kinds;
    for (int c = 0; c < columns; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(statement, c));
        kinds.push_back(kindOf(sqlite3_column_decltype(statement, c)));
    }
    cursor.setColumns(std::move(names), std::move(kinds));
    return columns;
}

void appendRow(RecordCursor& cursor, sqlite3_stmt* statement, int columns)
{
    for (int c = 0; c < columns; ++c) {
        // Goes by how this row's value is stored, not by the column's declared kind: SQLite lets
        // the two differ from row to row.
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
            cursor.addInteger(sqlite3_column_int64(statement, c));
            break;
        case SQLITE_FLOAT:
            cursor.addReal(sqlite3_column_double(statement, c));
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            // The byte count is asked for after the text pointer, so that it measures the UTF-8
            // form just fetched. It also carries texts that contain a NUL.
            cursor.addText(text, std::size_t(sqlite3_column_bytes(statement, c)));
            break;
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(statement, c);
            cursor.addBlob(blob, std::size_t(sqlite3_column_bytes(statement, c)));
            break;
        }
        default:
            cursor.addNull();
            break;
        }
    }
    cursor.endRow();
}

} // namespace

// A list's keys read from a statement that stays open between slices.
class SqlCipherRowStream final : public RowStream {
public:
    // Takes over the statement, which finish() finalizes. The connection must outlive the stream
    // or end it first, as close() does.
    SqlCipherRowStream(SqlCipherConnection& connection, sqlite3_stmt* statement, QString table, QString sql)
        : RowStream(std::move(table)), connection_(&connection), statement_(statement), sql_(std::move(sql))
    {
    }
    ~SqlCipherRowStream() override { finish({}); }

    bool atEnd() const override { return statement_ == nullptr; }

    // Appends to keys without clearing them. True means the slice went well, even when it added
    // nothing because the list had ended; false means the stream failed or was stopped.
    bool read(std::vector<qint64>& keys, std::size_t max, std::chrono::nanoseconds budget) override
    {
        if (!statement_)
            return !failed();
        // The clock is looked at only after a row, so a slice with a budget of zero still moves
        // one row on, provided max is not 0.
        const auto until = std::chrono::steady_clock::now() + budget;
        for (std::size_t n = 0; n < max; ++n) {
            const int rc = sqlite3_step(statement_);
            if (rc == SQLITE_DONE) {
                finish({});
                return true;
            }
            if (rc != SQLITE_ROW)
                return stepFailed(rc);
            keys.push_back(sqlite3_column_int64(statement_, 0));
            // A step of a search that matches few rows may scan many: look at the clock after each.
            if (std::chrono::steady_clock::now() >= until)
                break;
        }
        return true;
    }

    RecordCursor readRecords(std::size_t max) override
    {
        // A stream ended by close() keeps DataFailure::None as its kind. It is turned into Other
        // here so that the failed cursor carries a failure.
        if (!statement_)
            return failed() ? RecordCursor::failedWith(failure_ == DataFailure::None ? DataFailure::Other : failure_)
                            : RecordCursor();
        RecordCursor records;
        const int columns = setColumns(records, statement_);
        for (std::size_t n = 0; n < max; ++n) {
            const int rc = sqlite3_step(statement_);
            if (rc == SQLITE_DONE) {
                finish({});
                break;
            }
            if (rc != SQLITE_ROW) {
                // Rows already gathered in this slice are dropped: the caller gets a failed
                // cursor, not a partial one.
                stepFailed(rc);
                return RecordCursor::failedWith(failure_ == DataFailure::None ? DataFailure::Other : failure_);
            }
            appendRow(records, statement_, columns);
        }
        records.finished();
        return records;
    }

    // Finalizes the statement; a stream ended before its last row keeps `why` as its error.
    void finish(const QString& why, DataFailure kind = DataFailure::Other)
    {
        // A second call does nothing, as both pointers are cleared by the first; the destructor
        // relies on this after a normal end.
        if (statement_) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
            if (!why.isEmpty() && error_.isEmpty()) {
                error_ = why;
                failure_ = kind;
                logStatementFailure("stream", sql_, why);
                // None marks an end that is no fault of the data, such as close(): it is logged
                // but not reported.
                if (connection_ && kind != DataFailure::None)
                    connection_->reportFailure(kind);
            }
        }
        // The connection holds a plain pointer to this stream and must drop it before the stream
        // dies. Clearing connection_ also keeps a stream that outlives the connection from calling
        // into it.
        if (connection_) {
            connection_->forgetStream(this);
            connection_ = nullptr;
        }
    }

private:
    // A step that failed ends the stream. A stop asked for (interrupt()) is no failure of the data.
    bool stepFailed(int rc)
    {
        // Taken now because finish() finalizes the statement that leads to the handle.
        sqlite3* db = sqlite3_db_handle(statement_);
        if (rc == SQLITE_INTERRUPT) {
            // Set directly, with an empty reason passed to finish(), so that a stop is neither
            // logged nor reported yet still counts as an error for the reader.
            error_ = QStringLiteral("stopped");
            finish({});
            return false;
        }
        const DataFailure kind = failureOfEngineCode(rc, sqlite3_system_errno(db));
        // None would tell finish() not to report, so an engine error without a kind of its own
        // goes on as Other.
        finish(QString::fromUtf8(sqlite3_errmsg(db)), kind == DataFailure::None ? DataFailure::Other : kind);
        return false;
    }

    SqlCipherConnection* connection_;
    sqlite3_stmt* statement_;
    QString sql_;
};

SqlCipherConnection::~SqlCipherConnection() { close(); }

bool SqlCipherConnection::open(const QString& path, const QString& key, Access access, int cacheKiB)
{
    // Opening again first ends the streams and the transaction of the previous file.
    close();
    const auto mode = access == Access::ReadOnly ? SqlCipherFile::OpenMode::ReadOnly
                      : access == Access::Reader ? SqlCipherFile::OpenMode::Reader
                                                 : SqlCipherFile::OpenMode::ExistingOnly;
    if (!file_.open(path, key, mode, cacheKiB)) {
        error_ = file_.errorText();
        failure_ = file_.failure();
        return false;
    }
    succeeded();
    return true;
}

bool SqlCipherConnection::addDateFunctions()
{
    sqlite3* db = file_.handle();
    // Deterministic tells SQLite that equal arguments give equal results, so it may call the
    // function less often.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return db && sqlite3_create_function(db, "year", 1, flags, nullptr, sqlYear, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "month", 1, flags, nullptr, sqlMonth, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "day", 1, flags, nullptr, sqlDay, nullptr, nullptr) == SQLITE_OK;
}

void SqlCipherConnection::close()
{
    // A list still being read cannot outlive the connection it reads on.
    const std::vector<SqlCipherRowStream*> open = streams_;
    for (SqlCipherRowStream* stream : open)
        stream->finish(QStringLiteral("the database was closed while the list was read"), DataFailure::None);
    if (inTransaction_)
        rollback();
    file_.close();
}

void SqlCipherConnection::succeeded()
{
    error_.clear();
    failure_ = DataFailure::None;
}

RecordCursor SqlCipherConnection::query(const QString& sql, const QVariantList& values)
{
    if (!isOpen())
        return RecordCursor::failedWith(DataFailure::Other);
    sqlite3_stmt* stmt = prepareBound(sql, values);
    if (!stmt) {
        reportFailure(failure_);
        return RecordCursor::failedWith(failure_);
    }
    RecordCursor cursor;
    const int columns = setColumns(cursor, stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        appendRow(cursor, stmt, columns);
    if (rc != SQLITE_DONE) {
        // The message is read before the statement is finalized and the failure reported, while
        // the failed step is still the latest call on the handle.
        fail("step", sql, QString::fromUtf8(sqlite3_errmsg(file_.handle())));
        sqlite3_finalize(stmt);
        reportFailure(failure_);
        return RecordCursor::failedWith(failure_);
    }
    sqlite3_finalize(stmt);
    succeeded();
    cursor.finished();
    return cursor;
}

WriteResult SqlCipherConnection::write(const QString& sql, const QVariantList& values, Rows expect)
{
    if (!isOpen())
        return WriteResult::failedWith(DataFailure::Other);
    sqlite3_stmt* stmt = prepareBound(sql, values);
    if (!stmt) {
        writeFailed();
        return WriteResult::failedWith(failure_);
    }
    int rc;
    // Rows a statement may return, as with RETURNING, are skipped; it has to be stepped to its end
    // to be complete.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        // The message is kept for a refusal too. The mask below reduces an extended code to its
        // basic one: a unique key gives 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. A NOT NULL
        // column (1299) comes to 19 as well.
        fail("step", sql, QString::fromUtf8(sqlite3_errmsg(file_.handle())));
        // A unique key turned the row away: the same answer as a guard in the statement.
        if ((rc & 0xff) == SQLITE_CONSTRAINT)
            return WriteResult::refusal();
        writeFailed();
        return WriteResult::failedWith(failure_);
    }
    succeeded();
    // Counts the rows the statement changed itself, without those changed by triggers.
    const long long rows = sqlite3_changes(file_.handle());
    const bool expected =
        expect == Rows::Any || (expect == Rows::AtLeastOne && rows >= 1) || (expect == Rows::ExactlyOne && rows == 1);
    // With ExactlyOne, 0 rows and 3 rows are both refusals that carry their count. Nothing is
    // undone here: to take back the 3 changed rows the caller needs a transaction and rollback().
    return expected ? WriteResult::written(rows) : WriteResult::refusal(rows);
}

std::unique_ptr<RowStream> SqlCipherConnection::stream(const QString& sql, const QVariantList& values,
                                                       const QString& table)
{
    if (!isOpen())
        return nullptr;
    sqlite3_stmt* stmt = prepareBound(sql, values);
    if (!stmt) {
        reportFailure(failure_);
        return nullptr;
    }
    // The caller owns the stream; streams_ only notes it until finish() takes it off the list.
    auto stream = std::make_unique<SqlCipherRowStream>(*this, stmt, table, sql);
    streams_.push_back(stream.get());
    succeeded();
    return stream;
}

std::unique_ptr<RowStream> SqlCipherConnection::streamRecords(const QString& sql, const QVariantList& values,
                                                              const QString& table)
{
    // One statement serves both: keys are its first column, records all of them.
    return stream(sql, values, table);
}

void SqlCipherConnection::interrupt()
{
    // Stops whatever statement is running on this connection, so a query() or write() in progress
    // fails too, not just a stream.
    if (sqlite3* db = file_.handle())
        sqlite3_interrupt(db);
}

void SqlCipherConnection::forgetStream(SqlCipherRowStream* stream) { std::erase(streams_, stream); }

sqlite3_stmt* SqlCipherConnection::prepareBound(const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* stmt = nullptr;
    // SQL that is blank or only a comment compiles without error but gives no statement, hence the
    // second test. Finalizing a null statement below does nothing.
    if (sqlite3_prepare_v2(file_.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        fail("prepare", sql, QString::fromUtf8(sqlite3_errmsg(file_.handle())));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!bindAll(stmt, values)) {
        fail("bind", sql, QStringLiteral("bound values do not match the statement"));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

void SqlCipherConnection::fail(const char* step, const QString& sql, const QString& message)
{
    error_ = message;
    failure_ = file_.engineFailure();
    // A mismatch of bound values need not leave an engine error behind; Other keeps a failed call
    // from looking like a success.
    if (failure_ == DataFailure::None)
        failure_ = DataFailure::Other;
    logStatementFailure(step, sql, message);
}

void SqlCipherConnection::writeFailed()
{
    // Only a damaged file, a full disk or an I/O error is reported from a write. Other kinds reach
    // the caller through the result, whereas query() and stream() report whichever kind they meet.
    if (failure_ == DataFailure::Damaged || failure_ == DataFailure::DiskFull || failure_ == DataFailure::Io)
        reportFailure(failure_);
}

// The key belongs to the connection's latest successful insert into whichever table, so read it
// before the next insert.
qint64 SqlCipherConnection::lastInsertKey() const { return isOpen() ? sqlite3_last_insert_rowid(file_.handle()) : 0; }

bool SqlCipherConnection::begin()
{
    if (inTransaction_ || !isOpen())
        return false;
    // IMMEDIATE takes the write lock at once, so a clash with another writer shows here and not at
    // the first write inside the transaction.
    if (!file_.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error_ = file_.errorText();
        failure_ = file_.failure();
        writeFailed();
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool SqlCipherConnection::commit()
{
    if (!inTransaction_)
        return false;
    if (!file_.exec(QStringLiteral("COMMIT"))) {
        // inTransaction_ stays true after a failed COMMIT, since SQLite can keep the transaction
        // open, as when the file is busy. The caller can then try again or call rollback().
        error_ = file_.errorText();
        failure_ = file_.failure();
        writeFailed();
        return false;
    }
    inTransaction_ = false;
    return true;
}

bool SqlCipherConnection::rollback()
{
    if (!inTransaction_)
        return false;
    // Cleared whatever ROLLBACK answers: after some errors, such as a full disk, SQLite may have
    // rolled back by itself, and the command then fails with no transaction left.
    inTransaction_ = false;
    return file_.exec(QStringLiteral("ROLLBACK"));
}

int SqlCipherConnection::schemaVersion()
{
    const QString version = file_.scalar(QStringLiteral("PRAGMA user_version"));
    // toInt() gives 0 for text it cannot read, and 0 is also the version of a file that had none
    // set; failure_ is what tells a failed read from that.
    failure_ = file_.failure();
    return version.toInt();
}

bool SqlCipherConnection::applySchemaStep(const QString& statements, int newVersion)
{
    // A BEGIN inside an open transaction fails, and the ROLLBACK below would then throw away the
    // caller's own changes.
    if (inTransaction_)
        return false;
    // The version is set in the same transaction as the change, so they take effect together: if
    // the step to version 5 fails halfway, the file is still at 4 and the step can run again.
    if (!file_.exec(
            QStringLiteral("BEGIN IMMEDIATE; %1; PRAGMA user_version = %2; COMMIT").arg(statements).arg(newVersion))) {
        error_ = file_.errorText();
        failure_ = file_.failure();
        // An error partway leaves the transaction open, so it is ended here; the reason is copied
        // first, before another command runs on the file.
        file_.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

} // namespace qinghe
