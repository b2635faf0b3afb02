#pragma once

#include <QString>

#include <functional>

namespace qinghe {

// Where long work (a backup, a restore, a compaction) says how far it got: done and total in
// bytes. done never goes back, total stays the same for the whole work, and done == total is
// reported once, when the work has succeeded: a work that fails never says it is done. A report may repeat the last
// one, so that a window can repaint while the engine works through one long statement.
using ProgressSink = std::function<void(qint64 done, qint64 total)>;

// "已完成 12.3 MB / 200.0 MB": the bytes done and the total, as the progress window and the admin
// tool show them. percentDone() is whole percents, 100 only at the end.
QString progressText(qint64 done, qint64 total);
int percentDone(qint64 done, qint64 total);

// Counts a work's units into a sink. The work may count in units of its own (each byte read and
// checked, say) while the sink hears of the shop's bytes: `units` are scaled onto `shownTotal`.
// Reports are clamped and never go back; nothing is reported without a sink.
class ProgressMeter {
public:
    ProgressMeter(ProgressSink sink, qint64 units, qint64 shownTotal);
    ProgressMeter(ProgressSink sink, qint64 total) : ProgressMeter(std::move(sink), total, total) {}

    // Moves to `done` units (ignored when it would go back); reports even when nothing moved, but
    // never the total, which only finish() reports.
    void reach(qint64 done);
    void advance(qint64 units) { reach(done_ + units); }
    qint64 done() const { return done_; }
    qint64 units() const { return units_; }
    // The work succeeded: the last report, done == total.
    void finish();

private:
    ProgressSink sink_;
    qint64 units_;
    qint64 shown_;
    qint64 done_ = 0;
};

} // namespace qinghe
