#pragma once

#include <QString>

namespace qinghe {

// qinghe-admin report DIR KIND --from YYYY-MM-DD --to YYYY-MM-DD [--csv FILE]: one view of the
// reports on the terminal, or as a CSV file (UTF-8 with a byte-order mark, the header row first).
// Gives the exit code: 2 for a kind or date the command does not take, 1 when the shop does not open
// or the file cannot be written.
int runReportCommand(const QString& dir, const QString& kind, const QString& from, const QString& to,
                     const QString& csvPath);

} // namespace qinghe
