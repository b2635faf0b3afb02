#pragma once

#include "data/Condition.h"
#include "data/ListStatement.h"
#include "data/ReaderPool.h"
#include "data/RecordCursor.h"
#include "data/RowStream.h"
#include "data/ServerAddress.h"
#include "data/SqlCipherConnection.h"
#include "data/WriteResult.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace qinghe {

// The first page of a list: the count of every matching row and at most 100 rows in order.
// A page whose count or rows could not be read says so instead of a count.
struct PageLoad {
    qint64 total = 0;
    RecordCursor rows;
    DataFailure failure = DataFailure::None;
    bool failed() const { return failure != DataFailure::None; }
    QString countLabel() const { return failed() ? unreadFigureText() : QStringLiteral("共有%1条数据").arg(total); }
};

// The one long-lived connection to the shop database: the database file of ShopFolder, or a database on a
// PostgreSQL server. Every value from the user or from a stored row is bound as a parameter ("?");
// statement texts hold only names, fixed texts, and numbers and dates the program computes.
class ShopDatabase {
public:
    ShopDatabase();
    ~ShopDatabase();
    ShopDatabase(const ShopDatabase&) = delete;
    ShopDatabase& operator=(const ShopDatabase&) = delete;

    enum class Access { ReadWrite, ReadOnly };
    // Opens an existing file only; a missing, damaged or wrongly keyed file fails (failure() says
    // why). ReadOnly writes nothing at all: a shop that needs a schema step is opened as it is,
    // and schemaStepsPending() tells how many.
    bool open(const QString& path, const QString& key, Access access = Access::ReadWrite);
    // The shop's database on a server; it must hold the shop's tables (see create()). A server on
    // another computer is refused without TLS.
    bool open(const ServerAddress& server, Access access = Access::ReadWrite);
    void close();
    bool isOpen() const { return connection_->isOpen(); }
    Engine engine() const { return connection_->engine(); }
    // The engine's message for the last statement that failed; empty after one that succeeded.
    QString errorText() const { return error_; }
    // The kind of the last failure: of open(), or of the last statement that failed.
    DataFailure failure() const { return failure_; }
    int schemaStepsPending() const { return schemaStepsPending_; }
    // Hears every failed read, and every write that failed for damage, a full disk or an I/O error
    // (a write refused for its values is its caller's to word). The engine's text is logged already.
    void setFailureHandler(std::function<void(DataFailure)> handler) { failureHandler_ = std::move(handler); }
    void reportFailure(DataFailure failure);

    // Creates a new database file with every table, for installation only.
    static bool create(const QString& path, const QString& key, QString* error);
    // Lays out every table in an empty database of a server (it refuses one that holds the shop's
    // tables already); the pg_trgm extension is made when the role may, otherwise the error says
    // what the server's administrator must run.
    static bool create(const ServerAddress& server, QString* error);
    // Every statement of that layout at the current schema version, without the extension.
    static QString serverLayout();

    // A failing statement gives a cursor without rows that is failed(); the failure handler hears it.
    RecordCursor query(const QString& sql, const QVariantList& values = {});
    // Every write of the shop's data: an insert, update or delete that must change the rows it
    // expects to have done its work. A row refused by a key of the schema is a refusal, not a failure.
    WriteResult write(const QString& sql, const QVariantList& values = {}, Rows expect = Rows::Any);
    // Every column of one stored row of a table; no row when it is gone.
    RecordCursor rowById(const QString& table, qint64 rowId);
    qint64 lastInsertRowId() const;

    // One level deep: a nested begin fails.
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const { return connection_->inTransaction(); }
    // For the rest of the open transaction, another counter asking for the same name waits until this
    // one ends: a check and the write it allows (a voucher number not yet used) then see each other.
    // Nothing to wait for on a file shop, which one program holds.
    bool holdName(const QString& name);
    // How many statements so far met another counter holding the same rows (DataFailure::Busy), and how
    // many transactions were committed: retryWhenBusy() tells from them whether to run its work again.
    quint64 busyCount() const { return busyCount_; }
    quint64 commitCount() const { return commitCount_; }

