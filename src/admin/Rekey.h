#pragma once

#include "data/InstallationKeys.h"

namespace qinghe {

// Re-encrypts the three data files under new keys and records them in keys.ini. The files are
// re-encrypted as copies and checked first; the originals are replaced only when every copy opens.
bool rekeyInstallation(const QString& programDir, const InstallationKeys& newKeys, QString* error);

} // namespace qinghe
