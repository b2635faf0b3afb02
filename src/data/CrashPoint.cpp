/*
 * Each function counts its own calls and, at the K-th set in its environment variable, leaves
 * through _exit, so no buffers are flushed and no destructors run.
 */
#include "data/CrashPoint.h"

#include <QtGlobal>

#include <unistd.h>

namespace qinghe {

void crashPointBeforeRename()
{
    static const int exitBefore = qEnvironmentVariableIntValue("QINGHE_EXIT_BEFORE_RENAME");
    static int renames = 0;
    if (exitBefore > 0 && ++renames == exitBefore)
        ::_exit(86);
}

} // namespace qinghe

namespace qinghe {

void crashPointBeforeStep()
{
    static const int exitBefore = qEnvironmentVariableIntValue("QINGHE_EXIT_BEFORE_STEP");
    static int steps = 0;
    if (exitBefore > 0 && ++steps == exitBefore)
        ::_exit(86);
}

} // namespace qinghe
