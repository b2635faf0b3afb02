/*
 * Reports a fatal reason and exits with status 1, without destroying the callers' locals.
 */
#include "BenchDriver.h"

#include <cstdio>
#include <cstdlib>

namespace qinghe::bench {

void giveUp(const QString& why)
{
    std::fprintf(stderr, "qinghe-bench: %s\n", why.toUtf8().constData());
    std::exit(1);
}

} // namespace qinghe::bench
