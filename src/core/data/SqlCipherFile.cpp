#include "data/SqlCipherFile.h"

#include "data/DataLog.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace qinghe {

QString SqlCipherFile::quotedLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

SqlCipherFile::~SqlCipherFile() { close(); }

bool SqlCipherFile::fail(const QString& what, DataFailure kind)
{
    error_ = what;
    failure_ = kind != DataFailure::None ? kind : engineFailure();
    if (failure_ == DataFailure::None)
        failure_ = DataFailure::Other;
    if (db_)
        error_ += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
    close();
    return false;
}

DataFailure SqlCipherFile::engineFailure() const
{
    return db_ ? failureOfEngineCode(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)) : DataFailure::None;
}

bool SqlCipherFile::open(const QString& path, const QString& key, OpenMode mode, int cacheKiB)
{
    close();
    error_.clear();
    failure_ = DataFailure::None;
    const QFileInfo info(path);
    const bool exists = info.isFile();
    // An empty file is no database, and opening it would write a first page into it.
    if (mode != OpenMode::Create && (!exists || info.size() == 0)) {
        error_ = QStringLiteral("file not found: %1").arg(path);
        failure_ = DataFailure::Io;
        return false;
    }
    // Every file we write is whole pages: anything else was cut or added to, and the engine would
    // take a short file for a new, empty database.
    if (mode != OpenMode::Create && info.size() % kPageSize != 0)
        return fail(QStringLiteral("%1 is not a whole number of pages (%2 bytes)").arg(path).arg(info.size()),
                    DataFailure::Damaged);
    if (mode == OpenMode::Create && exists) {
        error_ = QStringLiteral("file already exists: %1").arg(path);
        failure_ = DataFailure::Other;
        return false;
    }
    int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    QByteArray name = path.toUtf8();
    // Even a read-only reader of a WAL file makes a -wal and -shm beside it. A file closed cleanly has
    // no -wal, and nothing else may write it meanwhile (the caller holds the installation): read it
    // as immutable, which touches nothing. One a crash left with a -wal is read with it.
    if (mode == OpenMode::ReadOnly && QFileInfo(path + QStringLiteral("-wal")).size() == 0) {
        name = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded() + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    if (sqlite3_open_v2(name.constData(), &db_, flags, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("cannot open %1").arg(path));

    if (!exec(QStringLiteral("PRAGMA key = ") + quotedLiteral(key))) {
        close();
        return false;
    }
    // A plain SQLite ignores PRAGMA key and would write our data unencrypted: refuse it.
    if (scalar(QStringLiteral("PRAGMA cipher_version")).isEmpty())
        return fail(QStringLiteral("the SQLite library in use does not encrypt"), DataFailure::Other);
    // SQLCipher 3 keeps no page size in the file: it must be the same on every open.
    if (!exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(kPageSize))) {
        close();
        return false;
    }
    if ((mode == OpenMode::ReadOnly || mode == OpenMode::Reader) && !exec(QStringLiteral("PRAGMA query_only = 1"))) {
        close();
        return false;
    }
    // The first read decrypts page 1: a wrong key or a damaged file fails here, before any write.
    if (const int rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        const DataFailure kind = failureOfEngineCode(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_));
        // A full disk or an I/O error says nothing of the key: only a page that does not read is one.
        if (kind == DataFailure::DiskFull || kind == DataFailure::Io)
            return fail(QStringLiteral("cannot read %1").arg(path), kind);
        return fail(QStringLiteral("cannot read %1 (wrong key or damaged file)").arg(path), DataFailure::Damaged);
    }
    if (mode == OpenMode::Reader && !exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB))) {
        close();
        return false;
    }
    if (mode == OpenMode::ReadOnly || mode == OpenMode::Reader) {
        sqlite3_busy_timeout(db_, 2000);
        return true;
    }
    // WAL with full sync: a committed transaction survives a power cut.
    if (!exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = OFF; "
                             "PRAGMA cache_size = -%1")
                  .arg(cacheKiB))) {
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

bool SqlCipherFile::create(const QString& path, const QString& key, const QString& statements, QString* error)
{
    SqlCipherFile file;
    if (file.open(path, key, OpenMode::Create) && file.exec(QStringLiteral("BEGIN")) && file.exec(statements) &&
        file.exec(QStringLiteral("COMMIT")))
        return true;
    if (error)
        *error = file.errorText();
    const bool created = file.isOpen();
    file.close();
    if (created) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
    return false;
}

void SqlCipherFile::close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SqlCipherFile::exec(const QString& sql)
{
    if (!db_) {
        error_ = QStringLiteral("not open");
        failure_ = DataFailure::Other;
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        error_ = QString::fromUtf8(message ? message : "error");
        failure_ = engineFailure();
        sqlite3_free(message);
        logStatementFailure("exec", sql, error_);
        return false;
    }
    error_.clear();
    failure_ = DataFailure::None;
    return true;
}

QString SqlCipherFile::scalar(const QString& sql)
{
    if (!db_)
        return {};
    sqlite3_stmt* stmt = nullptr;
    QString result;
    failure_ = DataFailure::None;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        failure_ = engineFailure();
        logStatementFailure("prepare", sql, QString::fromUtf8(sqlite3_errmsg(db_)));
    } else if (const int rc = sqlite3_step(stmt); rc == SQLITE_ROW) {
        if (const auto* text = sqlite3_column_text(stmt, 0))
            result = QString::fromUtf8(reinterpret_cast<const char*>(text));
    } else if (rc != SQLITE_DONE) {
        failure_ = engineFailure();
        logStatementFailure("step", sql, QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    sqlite3_finalize(stmt);
    return result;
}

bool SqlCipherFile::integrityCheck(QString* report)
{
    const QString answer = scalar(QStringLiteral("PRAGMA integrity_check"));
    if (report)
        *report = answer.isEmpty() ? QStringLiteral("no answer") : answer;
    return answer == QLatin1String("ok");
}

} // namespace qinghe
