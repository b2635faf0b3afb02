#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

struct sqlite3;

namespace qinghe::bench {

// A statement as the engine side runs it: its text and the values bound to it.
struct EngineStatement {
    QByteArray sql;
    QVariantList values;
};

// A connection of our own to the shop file through the SQLCipher C API, set up as the program sets
// up its own (key, page size, journal, cache), but without any of the program's code in between.
class EngineConnection {
public:
    EngineConnection() = default;
    ~EngineConnection() { close(); }
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;

    bool open(const QString& path, const QString& key, int cacheKiB, QString* error);
    void close();
    sqlite3* handle() const { return db_; }

    // Runs statements without results; false with the engine's message in *error.
    bool exec(const char* sql, QString* error = nullptr);
    // Steps every row of the statement and reads every column as text, as a list does; gives the rows
    // read, or -1 when the statement fails (its message goes to stderr).
    qint64 run(const EngineStatement& statement);
    qint64 runAll(const QList<EngineStatement>& statements);

private:
    sqlite3* db_ = nullptr;
};

// The cache the program gives its connection (ShopDatabase), in KiB.
inline constexpr int kProgramCacheKiB = 64 * 1024;

} // namespace qinghe::bench
