#include "data/CrashPoint.h"

#include <QtGlobal>

#include <unistd.h>

namespace qinghe {

namespace {

// Ends the process on the N-th pass, N given by the environment variable (0 or unset: never).
void exitOnPass(const char* variable, int& passes)
{
    const int exitBefore = qEnvironmentVariableIntValue(variable);
    if (exitBefore > 0 && ++passes == exitBefore)
        ::_exit(86);
}

} // namespace

void crashPointBeforeRename()
{
    static int renames = 0;
    exitOnPass("QINGHE_EXIT_BEFORE_RENAME", renames);
}

void crashPointBeforeStep()
{
    static int steps = 0;
    exitOnPass("QINGHE_EXIT_BEFORE_STEP", steps);
}

} // namespace qinghe
