#pragma once

#include "data/Progress.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Backup archives of the data folder: standard ZIP files ("*.bfd") that any ZIP reader opens.
namespace qinghe {

// Limits of a restore, generous for a shop's data but small enough that a hostile archive cannot
// fill the disk or exhaust the folder.
inline constexpr int kMaxRestoreEntries = 10000;
inline constexpr qint64 kMaxRestoreBytes = qint64(8) << 30;

// Writes the shop's data files of dataDir (those of ShopFolder::dataFileNames() that exist; the database
// must) into a ZIP at archivePath, mode 0600. Entries are named as the files; they are stored, since
// their encrypted pages do not compress. The archive is written beside the target under a temporary
// name and renamed over it only when complete, so a failure leaves whatever was at archivePath before.
// A missing dataDir or database file, or an unwritable target, is failure. progress hears of the bytes
// read from the data files against their sizes, and of the total once the archive is in place.
bool backupTo(const QString& dataDir, const QString& archivePath, QString* error = nullptr,
              const ProgressSink& progress = {});

// Extracts the whole archive into stageDir (an empty folder) after checking every entry: names that
// stay inside the folder ("\" and "/" both separate), no links, no duplicates, CRCs, entry and size
// caps. *files gets the extracted files' relative paths ("sub/x.txt"). On failure *error says why and
// nothing was written outside stageDir. progress hears of the bytes written against the sizes the
// archive's directory declares, and of the total once every entry is out and checked.
bool extractArchive(const QString& archivePath, const QString& stageDir, QStringList* files, QString* error,
                    const ProgressSink& progress = {});
// The sizes the archive's directory declares for its entries, by name with "/" separating folders,
// without checking or extracting anything: what a restore plans its progress with.
bool declaredEntrySizes(const QString& archivePath, QHash<QString, qint64>* sizes);

// The checks a restore makes on each entry's name, on their own so they can be tried on any bytes.
// An entry's raw name as text: UTF-8 when flagged or valid, else GBK; empty text when it is neither.
QString decodeEntryName(const QByteArray& raw, bool utf8Flag);
// The name's path components, when every one stays inside the stage folder; false for absolute
// names, drive letters, empty, "." and ".." components. *directory: the name ends with a separator.
bool splitEntryName(QString name, QStringList* parts, bool* directory);

} // namespace qinghe
