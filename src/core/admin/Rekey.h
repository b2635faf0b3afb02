#pragma once

#include "data/InstallationKeys.h"

namespace qinghe {

// Re-encrypts the three data files under new keys and records them in the keys file, as one swap of
// the journal (the three files of data/ and the keys file together). It is refused before any file
// changes when the keys file is read-only or cannot be replaced. The re-encrypted copies are made
// and checked in the swap folder, never in data/. The old files are not kept (the old keys may be
// why the keys change), and neither is a restore's kept copy, which only the old keys open.
bool rekeyInstallation(const QString& programDir, const InstallationKeys& newKeys, QString* error);

} // namespace qinghe
