/*
 * Shows the progress of a long work and guards the program while that work lets events through.
 * The work calls the function from sink(), which leads to report(); there it is decided whether to
 * show the window, move the bar and run the event loop. worksUnderWay counts the living LongWork
 * objects, so with nested works busy() stays true until the last one ends. DisabledDuring switches
 * items off and restores them in its destructor.
 */
#include "ui/WorkProgress.h"

#include "data/Progress.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>

#include <climits>

namespace qinghe {

namespace {

int showDelayMs = 500;
constexpr int kEventsEveryMs = 50;
constexpr int kBarSteps = 1000; // per mille: byte counts do not fit the bar's int

int worksUnderWay = 0;

// The work goes on whatever the user presses.
class UnstoppableDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

WorkProgress::WorkProgress(QWidget* parent, const QString& title, const QString& text)
    : dialog_(std::make_unique<UnstoppableDialog>(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)),
      label_(new QLabel), bar_(new QProgressBar), text_(text)
{
    dialog_->setObjectName(QStringLiteral("ProgressWindow"));
    dialog_->setWindowTitle(title);
    dialog_->setModal(true);
    label_->setObjectName(QStringLiteral("标签_进度"));
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setMinimumWidth(320);
    bar_->setObjectName(QStringLiteral("进度条"));
    dialog_->setLabel(label_); // the dialog owns both
    dialog_->setBar(bar_);
    dialog_->setCancelButton(nullptr);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // The window is shown here, not by the dialog's own guess of the time left.
    dialog_->setMinimumDuration(INT_MAX);
    dialog_->setRange(0, kBarSteps);
    dialog_->setValue(0);
    dialog_->setLabelText(text_);
    started_.start();
}

WorkProgress::~WorkProgress() { dialog_->hide(); }

void WorkProgress::setShowDelay(int ms) { showDelayMs = ms; }

std::function<void(qint64, qint64)> WorkProgress::sink()
{
    return [this](qint64 done, qint64 total) { report(done, total); };
}

void WorkProgress::report(qint64 done, qint64 total)
{
    // The closing report passes the 50 ms limit, so a visible bar reaches its end even when that
    // report comes 10 ms after the one before.
    const bool end = done >= total;
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventsEveryMs && !end)
        return;
    if (!dialog_->isVisible()) {
        // Returning here leaves sinceEvents_ unstarted, so the next report comes back to this test
        // and is not held up by the 50 ms limit.
        if (started_.elapsed() < showDelayMs)
            return;
        dialog_->show();
    }
    // Dividing as double keeps the fraction: 50 of 200 bytes gives 0.25 and so 250 of 1000 steps.
    // A total of 0 or less shows a full bar and avoids dividing by zero.
    dialog_->setValue(total <= 0 ? kBarSteps : int(double(done) / double(total) * kBarSteps));
    dialog_->setLabelText(text_ + u'\n' + progressText(done, total));
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

LongWork::LongWork() { ++worksUnderWay; }

LongWork::~LongWork() { --worksUnderWay; }

bool LongWork::busy() { return worksUnderWay > 0; }

DisabledDuring::DisabledDuring(std::initializer_list<QAction*> actions, std::initializer_list<QWidget*> widgets)
{
    for (QAction* action : actions) {
        // The state is noted before it is changed. List an action once: a second entry would note
        // it as disabled and be restored last.
        actions_.append({action, action->isEnabled()});
        action->setEnabled(false);
    }
    for (QWidget* widget : widgets) {
        widgets_.append({widget, widget->isEnabled()});
        widget->setEnabled(false);
    }
}

DisabledDuring::~DisabledDuring()
{
    // A QPointer turns null when its object is deleted, so an item destroyed during the work is
    // skipped.
    for (const auto& [action, enabled] : std::as_const(actions_))
        if (action)
            action->setEnabled(enabled);
    for (const auto& [widget, enabled] : std::as_const(widgets_))
        if (widget)
            widget->setEnabled(enabled);
}

} // namespace qinghe
