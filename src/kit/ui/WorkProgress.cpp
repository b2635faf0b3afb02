#include "ui/WorkProgress.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace qinghe {

namespace {

int showDelayMs = 500;

// The watcher of the long work under way; the GUI thread alone sets and reads it.
QFutureWatcherBase* running = nullptr;

// The work goes on whatever the user presses.
class UnstoppableDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Until the window is up, a click on a window frame's close button is refused, as the modal window
// refuses it once it is up: the user would otherwise close a window over a shop whose files are closed,
// or meet an exit window whose buttons wait for the work.
class CloseRefusal : public QObject {
public:
    CloseRefusal() { QCoreApplication::instance()->installEventFilter(this); }
    ~CloseRefusal() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !event->spontaneous() || !watched->isWindowType())
            return false;
        event->ignore();
        return true;
    }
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
    // The window is shown here, not by the dialog's own guess of the time left; and its value is set
    // on the bar, since the dialog's setValue() runs the event loop of a modal window once more.
    dialog_->setMinimumDuration(INT_MAX);
    bar_->setRange(0, kSteps);
    bar_->setValue(0);
    dialog_->setLabelText(text_);
}

WorkProgress::~WorkProgress() { dialog_->hide(); }

void WorkProgress::setShowDelay(int ms) { showDelayMs = ms; }

bool WorkProgress::underWay() { return running != nullptr; }

int WorkProgress::step(qint64 done, qint64 total)
{
    if (total <= 0 || done >= total)
        return kSteps;
    // The end of the range is the work's success alone (ProgressSink): it passes every throttle.
    return std::clamp(int(double(done) / double(total) * kSteps), 0, kSteps - 1);
}

void WorkProgress::watch(QFutureWatcherBase& watcher)
{
    Q_ASSERT(!running);
    running = &watcher;
    // The watcher emits these on the GUI thread, at most 25 times a second and always the end.
    QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, bar_, &QProgressBar::setValue);
    QObject::connect(&watcher, &QFutureWatcherBase::progressTextChanged, dialog_.get(),
                     [this](const QString& done) { dialog_->setLabelText(text_ + u'\n' + done); });
}

void WorkProgress::waitForEnd(QFutureWatcherBase& watcher)
{
    const auto ended = qScopeGuard([] { running = nullptr; });
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // Until the window is up the user's clicks and keys wait in the queue; they then meet the modal
    // window, or, after a short work, the windows as the work left them.
    if (showDelayMs > 0) {
        const CloseRefusal refusal;
        QTimer::singleShot(showDelayMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!watcher.isFinished()) {
        dialog_->show();
        loop.exec();
    }
}

DisabledDuring::DisabledDuring(std::initializer_list<QAction*> actions, std::initializer_list<QWidget*> widgets)
{
    for (QAction* action : actions) {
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
    for (const auto& [action, enabled] : std::as_const(actions_))
        if (action)
            action->setEnabled(enabled);
    for (const auto& [widget, enabled] : std::as_const(widgets_))
        if (widget)
            widget->setEnabled(enabled);
}

} // namespace qinghe
