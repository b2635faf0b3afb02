#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

namespace qinghe::testkit {

// What a message box said and which button the driver chose.
struct MessageRecord {
    QString objectName;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts; // in the order of the box's buttons
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
};

// Scripts the answers to modal windows: "when the next modal window appears, do this".
// It polls QApplication::activeModalWidget(), so it works while a nested exec() runs. A step whose
// window never comes fails after its timeout (and drops the steps behind it) instead of hanging;
// a modal window that appears with no step waiting for it is closed after a grace period and counted
// as a failure too. A window once handed to a step is not handed to another while it stays open. Check
// QVERIFY2(driver.done(), qPrintable(driver.report())) at the end.
class ModalDriver : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalDriver(QObject* parent = nullptr);
    ~ModalDriver() override;

    // Queues a step: the next modal window that appears is handed to `action`.
    void whenModal(Action action, int timeoutMs = 5000);
    // The same, but the window must carry this objectName (otherwise a failure, and it is closed).
    void whenModal(const QString& objectName, Action action, int timeoutMs = 5000);
    // Queues an answer to the next message box: records it (into `into` too when given) and clicks `button`.
    void whenMessage(QMessageBox::StandardButton button = QMessageBox::Ok, MessageRecord* into = nullptr,
                     int timeoutMs = 5000);
    // An action that answers a QMessageBox that way; usable inside other actions.
    Action answerMessage(QMessageBox::StandardButton button = QMessageBox::Ok, MessageRecord* into = nullptr);

    // How long an unscripted modal window may stay open before it is closed as a failure; 0 never closes it.
    void setUnexpectedGraceMs(int ms) { unexpectedGraceMs_ = ms; }

    // Waits (running the event loop) until every queued step ran or failed.
    bool waitUntilIdle(int timeoutMs = 10000);
    // Every queued step was answered and nothing failed.
    bool done() const { return steps_.empty() && inFlight_ == 0 && failures_.isEmpty(); }
    bool allAnswered() const { return done(); }
    int pendingSteps() const { return int(steps_.size()); }
    // How often the driver has looked for a modal window: a test can wait until it looked again.
    int polls() const { return polls_; }
    QStringList failures() const { return failures_; }
    QString report() const;
    // Every message box answered so far, in order.
    const QList<MessageRecord>& messages() const { return messages_; }

    // Records a failure (also usable from actions).
    void fail(const QString& why);

private:
    struct Step {
        QString objectName;
        Action action;
        int timeoutMs;
        qint64 startedMs = -1;
    };

    void poll();
    static QString describe(QWidget* widget);
    static void closeModal(QWidget* widget);

    std::deque<Step> steps_;
    QStringList failures_;
    QList<MessageRecord> messages_;
    QTimer timer_;
    // Windows given to an action, while they stay open: a step waits for a window that appears after
    // them, never for one of them becoming the active modal again as a box above it closes.
    QList<QPointer<QWidget>> handled_;
    QPointer<QWidget> unexpected_; // an unscripted window being timed
    qint64 unexpectedSinceMs_ = 0;
    int unexpectedGraceMs_ = 3000;
    int inFlight_ = 0; // actions posted but not yet run
    int polls_ = 0;
};

} // namespace qinghe::testkit
