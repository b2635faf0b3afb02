#pragma once

#include "data/Progress.h"

#include <QString>
#include <QTextStream>

#include <functional>

namespace qinghe {

// qinghe-admin migrate DIR URL, with the file shop's installation held by the caller: the copy,
// the table of counts and digests on `out`, and why it failed on `err` (after `endProgress`, which
// closes an open progress line). Gives the exit code.
int runMigrate(const QString& dir, const QString& url, QTextStream& out, QTextStream& err, const ProgressSink& progress,
               const std::function<void()>& endProgress);

} // namespace qinghe
