#pragma once

#include "data/Connection.h"
#include "data/ServerAddress.h"

#include <QByteArray>
#include <QHash>

#include <functional>

#include <postgres_ext.h>

#include <memory>
#include <mutex>
#include <vector>

struct pg_cancel;
struct pg_conn;
struct pg_result;

namespace qinghe {

class PgRowStream;
struct PgParameters;

// The server engine: one database of a PostgreSQL server through libpq. The program's statements
// are translated (PgDialect), prepared once per session and run with their values bound. Inside a
// transaction each statement runs under a savepoint, so a statement that fails (a key refusing a
// row) leaves the transaction usable, as on the file. Lists stream from a cursor of a second
// session of their own, so the shop's transactions on this one neither end nor see them.
class PgConnection final : public Connection {
public:
    enum class Access { ReadWrite, ReadOnly };

    PgConnection() = default;
    ~PgConnection() override;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects; failure() and errorText() say why not (a server out of reach is ConnectionLost).
    // ReadOnly makes every transaction of the session read-only.
    bool open(const ServerAddress& address, Access access = Access::ReadWrite);
    // Statements in the server's own dialect, without values (";" separated), in one transaction:
    // their own, or the one open, which a failure leaves usable.
    bool executeScript(const QString& statements);
    const ServerAddress& address() const { return address_; }
    // Hears every statement the program sends on any server connection, as written, before it runs
    // (the benchmark replays them on a connection of its own); an empty function stops it.
    using StatementTrace = std::function<void(const QString& sql, const QVariantList& values)>;
    static void setStatementTrace(StatementTrace trace);

    // What other sessions announce (NOTIFY) on `channel`, heard by this session from now on.
    bool listen(const QByteArray& channel);
    // The session's socket, to watch for what arrives; -1 when it is closed.
    int socket() const;
    struct Notification {
        QString payload;
        int sender = 0; // the announcing session (backendPid() there)
    };
    // Reads what has arrived without waiting; false when the session was lost (it is then closed).
    bool takeNotifications(std::vector<Notification>* arrived);
    // This session's process on the server; 0 when not connected.
    int backendPid() const;

    Engine engine() const override { return Engine::Server; }
    bool isOpen() const override { return conn_ != nullptr; }
    void close() override;
    RecordCursor query(const QString& sql, const QVariantList& values = {}) override;
    WriteResult write(const QString& sql, const QVariantList& values = {}, Rows expect = Rows::Any) override;
    std::unique_ptr<RowStream> stream(const QString& sql, const QVariantList& values, const QString& table) override;
    std::unique_ptr<RowStream> streamRecords(const QString& sql, const QVariantList& values,
                                             const QString& table) override;
    // Cancels the list statement running on the stream session (PQcancel).
    void interrupt() override;
    qint64 lastInsertKey() const override { return lastInsertKey_; }
    bool begin() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override { return inTransaction_; }
    int schemaVersion() override;
    bool applySchemaStep(const QString& statements, int newVersion) override;
    // Every table of the shop is there and the server answers; the server checks its own pages.
    bool integrityCheck(QString* report = nullptr) override;
    DataFailure failure() const override { return failure_; }
    QString errorText() const override { return error_; }

private:
    friend class PgRowStream;
    struct ResultDeleter {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;
    struct Prepared {
        QByteArray name;
        std::vector<Oid> types;
        int placeholders = 0;
        bool returnsKey = false;
    };

    // The result of one statement of the shop, or null after fail() has kept why.
    Result run(const char* step, const QString& sql, const QVariantList& values, const Prepared** used);
    // The statement prepared for these values (from the cache or now), with the values bound.
    const Prepared* preparedFor(const QString& sql, const QVariantList& values, PgParameters* bound, Result* error);
    Result execute(pg_conn* conn, const Prepared& statement, const PgParameters& bound);
    // The statement under a savepoint in one round trip (libpq's pipeline).
    Result executeGuarded(const Prepared& statement, const PgParameters& bound);
    Result command(pg_conn* conn, const QString& sql);
    // A connection lost between statements is made again once; false (ConnectionLost) when it cannot be.
    bool usable();
    bool prepareSession(pg_conn* conn);
    pg_conn* connect();
    pg_conn* streamConnection();
    void finishStreamSession();
    // A cursor over the statement on the stream session; its rows are what the statement selects.
    std::unique_ptr<RowStream> openCursor(const QString& sql, const QVariantList& values, const QString& table);
    void forgetStream(PgRowStream* stream);
    // Keeps the server's word on what failed, without any bound value, and logs it.
    void fail(const char* step, const QString& sql, const pg_result* result, pg_conn* conn);
    void failWith(DataFailure failure, const QString& message, const char* step, const QString& sql);
    void succeeded();
    void writeFailed();
    static bool ok(const pg_result* result);
    static bool isLost(const pg_conn* conn);

    ServerAddress address_;
    Access access_ = Access::ReadWrite;
    pg_conn* conn_ = nullptr;
    pg_conn* streamConn_ = nullptr;
    std::mutex cancelLock_;
    pg_cancel* streamCancel_ = nullptr;
    QHash<QString, Prepared> prepared_;
    int statementsPrepared_ = 0;
    int cursorsDeclared_ = 0;
    std::vector<PgRowStream*> streams_;
    QString error_;
    QByteArray sqlState_;
    DataFailure failure_ = DataFailure::None;
    bool inTransaction_ = false;
    qint64 lastInsertKey_ = 0;
};

} // namespace qinghe
