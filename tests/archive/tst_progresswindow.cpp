// The progress window of the backup, the restore, the exit backup and the compaction: the work runs on
// a worker thread while the GUI thread answers, the window shows the bytes done under the work's own
// line, nothing stops the work, and a second click while it runs (by the menu, the button or straight
// through) starts nothing.
#include "data/Gb18030.h"
#include "kit/Files.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "maintenance/InitializeWindow.h"
#include "shell/BackupActions.h"
#include "shell/ExitWindow.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/WorkProgress.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Gives null when no progress window is up, which the tests also use to show that it has gone
// after the work.
QProgressDialog* progressWindow()
{
    return qobject_cast<QProgressDialog*>(visibleTopLevel(QStringLiteral("ProgressWindow")));
}

// What the progress window showed once it had the work's first report.
struct Seen {
    // Tells a work that never let events through from one that did so without showing a window.
    bool ran = false;
    QString label;
    // Starts at -1 so that the expected 0 must come from a real count.
    int buttons = -1;
    bool stillUpAfterEscAndClose = false;
};

// Looks at the progress window from inside the work: the work runs on a worker thread while the event
// loop goes on, and its reports reach the window through the event loop, so this waits (running the
// loop) until the window shows one. Then tries to close the window as a user would, and runs
// `secondClick`.
void whileWorking(Seen* seen, std::function<void()> secondClick)
{
    QTimer::singleShot(0, [seen, secondClick] {
        seen->ran = true;
        QProgressDialog* window = nullptr;
        const bool reported = QTest::qWaitFor(
            [&window] {
                window = progressWindow();
                return window && window->findChild<QLabel*>(QStringLiteral("标签_进度"))->text().contains(u'\n');
            },
            10000);
        if (!reported || !WorkProgress::underWay())
            return;
        seen->label = window->findChild<QLabel*>(QStringLiteral("标签_进度"))->text();
        seen->buttons = int(window->findChildren<QPushButton*>().size());
        window->reject();
        window->close();
        seen->stillUpAfterEscAndClose = window->isVisible();
        secondClick();
    });
}

// Hands every event of a widget to `seen`.
class EventTap : public QObject {
public:
    EventTap(QObject* watched, std::function<void(QObject*, QEvent*)> seen) : seen_(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        seen_(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> seen_;
};

} // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Runs on the folder of inst_, so it has to be destroyed first.
    std::unique_ptr<Program> program_;
    // Answers the program's questions and records them. This class never deletes it, and the tests
    // use it only while program_ exists.
    ScriptedPrompts* prompts_ = nullptr;

    // Counts the prompts of one kind since the test began or since the last clear().
    int records(PromptRecord::Kind kind) const
    {
        return int(std::count_if(prompts_->records().begin(), prompts_->records().end(),
                                 [kind](const PromptRecord& r) { return r.kind == kind; }));
    }

private Q_SLOTS:
    // Without a delay the window appears even for the small test data, whose work could end before
    // a normal delay had passed.
    void initTestCase() { WorkProgress::setShowDelay(0); }

    void init()
    {
        inst_ = std::make_unique<TestInstallation>(true);
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        QVERIFY(program_);
    }

    void cleanup()
    {
        // The order matters: windows refer to the program, and the program uses the installation's
        // files.
        deleteTopLevelWindows();
        program_.reset();
        inst_.reset();
    }

