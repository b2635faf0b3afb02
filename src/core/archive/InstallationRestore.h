#pragma once

#include "data/InstallationKeys.h"
#include "data/Progress.h"

#include <QString>

namespace qinghe {

// What the window and the admin tool need to know of a refused restore.
struct RestoreFailure {
    QString reason;
    bool wrongKeys = false; // a file of the archive does not open under the keys it was tried with
};

// Restores programDir/data from a backup archive, all or nothing, under the installation lock and
// after SwapJournal::recover(). The archive is extracted into the swap folder and checked there: it
// must hold the database, and each of the data files (ShopFolder::dataFileNames()) it holds must open
// under the keys, pass the integrity check and hold this system's tables. With archiveKeys (another
// installation's keys file) the files are opened under those and re-encrypted to this installation's
// keys while staged. Only then are they swapped in by the journal; files the archive lacks stay, and
// the files replaced are kept in the shop's kept copy beside data/ (the last restore's only). Other entries
// of the archive are not restored. On failure nothing in data/ changed. progress hears of the
// extraction and the checks against the bytes the archive holds, and of the total once swapped in.
bool restoreInstallation(const QString& programDir, const QString& archivePath, const InstallationKeys* archiveKeys,
                         RestoreFailure* failure, const ProgressSink& progress = {});

} // namespace qinghe
