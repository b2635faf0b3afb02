/*
 * Blocks the calling thread 10 to 19 ms after attempt 1, 40 to 79 ms after attempt 4.
 */
#include "data/BusyRetry.h"

#include <QRandomGenerator>
#include <QThread>

namespace qinghe {

void pauseBeforeRetry(int attempt)
{
    const int base = 10 * attempt;
    QThread::msleep(unsigned(base + QRandomGenerator::global()->bounded(base)));
}

} // namespace qinghe
