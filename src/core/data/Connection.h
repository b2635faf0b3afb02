#pragma once

#include "data/DataFailure.h"
#include "data/RecordCursor.h"
#include "data/RowStream.h"
#include "data/WriteResult.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace qinghe {

// The two engines a shop's data lives on: the encrypted file (the default) and a PostgreSQL server.
enum class Engine { File, Server };

// One open connection to a database: everything the program asks of an engine goes through here.
// Statements are written once, in the dialect every engine of ours accepts; every value from the
// user or from a stored row is bound as a parameter ("?"). What differs between engines (the
// placeholders' form, the last-insert key, error codes, how a schema version is kept, the
// integrity check) stays inside the implementation.
class Connection {
public:
    virtual ~Connection() = default;

    virtual Engine engine() const = 0;

    virtual bool isOpen() const = 0;
    // Ends every open stream and rolls back an open transaction.
    virtual void close() = 0;

    // The rows of one select, read whole; a failure gives a failed() cursor, never "no rows".
    virtual RecordCursor query(const QString& sql, const QVariantList& values = {}) = 0;
    // An insert, update or delete, and whether it changed the rows it expects (see WriteResult).
    virtual WriteResult write(const QString& sql, const QVariantList& values = {}, Rows expect = Rows::Any) = 0;
    // The first column (a row's key) of each row of a select, a slice at a time; null when the
    // statement does not start (the failure handler has heard why). `table` is the table the keys belong to.
    virtual std::unique_ptr<RowStream> stream(const QString& sql, const QVariantList& values, const QString& table) = 0;
    // Every column of each row of a select, read a slice at a time (RowStream::readRecords).
    virtual std::unique_ptr<RowStream> streamRecords(const QString& sql, const QVariantList& values,
                                                     const QString& table) = 0;
    // Stops the statement running on this connection, from any thread: it fails as stopped.
    virtual void interrupt() = 0;
    // The key the last insert gave its row.
    virtual qint64 lastInsertKey() const = 0;

    // One level deep: a nested begin fails. A transaction that writes takes the write lock at once.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    virtual bool inTransaction() const = 0;

    // The version of the tables' layout, and one step to the next version in one transaction:
    // the step's statements (without values, ";" separated) and the new version number together.
    virtual int schemaVersion() = 0;
    virtual bool applySchemaStep(const QString& statements, int newVersion) = 0;
    // The engine's own check of every page and index; `report` gets its answer.
    virtual bool integrityCheck(QString* report = nullptr) = 0;

    // The kind of the last failure (of the opening, or of the last statement that failed), and the
    // engine's words for it; None and empty after a statement that succeeded.
    virtual DataFailure failure() const = 0;
    virtual QString errorText() const = 0;

    // Hears every failed read, and every write that failed for damage, a full disk or an I/O error
    // (a write refused for its values is its caller's to word). The engine's text is logged already.
    void setFailureHandler(std::function<void(DataFailure)> handler) { failureHandler_ = std::move(handler); }
    void reportFailure(DataFailure failure) const
    {
        if (failureHandler_ && failure != DataFailure::None)
            failureHandler_(failure);
    }

private:
    std::function<void(DataFailure)> failureHandler_;
};

} // namespace qinghe
