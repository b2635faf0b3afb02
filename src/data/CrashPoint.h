#pragma once

namespace qinghe {

// For the crash trials (scripts/crash-trials.sh): with QINGHE_EXIT_BEFORE_RENAME=K in the environment,
// the process ends at once, as a kill would, just before the K-th rename of a shop file it makes
// (swaps of data files, keys.ini, archives, the backup log). Without the variable it does nothing.
void crashPointBeforeRename();

} // namespace qinghe
