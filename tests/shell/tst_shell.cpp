// Drives the whole program in-process: sign-in, preload and gating, reminders, log-off, exit,
// backup and restore, on a temporary installation made like "qinghe-admin init" (or "server-init").
#include "data/Gb18030.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/ServerSettings.h"
#include "data/TextForms.h"
#include "data/UserStore.h"
#include "kit/Files.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"
#include "reminders/ReminderCounts.h"
#include "shell/ChineseDateLabel.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/ClickLabel.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Adds an account or a scheme straight into a closed installation's store (UserStore::kAlias or
// PermissionStore::kAlias).
void addRecord(const TestInstallation& inst, const QString& alias, std::vector<RecordStore::Field> fields,
               const QVariantList& values)
{
    // A failed check in this helper leaves only the helper: Qt Test marks the test as failed, but
    // the caller runs on. The values must come in the order of the fields, one for each.
    RecordStore store(std::move(fields));
    QVERIFY(inst.openStore(store, alias));
    QVERIFY(store.addRecord(values));
}

// Notes whether the shop database was open when the preload window was first drawn, and how long
// the window stayed on screen.
struct PreloadSpy : QObject {
    // Must be set before the filter is installed, because the first paint of the preload window
    // reads the database state through it.
    Program* program = nullptr;
    // The caller starts the clock before the first window event. The three times below are read
    // from it in milliseconds, so only their differences mean anything.
    QElapsedTimer clock;
    // -1 stands for "not seen yet". Each branch of the filter writes its time only while it is
    // negative, so later shows, paints and hides leave the first values alone.
    qint64 shownAt = -1;
    qint64 drawnAt = -1;
    qint64 hiddenAt = -1;
    bool databaseOpenWhenDrawn = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of all its objects, so
        // everything but the preload window is passed over by name.
        if (watched->objectName() != QStringLiteral("PreloadWindow"))
            return false;
        if (event->type() == QEvent::Show && shownAt < 0) {
            shownAt = clock.elapsed();
        } else if (event->type() == QEvent::Paint && drawnAt < 0) {
            drawnAt = clock.elapsed();
            // A filter runs before the widget handles the event, so this is the state of the
            // database just before the window draws itself for the first time.
            databaseOpenWhenDrawn = program->database().isOpen();
        } else if (event->type() == QEvent::Hide && hiddenAt < 0) {
            hiddenAt = clock.elapsed();
        }
        // False lets the event go on to the window; the spy only watches and must not swallow a
        // paint or a hide.
        return false;
    }
};

// Builds one record of the permission store: the name at index 0, then fifteen booleans, so that
// flag n stands at index n and true means forbidden. For example, scheme("配件", {14}) gives 16
// values of which only index 14 is true.
QVariantList scheme(const QString& name, const QList<int>& forbidden)
{
    QVariantList values{name};
    for (int flag = 1; flag <= 15; ++flag)
        values << forbidden.contains(flag);
    return values;
}

} // namespace

// Each test gets a new installation from init, puts its own records into the closed stores if it
// needs some, and only then starts the program. Dialog answers are given to the driver before the
// click that opens the dialog, because a modal dialog holds that click until it is closed.
class ShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Works on the directory of inst_, so it has to go first. cleanup resets the two in that
    // order, and being declared after inst_ gives the same order on destruction.
    std::unique_ptr<Program> program_;
    // Made in init and deleted in cleanup, so that no answer registered by one test carries over
    // into the next.
    ModalDriver* driver_ = nullptr;

    // Looked up anew at each call, since a log-off or a second start brings another window; a
    // pointer kept from before could be stale. Null while no login window is visible.
    QWidget* login() { return visibleTopLevel(QStringLiteral("LoginWindow")); }
    // Null while the main window is hidden or does not exist, which lets the tests use it both as
    // a wait condition and as a check that the window has gone.
    MainWindow* mainWindow() { return qobject_cast<MainWindow*>(visibleTopLevel(QStringLiteral("MainWindow"))); }

    // Accounts and schemes must be in the stores before this runs. The result of start() is not
    // looked at; the login window coming up is the check. The short preload wait keeps each
    // sign-in quick, and a test that needs a longer one sets it afterwards.
    void startProgram()
    {
        program_ = std::make_unique<Program>(inst_->dir());
        program_->preloadWaitMs = 20;
        program_->start();
        QVERIFY(waitFor([this] { return login() != nullptr; }));
    }

    // Types a name and password and clicks 登录; gives the message shown, if any.
    QString trySignIn(const QString& name, const QString& password, bool expectMessage)
    {
        QWidget* w = login();
        if (!w)
            return QStringLiteral("(no login window)");
        // Both boxes are filled on every call, so a refused attempt leaves nothing behind that the
        // next one would build on.
        typeInto(child<QComboBox>(w, QStringLiteral("组合框_用户名")), name);
        typeInto(child<QLineEdit>(w, QStringLiteral("编辑框_密码")), password);
        MessageRecord message;
        // Registered ahead of the click, which may not return before the message box is answered.
        // The driver writes into the local record, so the wait below has to come before the text
        // is read.
        if (expectMessage)
            driver_->whenMessage(QMessageBox::Ok, &message);
        click(child<QPushButton>(w, QStringLiteral("按钮_登陆")));
        if (expectMessage)
            driver_->waitUntilIdle();
        return message.text;
    }

    // No message is expected here, so the empty string compared below only rules out the missing
    // login window. That the sign-in worked is shown by the main window appearing within the wait,
    // after the preload window has done its work.
    void signInAndWaitForMain(const QString& name, const QString& password)
    {
        QCOMPARE(trySignIn(name, password, false), QString());
        QVERIFY(waitFor([this] { return mainWindow() != nullptr; }, 5000));
    }

