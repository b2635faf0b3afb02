#pragma once

#include <QString>

// Backup archives of the data folder: standard ZIP files ("*.bfd") that any ZIP reader opens.
namespace qinghe {

// Limits of a restore, generous for a shop's data but small enough that a hostile archive cannot
// fill the disk or exhaust the folder.
inline constexpr int kMaxRestoreEntries = 10000;
inline constexpr qint64 kMaxRestoreBytes = qint64(8) << 30;

// Writes every file under dataDir (subfolders included) into a ZIP at archivePath. Entry names are
// relative to dataDir with folders joined by "\"; database files (".cdb") are stored, since their
// encrypted pages do not compress, other files deflated. The archive is written beside the target
// under a temporary name and renamed over it only when complete, so a failure leaves whatever was
// at archivePath before. A missing dataDir or an unwritable target is failure.
bool backupTo(const QString& dataDir, const QString& archivePath, QString* error = nullptr);

// Replaces the files of dataDir with those of the archive, all or nothing: the whole archive is
// extracted and checked (names inside dataDir, no links, no duplicates, CRCs, entry and size caps)
// into a fresh folder beside dataDir first, and only then moved in by rename. Files the archive
// lacks stay; a replaced database file loses its stale "-wal" and "-shm" companions. On failure
// dataDir is left exactly as it was.
bool restoreFrom(const QString& archivePath, const QString& dataDir, QString* error = nullptr);

} // namespace qinghe
