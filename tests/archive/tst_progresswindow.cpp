// The progress window of the backup, the restore, the exit backup and the compaction: it shows the
// bytes done under the work's own line, nothing stops the work, and a second click while it is up
// (by the menu, the button or straight through) starts nothing.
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
#include <QTemporaryDir>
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

// What the progress window showed the first time the work let events through.
struct Seen {
    // Tells a work that never let events through from one that did so without showing a window.
    bool ran = false;
    QString label;
    // Starts at -1 so that the expected 0 must come from a real count.
    int buttons = -1;
    bool stillUpAfterEscAndClose = false;
};

// Looks at the progress window from inside the work, tries to close it as a user would, then runs
// `secondClick`.
void whileWorking(Seen* seen, std::function<void()> secondClick)
{
    // A timer of 0 ms fires the next time events are processed. The caller must therefore set it
    // before starting the work, and it runs in the middle of that work, while the first click has
    // not yet returned.
    QTimer::singleShot(0, [seen, secondClick] {
        QProgressDialog* window = progressWindow();
        seen->ran = true;
        if (!window)
            return;
        seen->label = window->findChild<QLabel*>(QStringLiteral("标签_进度"))->text();
        seen->buttons = int(window->findChildren<QPushButton*>().size());
        // Esc on a dialog ends in reject(), and the title bar's button in close(). Both are tried
        // before the second click, so that click meets a window that has withstood them.
        window->reject();
        window->close();
        seen->stillUpAfterEscAndClose = window->isVisible();
        secondClick();
    });
}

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
};

QTEST_MAIN(ProgressWindowTest)
#include "tst_progresswindow.moc"