    // The key column of the row with the largest running number, plus one, or when that number is
    // taken the largest key plus one; "1" on an empty table, empty text when the table cannot be read.
    QString nextSerial(const QString& table, const QString& key, const QString& ordering);
    // Stores a new record under `number` by `insert`, or, when another counter took that number since it
    // was offered, under the next free one (nextSerial), a few times over. Gives the number the record
    // was stored under; empty when it was not stored (refused for another reason, or a failure).
    QString insertNumbered(const QString& table, const QString& key, const QString& ordering, QString number,
                           const std::function<WriteResult(const QString& number)>& insert);
    // The rows of the table the condition selects; an empty condition empties the table.
    WriteResult deleteWhere(const QString& table, const Condition& which, Rows expect = Rows::Any);
    // The count of every row of the list and its first 100 rows.
    PageLoad loadPage(const ListStatement& list);
    // The list's rows in its order, a slice at a time; null when the statement fails to start (the
    // failure handler has heard why) or the database is closed.
    std::unique_ptr<RowStream> streamRows(const ListStatement& list);
    // Every column of the list's rows, the row's key first, in its order, a slice at a time
    // (RowStream::readRecords); null as for streamRows.
    std::unique_ptr<RowStream> streamRecords(const ListStatement& list);

    // Connections of their own to the same shop, for reading lists on other threads: they write
    // nothing and see what this one commits. Null while the database is closed; closing it closes
    // them (see ReaderPool).
    std::shared_ptr<ReaderPool> readers() const { return readers_; }

    QString lastStatement() const { return lastStatement_; }
    qint64 pageTotal() const { return pageTotal_; }
    int pageRowCount = 0;

    bool integrityCheck(QString* report = nullptr) { return connection_->integrityCheck(report); }
    // The version of the tables' layout the database holds (schema steps pending included).
    int schemaVersion() { return connection_->schemaVersion(); }
    // The file underneath, for what only the file engine does (compaction, page-read progress); on a
    // server a file that is not open.
    SqlCipherFile& file() { return fileConnection_ ? fileConnection_->file() : noFile_; }

    // The server session the shop's writes go through (0 on a file): what it announces is this
    // counter's own doing.
    int serverSession() const;

    // Tests use this to make the n-th following write fail, to prove rollbacks.
    void failExecuteAfter(int successes) { failAfter_ = successes; }

private:
    bool prepareConnection(Access access);
    // The list's keys, or with `records` its whole records, a slice at a time.
    std::unique_ptr<RowStream> openStream(const ListStatement& list, bool records);
    // Opens `connection` (already made) as the engine; keeps its failure when it does not open.
    bool openOn(std::unique_ptr<Connection> connection, bool opened, Access access);
    // Keeps the connection's word on the last statement, for errorText() and failure().
    void keepOutcome();
    std::unique_ptr<Connection> connection_;
    SqlCipherConnection* fileConnection_ = nullptr; // connection_ when the shop is a file
    SqlCipherFile noFile_;
    std::shared_ptr<ReaderPool> readers_;
    QString error_;
    DataFailure failure_ = DataFailure::None;
    int schemaStepsPending_ = 0;
    std::function<void(DataFailure)> failureHandler_;
    QString lastStatement_;
    qint64 pageTotal_ = 0;
    int failAfter_ = -1;
    quint64 busyCount_ = 0;
    quint64 commitCount_ = 0;
};

// Rolls the transaction back unless commit() succeeded.
class TransactionGuard {
public:
    explicit TransactionGuard(ShopDatabase& db) : db_(db), active_(db.beginTransaction()) {}
    ~TransactionGuard()
    {
        if (active_)
            db_.rollbackTransaction();
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    bool started() const { return active_; }
    bool commit()
    {
        if (!active_ || !db_.commitTransaction())
            return false;
        active_ = false;
        return true;
    }

private:
    ShopDatabase& db_;
    bool active_;
};

} // namespace qinghe
