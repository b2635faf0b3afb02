#pragma once

#include "data/RecordCursor.h"
#include "data/RowStream.h"
#include "data/SqlCipherFile.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace qinghe {

// The first page of a list: the count of every matching row and at most 100 rows in order.
// A page whose count or rows could not be read says so instead of a count.
struct PageLoad {
    qint64 total = 0;
    RecordCursor rows;
    DataFailure failure = DataFailure::None;
    bool failed() const { return failure != DataFailure::None; }
    QString countLabel() const
    {
        return failed() ? unreadFigureText() : QStringLiteral("共有%1条数据").arg(total);
    }
};

// The one long-lived connection to the shop database (the database file of ShopFolder). Every value from the user or
// from a stored row is bound as a parameter ("?"); statement texts hold only names, fixed texts,
// and numbers and dates the program computes.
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
    void close();
    bool isOpen() const { return file_.isOpen(); }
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

    // A failing statement gives a cursor without rows that is failed(); the failure handler hears it.
    RecordCursor query(const QString& sql, const QVariantList& values = {});
    bool execute(const QString& sql, const QVariantList& values = {});
    // A write that must change exactly one row: false when it failed or changed none (the row is gone,
    // or a guard in the statement refused it).
    bool executeOne(const QString& sql, const QVariantList& values = {});
    // The rows a list statement "select * from <table> …" selects, in its order, a slice at a time;
    // null (after logging why) when the statement fails to start or is not of that form.
    std::unique_ptr<RowStream> streamRows(const QString& sql, const QVariantList& values = {});
    // Every column of one stored row of a table; no row when it is gone.
    RecordCursor rowById(const QString& table, qint64 rowId);
    // The table a list statement "select * from <table> …" reads; empty for any other statement.
    static QString listedTable(const QString& sql);
    qint64 lastInsertRowId() const;
    int changes() const;

    // One level deep: a nested begin fails.
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const { return inTransaction_; }

    // The key column of the row with the largest running number, plus one, or when that number is
    // taken the largest key plus one; "1" on an empty table, empty text when the table cannot be read.
    QString nextSerial(const QString& table, const QString& key, const QString& ordering);
    bool deleteWhere(const QString& table, const QString& condition, const QVariantList& values = {});
    // Counts the matching rows and reads the first 100 of them in the given order ("order by ...").
    PageLoad loadPage(const QString& table, const QString& condition, const QVariantList& values,
                      const QString& ordering);

    QString lastStatement() const { return lastStatement_; }
    qint64 pageTotal() const { return pageTotal_; }
    int pageRowCount = 0;

    bool integrityCheck(QString* report = nullptr) { return file_.integrityCheck(report); }
    SqlCipherFile& file() { return file_; }

    // Tests use this to make the n-th following execute() fail, to prove rollbacks.
    void failExecuteAfter(int successes) { failAfter_ = successes; }

private:
    friend class RowStream;
    void forgetStream(RowStream* stream);
    bool prepareConnection(Access access);
    // Keeps the kind of the engine's last error and tells the handler, for a failed write.
    void writeFailed();
    // A prepared statement, or null after logging why not.
    sqlite3_stmt* prepare(const QString& sql);
    // Prepared with the values bound, or null after logging why not.
    sqlite3_stmt* prepareBound(const QString& sql, const QVariantList& values);
    // Keeps the engine's message for errorText() and logs it with the statement.
    void fail(const char* step, const QString& sql, const QString& message);
    SqlCipherFile file_;
    QString error_;
    DataFailure failure_ = DataFailure::None;
    int schemaStepsPending_ = 0;
    std::function<void(DataFailure)> failureHandler_;
    QString lastStatement_;
    qint64 pageTotal_ = 0;
    bool inTransaction_ = false;
    int failAfter_ = -1;
    std::vector<RowStream*> streams_;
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
