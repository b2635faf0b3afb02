#pragma once

#include <QString>

namespace qinghe::killtrial {

// The child of a trial: opens the shop, prints "ready", then streams kStreamLength writes of one kind
// through the program's statements. Before each write it prints "do <write>", after its commit
// "ok <write>", each line flushed at once; "done" at the end, then it waits to be killed. Texts in
// the lines are hex (UTF-8), so any text fits one line. Returns the exit code.
int runWorker(const QString& kind, const QString& shopDir, quint64 seed);

} // namespace qinghe::killtrial
