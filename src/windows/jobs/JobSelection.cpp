/*
 * Stores the chosen job, updating the restored mark even when no change is signalled.
 */
#include "jobs/JobSelection.h"

namespace qinghe {

void JobSelection::change(bool selected, qint64 job, bool restored)
{
    restored_ = restored;
    if (selected == selected_ && job == job_)
        return;
    selected_ = selected;
    job_ = job;
    Q_EMIT changed();
}

} // namespace qinghe
