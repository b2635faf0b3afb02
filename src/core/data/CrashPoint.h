#pragma once

namespace qinghe {

// For the crash trials (scripts/crash-trials.sh): with QINGHE_EXIT_BEFORE_RENAME=K in the environment,
// the process ends at once, as a kill would, just before the K-th rename of a shop file it makes
// (swaps of data files, the keys file, archives, the backup log). Without the variable it does nothing.
void crashPointBeforeRename();

} // namespace qinghe

namespace qinghe {

// The same for the kill trials of a write that spans files in steps, each step one transaction (a
// scheme rename): with QINGHE_EXIT_BEFORE_STEP=K the process ends just before its K-th step.
void crashPointBeforeStep();

} // namespace qinghe
