// The main window's "查看备份日志" and its calculator and notepad buttons.
#include "data/Gb18030.h"
#include "kit/TestInstallation.h"
#include "kit/TestKit.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace qinghe;
using namespace qinghe::testkit;

// Every test gets its own installation, since init() runs before and cleanup() after each slot.
// The program is created only in signIn(), so a test can first put files into the installation.
class BackupLogWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Declared after inst_, so even implicit destruction ends the program before its installation
    // goes.
    std::unique_ptr<Program> program_;
    // Not owned: signIn() hands the object to program_, so this pointer must not be used once the
    // program is gone.
    ScriptedPrompts* prompts_ = nullptr;
    ModalDriver* driver_ = nullptr;
    // The environment belongs to the whole process, so the PATH found by init() is kept here for
    // cleanup() to put back.
    QByteArray path_;

    MainWindow* mainWindow() { return qobject_cast<MainWindow*>(visibleTopLevel(QStringLiteral("MainWindow"))); }

    void signIn()
    {
        program_ = std::make_unique<Program>(inst_->dir());
        program_->preloadWaitMs = 20;
        program_->start();
        // The raw pointer is kept for reading the recorded texts. The prompts are in place before
        // the sign-in, so whatever the main window says later is recorded.
        prompts_ = new ScriptedPrompts;
        program_->setPrompts(std::unique_ptr<Prompts>(prompts_));
        QVERIFY(waitFor([] { return visibleTopLevel(QStringLiteral("LoginWindow")) != nullptr; }));
        QWidget* login = visibleTopLevel(QStringLiteral("LoginWindow"));
        typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), QStringLiteral("admin"));
        typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), TestInstallation::kAdminPassword);
        click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
        QVERIFY(waitFor([this] { return mainWindow() != nullptr; }));
    }

private Q_SLOTS:
    void init()
    {
        inst_ = std::make_unique<TestInstallation>();
        QVERIFY2(inst_->isValid(), qPrintable(inst_->error()));
        driver_ = new ModalDriver(this);
        path_ = qgetenv("PATH");
    }

    void cleanup()
    {
        // PATH goes back first because a failing QVERIFY2 returns at once and would skip a later
        // restore.
        qputenv("PATH", path_);
        QVERIFY2(driver_->done(), qPrintable(driver_->report()));
        delete driver_;
        deleteTopLevelWindows();
        program_.reset();
        inst_.reset();
    }

    void logShownInChineseNewestFirst()
    {
        // As the backups write it: GB18030, CR LF, the newest line first.
        const QByteArray log =
            toGb18030(QStringLiteral("2026年12月14日9时5分3秒备份成功\r\n2026年12月13日18时备份失败\r\n"));
        QFile file(inst_->path(QStringLiteral("备份日志.TXT")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(log) == log.size());
        // Closing flushes the buffered bytes, so the program finds the complete log on disk.
        file.close();
        signIn();

        QString shown;
        // Registered before the trigger below, which opens the window modally. The text is copied
        // out to shown because the handler closes the window.
        driver_->whenModal(QStringLiteral("BackupLogWindow"), [&](QWidget* window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("备份日志"));
            auto* view = child<QPlainTextEdit>(window, QStringLiteral("编辑框_日志"));
            QVERIFY(view && view->isReadOnly());
            shown = view->toPlainText();
            click(child<QPushButton>(window, QStringLiteral("按钮_关闭")));
        });
        mainWindow()->findChild<QAction*>(QStringLiteral("查看备份日志"))->trigger();
        QVERIFY(driver_->waitUntilIdle());
        // The view joins lines with a bare LF and shows no empty line at the end: two lines ending
        // in CR LF come back with one LF between them.
        QCOMPARE(shown, QStringLiteral("2026年12月14日9时5分3秒备份成功\n2026年12月13日18时备份失败"));
        QVERIFY(prompts_->records().isEmpty());
        // Viewing must not rewrite the log, so the raw bytes are compared, CR LF included.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), log);
    }

    void noLogYetIsSaid()
    {
        signIn();
        mainWindow()->findChild<QAction*>(QStringLiteral("查看备份日志"))->trigger();
        QCOMPARE(prompts_->texts().size(), 1);
        QVERIFY(prompts_->last().text.startsWith(QStringLiteral("还没有备份日志。")));
        // Asking for the log must not create an empty one.
        QVERIFY(!QFile::exists(inst_->path(QStringLiteral("备份日志.TXT"))));
    }

    void desktopHelpersSayWhenNoneIsInstalled_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("message");
        // The program is the second one named in the message, not the first, so a search that
        // stopped at its first candidate would fail.
        QTest::newRow("calculator") << QStringLiteral("按钮_计算器") << QStringLiteral("kcalc")
                                    << QStringLiteral(
                                           "没有找到计算器程序，请先安装一个计算器（如 gnome-calculator 或 kcalc）。");
        QTest::newRow("notepad") << QStringLiteral("按钮_记事本") << QStringLiteral("mousepad")
                                 << QStringLiteral(
                                        "没有找到记事本程序，请先安装一个文本编辑器（如 gnome-text-editor 或 "
                                        "mousepad）。");
    }

    void desktopHelpersSayWhenNoneIsInstalled()
    {
        QFETCH(QString, button);
        QFETCH(QString, program);
        QFETCH(QString, message);
        signIn();
        // An empty directory as the whole PATH hides whatever the test machine has installed. It
        // is set after the sign-in, so only the button click meets it.
        QTemporaryDir bin;
        qputenv("PATH", QFile::encodeName(bin.path()));
        click(child<QPushButton>(mainWindow(), button));
        QCOMPARE(prompts_->texts(), QStringList{message});

        // One of the programs looked for, installed: it is started and nothing is said.
        const QString fake = bin.filePath(program);
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The interpreter is given by its absolute path, so the script runs although PATH holds
        // nothing but this directory.
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Drops the message of the first click, so the check below speaks for the second click
        // alone.
        prompts_->clear();
        click(child<QPushButton>(mainWindow(), button));
        QVERIFY(prompts_->texts().isEmpty());
    }
};

QTEST_MAIN(BackupLogWindowTest)
#include "tst_backuplogwindow.moc"
