#pragma once

#include "data/Connection.h"
#include "data/SqlCipherFile.h"

#include <vector>

struct sqlite3_stmt;

namespace qinghe {

class SqlCipherRowStream;

// The encrypted file engine: one SQLCipher file, keyed on opening (see SqlCipherFile).
class SqlCipherConnection final : public Connection {
public:
    // Reader: beside the program's own connection to the same file, writing nothing (see SqlCipherFile).
    enum class Access { ReadWrite, ReadOnly, Reader };

    SqlCipherConnection() = default;
    ~SqlCipherConnection() override;

    // Opens an existing file only; a missing, damaged or wrongly keyed file fails (failure() says
    // why). ReadOnly writes nothing at all, to the file or beside it. The cache size is in KiB.
    bool open(const QString& path, const QString& key, Access access, int cacheKiB);
    // The shop's date functions year(), month() and day() of a stored date-time text.
    bool addDateFunctions();

    Engine engine() const override { return Engine::File; }
    bool isOpen() const override { return file_.isOpen(); }
    void close() override;
    RecordCursor query(const QString& sql, const QVariantList& values = {}) override;
    WriteResult write(const QString& sql, const QVariantList& values = {}, Rows expect = Rows::Any) override;
    std::unique_ptr<RowStream> stream(const QString& sql, const QVariantList& values, const QString& table) override;
    std::unique_ptr<RowStream> streamRecords(const QString& sql, const QVariantList& values,
                                             const QString& table) override;
    void interrupt() override;
    qint64 lastInsertKey() const override;
    bool begin() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override { return inTransaction_; }
    int schemaVersion() override;
    bool applySchemaStep(const QString& statements, int newVersion) override;
    bool integrityCheck(QString* report = nullptr) override { return file_.integrityCheck(report); }
    DataFailure failure() const override { return failure_; }
    QString errorText() const override { return error_; }

    // The file underneath, for what only this engine does (compaction, page-read progress).
    SqlCipherFile& file() { return file_; }

private:
    friend class SqlCipherRowStream;
    void forgetStream(SqlCipherRowStream* stream);
    // A prepared statement with the values bound, or null after logging why not.
    sqlite3_stmt* prepareBound(const QString& sql, const QVariantList& values);
    // Keeps the engine's message and kind for the statement that failed, and logs it.
    void fail(const char* step, const QString& sql, const QString& message);
    // Tells the failure handler of a write that failed for damage, a full disk or an I/O error.
    void writeFailed();
    void succeeded();

    SqlCipherFile file_;
    QString error_;
    DataFailure failure_ = DataFailure::None;
    bool inTransaction_ = false;
    std::vector<SqlCipherRowStream*> streams_;
};

} // namespace qinghe
