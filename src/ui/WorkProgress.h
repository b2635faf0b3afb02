#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QProgressDialog;
class QWidget;

namespace qinghe {

// The window of a long work (a backup, a restore, a compaction): a modal progress window fed from
// the work's reports of bytes done, "已完成 12.3 MB / 200.0 MB" under the work's own line. The work
// cannot be stopped half-way, so there is no cancel button and neither Esc nor the frame closes
// it. It comes up only when the work lasts longer than a moment, and lets the event loop run at
// most every 50 ms, so the windows repaint without the work slowing down.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& title, const QString& text);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // What the work reports to; valid while this object lives.
    std::function<void(qint64 done, qint64 total)> sink();
    QProgressDialog* dialog() const { return dialog_.get(); }

    // How long a work runs before its window comes up (500 ms); tests show it at once.
    static void setShowDelay(int ms);

private:
    void report(qint64 done, qint64 total);

    std::unique_ptr<QProgressDialog> dialog_;
    QLabel* label_;
    QProgressBar* bar_;
    QString text_;
    QElapsedTimer started_;
    QElapsedTimer sinceEvents_;
};

// Marks one long work as under way for its whole scope, from its first question to its last
// message. The progress window lets events through, so a second click on the same menu item or
// button would otherwise start a second work inside the first: busy() tells the action to refuse.
class LongWork {
public:
    LongWork();
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;
    static bool busy();
};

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
