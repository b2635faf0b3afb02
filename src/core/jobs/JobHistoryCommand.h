#pragma once

#include <QString>

class QTextStream;

namespace qinghe {

// qinghe-admin history DIR JOB_NUMBER: the job's history, oldest first, one line per event (time,
// user, the event's word, what happened), also for a job that was cancelled. Reads only. Returns
// the exit code: 0 listed, 1 refused (a job number that is not a number, a shop that does not open,
// no line for the job).
int runJobHistoryCommand(const QString& dir, const QString& jobNumber, QTextStream& out, QTextStream& err);

} // namespace qinghe
