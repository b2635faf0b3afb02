#pragma once

#include "data/DataFailure.h"

#include <QString>

struct sqlite3;

namespace qinghe {

// One encrypted SQLite file, keyed on open. Every file of an installation goes through here so that
// the key, the page size and the check that we really talk to SQLCipher are never forgotten.
class SqlCipherFile {
public:
    // ReadOnly opens an existing file without writing anything to it or beside it (no journal),
    // for a caller that holds the installation so that nobody writes the file meanwhile. Reader
    // reads beside the program's own connection, which may write meanwhile: it writes no data but
    // takes the file's locks and reads its log like any connection.
    enum class OpenMode { ExistingOnly, Create, ReadOnly, Reader };
    static constexpr int kPageSize = 4096;

    SqlCipherFile() = default;
    ~SqlCipherFile();
    SqlCipherFile(const SqlCipherFile&) = delete;
    SqlCipherFile& operator=(const SqlCipherFile&) = delete;

    // Opens (or, with Create, creates a new) file under the key. An existing file that is damaged or
    // keyed otherwise fails, before anything is written to it: a file that is not a whole number of
    // pages, or whose first page does not decrypt. ExistingOnly never creates a file. The cache size is in KiB.
    bool open(const QString& path, const QString& key, OpenMode mode = OpenMode::ExistingOnly, int cacheKiB = 2048);
    void close();
    // Creates a new file and runs the statements that lay out its tables in one transaction; a
    // failure leaves no file behind.
    static bool create(const QString& path, const QString& key, const QString& statements, QString* error);
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    QString errorText() const { return error_; }
    // The kind of the last failure of open(), exec() or scalar(); None after a success.
    DataFailure failure() const { return failure_; }
    // The kind of the engine's last error on this connection.
    DataFailure engineFailure() const;

    // Runs statements without results (several separated by ";"); false with errorText() on failure.
    bool exec(const QString& sql);
    // Returns the first column of the first row of a one-value statement, or empty text.
    QString scalar(const QString& sql);
    // Text as an SQL string literal, for the statements that take no parameters (PRAGMA key, rekey,
    // ATTACH … KEY): doubled quotes keep any password or path intact.
    static QString quotedLiteral(const QString& text);
    // PRAGMA integrity_check, true when it answers "ok".
    bool integrityCheck(QString* report = nullptr);

private:
    bool fail(const QString& what, DataFailure kind = DataFailure::None);
    sqlite3* db_ = nullptr;
    QString error_;
    DataFailure failure_ = DataFailure::None;
};

} // namespace qinghe
