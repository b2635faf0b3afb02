#pragma once

#include "data/Progress.h"

#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <initializer_list>
#include <memory>
#include <type_traits>

class QAction;
class QLabel;
class QProgressBar;
class QProgressDialog;
class QWidget;

namespace qinghe {

// The window of a long work (a backup, a restore, a compaction) and the work itself: run() does the
// work on a thread of Qt's pool (QtConcurrent::run) and waits for it with a QFutureWatcher while the
// GUI thread's event loop goes on, so the windows repaint and timers fire. The window is modal and
// shows the work's reports of bytes done, "已完成 12.3 MB / 200.0 MB" under the work's own line; the
// reports reach the GUI thread through the future's progress, which the watcher hands over. The work
// cannot be stopped half-way, so there is no cancel button and neither Esc nor the frame closes the
// window. It comes up only when the work lasts longer than a moment (the show delay); until then
// the user's clicks and keys wait, as they did when the work ran on the GUI thread, and a window
// frame's close button is refused as the modal window refuses it, so nothing reaches the windows of
// a shop whose files are closed.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& title, const QString& text);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Runs work(sink) on a worker thread and gives its result once it has ended. `work` must touch
    // nothing the GUI thread uses (no widget, no session, no connection or store of the program):
    // give it the values it needs, and take what it found from its result. Call it only when no
    // other long work is under way (see underWay()); what the caller closed or opened for the work
    // (ShopSession::whileClosed) stays on the GUI thread, around this call.
    template <typename Work> std::invoke_result_t<Work&, const ProgressSink&> run(Work work);

    // Whether a long work is running: a watcher is waiting for one, from its start until run() has
    // seen it end. A second backup, restore or compaction asked for meanwhile (a second click while
    // the window is up) is refused.
    static bool underWay();

    QProgressDialog* dialog() const { return dialog_.get(); }

    // How long a work runs before its window comes up (500 ms); tests show it at once.
    static void setShowDelay(int ms);

private:
    // The future's progress: bytes done scaled onto a range an int holds.
    static constexpr int kSteps = 1000000;
    static int step(qint64 done, qint64 total);
    // Before the future is set, so that no report is missed: the window follows the watcher.
    void watch(QFutureWatcherBase& watcher);
    // Runs the event loop until the watcher has seen the work end, showing the window after the delay.
    void waitForEnd(QFutureWatcherBase& watcher);

    std::unique_ptr<QProgressDialog> dialog_;
    QLabel* label_;
    QProgressBar* bar_;
    QString text_;
};

template <typename Work> std::invoke_result_t<Work&, const ProgressSink&> WorkProgress::run(Work work)
{
    using Result = std::invoke_result_t<Work&, const ProgressSink&>;
    QFutureWatcher<Result> watcher;
    watch(watcher);
    watcher.setFuture(QtConcurrent::run([work = std::move(work)](QPromise<Result>& promise) mutable {
        promise.setProgressRange(0, kSteps);
        // Called on the worker; the promise is thread-safe and hands each report to the watcher.
        const ProgressSink sink = [&promise](qint64 done, qint64 total) {
            promise.setProgressValueAndText(step(done, total), progressText(done, total));
        };
        promise.addResult(work(sink));
    }));
    waitForEnd(watcher);
    return watcher.result();
}

// Disables menu items and buttons for its scope and gives each its own state back afterwards
// (an item the signed-in scheme forbids stays disabled).
class DisabledDuring {
public:
    DisabledDuring(std::initializer_list<QAction*> actions, std::initializer_list<QWidget*> widgets = {});
    ~DisabledDuring();
    DisabledDuring(const DisabledDuring&) = delete;
    DisabledDuring& operator=(const DisabledDuring&) = delete;

private:
    QList<QPair<QPointer<QAction>, bool>> actions_;
    QList<QPair<QPointer<QWidget>, bool>> widgets_;
};

} // namespace qinghe
