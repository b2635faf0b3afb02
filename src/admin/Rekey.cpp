#include "admin/Rekey.h"

#include "data/SqlCipherFile.h"

#include <QDir>

#include <QFile>
#include <cstdio>

namespace qinghe {

namespace {

bool rekeyCopy(const QString& original, const QString& copy, const QString& oldKey, const QString& newKey,
               QString* error)
{
    QFile::remove(copy);
    {
        // Fold any write-ahead log into the file first, so the copy holds every committed change.
        SqlCipherFile live;
        if (!live.open(original, oldKey) || !live.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))) {
            *error = QStringLiteral("无法打开 %1: %2").arg(original, live.errorText());
            return false;
        }
    }
    if (!QFile::copy(original, copy)) {
        *error = QStringLiteral("无法复制 %1").arg(original);
        return false;
    }
    SqlCipherFile file;
    if (!file.open(copy, oldKey) || !file.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) ||
        !file.exec(QStringLiteral("PRAGMA rekey = ") + SqlCipherFile::quotedLiteral(newKey))) {
        *error = QStringLiteral("无法重新加密 %1: %2").arg(original, file.errorText());
        return false;
    }
    file.close();
    if (!file.open(copy, newKey) || !file.integrityCheck()) {
        *error = QStringLiteral("重新加密后的 %1 无法打开").arg(original);
        return false;
    }
    file.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    file.close();
    return true;
}

} // namespace

bool rekeyInstallation(const QString& programDir, const InstallationKeys& newKeys, QString* error)
{
    const InstallationKeys oldKeys = InstallationKeys::load(programDir);
    const QDir data(QDir(programDir).absoluteFilePath(QStringLiteral("data")));
    const struct {
        QString name;
        QString oldKey;
        QString newKey;
    } files[] = {{QStringLiteral("db.cdb"), oldKeys.database, newKeys.database},
                 {QStringLiteral("user.cdb"), oldKeys.store, newKeys.store},
                 {QStringLiteral("QX.cdb"), oldKeys.store, newKeys.store}};
    bool ok = true;
    for (const auto& f : files)
        ok = ok && rekeyCopy(data.filePath(f.name), data.filePath(f.name + QStringLiteral(".rekey")), f.oldKey,
                             f.newKey, error);
    if (ok) {
        // Keep the old keys beside the new files until every rename is done, so a stop half-way
        // can be repaired by hand; then record the new keys.
        for (const auto& f : files) {
            QFile::remove(data.filePath(f.name + QStringLiteral("-wal")));
            QFile::remove(data.filePath(f.name + QStringLiteral("-shm")));
            if (::rename(QFile::encodeName(data.filePath(f.name + QStringLiteral(".rekey"))).constData(),
                         QFile::encodeName(data.filePath(f.name)).constData()) != 0) {
                *error = QStringLiteral("无法替换 %1").arg(f.name);
                return false;
            }
        }
        if (!newKeys.save(programDir)) {
            *error = QStringLiteral("数据文件已重新加密，但无法写入 %1").arg(InstallationKeys::fileName());
            return false;
        }
        return true;
    }
    for (const auto& f : files)
        QFile::remove(data.filePath(f.name + QStringLiteral(".rekey")));
    return false;
}

} // namespace qinghe
