/*
 * Puts one interface over a shop's data, whether it lies in a SQLCipher file or on a PostgreSQL
 * server. Both open() overloads make a connection and pass it to openOn(), which installs it and
 * has prepareConnection() check the version and run the schema steps; a pool of reader connections
 * follows. Single statements go through query() and write(), which keep the connection's outcome
 * in error_ and failure_, and numbering, deletion and paging are built on those two. Streams go to
 * the connection directly but keep their outcome the same way.
 */
#include "data/ShopDatabase.h"

#include "data/DataLog.h"
#include "data/PgConnection.h"
#include "data/PgSchema.h"
#include "data/Schema.h"
#include "data/SchemaKeys.h"
#include "data/SchemaSteps.h"
#include "data/TextForms.h"

namespace qinghe {

namespace {

constexpr int kCacheKiB = 64 * 1024; // the whole working set of a shop's ten years stays in memory
// A search's own connection keeps what an index search reads warm, not the whole shop a second time.
constexpr int kReaderCacheKiB = 32 * 1024;

} // namespace

// A file connection that is not yet open stands in from the start, so connection_ is not null and
// isOpen(), engine() or close() can be called before open().
ShopDatabase::ShopDatabase()
{
    auto file = std::make_unique<SqlCipherConnection>();
    fileConnection_ = file.get();
    connection_ = std::move(file);
    connection_->setFailureHandler([this](DataFailure failure) { reportFailure(failure); });
}

ShopDatabase::~ShopDatabase() { close(); }

bool ShopDatabase::open(const QString& path, const QString& key, Access access)
{
    close();
    auto file = std::make_unique<SqlCipherConnection>();
    const auto mode =
        access == Access::ReadOnly ? SqlCipherConnection::Access::ReadOnly : SqlCipherConnection::Access::ReadWrite;
    const bool opened = file->open(path, key, mode, kCacheKiB);
    if (!openOn(std::move(file), opened, access))
        return false;
    // The pool is made only once the main connection is ready, so readers() stays null after a
    // failed open. The lambda holds its own copies of path and key because it may run after this
    // call has returned. SQLite registers functions per connection, so each reader has to add the
    // date functions for itself.
    readers_ = std::make_shared<ReaderPool>([path, key](QString* error) -> std::unique_ptr<Connection> {
        auto reader = std::make_unique<SqlCipherConnection>();
        if (reader->open(path, key, SqlCipherConnection::Access::Reader, kReaderCacheKiB) && reader->addDateFunctions())
            return reader;
        if (error)
            *error = reader->errorText();
        return nullptr;
    });
    return true;
}

bool ShopDatabase::open(const ServerAddress& server, Access access)
{
    close();
    auto pg = std::make_unique<PgConnection>();
    const bool opened =
        pg->open(server, access == Access::ReadOnly ? PgConnection::Access::ReadOnly : PgConnection::Access::ReadWrite);
    if (!openOn(std::move(pg), opened, access))
        return false;
    // Each reader is a session of its own, opened read-only even when the main connection may
    // write.
    readers_ = std::make_shared<ReaderPool>([server](QString* error) -> std::unique_ptr<Connection> {
        auto reader = std::make_unique<PgConnection>();
        if (reader->open(server, PgConnection::Access::ReadOnly))
            return reader;
        if (error)
            *error = reader->errorText();
        return nullptr;
    });
    return true;
}

bool ShopDatabase::openOn(std::unique_ptr<Connection> connection, bool opened, Access access)
{
    // The connection is installed before its result is looked at, since prepareConnection() and
    // the duplicate search it starts work through the members. When opening fails it is closed but
    // kept, so connection_ still points to an object that can be asked for its state.
    connection_ = std::move(connection);
    // Null for a server connection; prepareConnection() and file() tell the two engines apart by
    // it.
    fileConnection_ = dynamic_cast<SqlCipherConnection*>(connection_.get());
    connection_->setFailureHandler([this](DataFailure failure) { reportFailure(failure); });
    failure_ = DataFailure::None;
    schemaStepsPending_ = 0;
    if (!opened) {
        error_ = connection_->errorText();
        failure_ = connection_->failure();
        connection_->close();
        return false;
    }
    if (!prepareConnection(access)) {
        if (error_.isEmpty())
            error_ = connection_->errorText();
        // When the connection itself reports no failure, the checks in prepareConnection() turned
        // the shop down, for instance for a schema version of 0, and that counts as damaged.
        failure_ = connection_->failure() != DataFailure::None ? connection_->failure() : DataFailure::Damaged;
        connection_->close();
        return false;
    }
    return true;
}

bool ShopDatabase::prepareConnection(Access access)
{
    if (fileConnection_ && !fileConnection_->addDateFunctions())
        return false;
    // A file (or a database) without our tables is not a shop database.
    const int version = connection_->schemaVersion();
    // A version above the current one is refused as well, because this program has no steps that
    // describe such a layout.
    if (version < 1 || version > currentSchemaVersion()) {
        error_ = QStringLiteral("not a shop database (schema version %1)").arg(version);
        return false;
    }
    if (access == Access::ReadOnly) {
        // With a stored version of 5 and a current one of 7, two steps are reported as pending and
        // neither is run.
        schemaStepsPending_ = currentSchemaVersion() - version;
        return true;
    }
    // A shop made by an earlier version of the program gets the later steps, each in its own transaction.
    for (int from = version; from < currentSchemaVersion(); ++from) {
        // Versions count from 1 and the list from 0: a shop at version 3 takes entry 2 next, which
        // brings it to version 4.
        const SchemaStep& step = schemaSteps()[size_t(from - 1)];
        if (step.addsUniqueKeys) {
            // Unique keys cannot be built over duplicate rows, so the step is held back and the
            // shop still opens, at its older version. The steps after it wait too, because they
            // apply in order: stopping at version 4 of 7 leaves three pending.
            const DuplicateKeys duplicates = findDuplicateKeys(*this, 1);
            if (duplicates.failed)
                return false;
            if (!duplicates.found.isEmpty()) {
                qCWarning(dataLog).noquote()
                    << "schema step" << from + 1
                    << "waits for duplicates to be resolved:" << duplicates.found.join(QStringLiteral("; "));
                schemaStepsPending_ = currentSchemaVersion() - from;
                return true;
            }
        }
        if (!connection_->applySchemaStep(step.text(engine()), from + 1))
            return false;
    }
    return true;
}

void ShopDatabase::close()
{
    // The pool is closed explicitly because others may share it through readers(); dropping this
    // pointer alone would leave their connections open.
    if (readers_) {
        readers_->close();
        readers_.reset();
    }
    connection_->close();
}

bool ShopDatabase::create(const QString& path, const QString& key, QString* error)
{
    // A new file gets the base tables, then every step in order, and the current version number as
    // the last statement.
    QString sql = QString::fromUtf8(schemaSql());
    for (const SchemaStep& step : schemaSteps())
        sql += QStringLiteral(";\n") + step.text(Engine::File);
    return SqlCipherFile::create(
        path, key, sql + QStringLiteral(";\nPRAGMA user_version = %1").arg(currentSchemaVersion()), error);
}

bool ShopDatabase::create(const ServerAddress& server, QString* error)
{
    PgConnection pg;
    // An empty reason means the engine refused and its own text is used. The result is always
    // false, so a caller can return it directly.
    const auto failed = [&pg, error](const QString& why) {
        if (error)
            *error = why.isEmpty() ? pg.errorText() : why;
        return false;
    };
    if (!pg.open(server))
        return failed({});
    // A database that holds the shop's tables already is never laid out again.
    const RecordCursor held = pg.query(QStringLiteral("select count(*) from pg_catalog.pg_tables where "
                                                      "schemaname = current_schema() and tablename = ?"),
                                       {PgSchema::versionTable});
    if (held.failed())
        return failed({});
    if (held.value(0).toLongLong() > 0)
        return failed(QStringLiteral("数据库 %1 中已有本程序的数据表。").arg(server.database));
    // Trusted since PostgreSQL 13: the database's owner may make it. A role that may not is told
    // what to ask of the administrator.
    const RecordCursor trigrams =
        pg.query(QStringLiteral("select count(*) from pg_catalog.pg_extension where extname = 'pg_trgm'"));
    if (trigrams.failed())
        return failed({});
    // The extension is looked for first, so a role that may not create it can still go on where it
    // exists already.
    if (trigrams.value(0).toLongLong() == 0 && !pg.executeScript(PgSchema::extensionStatement()))
        return failed(PgSchema::extensionMissingMessage(server.database) + u'\n' + pg.errorText());
    return pg.executeScript(serverLayout()) || failed({});
}

QString ShopDatabase::serverLayout()
{
    // The steps build on the base statements and so must follow them in order. The closing UPDATE
    // adds no row, so it relies on the base statements having put one into the version table.
    QString sql = PgSchema::baseStatements();
    for (const SchemaStep& step : schemaSteps())
        sql += QStringLiteral(";\n") + step.text(Engine::Server);
    return sql + QStringLiteral(";\nUPDATE %1 SET version = %2").arg(PgSchema::versionTable).arg(currentSchemaVersion());
}

void ShopDatabase::reportFailure(DataFailure failure)
{
    // The kind is kept even when no handler is set; None changes the field without calling the
    // handler.
    failure_ = failure;
    if (failureHandler_ && failure != DataFailure::None)
        failureHandler_(failure);
}

void ShopDatabase::keepOutcome()
{
    // Text and kind are copied together so that they belong to the same statement. Busy outcomes
    // are counted here, so they are noticed even when the caller ignores the result.
    error_ = connection_->errorText();
    failure_ = connection_->failure();
    if (failure_ == DataFailure::Busy)
        ++busyCount_;
}

RecordCursor ShopDatabase::query(const QString& sql, const QVariantList& values)
{
    RecordCursor rows = connection_->query(sql, values);
    keepOutcome();
    return rows;
}

WriteResult ShopDatabase::write(const QString& sql, const QVariantList& values, Rows expect)
{
    if (!isOpen())
        return WriteResult::failedWith(DataFailure::Other);
    // The counter is -1 when switched off. Set to 2, it lets two writes through (2 to 1, 1 to 0),
    // makes the third fail without reaching the engine, and switches itself off again. A write on
    // a closed database returns earlier and does not count.
    if (failAfter_ == 0) {
        failAfter_ = -1;
        logStatementFailure("execute", sql, QStringLiteral("injected failure"));
        error_ = QStringLiteral("injected failure");
        failure_ = DataFailure::Other;
        return WriteResult::failedWith(DataFailure::Other);
    }
    if (failAfter_ > 0)
        --failAfter_;
    const WriteResult result = connection_->write(sql, values, expect);
    keepOutcome();
    return result;
}

int ShopDatabase::serverSession() const
{
    const auto* pg = dynamic_cast<const PgConnection*>(connection_.get());
    return pg ? pg->backendPid() : 0;
}

qint64 ShopDatabase::lastInsertRowId() const { return connection_->lastInsertKey(); }

RecordCursor ShopDatabase::rowById(const QString& table, qint64 rowId)
{
    return query(QStringLiteral("select * from %1 where rowid=?").arg(table), {rowId});
}

bool ShopDatabase::beginTransaction()
{
    // Only a failed begin touches error_ and failure_; after a successful one they still describe
    // the statement before it. commitTransaction() does the same.
    const bool begun = connection_->begin();
    if (!begun)
        keepOutcome();
    return begun;
}

bool ShopDatabase::commitTransaction()
{
    const bool committed = connection_->commit();
    if (!committed)
        keepOutcome();
    else
        ++commitCount_;
    return committed;
}

bool ShopDatabase::holdName(const QString& name)
{
    if (engine() != Engine::Server)
        return true;
    // The lock lasts until the transaction ends. Outside one it would be released as soon as the
    // statement finished and protect nothing, so the call is refused.
    if (!inTransaction())
        return false;
    // The lock function returns void, so its single row is counted to give the cursor an ordinary
    // number. The name is hashed to the 64-bit key such locks take; two names with the same hash
    // would merely wait for each other.
    return !query(QStringLiteral("select count(*) from (select pg_advisory_xact_lock(hashtextextended(?, 0))) held"),
                  {name})
                .failed();
}

bool ShopDatabase::rollbackTransaction() { return connection_->rollback(); }

QString ShopDatabase::nextSerial(const QString& table, const QString& key, const QString& ordering)
{
    // The ordering decides which row counts as the last one, and that need not be the row with the
    // largest key.
    lastStatement_ = QStringLiteral("select %1 from %2 order by %3 desc limit 1").arg(key, table, ordering);
    const RecordCursor cursor = query(lastStatement_);
    if (cursor.failed())
        return {};
    if (cursor.isEOF())
        return QStringLiteral("1");
    // If the last row holds 12, then 13 is offered. If 13 is taken and the largest key is 20, the
    // result is 21.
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

QString ShopDatabase::insertNumbered(const QString& table, const QString& key, const QString& ordering, QString number,
                                     const std::function<WriteResult(const QString& number)>& insert)
{
    // nextSerial() gives empty text when the table cannot be read, so a number that was never
    // found ends here before a transaction is begun.
    if (number.isEmpty())
        return {};
    // Counters registering at the same moment take their turns (on a server shop), so the one that
    // lost a number is not beaten to the next one as well; the turn lasts to the end of the transaction.
    const bool own = !inTransaction();
    // A transaction is begun only when the caller has none. Inside the caller's transaction,
    // finish() neither commits nor rolls back and leaves both to the caller.
    if (own && !beginTransaction())
        return {};
    // Every exit after the begin goes through here, so a transaction begun above does not stay
    // open. A failed commit also gives empty text, since the record was not kept.
    const auto finish = [&](const QString& stored) {
        if (own && (stored.isEmpty() || !commitTransaction())) {
            rollbackTransaction();
            return QString();
        }
        return stored;
    };
    if (!holdName(table + QStringLiteral(".") + key))
        return finish({});
    constexpr int kAttempts = 8; // numbers written meanwhile by a program that does not take turns
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const WriteResult stored = insert(number);
        if (stored)
            return finish(number);
        // A failure ends the attempts at once, while a refusal goes on to find out whether the
        // number was the cause.
        if (stored.failed())
            return finish({});
        // Refused: a number taken meanwhile gives way to the next; one free again (its record deleted
        // just now) is tried again; any other refusal stays one, attempt after attempt.
        const std::optional<qint64> whole = parseWholeNumber(number);
        // A whole number is bound as an integer and anything else as text, so keys that are not
        // plain numbers can be looked up too.
        const QVariant bound = whole ? QVariant(qlonglong(*whole)) : QVariant(number);
        const RecordCursor taken =
            query(QStringLiteral("select 1 from %1 where %2=? limit 1").arg(table, key), {bound});
        if (taken.failed())
            return finish({});
        if (taken.isEOF())
            continue;
        // The same number again when its record was deleted in between.
        const QString next = nextSerial(table, key, ordering);
        if (next.isEmpty())
            return finish({});
        // If 7 was offered but another counter has stored it as the latest row, nextSerial() gives
        // 8 and the next round inserts that. The caller's copy stays at 7, so the return value
        // must be used as the record's number.
        number = next;
    }
    // Reached after eight refusals in a row; nothing is stored, and a transaction begun here is
    // rolled back.
    return finish({});
}

WriteResult ShopDatabase::deleteWhere(const QString& table, const Condition& which, Rows expect)
{
    // The clause and the bound values come from the same condition, so they have to be passed on
    // together.
    lastStatement_ = QStringLiteral("delete from ") + table + which.whereClause();
    return write(lastStatement_, which.values(), expect);
}

PageLoad ShopDatabase::loadPage(const ListStatement& list)
{
    PageLoad page;
    // The count runs first, and a failure there ends the load: the page then carries that failure
    // in both failure and rows, and no rows are asked for. With 250 matching rows, total is 250
    // while rows holds at most 100.
    lastStatement_ = list.select(QStringLiteral("count(*)"));
    const RecordCursor count = query(lastStatement_, list.values());
    page.total = count.value(0).toLongLong();
    pageTotal_ = page.total;
    pageRowCount = 0;
    if (count.failed()) {
        page.failure = count.failure();
        page.rows = RecordCursor::failedWith(count.failure());
        return page;
    }
    lastStatement_ = list.sql() + QStringLiteral(" limit 100");
    page.rows = query(lastStatement_, list.values());
    page.failure = page.rows.failure();
    return page;
}

std::unique_ptr<RowStream> ShopDatabase::streamRows(const ListStatement& list) { return openStream(list, false); }

std::unique_ptr<RowStream> ShopDatabase::streamRecords(const ListStatement& list) { return openStream(list, true); }

std::unique_ptr<RowStream> ShopDatabase::openStream(const ListStatement& list, bool records)
{
    // A closed database or an empty list gives null without asking the connection, so errorText()
    // and failure() keep what they held before.
    if (!isOpen() || list.isEmpty())
        return nullptr;
    std::unique_ptr<RowStream> stream = records ? connection_->streamRecords(list.keyedSql(), list.values(), list.table)
                                                : connection_->stream(list.keyedSql(), list.values(), list.table);
    // The outcome is kept whether or not the stream started, so after a null stream errorText()
    // and failure() tell about this statement.
    keepOutcome();
    return stream;
}

} // namespace qinghe
