/*
 * Answers modal windows from a script while the code that opened them is blocked in a nested event
 * loop. Steps wait in steps_; a timer calls poll(), which matches the active modal window against
 * the front step, pops that step and posts its action to the event loop. handled_ keeps a window
 * from being given out twice, and inFlight_ covers the gap between popping a step and starting its
 * action. Problems collect in failures_, which done() and report() read along with the steps left
 * over. A step is best queued before the call that opens its window, since that call blocks until
 * the window closes.
 */
#include "kit/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QTest>

namespace qinghe::testkit {

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

ModalDriver::ModalDriver(QObject* parent) : QObject(parent)
{
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
    timer_.start();
}

ModalDriver::~ModalDriver()
{
    if (!steps_.empty())
        qWarning("ModalDriver: %d scripted modal window(s) never appeared", int(steps_.size()));
}

// An empty name makes poll() skip the name check, so the step takes whichever modal window comes
// next.
void ModalDriver::whenModal(Action action, int timeoutMs) { whenModal(QString(), std::move(action), timeoutMs); }

void ModalDriver::whenModal(const QString& objectName, Action action, int timeoutMs)
{
    steps_.push_back(Step{objectName, std::move(action), timeoutMs});
}

void ModalDriver::whenMessage(QMessageBox::StandardButton button, MessageRecord* into, int timeoutMs)
{
    whenModal(answerMessage(button, into), timeoutMs);
}

// The returned action keeps `this` and `into` as plain pointers, so the driver and the record must
// both still exist when it runs.
ModalDriver::Action ModalDriver::answerMessage(QMessageBox::StandardButton button, MessageRecord* into)
{
    return [this, button, into](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            fail(QStringLiteral("expected a message box, got %1").arg(describe(widget)));
            closeModal(widget);
            return;
        }
        MessageRecord record;
        record.objectName = box->objectName();
        record.text = box->text();
        record.title = box->windowTitle();
        record.icon = box->icon();
        record.buttons = box->standardButtons();
        for (QAbstractButton* b : box->buttons())
            record.buttonTexts.append(b->text());
        QAbstractButton* target = box->button(button);
        // Without that button `clicked` stays NoButton, yet the record is still kept, so a test
        // can see what the box said.
        if (target)
            record.clicked = button;
        // Everything is stored before the click, because the click can end the box's exec() and
        // let the waiting code go on.
        messages_.append(record);
        if (into)
            *into = record;
        if (!target) {
            fail(QStringLiteral("message box \"%1\" has no button %2").arg(record.text).arg(int(button)));
            closeModal(box);
            return;
        }
        target->click();
    };
}

bool ModalDriver::waitUntilIdle(int timeoutMs)
{
    // Both parts are needed: a popped step has left steps_ but its action may still sit in the
    // event queue.
    return QTest::qWaitFor([this] { return steps_.empty() && inFlight_ == 0; }, timeoutMs);
}

QString ModalDriver::report() const
{
    QStringList lines = failures_;
    if (!steps_.empty())
        lines.append(QStringLiteral("%1 scripted step(s) still waiting").arg(steps_.size()));
    return lines.join(QLatin1Char('\n'));
}

void ModalDriver::fail(const QString& why)
{
    qWarning("ModalDriver: %s", qPrintable(why));
    failures_.append(why);
}

QString ModalDriver::describe(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString what =
        QStringLiteral("%1 \"%2\" titled \"%3\"")
            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), widget->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        what += QStringLiteral(" saying \"%1\"").arg(box->text());
    return what;
}

void ModalDriver::closeModal(QWidget* widget)
{
    // reject() ends a dialog's exec() with the Rejected result; other widgets have no such result
    // and are just closed.
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->reject();
    else if (widget)
        widget->close();
}

void ModalDriver::poll()
{
    ++polls_;
    // Hidden or deleted windows are forgotten, so a dialog object that is shown a second time
    // counts as a new window.
    handled_.removeIf([](const QPointer<QWidget>& window) { return !window || !window->isVisible(); });
    QWidget* modal = QApplication::activeModalWidget();
    // A window answered before stays the active modal until its exec() returns, and becomes it again
    // when a box opened over it closes, before the next box of the same work appears.
    if (modal && (handled_.contains(modal) || !modal->isVisible()))
        modal = nullptr;

    if (steps_.empty()) {
        if (!modal || unexpectedGraceMs_ <= 0) {
            unexpected_ = nullptr;
            return;
        }
        // The grace clock restarts for each different window. unexpected_ is a QPointer, so it
        // turns null when its window is deleted and a later window at the same address is not
        // mistaken for it.
        if (unexpected_ != modal) {
            unexpected_ = modal;
            unexpectedSinceMs_ = nowMs();
        } else if (nowMs() - unexpectedSinceMs_ >= unexpectedGraceMs_) {
            fail(QStringLiteral("unexpected modal window: %1").arg(describe(modal)));
            unexpected_ = nullptr;
            // Marked as handled before closing, so a window that refuses to close is reported once
            // and not on every grace period.
            handled_.append(modal);
            closeModal(modal);
        }
        return;
    }

    // The timeout runs from the first poll that finds the step at the front, not from when it was
    // queued. With two 5000 ms steps, the second gets its full 5000 ms after the first is taken.
    Step& step = steps_.front();
    if (step.startedMs < 0)
        step.startedMs = nowMs();
    if (!modal) {
        if (nowMs() - step.startedMs >= step.timeoutMs) {
            fail(QStringLiteral("no modal window%1 appeared within %2 ms")
                     .arg(step.objectName.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(step.objectName))
                     .arg(step.timeoutMs));
            // The steps behind it would only wait in vain.
            while (!steps_.empty()) {
                // The missing step was reported above, so a line is added only for those behind
                // it: with three steps queued, the loop adds two.
                steps_.pop_front();
                if (!steps_.empty())
                    failures_.append(QStringLiteral("dropped a step behind a missing modal window"));
            }
        }
        return;
    }

    // Moved out before pop_front(), which destroys the element that `step` refers to.
    Step current = std::move(step);
    steps_.pop_front();
    unexpected_ = nullptr;
    handled_.append(modal);
    // A wrong window uses up the step too, so the next step is matched against the next window.
    if (!current.objectName.isEmpty() && modal->objectName() != current.objectName) {
        fail(QStringLiteral("expected modal window \"%1\", got %2").arg(current.objectName, describe(modal)));
        closeModal(modal);
        return;
    }
    // Run the action from a posted event rather than inside this timer's slot: a timer is never
    // re-entered, and an action that opens a nested modal window needs the polling to go on.
    QPointer<QWidget> target = modal;
    // Raised before posting, so done() stays false until the action starts.
    ++inFlight_;
    QMetaObject::invokeMethod(
        this,
        [this, target, action = std::move(current.action)] {
            // Lowered before the action runs, so an action that itself waits for the driver to be
            // idle does not wait for itself.
            --inFlight_;
            if (target)
                action(target);
            else
                fail(QStringLiteral("the modal window closed before it could be answered"));
        },
        Qt::QueuedConnection);
}

} // namespace qinghe::testkit