private Q_SLOTS:
    // Rows added here are global data in Qt Test: each test function runs once for each of them,
    // and a function with its own data runs once for each pair of global row and own row, with
    // init and cleanup around every run.
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        inst_ = std::make_unique<TestInstallation>();
        QVERIFY2(inst_->isValid(), qPrintable(inst_->error()));
        driver_ = new ModalDriver(this);
    }

    void cleanup()
    {
        // Fails a test whose registered dialogs did not all come and go as planned, even if its
        // own checks passed. The pointer is null until init has reached its last line, hence the
        // condition.
        if (driver_)
            QVERIFY2(driver_->done(), qPrintable(driver_->report()));
        delete driver_;
        driver_ = nullptr;
        // The order matters: windows go before the Program they belong to, and the Program goes
        // before the installation whose files it has open.
        deleteTopLevelWindows();
        program_.reset();
        inst_.reset();
    }

    void oneProgramPerShop()
    {
        QINGHE_FILE_ONLY("a file shop is opened by one program at a time; a server shop by several counters");
        startProgram();
        // A second start on the same shop (a double click on the launcher) says so and shows nothing.
        auto second = std::make_unique<Program>(inst_->dir());
        // The second program owns the prompts, and the raw pointer is good only until second is
        // reset. Scripted prompts record the refusal without a real message box, so the driver has
        // nothing to answer here.
        auto* prompts = new ScriptedPrompts;
        second->setPrompts(std::unique_ptr<Prompts>(prompts));
        QVERIFY(!second->start());
        QCOMPARE(prompts->texts(), QStringList{"程序已经在运行！"});
        // Counted over all top-level widgets, hidden ones included, so a login window that the
        // second program made but never showed would be found as well.
        int logins = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            logins += w->objectName() == QStringLiteral("LoginWindow") ? 1 : 0;
        QCOMPARE(logins, 1);
        second.reset();

        // Once the first has ended, the shop opens again.
        delete login();
        // The old login window was deleted first because startProgram waits for any visible one,
        // and a leftover window would end that wait at once.
        program_.reset();
        startProgram();
    }

    void signInTrimsTheNameButNeverThePassword()
    {
        // The installation already has an admin, so this makes two accounts of the same name. Both
        // are listed in the name box, which is why two entries are expected, and the first of them
        // decides the password.
        addRecord(*inst_, UserStore::kAlias, UserStore::fields(),
                  {QStringLiteral("admin"), PasswordHash::hash(QStringLiteral("other")), QStringLiteral("超级用户")});
        startProgram();
        auto* names = child<QComboBox>(login(), QStringLiteral("组合框_用户名"));
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->currentText(), QString());

        QCOMPARE(trySignIn(QString(), QStringLiteral("x"), true), QStringLiteral("请输入用户名!"));
        QCOMPARE(trySignIn(QStringLiteral("admin"), QString(), true), QStringLiteral("请输入密码!"));
        // A name of blanks gets a different answer from an empty one: it passes the check for an
        // empty box and fails only as an unknown name, so the blanks are cut off after that check.
        QCOMPARE(trySignIn(QStringLiteral("   "), QStringLiteral("x"), true), QStringLiteral("用户名错误!"));
        QCOMPARE(driver_->messages().last().title, QStringLiteral("信息："));
        // The right password with one blank added must be refused, which shows that the password
        // is compared as typed.
        QCOMPARE(trySignIn(QStringLiteral("admin"), TestInstallation::kAdminPassword + QLatin1Char(' '), true),
                 QStringLiteral("密码错误!"));
        // The second account of the same name can never sign in.
        QCOMPARE(trySignIn(QStringLiteral("admin"), QStringLiteral("other"), true), QStringLiteral("密码错误!"));

        // Blanks on both sides of the name are accepted, and the sign-in context then holds the
        // name without them, so later windows never see the blanks.
        signInAndWaitForMain(QStringLiteral("  admin "), TestInstallation::kAdminPassword);
        QCOMPARE(program_->loginContext.userName, QStringLiteral("admin"));
        QCOMPARE(program_->loginContext.schemeName, QStringLiteral("超级用户"));
        MainWindow* main = mainWindow();
        // A server shop's caption names its server as well.
        QCOMPARE(main->windowTitle(),
                 QStringLiteral("青禾家电维修管理系统Q3") +
                     (inst_->engine() == Engine::Server
                          ? QStringLiteral(" [服务器 %1]").arg(ServerSettings::caption(inst_->server()))
                          : QString()));
        QCOMPARE(child<QLabel>(main, QStringLiteral("标_操作"))->text(), QStringLiteral("操作:admin"));
        QCOMPARE(child<QLabel>(main, QStringLiteral("标_权限"))->text(), QStringLiteral("权限:超级用户"));
        QCOMPARE(child<QLabel>(main, QStringLiteral("标_日历"))->text(), dateLabelText(QDate::currentDate()));
        QVERIFY(!visibleTopLevel(QStringLiteral("PreloadWindow")));
    }

    void preloadWindowIsDrawnBeforeTheDatabaseOpens()
    {
        startProgram();
        // Set after startProgram, which puts 20 there; the value is used at sign-in. With 300 the
        // window stays up long enough to measure, and the check below asks for 250 to leave 50 ms
        // for timer tolerance.
        program_->preloadWaitMs = 300;
        PreloadSpy spy;
        spy.program = program_.get();
        spy.clock.start();
        qApp->installEventFilter(&spy);
        signInAndWaitForMain(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        qApp->removeEventFilter(&spy);
        QVERIFY(spy.drawnAt >= 0);
        QVERIFY(!spy.databaseOpenWhenDrawn);
        // The wait counts from the window's appearance, and the counts were run behind it.
        QVERIFY2(spy.hiddenAt - spy.shownAt >= 250, qPrintable(QString::number(spy.hiddenAt - spy.shownAt)));
        // The label already has its figure when the main window is first found. The shop has no
        // jobs, so the figure is zero.
        QCOMPARE(child<QLabel>(mainWindow(), QStringLiteral("标_未完成"))->text(), QStringLiteral("0条"));
    }

    void plainPasswordIsUpgradedAfterSignIn()
    {
        // Stores the password as plain text, where the other tests store a hash, to stand for an
        // account that has not been converted yet.
        addRecord(*inst_, UserStore::kAlias, UserStore::fields(),
                  {QStringLiteral("老王"), QStringLiteral("plain 1"), QStringLiteral("超级用户")});
        startProgram();
        signInAndWaitForMain(QStringLiteral("老王"), QStringLiteral("plain 1"));
        RecordStore* users = program_->stores().store(UserStore::kAlias);
        // This is the program's own store, standing wherever the sign-in left it, so it is put on
        // the first record before the search.
        users->firstRecord();
        QVERIFY(users->findRecord(UserStore::kName, QStringLiteral("老王")));
        const QString stored = users->readField(UserStore::kPassword).toString();
        // Two checks are needed: the field must have the form of a hash, and that hash must still
        // accept the same password. The scheme read afterwards shows that the rest of the record
        // was kept.
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::verify(QStringLiteral("plain 1"), stored));
        QCOMPARE(users->readField(UserStore::kScheme).toString(), QStringLiteral("超级用户"));
    }

    void missingStoreEndsTheProgram()
    {
        QINGHE_FILE_ONLY("the store's file is removed");
        QVERIFY(QFile::remove(inst_->path(QStringLiteral("data/QX.cdb"))));
        MessageRecord message;
        // Registered before start(), which brings up the error itself. startProgram cannot be used
        // here, because it waits for a login window and this run must end without one.
        driver_->whenMessage(QMessageBox::Ok, &message);
        program_ = std::make_unique<Program>(inst_->dir());
        program_->start();
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(message.text, QStringLiteral("数据库文件丢失！"));
        QCOMPARE(message.title, QStringLiteral("错误信息"));
        QCOMPARE(message.icon, QMessageBox::Critical);
        QVERIFY(waitFor([this] { return !login(); }));
        // Reporting the loss must not create an empty store in its place; the file has to be
        // absent still at the end.
        QVERIFY(!QFile::exists(inst_->path(QStringLiteral("data/QX.cdb"))));
    }

    void missingDatabaseIsReported()
    {
        QINGHE_FILE_ONLY("the database's file is removed");
        QVERIFY(QFile::remove(inst_->path(QStringLiteral("data/db.cdb"))));
        startProgram();
        MessageRecord message;
        driver_->whenMessage(QMessageBox::Ok, &message);
        // The sign-in itself gives no message, so none is expected from the helper. The error
        // comes later, when the preload window tries to open the database, and goes into the
        // record registered above.
        trySignIn(QStringLiteral("admin"), TestInstallation::kAdminPassword, false);
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(message.text, QStringLiteral("数据库打开失败！数据库可能丢失，请回复数据！"));
        QCOMPARE(message.title, QStringLiteral("错误"));
        // The preload window still ends (and with it the run) without showing the main window.
        QVERIFY(waitFor([] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::none_of(windows.begin(), windows.end(),
                                [](QWidget* w) { return w->objectName() == QStringLiteral("PreloadWindow"); });
        }));
        QVERIFY(!mainWindow());
        QVERIFY(!QFile::exists(inst_->path(QStringLiteral("data/db.cdb"))));
    }

    void schemeGatesTheMainWindow_data()
    {
        // Each row names a scheme, the flags it forbids, and the controls that must then be
        // disabled or enabled. The names cover widgets and menu actions alike.
        QTest::addColumn<QString>("schemeName");
        QTest::addColumn<QList<int>>("forbidden");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("enabled");
        const QStringList allGated{"按钮_用户管理", "按钮_业务登记", "标_未完成",     "标_超出",       "标_到达",
                                   "按钮_维修检测", "按钮_权限管理", "按钮_客户管理", "按钮_员工管理", "按钮_配件管理",
                                   "标_警戒线",     "按钮_收支管理", "按钮_基础信息", "按钮_配件信息", "按钮_家电信息",
                                   "按钮_统计报表", "系统初始化",    "数据备份",      "数据恢复"};
        const QStringList neverGated{"标_等待",       "超级按钮1",   "按钮_软件设置", "按钮_关于",     "按钮_注销登录",
                                     "按钮_退出系统", "按钮_计算器", "按钮_记事本",   "按钮_电阻辨识", "查看备份日志"};
        QList<int> all;
        for (int f = 1; f <= 15; ++f)
            all << f;
        QTest::newRow("everything forbidden") << "全禁" << all << allGated << neverGated;
        // Nothing is forbidden in this row, but the test adds no scheme of that name, so the
        // account points to nothing. The result must equal the row with all fifteen flags set: no
        // scheme means no rights.
        QTest::newRow("scheme deleted") << "不存在的方案" << QList<int>() << allGated << neverGated;
        // Flag 14 alone must close one button and leave its neighbours open, which a gate tied to
        // the wrong flag or to a whole group would not do.
        QTest::newRow("parts catalogue only") << "配件" << QList<int>{14} << QStringList{"按钮_配件信息"}
                                              << QStringList{"按钮_基础信息", "按钮_家电信息", "标_未完成"};
        // The reports show the ledger's figures: the ledger's right opens them.
        QTest::newRow("ledger only") << "账目" << QList<int>{12} << QStringList{"按钮_收支管理", "按钮_统计报表"}
                                     << QStringList{"按钮_维修检测", "按钮_配件管理"};
        QTest::newRow("follow-up gates nothing") << "回访" << QList<int>{7} << QStringList() << (allGated + neverGated);
    }
    void schemeGatesTheMainWindow()
    {
        QFETCH(QString, schemeName);
        QFETCH(QList<int>, forbidden);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, enabled);
        // The tag is a plain char pointer; QLatin1String makes this a comparison of the text and
        // not of addresses.
        if (QTest::currentDataTag() != QLatin1String("scheme deleted"))
            addRecord(*inst_, PermissionStore::kAlias, PermissionStore::fields(), scheme(schemeName, forbidden));
        // A permissive scheme elsewhere in the store must not stand in for a missing one.
        addRecord(*inst_, PermissionStore::kAlias, PermissionStore::fields(), scheme(QStringLiteral("其他"), {}));
        addRecord(*inst_, UserStore::kAlias, UserStore::fields(),
                  {QStringLiteral("小李"), PasswordHash::hash(QStringLiteral("pw")), schemeName});
        startProgram();
        // An account whose scheme is gone hears so at sign-in.
        MessageRecord told;
        if (QTest::currentDataTag() == QLatin1String("scheme deleted"))
            driver_->whenMessage(QMessageBox::Ok, &told);
        signInAndWaitForMain(QStringLiteral("小李"), QStringLiteral("pw"));
        if (QTest::currentDataTag() == QLatin1String("scheme deleted"))
            QCOMPARE(told.text, QStringLiteral("您的权限方案【不存在的方案】已被删除，所有功能都不能使用。"
                                               "请联系管理员为您重新分配权限。"));
        MainWindow* main = mainWindow();
        // Gives 1 for enabled, 0 for disabled and -1 when neither a widget nor an action has the
        // name. Because -1 fits neither list, a misspelt or renamed control fails the test instead
        // of passing as disabled.
        const auto enabledState = [main](const QString& name) -> int {
            if (auto* w = main->findChild<QWidget*>(name))
                return w->isEnabled();
            if (auto* a = main->findChild<QAction*>(name))
                return a->isEnabled();
            return -1;
        };
        for (const QString& name : disabled)
            QVERIFY2(enabledState(name) == 0, qPrintable(name));
        for (const QString& name : enabled)
            QVERIFY2(enabledState(name) == 1, qPrintable(name));
    }

    void settingsOnlyForTheSuperScheme()
    {
        // The name differs from the super user's scheme only by a blank at the end, and the scheme
        // forbids nothing. The settings must still be refused, so the name has to match exactly
        // and free flags do not help.
        addRecord(*inst_, PermissionStore::kAlias, PermissionStore::fields(), scheme(QStringLiteral("超级用户 "), {}));
        addRecord(*inst_, UserStore::kAlias, UserStore::fields(),
                  {QStringLiteral("冒充"), PasswordHash::hash(QStringLiteral("pw")), QStringLiteral("超级用户 ")});
        startProgram();
        signInAndWaitForMain(QStringLiteral("冒充"), QStringLiteral("pw"));
        MessageRecord message;
        driver_->whenMessage(QMessageBox::Ok, &message);
        click(child<QPushButton>(mainWindow(), QStringLiteral("按钮_软件设置")));
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(message.text, QStringLiteral("您并非超级用户！没有权限。"));
    }

    void remindersCountWhatTheyList()
    {
        ShopDatabase db;
        QVERIFY(inst_->openDatabase(db));
        const QDate today = QDate::currentDate();
        const struct {
            int status;
            QDateTime appointment;
        } jobs[] = {{0, QDateTime(today, QTime(0, 0))},               // due: today, at any hour
                    {1, QDateTime(today, QTime(10, 0))},              // due
                    {2, QDateTime(today, QTime(23, 59))},             // due
                    {4, QDateTime(today, QTime(9, 0))},               // finished: neither
                    {3, QDateTime(today.addDays(-1), QTime(23, 59))}, // overdue, waiting for collection
                    {1, QDateTime(today.addDays(-30), QTime(9, 30))}, // overdue
                    {4, QDateTime(today.addDays(-1), QTime(0, 0))},   // finished: neither
                    {0, QDateTime(today.addDays(1), QTime(0, 0))}};   // tomorrow: neither
        // Raised before each use, so the jobs are numbered 1 to 8 in the order of the table.
        int number = 0;
        for (const auto& job : jobs)
            QVERIFY(db.write(QStringLiteral("insert into 维修业务 (业务编号, 维修状态, 预约时间) values (?, ?, ?)"),
                             {++number, job.status, job.appointment}));
        // Only the first part is low: 4 is below its line of 5, while 4 on a line of 4 has just
        // reached it and does not count. Hence the single low part expected below.
        QVERIFY(db.write(QStringLiteral("insert into 配件管理 (配件编号, 警戒线, 数量) values (1, 5, 4), (2, 4, 4)")));
        // Traced over the table: due takes the three unfinished jobs of today, from 0:00 to 23:59;
        // overdue takes yesterday's 23:59 job and the one 30 days back. The day decides, not the
        // hour, and the finished jobs fall out of both.
        const ReminderCounts counts = countReminders(db, today);
        QCOMPARE(counts.lowStock, QStringLiteral("1"));
        QCOMPARE(counts.waiting, QStringLiteral("2"));
        QCOMPARE(counts.overdue, QStringLiteral("2"));
        QCOMPARE(counts.due, QStringLiteral("3"));
        QCOMPARE(counts.forCollection, QStringLiteral("1"));
        // Each label's list holds exactly the jobs its count counts.
        const std::pair<Reminder, QString> lists[] = {{Reminder::LowStock, counts.lowStock},
                                                      {Reminder::Waiting, counts.waiting},
                                                      {Reminder::Overdue, counts.overdue},
                                                      {Reminder::Due, counts.due},
                                                      {Reminder::ForCollection, counts.forCollection}};
        for (const auto& [reminder, count] : lists) {
            const ListStatement list = reminderList(reminder, today);
            QCOMPARE(QString::number(db.query(list.sql(), list.values()).rowCount()), count);
        }
        // Closed before the program starts, since a file shop can be open in one program at a
        // time.
        db.close();

        startProgram();
        signInAndWaitForMain(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        QCOMPARE(child<QLabel>(mainWindow(), QStringLiteral("标_到达"))->text(), QStringLiteral("3条"));
        QCOMPARE(child<QLabel>(mainWindow(), QStringLiteral("标_超出"))->text(), QStringLiteral("2条"));
        QCOMPARE(child<QLabel>(mainWindow(), QStringLiteral("标_警戒线"))->text(), QStringLiteral("1条"));
        // And the board each label opens lists as many jobs as the label counts.
        for (const auto& [label, rows] : {std::pair{"标_到达", 3}, std::pair{"标_超出", 2}}) {
            // Starts at -1, which no row count can equal, so a board that never opened fails the
            // comparison.
            int listed = -1;
            driver_->whenModal(QStringLiteral("RepairWindow"), [&listed](QWidget* w) {
                listed = w->findChild<DataGrid*>(QStringLiteral("检修表格"))->dataRowCount();
                // The board must be closed from inside the callback; until then its modal loop
                // keeps the mouse click from returning.
                w->close();
            });
            QTest::mouseClick(child<ClickLabel>(mainWindow(), QString::fromUtf8(label)), Qt::LeftButton);
            QVERIFY(driver_->waitUntilIdle());
            QCOMPARE(listed, rows);
        }
    }

    void logOffThenClosingTheLoginEndsWithoutExitWindow()
    {
        startProgram();
        signInAndWaitForMain(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        MessageRecord question;
        driver_->whenMessage(QMessageBox::Ok, &question);
        click(child<QPushButton>(mainWindow(), QStringLiteral("按钮_注销登录")));
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(question.text, QStringLiteral("你确定要注销用户吗,这样做系统将返回登陆界面."));
        QCOMPARE(question.title, QStringLiteral("注销提示"));
        QCOMPARE(question.icon, QMessageBox::Question);
        // Both halves are needed: the login window has to be back and the main window gone,
        // because for a moment neither or both may be true.
        QVERIFY(waitFor([this] { return login() && !mainWindow(); }));
        QVERIFY(!program_->database().isOpen());
        // The name box of the new login window is filled again from the user store, so that store
        // must be usable after the log-off although the database is closed. It is closed only once
        // the login window is left.
        QCOMPARE(child<QComboBox>(login(), QStringLiteral("组合框_用户名"))->count(), 1);
        click(child<QPushButton>(login(), QStringLiteral("按钮_退出")));
        QVERIFY(waitFor([this] { return !login(); }));
        QVERIFY(!visibleTopLevel(QStringLiteral("ExitWindow")));
        QVERIFY(!program_->stores().isOpen(UserStore::kAlias));
    }

    void exitChoices_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("archived");
        QTest::newRow("返回") << "按钮3" << true << false;
        // An empty name stands for closing the exit window by its frame, which must count as going
        // back and not as leaving.
        QTest::newRow("frame close returns") << "" << true << false;
        QTest::newRow("不备份退出") << "按钮2" << false << false;
        QTest::newRow("备份后退出") << "按钮1" << false << true;
    }
    void exitChoices()
    {
        QINGHE_FILE_ONLY("the exit's backup archives the shop's files");
        QFETCH(QString, button);
        QFETCH(bool, stays);
        QFETCH(bool, archived);
        startProgram();
        signInAndWaitForMain(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        QString shownPath;
        QString advice;
        driver_->whenModal(QStringLiteral("ExitWindow"), [&](QWidget* w) {
            shownPath = w->findChild<QLabel*>(QStringLiteral("标签3"))->text();
            advice = w->findChild<QLabel*>(QStringLiteral("标签2"))->text();
            if (button.isEmpty())
                w->close();
            else
                w->findChild<QPushButton*>(button)->click();
        });
        click(child<QPushButton>(mainWindow(), QStringLiteral("按钮_退出系统")));
        QVERIFY(driver_->waitUntilIdle());
        QVERIFY(advice.startsWith(QStringLiteral("感谢您使用青禾家电维修管理系统：")));
        const QString archive = inst_->path(QStringLiteral("beifen/BACK.bfd"));
        QCOMPARE(QDir::cleanPath(shownPath), QDir::cleanPath(archive));
        // The backup folder must exist whichever way the window was left, even when no archive was
        // written into it.
        QVERIFY(QDir(inst_->path(QStringLiteral("beifen"))).exists());
        QCOMPARE(mainWindow() != nullptr, stays);
        QCOMPARE(program_->database().isOpen(), stays);
        QCOMPARE(QFile::exists(archive), archived);
        // A query is run as well as isOpen(), so that going back is shown to leave a database that
        // still answers.
        if (stays)
            QCOMPARE(program_->database().query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(),
                     QStringLiteral("0"));
        if (archived)
            QVERIFY(fromGb18030(fileBytes(inst_->path(QStringLiteral("备份日志.TXT"))))
                        .endsWith(QStringLiteral("备份成功\r\n")));
    }

    void menuBackupsLogNewestFirstAndRememberThePath()
    {
        QINGHE_FILE_ONLY("the menu's backup archives the shop's files");
        // Handed to the program after startProgram has made it and before anything asks for a
        // file. The program owns the object from then on, so the raw pointer is good until cleanup
        // resets the program.
        auto* prompts = new ScriptedPrompts;
        startProgram();
        program_->setPrompts(std::unique_ptr<Prompts>(prompts));
        signInAndWaitForMain(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        QTemporaryDir elsewhere;
        const QString first = elsewhere.filePath(QStringLiteral("one.bfd"));
        // The folder in this path does not exist, so the archive cannot be created and the second
        // backup fails.
        const QString second = elsewhere.filePath(QStringLiteral("no-such-folder/two.bfd"));
        prompts->queueFile(first);
        mainWindow()->findChild<QAction*>(QStringLiteral("数据备份"))->trigger();
        QCOMPARE(prompts->last().text, QStringLiteral("备份成功!"));
        prompts->queueFile(second);
        mainWindow()->findChild<QAction*>(QStringLiteral("数据备份"))->trigger();
        QCOMPARE(prompts->last().text, QStringLiteral("备份失败,!请检查[data]目录下的数据是否存在"));
        // A cancelled dialog writes no log line and leaves everything usable.
        mainWindow()->findChild<QAction*>(QStringLiteral("数据备份"))->trigger();
        QVERIFY(program_->database().isOpen() && program_->stores().isOpen(UserStore::kAlias));

        const QStringList lines =
            fromGb18030(fileBytes(inst_->path(QStringLiteral("备份日志.TXT")))).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last CR LF
        // The second attempt failed and the first succeeded, so the failure stands on top: new
        // lines are put in front of the old ones.
        QVERIFY(lines[0].endsWith(QStringLiteral("备份失败")));
        QVERIFY(lines[1].endsWith(QStringLiteral("备份成功")));
        // The exit backup now writes where the last successful menu backup went.
        driver_->whenModal(QStringLiteral("ExitWindow"), [&](QWidget* w) {
            // The path of the first archive is expected, although the second was tried later; a
            // failed backup must not change the remembered path.
            QCOMPARE(w->findChild<QLabel*>(QStringLiteral("标签3"))->text(), first);
            w->findChild<QPushButton*>(QStringLiteral("按钮3"))->click();
        });
        click(child<QPushButton>(mainWindow(), QStringLiteral("按钮_退出系统")));
        QVERIFY(driver_->waitUntilIdle());
    }

    // Chosen in the save dialog, a file the shop itself uses is refused with the reason, stays as it
    // was, and no log line is written; the shop goes on.
    void menuBackupRefusesTheShopsOwnFiles()
    {
        QINGHE_FILE_ONLY("the menu's backup archives the shop's files");
        auto* prompts = new ScriptedPrompts;
        startProgram();
        program_->setPrompts(std::unique_ptr<Prompts>(prompts));
        signInAndWaitForMain(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        // One file each from the top folder and the data folder, and one more from the top folder,
        // so a check on the data folder alone would not pass.
        for (const char* own : {"keys.ini", "data/user.cdb", "qj.grd"}) {
            const QString path = inst_->path(QString::fromUtf8(own));
            const QByteArray before = fileBytes(path);
            prompts->queueFile(path);
            mainWindow()->findChild<QAction*>(QStringLiteral("数据备份"))->trigger();
            QVERIFY2(prompts->last().text.contains(QStringLiteral("不能把备份写在本店自己使用的文件上")),
                     qPrintable(prompts->last().text));
            QCOMPARE(prompts->last().title, QStringLiteral("备份失败"));
            QCOMPARE(fileBytes(path), before);
            QVERIFY(program_->database().isOpen() && program_->stores().isOpen(UserStore::kAlias));
        }
        // The shop had no log before, so a refusal must not even create the file.
        QVERIFY(!QFile::exists(inst_->path(QStringLiteral("备份日志.TXT"))));
    }

    void restoreIsAllOrNothing()
    {
        QINGHE_FILE_ONLY("the restore brings back the shop's files");
        auto* prompts = new ScriptedPrompts;
        startProgram();
        program_->setPrompts(std::unique_ptr<Prompts>(prompts));
        signInAndWaitForMain(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        QTemporaryDir elsewhere;
        const QString archive = elsewhere.filePath(QStringLiteral("shop.bfd"));
        prompts->queueFile(archive);
        mainWindow()->findChild<QAction*>(QStringLiteral("数据备份"))->trigger();
        QVERIFY(QFile::exists(archive));

        // A change after the backup is undone by the restore.
        QVERIFY(program_->database().write(QStringLiteral("insert into 品牌 values ('新牌子')")));
        // No answer is queued for the question that follows; the scripted prompts then agree, as
        // the success message after it shows.
        prompts->queueFile(archive);
        mainWindow()->findChild<QAction*>(QStringLiteral("数据恢复"))->trigger();
        QCOMPARE(prompts->texts().mid(prompts->texts().size() - 2),
                 (QStringList{"确定要恢复数据吗？这样做原数据将被覆盖！", "恢复成功！"}));
        QCOMPARE(program_->database().query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(),
                 QStringLiteral("0"));

        // A damaged archive changes nothing and the program goes on.
        const QString broken = elsewhere.filePath(QStringLiteral("broken.bfd"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the first 3000 bytes are kept, so the archive begins correctly and breaks off, and
        // the damage is not plain from its start.
        f.write(fileBytes(archive).left(3000));
        f.close();
        QVERIFY(program_->database().write(QStringLiteral("insert into 品牌 values ('留下')")));
        // The database is closed so that its file holds everything written, then read for
        // comparison and opened again, because the restore is to be started from a running shop.
        program_->database().close();
        const QByteArray before = fileBytes(inst_->path(QStringLiteral("data/db.cdb")));
        QVERIFY(program_->shop().openDatabase());
        prompts->queueFile(broken);
        mainWindow()->findChild<QAction*>(QStringLiteral("数据恢复"))->trigger();
        // The first line is the window's own text, the second the reason.
        QCOMPARE(prompts->last().text.section(u'\n', 0, 0), QStringLiteral("恢复失败！"));
        QVERIFY(!prompts->last().text.section(u'\n', 1).isEmpty());
        QCOMPARE(prompts->last().title, QStringLiteral("恢复失败"));
        // The row added just before the failed restore is still there, which also shows that the
        // database was opened again after the failure.
        QCOMPARE(program_->database().query(QStringLiteral("select count(*) from 品牌")).readFirstColumn(),
                 QStringLiteral("1"));
        // Closed once more for the same reason as before the restore, so the two byte comparisons
        // are made on a file at rest.
        program_->database().close();
        QCOMPARE(fileBytes(inst_->path(QStringLiteral("data/db.cdb"))), before);
    }

    void panelStaysCentred()
    {
        startProgram();
        signInAndWaitForMain(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        MainWindow* main = mainWindow();
        QWidget* panel = child<QWidget>(main, QStringLiteral("图片框2"));
        main->resize(1200, 600);
        // The panel is 451 wide and its left edge is cut to a whole number: in a parent 1200 wide,
        // 600 - 225.5 = 374.5 gives 374. The layout may follow the resize later, hence the wait.
        QVERIFY(waitFor([&] { return panel->x() == int(panel->parentWidget()->width() / 2.0 - 451 / 2.0); }));
        main->resize(300, 600);
        // In a parent narrower than the panel the left edge goes negative, so both sides are cut
        // off equally: a width of 300 gives 150 - 225.5, cut to -75. The panel must not stop at 0.
        QVERIFY(waitFor([&] { return panel->x() < 0; }));
    }
};

// Makes the application object and runs the slots. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
