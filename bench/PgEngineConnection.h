#pragma once

#include "EngineConnection.h"

#include "data/ServerAddress.h"

struct pg_conn;

namespace qinghe::bench {

// A connection of the bench's own to the shop's server through libpq, without the program's code
// in between: a statement of the program's goes in translated and bound as the program's
// connection sends it, and a list is read through a cursor as the program reads one.
class PgEngineConnection {
public:
    PgEngineConnection() = default;
    ~PgEngineConnection() { close(); }
    PgEngineConnection(const PgEngineConnection&) = delete;
    PgEngineConnection& operator=(const PgEngineConnection&) = delete;

    bool open(const ServerAddress& address, QString* error);
    void close();
    pg_conn* handle() const { return conn_; }

    // Statements in the server's own dialect, without values; false with the server's word in *error.
    bool exec(const QByteArray& sql, QString* error = nullptr);

    // A select's first screen (kScreenRows) and then every row, each column read, through a cursor;
    // any other statement run once. rows = -1 when it fails (its message goes to stderr).
    struct Read {
        qint64 rows = -1;
        double firstMs = -1; // from the call to the first screen of rows
    };
    Read run(const EngineStatement& statement);
    static constexpr int kScreenRows = 50;

private:
    struct Bound;
    bool bind(const EngineStatement& statement, Bound* bound);
    pg_conn* conn_ = nullptr;
};

} // namespace qinghe::bench
