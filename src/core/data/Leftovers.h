#pragma once

#include <QString>

namespace qinghe {

// Files an interrupted write leaves behind: the temporary file of a safe rewrite (".<settings file>.tmp-…",
// ".<archive>.tmp-…" beside an archive) and a compaction's unfinished copy with its side files
// (".<database file>.tmp-…-wal"). Nothing else has such a name, so they are removed from the shop
// folder, data/ and the backup folder at the next start. So is the copy QSaveFile names
// "<name>.XXXXXX" while it renames a rewrite of the backup log or of a swap plan over the file
// (see writeFileAtomically); that form is looked for beside those two files only. Call while holding the installation
// lock, after SwapJournal::recover(): the swap's own folders are the journal's to settle, and no
// write of this installation is under way. Returns how many were removed.
int removeLeftovers(const QString& installDir);

} // namespace qinghe