    void menuBackupAndRestoreRunOnceEach()
    {
        QPointer<MainWindow> main = new MainWindow(*program_);
        QVERIFY(showActive(main));
        QAction* backup = main->findChild<QAction*>(QStringLiteral("数据备份"));
        QAction* restore = main->findChild<QAction*>(QStringLiteral("数据恢复"));
        QTemporaryDir elsewhere;
        const QString archive = elsewhere.filePath(QStringLiteral("shop.bfd"));
        // Queues the answer to the file question. Only one is queued, as only one backup may ask.
        prompts_->queueFile(archive);

        Seen seen;
        bool menuDisabled = false;
        const auto secondClick = [&] {
            menuDisabled = !backup->isEnabled() && !restore->isEnabled();
            // A disabled action ignores trigger(), so both are enabled again to test the guard
            // behind the menu. The direct calls then skip the menu altogether, and they must
            // return true without starting anything.
            backup->setEnabled(true);
            restore->setEnabled(true);
            backup->trigger();
            restore->trigger();
            QVERIFY(menuBackup(*program_, main));
            QVERIFY(menuRestore(*program_, main));
        };
        // Set up before trigger(), which returns only when the backup is finished.
        whileWorking(&seen, secondClick);
        backup->trigger();
        QVERIFY(seen.ran);
        QVERIFY2(seen.label.startsWith(QStringLiteral("正在备份数据…\n已完成 ")) && seen.label.endsWith(" MB"),
                 qPrintable(seen.label));
        QCOMPARE(seen.buttons, 0);
        QVERIFY(seen.stillUpAfterEscAndClose);
        QVERIFY(menuDisabled);
        // One backup, no restore question, one line in the log; the menu is back as it was.
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("备份成功!")});
        // A second backup would have asked for a file name again.
        QCOMPARE(records(PromptRecord::Kind::SaveFile), 1);
        // Every log line ends in CR LF, so this counts the backups that were logged.
        QCOMPARE(fromGb18030(fileBytes(inst_->path(QStringLiteral("备份日志.TXT")))).count(QStringLiteral("\r\n")), 1);
        QVERIFY(backup->isEnabled() && restore->isEnabled());
        QVERIFY(!progressWindow());

        // Old prompts are dropped so that the counts below belong to the restore alone. It reads
        // the archive the backup has just written.
        prompts_->clear();
        prompts_->queueFile(archive);
        // Resetting makes seen.ran prove that the restore, too, let events through.
        seen = {};
        whileWorking(&seen, secondClick);
        restore->trigger();
        QVERIFY(seen.ran);
        QVERIFY2(seen.label.startsWith(QStringLiteral("正在恢复数据…\n已完成 ")), qPrintable(seen.label));
        QVERIFY(seen.stillUpAfterEscAndClose);
        QVERIFY(menuDisabled);
        QCOMPARE(prompts_->texts(), (QStringList{QStringLiteral("确定要恢复数据吗？这样做原数据将被覆盖！"),
                                                 QStringLiteral("恢复成功！")}));
        QCOMPARE(records(PromptRecord::Kind::OpenFile), 1);
        // The count stays at one: a restore writes no line of its own.
        QCOMPARE(fromGb18030(fileBytes(inst_->path(QStringLiteral("备份日志.TXT")))).count(QStringLiteral("\r\n")), 1);
        // The restore replaces the database file, and the program must have it open again
        // afterwards.
        QVERIFY(program_->database().isOpen());
        QVERIFY(!progressWindow());
    }

    void exitBackupShowsItsProgress()
    {
        ExitWindow window(*program_, nullptr);
        QVERIFY(showActive(&window));
        Seen seen;
        // Starts as true because the loop combines three buttons with &&, so a single enabled one
        // turns it false.
        bool buttonsDisabled = true;
        whileWorking(&seen, [&] {
            // Neither a second backup nor 返回 or 不备份退出 half-way through this one.
            for (const char* name : {"按钮1", "按钮3", "按钮2"}) {
                QPushButton* button = child<QPushButton>(&window, QString::fromUtf8(name));
                buttonsDisabled = buttonsDisabled && !button->isEnabled();
                // click() does nothing on a disabled button, so each is enabled first and the
                // window itself has to ignore the click.
                button->setEnabled(true);
                button->click();
            }
        });
        click(child<QPushButton>(&window, QStringLiteral("按钮1")));
        QVERIFY(seen.ran);
        QVERIFY2(seen.label.startsWith(QStringLiteral("正在备份数据…\n已完成 ")), qPrintable(seen.label));
        QVERIFY(buttonsDisabled);
        // The other two buttons were clicked during the work and must not have changed the choice.
        QCOMPARE(window.choice(), ExitWindow::Choice::BackupAndExit);
        QVERIFY(QFileInfo::exists(window.archivePath()));
        QCOMPARE(fromGb18030(fileBytes(inst_->path(QStringLiteral("备份日志.TXT")))).count(QStringLiteral("\r\n")), 1);
    }

    void compactionRunsOnce()
    {
        InitializeWindow window(*program_, nullptr);
        QVERIFY(showActive(&window));
        QPushButton* compact = child<QPushButton>(&window, QStringLiteral("压缩"));
        Seen seen;
        bool buttonDisabled = false;
        // The same pattern as for the menu: note that the button is disabled, enable it by force,
        // then click it while the first compaction is still running.
        whileWorking(&seen, [&] {
            buttonDisabled = !compact->isEnabled();
            compact->setEnabled(true);
            compact->click();
        });
        click(compact);
        QVERIFY(seen.ran);
        QVERIFY2(seen.label.startsWith(QStringLiteral("正在压缩数据库…\n已完成 ")), qPrintable(seen.label));
        QVERIFY(buttonDisabled);
        // One warning and one success message prove a single run; a second would have added its
        // own.
        QCOMPARE(prompts_->texts(),
                 (QStringList{QStringLiteral("使用此功能前，建议先备份数据库，以免出错后无法挽回！！！"),
                              QStringLiteral("压缩成功！")}));
        // The button must be usable again once the work is done, and the database open for the
        // rest of the program.
        QVERIFY(compact->isEnabled());
        QVERIFY(program_->database().isOpen());
    }

    // The work runs on a worker thread; the GUI thread meanwhile answers: its timers fire and the
    // window shows the work's reports as they come. The work here waits for the GUI thread's timer.
    void workRunsOnAWorkerWhileTheWindowAnswers()
    {
        constexpr qint64 MB = 1024 * 1024;
        QSemaphore go;
        Qt::HANDLE worker = nullptr;
        int ticks = 0;
        QString shown;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            QProgressDialog* window = progressWindow();
            const QString label = window ? window->findChild<QLabel*>(QStringLiteral("标签_进度"))->text() : QString();
            // The work goes on once the window shows its report, or after five seconds in any case.
            if ((label.contains(QStringLiteral("50.0 MB")) || ticks == 1000) && shown.isEmpty()) {
                shown = label;
                go.release();
            }
        });
        ticker.start();

        WorkProgress progress(nullptr, QStringLiteral("数据备份"), QStringLiteral("正在工作…"));
        QVERIFY(!WorkProgress::underWay());
        const int result = progress.run([&worker, &go](const ProgressSink& sink) {
            worker = QThread::currentThreadId();
            sink(50 * MB, 100 * MB);
            go.acquire();
            sink(100 * MB, 100 * MB);
            return 42;
        });
        QCOMPARE(result, 42);
        QVERIFY(worker != nullptr);
        QVERIFY(worker != QThread::currentThreadId());
        QCOMPARE(shown, QStringLiteral("正在工作…\n已完成 50.0 MB / 100.0 MB"));
        QVERIFY(ticks >= 1); // the work waited for the timer: it fired while the work ran
        QVERIFY(!WorkProgress::underWay());
        // The end is shown too, and the window goes with the work.
        QCOMPARE(progress.dialog()->findChild<QLabel*>(QStringLiteral("标签_进度"))->text(),
                 QStringLiteral("正在工作…\n已完成 100.0 MB / 100.0 MB"));
        progress.dialog()->hide();
    }

    // The window comes up only once the work has run for the show delay; a short work shows none.
    void windowComesUpAfterTheDelay()
    {
        WorkProgress::setShowDelay(150);
        const auto restore = qScopeGuard([] { WorkProgress::setShowDelay(0); });
        {
            WorkProgress progress(nullptr, QStringLiteral("数据备份"), QStringLiteral("正在工作…"));
            QSemaphore go;
            bool upEarly = true;
            bool upLate = false;
            QTimer::singleShot(50, [&] { upEarly = progress.dialog()->isVisible(); });
            QTimer::singleShot(400, [&] {
                upLate = progress.dialog()->isVisible();
                go.release();
            });
            QVERIFY(progress.run([&go](const ProgressSink&) {
                go.acquire();
                return true;
            }));
            QVERIFY(!upEarly);
            QVERIFY(upLate);
        }
        WorkProgress quick(nullptr, QStringLiteral("数据备份"), QStringLiteral("正在工作…"));
        int shown = 0;
        const auto count = [&shown](QObject*, QEvent* event) { shown += event->type() == QEvent::Show; };
        EventTap tap(quick.dialog(), count);
        QCOMPARE(quick.run([](const ProgressSink& sink) {
            sink(1, 2);
            sink(2, 2);
            return 7;
        }),
                 7);
        QCOMPARE(shown, 0);
    }

    // While one long work runs, every other start is refused as a second click is: the backup and the
    // restore of the menu ask nothing and do nothing, the exit backup does nothing and says so, the
    // compaction asks nothing.
    void secondStartRefusedWhileAWorkRuns()
    {
        InitializeWindow initialize(*program_, nullptr);
        QVERIFY(showActive(&initialize));
        QTemporaryDir elsewhere;
        const QString archive = elsewhere.filePath(QStringLiteral("exit.bfd"));
        prompts_->queueFile(elsewhere.filePath(QStringLiteral("menu.bfd")));

        QSemaphore go;
        bool tried = false;
        bool menuBackupDone = false;
        bool menuRestoreDone = false;
        bool exitBackupDone = true;
        QTimer::singleShot(20, [&] {
            tried = WorkProgress::underWay();
            menuBackupDone = menuBackup(*program_, nullptr);
            menuRestoreDone = menuRestore(*program_, nullptr);
            exitBackupDone = exitBackup(*program_, archive, nullptr);
            click(child<QPushButton>(&initialize, QStringLiteral("压缩")));
            go.release();
        });
        WorkProgress progress(nullptr, QStringLiteral("数据备份"), QStringLiteral("正在工作…"));
        QVERIFY(progress.run([&go](const ProgressSink&) {
            go.acquire();
            return true;
        }));
        QVERIFY(tried);
        // "Done" as the menu counts it: nothing failed, the program goes on.
        QVERIFY(menuBackupDone);
        QVERIFY(menuRestoreDone);
        QVERIFY(!exitBackupDone);
        QVERIFY2(prompts_->records().isEmpty(), qPrintable(prompts_->texts().join(u'\n')));
        QVERIFY(!QFileInfo::exists(archive));
        QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("menu.bfd"))));
        QVERIFY(program_->database().isOpen());

        // Once it has ended, the next one runs.
        QVERIFY(menuBackup(*program_, nullptr));
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("备份成功!")});
        QVERIFY(QFileInfo::exists(elsewhere.filePath(QStringLiteral("menu.bfd"))));
    }

    // The real backup of the menu: a timer of the GUI thread fires while it runs, and a second start
    // from it is refused.
    void menuBackupLetsTimersRun()
    {
        QTemporaryDir elsewhere;
        const QString archive = elsewhere.filePath(QStringLiteral("shop.bfd"));
        prompts_->queueFile(archive);
        int ticksDuringWork = 0;
        bool secondRefused = true;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!WorkProgress::underWay())
                return;
            if (ticksDuringWork++ == 0)
                secondRefused = menuBackup(*program_, nullptr) && prompts_->records().size() == 1;
        });
        ticker.start();
        QVERIFY(menuBackup(*program_, nullptr));
        ticker.stop();
        QVERIFY(ticksDuringWork > 0);
        QVERIFY(secondRefused);
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("备份成功!")});
        QCOMPARE(records(PromptRecord::Kind::SaveFile), 1);
        QVERIFY(QFileInfo::exists(archive));
        QVERIFY(program_->database().isOpen());
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "tst_progresswindow.moc"
