#include "data/Progress.h"

#include <algorithm>

namespace qinghe {

namespace {

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

} // namespace

QString progressText(qint64 done, qint64 total)
{
    return QStringLiteral("已完成 %1 MB / %2 MB").arg(megabytes(done), megabytes(total));
}

int percentDone(qint64 done, qint64 total)
{
    if (total <= 0 || done >= total)
        return 100;
    return std::clamp(int(double(done) / double(total) * 100.0), 0, 99);
}

ProgressMeter::ProgressMeter(ProgressSink sink, qint64 units, qint64 shownTotal)
    : sink_(std::move(sink)), units_(std::max<qint64>(units, 0)), shown_(std::max<qint64>(shownTotal, 0))
{
}

void ProgressMeter::reach(qint64 done)
{
    done_ = std::clamp(done, done_, units_);
    // Nothing to show of a work of no size until it is done.
    if (!sink_ || shown_ == 0)
        return;
    // In floating point: units times total may not fit 64 bits. The quotient only grows with done.
    // The total itself is said only by finish(), so that a work that fails at its last step never
    // looks done.
    const qint64 shown = units_ == 0 ? 0 : qint64(double(done_) / double(units_) * double(shown_));
    sink_(std::min(shown, shown_ - 1), shown_);
}

void ProgressMeter::finish()
{
    done_ = units_;
    if (sink_)
        sink_(shown_, shown_);
}

} // namespace qinghe
