// The account windows on a temporary installation, checked against the account store on disk; a new
// account signing in, and qinghe-admin passwd as the way back in.
#include "accounts/UserAdminWindow.h"
#include "accounts/UserEditWindow.h"
#include "admin/AdminTool.h"
#include "data/InstallationLock.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/UserStore.h"
#include "kit/Files.h"
#include "kit/StoreBlock.h"
#include "kit/TestInstallation.h"
#include "kit/TestKit.h"
#include "kit/TestServer.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The tests compare these scheme names and messages with the store, the grid and the prompts
// character by character, full-width punctuation included, so a change of wording in the program
// has to be made here too.
const QString kSuper = QStringLiteral("超级用户");
const QString kClerk = QStringLiteral("前台"); // forbids 用户管理 and 权限管理
const QString kNameTaken = QStringLiteral("用户已被注册，请重新输入");
const QString kKeepOneSuperDelete = QStringLiteral("至少要保留一个超级用户账户，不能删除！");
const QString kKeepOneSuperModify = QStringLiteral("至少要保留一个超级用户账户，不能改为其他权限！");

// Both stored() and listed() build their rows with this, in the order name, scheme, so one
// expected list can be compared with the store and with the grid.
QStringList account(const QString& name, const QString& scheme) { return {name, scheme}; }

} // namespace

// Each test row gets a fresh installation from init(). Tests first put accounts and schemes into
// its store, then take one of two ways in: openProgram() or open(), where messages go to prompts_,
// or startProgram() with signIn(), where real windows and message boxes are worked by driver_.
// Results are then read back through stored() and storedPassword(), which do not go through the
// window under test.
class UsersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Works on the directory inst_ provides, so it has to be gone before inst_ is reset; cleanup()
    // keeps that order.
    std::unique_ptr<Program> program_;
    // Set anew by each openProgram() and handed to the program there; nothing in this class
    // deletes it. Messages are read from it in the order they came.
    ScriptedPrompts* prompts_ = nullptr;
    // Acts on modal windows and message boxes. What it is to do must be registered before the
    // click or start that brings the window up.
    ModalDriver* driver_ = nullptr;
    // Built without a parent and holding on to *program_, so this pointer owns it and endProgram()
    // drops it before the program.
    std::unique_ptr<UserAdminWindow> window_;

    // 人事: allows 用户管理 and nothing else.
    void addManagerScheme()
    {
        // A scheme record is its name followed by 15 flags, and true forbids. Here flag 4 is false
        // and the other 14 are true, which leaves 用户管理 as the single right.
        QVariantList manager{QStringLiteral("人事")};
        for (int flag = 1; flag <= 15; ++flag)
            manager << (flag != 4);
        addStored(PermissionStore::kAlias, PermissionStore::fields(), manager);
    }

    // The account a scripted operation ("modify 小王 …") acts on.
    static QString w0name(const QString& what) { return what.section(QLatin1Char(' '), 1, 1); }

    // Adds a record straight into the installation's store (before the program opens it).
    void addStored(const QString& alias, std::vector<RecordStore::Field> fields, const QVariantList& values)
    {
        // The values must come in the order of the fields given here. A failing QVERIFY returns
        // from this helper alone: the test is marked as failed, but the caller's next line still
        // runs.
        RecordStore store(std::move(fields));
        QVERIFY(inst_->openStore(store, alias));
        QVERIFY(store.addRecord(values));
    }
    void addAccount(const QString& name, const QString& password, const QString& scheme)
    {
        // The store keeps a hash in the password field, so an account added here can sign in with
        // the plain password given.
        addStored(UserStore::kAlias, UserStore::fields(), {name, PasswordHash::hash(password), scheme});
    }

    // The accounts as the store holds them, read through a connection of our own: name and scheme.
    QList<QStringList> stored()
    {
        // Rows keep the store's own order, with admin first and added accounts behind it. Tests
        // compare whole lists, so a record that moved would fail them as well as one that changed.
        QList<QStringList> accounts;
        RecordStore store(UserStore::fields());
        if (!inst_->openStore(store, UserStore::kAlias)) {
            // QVERIFY contains a bare return and cannot be used in a function that gives a value,
            // so the failure is recorded with failTest and an empty list goes back.
            failTest(QStringLiteral("the accounts store does not open"));
            return accounts;
        }
        for (store.firstRecord(); !store.isEOF(); store.skipRecords(1))
            accounts << account(store.readField(UserStore::kName).toString(),
                                store.readField(UserStore::kScheme).toString());
        return accounts;
    }
    QString storedPassword(const QString& name)
    {
        // Gives the hash, not the password. For an unknown name it gives a fixed text instead, so
        // a comparison before and after a refused registration still works: "(no account 新人)" both
        // times means the account was not created.
        RecordStore store(UserStore::fields());
        if (!inst_->openStore(store, UserStore::kAlias) || !store.findRecord(UserStore::kName, name))
            return QStringLiteral("(no account %1)").arg(name);
        return store.readField(UserStore::kPassword).toString();
    }

    void openProgram()
    {
        // Messages and questions end up in this object, where tests read them back; a question
        // without a queued answer counts as confirmed. Call this after the addAccount() and
        // addManagerScheme() calls of the test, since those write to the store before the program
        // opens it.
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        QVERIFY(program_);
    }
    // The list as `actor` opens it (admin by default).
    UserAdminWindow* open(const QString& actor = QString(), const QString& actorScheme = QString())
    {
        openProgram();
        // An empty actor leaves the login context as openTestProgram() made it. Another actor is
        // put in before the window is built, so the window works under that account from the
        // start.
        if (!actor.isEmpty())
            program_->loginContext = {actor, actorScheme, 1};
        window_ = std::make_unique<UserAdminWindow>(*program_, nullptr);
        showActive(window_.get());
        return window_.get();
    }
    // Looked up again on each call rather than kept, so it follows window_ when a test replaces
    // the window halfway.
    DataGrid* grid() { return child<DataGrid>(window_.get(), QStringLiteral("用户表格")); }
    QPushButton* button(const char* name) { return child<QPushButton>(window_.get(), QString::fromUtf8(name)); }
    bool selectAccount(const QString& name)
    {
        // Data rows start at 1. text() takes the row as shown, while clickCell() needs the model's
        // row, hence the conversion before the click.
        for (int row = 1; row < grid()->rowCount(); ++row)
            if (grid()->text(row, 0) == name)
                return clickCell(grid(), grid()->toModelRow(row), 0);
        // The failure is recorded here by name, so a missing account is told apart from a click
        // that did not work.
        failTest(QStringLiteral("no row for ") + name);
        return false;
    }
    // What the window shows, in the same form as stored(). Column 1 is left out because it holds
    // the password mask.
    QList<QStringList> listed()
    {
        QList<QStringList> rows;
        for (int row = 1; row < grid()->rowCount(); ++row)
            rows << account(grid()->text(row, 0), grid()->text(row, 2));
        return rows;
    }

    // Clicks the list's 新建 or 修改 and hands the editor that opens to `work`; an editor still open
    // afterwards is closed with Esc. Gives whether the editor was still open after `work`.
    bool inEditor(const char* opener, const std::function<void(QWidget*)>& work)
    {
        // Written from inside the handler, by reference, so this function must not return before
        // the driver is idle.
        bool stayedOpen = false;
        // Registered before the click, because the editor is modal and has to be worked while it
        // is open.
        driver_->whenModal(QStringLiteral("UserEditWindow"), [&](QWidget* editor) {
            work(editor);
            // Read straight after `work`: a saved editor has closed by then, a refused one is
            // still visible. Tests take false as "closed" and true as "refused".
            stayedOpen = editor->isVisible();
            // A refused editor is still modal and would hold up the rest of the test, so it is
            // closed here without saving.
            if (stayedOpen)
                QTest::keyClick(editor, Qt::Key_Escape);
        });
        click(button(opener));
        // If the editor never came up, stayedOpen is still false, which looks the same as a
        // successful save. The recorded failure keeps the two apart.
        if (!driver_->waitUntilIdle())
            failTest(driver_->report());
        return stayedOpen;
    }
    // Types the three fields (a scheme of "" picks none) and presses 按钮1.
    static void fill(QWidget* editor, const QString& name, const QString& password, const QString& scheme)
    {
        // The name box is disabled when admin holding 超级用户 is modified. `name` is then ignored,
        // and such callers pass {}.
        auto* nameBox = child<QLineEdit>(editor, QStringLiteral("编辑框_用户名"));
        if (nameBox->isEnabled())
            typeInto(nameBox, name);
        // The same text goes into both boxes, so fill() cannot produce a mismatch; passwordRule()
        // types the boxes itself for that. An empty password leaves both empty, which on a modify
        // means "keep the old one".
        typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_密码")), password);
        typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_确认密码")), password);
        // Without a pick the box stays as the editor set it up: nothing chosen for a new account,
        // the present scheme shown for an existing one.
        if (!scheme.isEmpty())
            pick(child<QComboBox>(editor, QStringLiteral("组合框_权限")), scheme);
        click(child<QPushButton>(editor, QStringLiteral("按钮1")));
    }

    void signIn(const QString& name, const QString& password)
    {
        // Waits for the login window instead of expecting it, as it may come up some time after
        // start(). The same call works for a second attempt, because the window stays after a
        // refused password.
        QWidget* login = nullptr;
        // The lambda assigns `login` while it polls. On a timeout QVERIFY returns here, before the
        // pointer is used.
        QVERIFY(waitFor([&] { return (login = topLevel(QStringLiteral("LoginWindow"))) && login->isVisible(); }));
        typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), name);
        typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), password);
        click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
    }
    bool startProgram()
    {
        // The right side is built before the old program is destroyed, so a test that already has
        // one calls endProgram() first. No scripted prompts are given here, so messages come up as
        // real boxes and need driver_->whenMessage().
        program_ = std::make_unique<Program>(inst_->dir());
        program_->preloadWaitMs = 20;
        return program_->start();
    }
    // Gives null when no main window exists by the end of the wait; callers check the result with
    // QVERIFY before using it.
    MainWindow* waitForMain()
    {
        QWidget* main = nullptr;
        waitFor([&] { return (main = topLevel(QStringLiteral("MainWindow"))) && main->isVisible(); });
        return qobject_cast<MainWindow*>(main);
    }
    // Null means that the start failed or that no main window followed the sign-in.
    MainWindow* startAndSignIn(const QString& name, const QString& password)
    {
        if (!startProgram())
            return nullptr;
        signIn(name, password);
        return waitForMain();
    }
    void endProgram()
    {
        // The order matters: the list window refers to the program, and the login and main windows
        // belong to the run that is ending, so windows go first and the program last. Calling this
        // again is harmless, which cleanup() relies on after tests that restart the program.
        // MainWindow pointers from before are no longer valid.
        window_.reset();
        deleteTopLevelWindows();
        program_.reset();
    }

private Q_SLOTS:
    // Global rows: Qt Test runs each test function once for each engine row, multiplied by the
    // function's own data rows.
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        // A new installation for each row, holding one account, admin with 超级用户. Expected lists in
        // the tests start from that.
        inst_ = std::make_unique<TestInstallation>();
        QVERIFY2(inst_->isValid(), qPrintable(inst_->error()));
        // The name and 15 flags, where true forbids. Flags 4 and 8 are true, so a clerk is denied
        // the two management rights and allowed the rest, 客户管理 included.
        QVariantList clerk{kClerk};
        for (int flag = 1; flag <= 15; ++flag)
            clerk << (flag == 4 || flag == 8);
        addStored(PermissionStore::kAlias, PermissionStore::fields(), clerk);
        // Has `this` as parent, but cleanup() deletes it after each row so that no handler is
        // carried over into the next.
        driver_ = new ModalDriver(this);
    }

    void cleanup()
    {
        // Result and report are fetched before the driver is deleted but checked last: QVERIFY2
        // returns on failure, and checking earlier would skip the teardown and leave windows and
        // program to the next row.
        const bool answered = driver_->done();
        const QString report = driver_->report();
        delete driver_;
        endProgram();
        inst_.reset();
        QVERIFY2(answered, qPrintable(report));
    }

    void listShowsEveryAccountButNoPassword()
    {
        // Two accounts besides admin, one with a Chinese name and one with a blank inside a Latin
        // name, both added before the program opens the store.
        addAccount(QStringLiteral("小王"), QStringLiteral("pw"), kClerk);
        addAccount(QStringLiteral("Li Hua"), QStringLiteral("pw"), kSuper);
        open();
        QCOMPARE(window_->windowTitle(), QStringLiteral("用户管理"));
        QCOMPARE(window_->size(), QSize(362, 226));
        QStringList header;
        for (int column = 0; column < grid()->columnCount(); ++column)
            header << grid()->headerText(column);
        QCOMPARE(header, QStringList({"用户名", "密码", "权限"}));
        // The list follows the store, not the alphabet: 小王 was added before Li Hua and stays
        // before it.
        QCOMPARE(listed(), QList<QStringList>({account("admin", kSuper), account(QStringLiteral("小王"), kClerk),
                                               account("Li Hua", kSuper)}));
        // The mask has six characters although the passwords have two, so it gives away neither
        // the text nor its length.
        for (int row = 1; row < grid()->rowCount(); ++row)
            QCOMPARE(grid()->text(row, 1), QStringLiteral("******"));
        // No row is chosen on opening. modifyAndDeleteNeedAChosenRow() builds on this.
        QVERIFY(!grid()->hasCurrentDataRow());
    }

    // Through the whole program: admin registers a clerk, who then signs in with that password and scheme.
    void newAccountSignsInWithItsPasswordAndScheme()
    {
        MainWindow* main = startAndSignIn(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        QVERIFY(main);
        // Filled inside the handlers and compared after them, because a failing QCOMPARE in a
        // lambda would leave the lambda and not the test.
        QString title, caption;
        QList<QStringList> listedAfter;
        // Two modal windows, one inside the other: the outer handler is set before the click in
        // the main window, and it sets the inner one before its own click on 按钮_新建.
        driver_->whenModal(QStringLiteral("UserAdminWindow"), [&](QWidget* admin) {
            driver_->whenModal(QStringLiteral("UserEditWindow"), [&](QWidget* editor) {
                title = editor->windowTitle();
                caption = child<QPushButton>(editor, QStringLiteral("按钮1"))->text();
                // Blanks around the name are dropped on saving, so 小王 is expected below. The blank
                // inside the password "pw 1" has to survive.
                typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_用户名")), QStringLiteral("  小王 "));
                pick(child<QComboBox>(editor, QStringLiteral("组合框_权限")), kClerk);
                typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_密码")), QStringLiteral("pw 1"));
                auto* confirm = child<QLineEdit>(editor, QStringLiteral("编辑框_确认密码"));
                typeInto(confirm, QStringLiteral("pw 1"));
                QTest::keyClick(confirm, Qt::Key_Return); // Enter registers
            });
            click(child<QPushButton>(admin, QStringLiteral("按钮_新建")));
            // Read once the editor has closed and while the list window is still open, to show
            // that the list was refreshed without being reopened.
            auto* list = child<DataGrid>(admin, QStringLiteral("用户表格"));
            for (int row = 1; row < list->rowCount(); ++row)
                listedAfter << account(list->text(row, 0), list->text(row, 2));
            // The list window is modal too; without this Esc the click on the main window's button
            // would not come to an end.
            QTest::keyClick(admin, Qt::Key_Escape);
        });
        click(child<QPushButton>(main, QStringLiteral("按钮_用户管理")));
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(title, QStringLiteral("注册用户"));
        QCOMPARE(caption, QStringLiteral("注册(Ent)"));
        const QList<QStringList> expected{account("admin", kSuper), account(QStringLiteral("小王"), kClerk)};
        QCOMPARE(listedAfter, expected);
        QCOMPARE(stored(), expected);
        // Checks both that the field has the form of a hash and that this hash accepts the
        // password; either check alone would leave a gap.
        QVERIFY(PasswordHash::isHash(storedPassword(QStringLiteral("小王"))));
        QVERIFY(PasswordHash::verify(QStringLiteral("pw 1"), storedPassword(QStringLiteral("小王"))));

        // The first run must be over before the same directory is opened again. It also makes
        // `main` invalid until the next line sets it.
        endProgram();
        main = startAndSignIn(QStringLiteral("小王"), QStringLiteral("pw 1"));
        QVERIFY(main);
        QCOMPARE(program_->loginContext.userName, QStringLiteral("小王"));
        QCOMPARE(program_->loginContext.schemeName, kClerk);
        // The clerk's flag 4 is true, so this button is off; the enabled 客户管理 button below shows
        // that the scheme was applied and not simply everything switched off.
        QVERIFY(!child<QPushButton>(main, QStringLiteral("按钮_用户管理"))->isEnabled());
        QVERIFY(child<QPushButton>(main, QStringLiteral("按钮_客户管理"))->isEnabled());
    }

    // Each refusal keeps the editor open with what was typed and leaves the store as it was.
    void registerRefusals_data()
    {
        // The first registration in the test stores 小王, so that the rows with a taken name have
        // something to collide with. An empty scheme means that nothing is picked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << ""
                                 << "pw" << kClerk << "请输入用户名!";
        QTest::newRow("blanks only") << "   "
                                     << "pw" << kClerk << "请输入用户名!";
        QTest::newRow("no password") << "小李"
                                     << "" << kClerk << "请输入密码!";
        QTest::newRow("no scheme") << "小李"
                                   << "pw"
                                   << ""
                                   << "请选择一个权限";
        QTest::newRow("same name") << "小王"
                                   << "pw" << kClerk << kNameTaken;
        // Compared after trimming: " 小王  " becomes 小王, which is taken. The different scheme makes
        // no difference.
        QTest::newRow("same name, blanks around") << " 小王  "
                                                  << "pw" << kSuper << kNameTaken;
        QTest::newRow("admin again") << "admin"
                                     << "pw" << kSuper << kNameTaken;
    }
    void registerRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, scheme);
        QFETCH(QString, message);
        open();
        // Registered with blanks around it, the name is stored without them.
        QVERIFY(!inEditor("按钮_新建", [](QWidget* editor) { fill(editor, QStringLiteral("  小王 "), "pw", kClerk); }));
        // The state after the first, accepted registration. The refused one below must leave
        // exactly this.
        const QList<QStringList> before{account("admin", kSuper), account(QStringLiteral("小王"), kClerk)};
        QCOMPARE(stored(), before);
        QCOMPARE(listed(), before);
        // A successful registration says nothing, so the one message expected further down comes
        // from the refused attempt.
        QCOMPARE(prompts_->texts(), QStringList());

        QString typedName;
        QVERIFY(inEditor("按钮_新建", [&](QWidget* editor) {
            fill(editor, name, password, scheme);
            // Taken before inEditor() closes the window. It must equal what was typed, blanks
            // included: trimming is for the store and does not alter the box.
            typedName = child<QLineEdit>(editor, QStringLiteral("编辑框_用户名"))->text();
        }));
        // One message for one refusal: the editor stops at the first problem it finds.
        QCOMPARE(prompts_->texts(), QStringList{message});
        QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
        QCOMPARE(typedName, name);
        QCOMPARE(stored(), before);
    }

    void modifyReplacesNameSchemeAndPassword()
    {
        addAccount(QStringLiteral("小王"), QStringLiteral("old"), kClerk);
        open();
        QVERIFY(selectAccount(QStringLiteral("小王")));
        // Collected from the editor before fill() changes it, and compared after it has closed.
        QString title, caption, nameShown, passwordShown, schemeShown;
        int schemePicked = 0;
        QStringList schemes;
        QVERIFY(!inEditor("按钮_修改", [&](QWidget* editor) {
            title = editor->windowTitle();
            caption = child<QPushButton>(editor, QStringLiteral("按钮1"))->text();
            nameShown = child<QLineEdit>(editor, QStringLiteral("编辑框_用户名"))->text();
            passwordShown = child<QLineEdit>(editor, QStringLiteral("编辑框_密码"))->text();
            auto* scheme = child<QComboBox>(editor, QStringLiteral("组合框_权限"));
            schemeShown = scheme->currentText();
            // The present scheme is shown as text while no item is picked, hence -1 together with
            // the text 前台. Saving without a pick keeps the scheme, as the second change below
            // shows.
            schemePicked = scheme->currentIndex();
            for (int i = 0; i < scheme->count(); ++i)
                schemes << scheme->itemText(i);
            fill(editor, QStringLiteral(" 小张 "), QStringLiteral("new"), kSuper);
        }));
        QCOMPARE(title, QStringLiteral("修改用户"));
        QCOMPARE(caption, QStringLiteral("修改"));
        QCOMPARE(nameShown, QStringLiteral("小王"));
        // The password box starts empty, since the store has a hash and no password to show.
        QCOMPARE(passwordShown, QString());
        QCOMPARE(schemeShown, kClerk);
        QCOMPARE(schemePicked, -1);
        QCOMPARE(schemes, QStringList({kSuper, kClerk}));
        QCOMPARE(prompts_->texts(), QStringList());
        const QList<QStringList> after{account("admin", kSuper), account(QStringLiteral("小张"), kSuper)};
        // The record is changed in place: 小张 has the second position that 小王 had, and no second
        // record appears.
        QCOMPARE(stored(), after);
        QCOMPARE(listed(), after);
        QVERIFY(PasswordHash::verify(QStringLiteral("new"), storedPassword(QStringLiteral("小张"))));
        // The old password must stop working; checking the new one alone would not show that.
        QVERIFY(!PasswordHash::verify(QStringLiteral("old"), storedPassword(QStringLiteral("小张"))));

        // Unchanged name, scheme left as shown: only the password changes.
        QVERIFY(selectAccount(QStringLiteral("小张")));
        // The account's own name does not count as taken, although a record with that name exists.
        QVERIFY(!inEditor("按钮_修改", [&](QWidget* editor) { fill(editor, QStringLiteral("小张"), "again", {}); }));
        QCOMPARE(stored(), after);
        QVERIFY(PasswordHash::verify(QStringLiteral("again"), storedPassword(QStringLiteral("小张"))));
        // Both password boxes left empty: the scheme changes, the password stays.
        QVERIFY(selectAccount(QStringLiteral("小张")));
        QVERIFY(
            !inEditor("按钮_修改", [&](QWidget* editor) { fill(editor, QStringLiteral("小张"), QString(), kClerk); }));
        // Still empty after three saves: a successful change gives no message either.
        QCOMPARE(prompts_->texts(), QStringList());
        QCOMPARE(stored(), QList<QStringList>({account("admin", kSuper), account(QStringLiteral("小张"), kClerk)}));
        QVERIFY(PasswordHash::verify(QStringLiteral("again"), storedPassword(QStringLiteral("小张"))));
    }

    void modifyRefusals_data()
    {
        // `who` is the account selected, `name` and `scheme` are what goes into the editor. An
        // empty scheme leaves the box alone, and "typed" is a marker for the test, not a scheme.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("another account's name") << "小王"
                                                << "Li Hua"
                                                << "" << QStringList{kNameTaken};
        QTest::newRow("admin's name, blanks around") << "小王"
                                                     << " admin " << kClerk << QStringList{kNameTaken};
        QTest::newRow("blanks only") << "小王"
                                     << "  "
                                     << "" << QStringList{"请输入用户名!"};
        // The other two accounts in this test are clerks, so admin is the single holder of 超级用户.
        QTest::newRow("the last super user made a clerk") << "admin"
                                                          << "admin" << kClerk << QStringList{kKeepOneSuperModify};
        // Typing into the scheme box empties it before anything is picked; saving then asks for a scheme.
        QTest::newRow("scheme typed") << "小王"
                                      << "小王"
                                      << "typed" << QStringList{"不能手动修改！请选择一个！", "请选择一个权限"};
        // The entries themselves are valid here; it is the blocked store that makes the change
        // fail.
        QTest::newRow("store locked") << "小王"
                                      << "小张" << kSuper << QStringList{"修改失败！"};
    }
    void modifyRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, name);
        QFETCH(QString, scheme);
        QFETCH(QStringList, messages);
        const bool onFile = currentEngine() == Engine::File;
        addAccount(QStringLiteral("小王"), QStringLiteral("old"), kClerk);
        addAccount(QStringLiteral("Li Hua"), QStringLiteral("pw"), kClerk);
        const QList<QStringList> before = stored();
        // The bytes can be compared on the file engine alone; elsewhere the array stays empty and
        // is not used.
        const QByteArray storeBefore = onFile ? fileBytes(inst_->folder().accountsFile()) : QByteArray();
        open();
        // Another writer holding the store makes it refuse the write.
        std::optional<StoreBlock> blocker;
        // Set up after open(), so the program starts normally and meets the block first when it
        // saves.
        if (QTest::currentDataTag() == QLatin1String("store locked"))
            blocker.emplace(*inst_, UserStore::kAlias);
        QVERIFY(selectAccount(who));
        QString nameAfter;
        QVERIFY(inEditor("按钮_修改", [&](QWidget* editor) {
            // End and X are typed into the box's own line edit. The box answers with the first
            // message and empties itself; fill() then picks nothing, so saving brings the second
            // message.
            if (scheme == QLatin1String("typed")) {
                auto* box = child<QComboBox>(editor, QStringLiteral("组合框_权限"));
                QTest::keyClick(box->lineEdit(), Qt::Key_End);
                QTest::keyClick(box->lineEdit(), Qt::Key_X);
                QCOMPARE(box->currentText(), QString());
                fill(editor, name, QStringLiteral("new"), {});
            } else {
                fill(editor, name, QStringLiteral("new"), scheme);
            }
            nameAfter = child<QLineEdit>(editor, QStringLiteral("编辑框_用户名"))->text();
        }));
        // Released before the store is read back for the comparisons.
        blocker.reset();
        QCOMPARE(prompts_->texts(), messages);
        // For admin the name box is disabled and fill() types nothing; the row's name is "admin",
        // so the comparison holds there as well.
        QCOMPARE(nameAfter, name);
        QCOMPARE(stored(), before);
        QCOMPARE(listed(), before);
        // Each row tried to set "new", so the old password still being accepted shows that no part
        // of the change was kept.
        QVERIFY(PasswordHash::verify(QStringLiteral("old"), storedPassword(QStringLiteral("小王"))));
        // For the last super user the check is stricter: the file has to be identical byte for
        // byte, not just hold the same accounts.
        if (who == QLatin1String("admin") && onFile)
            QCOMPARE(fileBytes(inst_->folder().accountsFile()), storeBefore);
    }

    // "admin" with 超级用户 is never deleted; it can be given another scheme once another account
    // holds 超级用户, and then deleted. The shop always keeps one account holding 超级用户.
    void adminAndTheLastSuperUserAreKept()
    {
        open();
        // At this point admin is the one account, so both the delete and the change of scheme must
        // be refused, each with its own message.
        QVERIFY(selectAccount(QStringLiteral("admin")));
        click(button("按钮_删除"));
        QVERIFY(selectAccount(QStringLiteral("admin")));
        bool nameBoxEnabled = true;
        QVERIFY(inEditor("按钮_修改", [&](QWidget* editor) {
            nameBoxEnabled = child<QLineEdit>(editor, QStringLiteral("编辑框_用户名"))->isEnabled();
            fill(editor, {}, QStringLiteral("pw"), kClerk);
        }));
        QVERIFY(!nameBoxEnabled);
        QCOMPARE(prompts_->texts(), QStringList({"超级用户不能删除！", kKeepOneSuperModify}));
        QCOMPARE(stored(), QList<QStringList>{account("admin", kSuper)});

        // Starts the record of messages afresh, so the positions used below count from here.
        prompts_->clear();
        QVERIFY(!inEditor("按钮_新建", [](QWidget* editor) { fill(editor, QStringLiteral("老板"), "boss", kSuper); }));
        // 老板 works on from here: admin, being signed in, could not be deleted.
        program_->loginContext = {QStringLiteral("老板"), kSuper, 1};
        // A new window for the new login context; grid() and button() look in this one from now
        // on.
        window_ = std::make_unique<UserAdminWindow>(*program_, nullptr);
        showActive(window_.get());
        QVERIFY(selectAccount(QStringLiteral("admin")));
        // Allowed this time, because 老板 also holds 超级用户. The same step was refused above.
        QVERIFY(!inEditor("按钮_修改", [](QWidget* editor) { fill(editor, {}, QStringLiteral("pw"), kClerk); }));
        QCOMPARE(stored(), QList<QStringList>({account("admin", kClerk), account(QStringLiteral("老板"), kSuper)}));
        QVERIFY(PasswordHash::verify(QStringLiteral("pw"), storedPassword(QStringLiteral("admin"))));

        // Now the last account holding 超级用户 is 老板.
        QVERIFY(selectAccount(QStringLiteral("老板")));
        // 老板 is both signed in and the last super user, and the message expected is the one about
        // the last super user. signedInAccountIsNotDeleted() has a second super user and gets the
        // other one.
        click(button("按钮_删除"));
        QVERIFY(selectAccount(QStringLiteral("admin")));
        // Answers the next question with no. The account must still be there; the second attempt
        // has no queued answer and goes through.
        prompts_->queueAnswer(false);
        click(button("按钮_删除"));
        QCOMPARE(stored().size(), 2);
        QVERIFY(selectAccount(QStringLiteral("admin")));
        click(button("按钮_删除"));
        // Four messages: the refusal for 老板, the declined question, the confirmed question and the
        // success. Position 1 is therefore the first question about admin.
        QCOMPARE(prompts_->texts(), QStringList({kKeepOneSuperDelete, "你确定要删除【admin】这条记录吗？",
                                                 "你确定要删除【admin】这条记录吗？", "删除成功！"}));
        QCOMPARE(prompts_->records().at(1).icon, Prompts::Icon::None);
        QCOMPARE(prompts_->records().at(1).title, QStringLiteral("信息："));
        QCOMPARE(stored(), QList<QStringList>{account(QStringLiteral("老板"), kSuper)});
        QCOMPARE(listed(), stored());
    }

    void modifyAndDeleteNeedAChosenRow()
    {
        open();
        // Nothing is clicked in the grid first, so each button has to answer with its own message
        // and neither an editor nor a question comes up.
        click(button("按钮_修改"));
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(), QStringList({"请选择一条要修改的用户", "请选择一个要删除的项目！"}));
        QCOMPARE(prompts_->records().at(0).title, QStringLiteral("错误信息"));
        QCOMPARE(prompts_->records().at(0).icon, Prompts::Icon::None);
    }

    // A delete the store refuses says so and deletes nothing, then or with the next delete.
    void failedDeleteKeepsTheAccount()
    {
        addAccount(QStringLiteral("小王"), QStringLiteral("pw"), kClerk);
        addAccount(QStringLiteral("小李"), QStringLiteral("pw"), kClerk);
        open();
        // Blocks the store once the window is open. The question is still asked and confirmed; the
        // write after it is what fails.
        StoreBlock blocker(*inst_, UserStore::kAlias);
        QVERIFY(selectAccount(QStringLiteral("小王")));
        click(button("按钮_删除"));
        // Lets go before stored() reads the accounts and before the second delete, which needs to
        // write.
        blocker.release();
        QCOMPARE(prompts_->texts(), QStringList({"你确定要删除【小王】这条记录吗？", "删除失败！"}));
        const QList<QStringList> all{account("admin", kSuper), account(QStringLiteral("小王"), kClerk),
                                     account(QStringLiteral("小李"), kClerk)};
        QCOMPARE(listed(), all);
        QCOMPARE(stored(), all);

        // Deleting another account writes to the store again. If the refused delete were still
        // pending, 小王 would disappear along with 小李.
        QVERIFY(selectAccount(QStringLiteral("小李")));
        click(button("按钮_删除"));
        QCOMPARE(prompts_->last().text, QStringLiteral("删除成功！"));
        const QList<QStringList> left{account("admin", kSuper), account(QStringLiteral("小王"), kClerk)};
        QCOMPARE(stored(), left);
        QCOMPARE(listed(), left);
    }

    void escapeClosesTheEditorWithoutSaving()
    {
        open();
        // Here `work` itself closes the editor, so false means closed by Esc and not saved. The
        // store comparison below is what shows that nothing was registered.
        QVERIFY(!inEditor("按钮_新建", [](QWidget* editor) {
            typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_用户名")), QStringLiteral("小王"));
            typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_密码")), QStringLiteral("pw"));
            pick(child<QComboBox>(editor, QStringLiteral("组合框_权限")), kClerk);
            QTest::keyClick(editor, Qt::Key_Escape);
        }));
        QCOMPARE(stored(), QList<QStringList>{account("admin", kSuper)});
        // The list window closes on Esc as well.
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());
    }

    // The way back in: the tool sets the password, and the account signs in with it.
    void passwdThenSignIn()
    {
        QINGHE_FILE_ONLY("the tool's passwd is run here on the shop's files under the installation lock");
        const QString file = inst_->path(QStringLiteral("new.txt"));
        // The line ends with a newline, while the sign-in below uses "brand new" without it: the
        // line end is not part of the password.
        writeFile(file, "brand new\n");
        // Gives the tool's exit code, 0 for a password that was set and 1 for a refusal.
        const auto passwd = [&](const QString& user) {
            return runAdminTool({QStringLiteral("qinghe-admin"), QStringLiteral("passwd"), inst_->dir(), user,
                                 QStringLiteral("--password-file"), file});
        };
        // Compared as bytes after each refused call, so that a rewrite with the same accounts
        // would be noticed too.
        const QByteArray before = fileBytes(inst_->folder().accountsFile());
        QCOMPARE(passwd(QStringLiteral("nobody")), 1);
        QCOMPARE(fileBytes(inst_->folder().accountsFile()), before);
        {
            // Plays the part of a running program. The lock lasts to the end of this block, so the
            // call after it finds the installation free.
            InstallationLock running;
            QCOMPARE(running.acquire(inst_->dir()), InstallationLock::Outcome::Acquired);
            QCOMPARE(passwd(QStringLiteral("admin")), 1);
        }
        QCOMPARE(fileBytes(inst_->folder().accountsFile()), before);

        QCOMPARE(passwd(QStringLiteral("admin")), 0);
        // Name and scheme are untouched; the tool replaces the password and nothing else.
        QCOMPARE(stored(), QList<QStringList>{account("admin", kSuper)});
        QVERIFY(PasswordHash::isHash(storedPassword(QStringLiteral("admin"))));

        QVERIFY(startProgram());
        MessageRecord refused;
        // Set before signing in, because the refusal comes as a real message box that has to be
        // answered with OK.
        driver_->whenMessage(QMessageBox::Ok, &refused);
        // The installation's original password must be refused now, which shows that the tool's
        // change reached the program.
        signIn(QStringLiteral("admin"), TestInstallation::kAdminPassword);
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(refused.text, QStringLiteral("密码错误!"));
        // The login window is still open after the refusal, so the same run can try again.
        signIn(QStringLiteral("admin"), QStringLiteral("brand new"));
        QVERIFY(waitForMain());
        QCOMPARE(program_->loginContext.schemeName, kSuper);
    }
    // One password rule: what the editor takes (typed twice, alike) signs in, however long, up to the
    // limit every place keeps; beyond it, or typed differently, nothing is stored.
    void passwordRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message"); // empty: stored, and signs in
        const QString long24 = QStringLiteral("abcdefghijklmnopqrstuvwx");
        // Each of these characters takes three bytes in UTF-8, 192 in all, so this row passes only
        // if the limit of 64 counts characters and not bytes.
        const QString chinese64 = QString(64, QChar(0x5BC6));
        QTest::newRow("24 characters") << long24 << long24 << "";
        QTest::newRow("64 Chinese characters") << chinese64 << chinese64 << "";
        // One character over the limit, typed alike in both boxes, so the length is the only thing
        // wrong.
        QTest::newRow("65 characters") << QString(65, QLatin1Char('x')) << QString(65, QLatin1Char('x'))
                                       << "密码不能超过64个字符！";
        // Both texts have 24 characters and differ in the last one, x against y. A comparison that
        // looked at the beginning alone would let it through.
        QTest::newRow("typo in the second box")
            << long24 << long24.chopped(1) + QLatin1Char('y') << "两次输入的密码不一致，请重新输入!";
        QTest::newRow("second box empty") << long24 << ""
                                          << "两次输入的密码不一致，请重新输入!";
    }
    void passwordRule()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        open();
        const bool stayed = inEditor("按钮_新建", [&](QWidget* editor) {
            // Typed box by box, as fill() would put the same password into both.
            typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_用户名")), QStringLiteral("小王"));
            typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_密码")), password);
            typeInto(child<QLineEdit>(editor, QStringLiteral("编辑框_确认密码")), confirmation);
            pick(child<QComboBox>(editor, QStringLiteral("组合框_权限")), kClerk);
            click(child<QPushButton>(editor, QStringLiteral("按钮1")));
        });
        // An expected message means a refusal: the editor stays, one message is given and admin
        // remains the single account.
        if (!message.isEmpty()) {
            QVERIFY(stayed);
            QCOMPARE(prompts_->texts(), QStringList{message});
            QCOMPARE(stored(), QList<QStringList>{account("admin", kSuper)});
            return;
        }
        QVERIFY(!stayed);
        QCOMPARE(stored(), QList<QStringList>({account("admin", kSuper), account(QStringLiteral("小王"), kClerk)}));
        // The scripted program is ended first, so that the real one can start on the same
        // directory.
        endProgram();
        // Signs in through the login window with the full password; a box there that cut long text
        // would show up as a failed sign-in.
        QVERIFY(startAndSignIn(QStringLiteral("小王"), password));
        QCOMPARE(program_->loginContext.userName, QStringLiteral("小王"));
    }

    // A manager who is no super user (用户管理 allowed, nothing else) hands out no management rights and
    // takes over no managing account; the rules hold in the account statements themselves.
    void onlyASuperUserHandsOutManagement_data()
    {
        // An operation as words split at blanks: "register name scheme", "modify name newName
        // password scheme" or "delete name". Names and passwords in these rows therefore cannot
        // contain a blank.
        QTest::addColumn<QString>("what");
        // Carried as int, which QTest can store and print without the enum being registered as a
        // metatype.
        QTest::addColumn<int>("outcome");
        using O = UserAccounts::Outcome;
        QTest::newRow("register a super user") << "register 新人 超级用户" << int(O::NotAllowed);
        QTest::newRow("register a manager") << "register 新人 人事" << int(O::NotAllowed);
        QTest::newRow("register a clerk") << "register 新人 前台" << int(O::Done);
        QTest::newRow("reset admin's password") << "modify admin admin pw 超级用户" << int(O::NotAllowed);
        QTest::newRow("make a clerk super") << "modify 小王 小王 pw 超级用户" << int(O::NotAllowed);
        QTest::newRow("give a clerk management") << "modify 小王 小王 pw 人事" << int(O::NotAllowed);
        QTest::newRow("reset a clerk's password") << "modify 小王 小王 pw 前台" << int(O::Done);
        // A manager may change their own password as long as the scheme stays the same. The next
        // row changes the scheme, and even giving up the management right is refused.
        QTest::newRow("own password") << "modify 经理 经理 pw 人事" << int(O::Done);
        QTest::newRow("own scheme") << "modify 经理 经理 pw 前台" << int(O::NotAllowed);
        // admin holds 超级用户 too, so the refusal comes from the missing right and not from the rule
        // about the last super user.
        QTest::newRow("delete a super user") << "delete 老板" << int(O::NotAllowed);
        QTest::newRow("delete another manager") << "delete 主管" << int(O::NotAllowed);
        QTest::newRow("delete a clerk") << "delete 小王" << int(O::Done);
        // A manager's own account gives SignedIn rather than NotAllowed, unlike the other manager
        // in the row above.
        QTest::newRow("delete oneself") << "delete 经理" << int(O::SignedIn);
    }
    void onlyASuperUserHandsOutManagement()
    {
        QFETCH(QString, what);
        QFETCH(int, outcome);
        addManagerScheme();
        // One account for each case: a super user besides admin, the acting manager, a second
        // manager and a clerk.
        for (const auto& [name, scheme] : {std::pair{"老板", kSuper}, std::pair{"经理", QStringLiteral("人事")},
                                           std::pair{"主管", QStringLiteral("人事")}, std::pair{"小王", kClerk}})
            addAccount(QString::fromUtf8(name), QStringLiteral("old"), scheme);
        openProgram();
        const QList<QStringList> before = stored();
        // Taken for the account named second in the operation. For "register" it does not exist
        // yet, and the substitute text from storedPassword() is compared instead.
        const QString hashBefore = storedPassword(w0name(what));
        // Acts as 经理 directly on the account statements, with no window in between, so a check
        // made just in the editor would not be enough to pass.
        UserAccounts accounts(program_->stores(), QStringLiteral("经理"));
        const QStringList w = what.split(QLatin1Char(' '));
        UserAccounts::Outcome got;
        if (w[0] == QLatin1String("register"))
            got = accounts.registerAccount(w[1], QStringLiteral("pw"), w[2]);
        else if (w[0] == QLatin1String("modify"))
            got = accounts.modifyAccount(w[1], w[2], w[3], w[4]);
        else
            got = accounts.deleteAccount(w[1]);
        QCOMPARE(int(got), outcome);
        if (outcome != int(UserAccounts::Outcome::Done)) {
            // The account list does not include passwords, so the hash is compared separately; it
            // has to be the very same string.
            QCOMPARE(stored(), before);
            QCOMPARE(storedPassword(w0name(what)), hashBefore);
        } else if (w[0] == QLatin1String("modify")) {
            // Looked up under the new name, the third word. The rows that succeed here keep the
            // name and scheme, so stored() alone would show no difference.
            QVERIFY(PasswordHash::verify(QStringLiteral("pw"), storedPassword(w[2])));
        } else {
            QVERIFY(stored() != before);
        }
    }

    // Through the editor: the manager's attempt on admin's password is refused with a message.
    void managerCannotResetAdminsPassword()
    {
        addManagerScheme();
        addAccount(QStringLiteral("经理"), QStringLiteral("pw"), QStringLiteral("人事"));
        const QString before = storedPassword(QStringLiteral("admin"));
        open(QStringLiteral("经理"), QStringLiteral("人事"));
        QVERIFY(selectAccount(QStringLiteral("admin")));
        // The name box is disabled for admin and no scheme is picked, so the new password is all
        // that is attempted.
        QVERIFY(inEditor("按钮_修改", [](QWidget* editor) { fill(editor, {}, QStringLiteral("taken-over"), {}); }));
        QCOMPARE(prompts_->texts(), QStringList{"只有超级用户才能分配或修改带有用户管理、权限管理权限的账户！"});
        QCOMPARE(storedPassword(QStringLiteral("admin")), before);
    }

    void signedInAccountIsNotDeleted()
    {
        // A second super user besides admin, so that the rule about keeping one does not apply and
        // the rule about the signed-in account is what refuses.
        addAccount(QStringLiteral("老板"), QStringLiteral("pw"), kSuper);
        open(QStringLiteral("老板"), kSuper);
        const QList<QStringList> before = stored();
        QVERIFY(selectAccount(QStringLiteral("老板")));
        click(button("按钮_删除"));
        QCOMPARE(prompts_->texts(), QStringList{"不能删除当前登录的账户！"});
        QCOMPARE(stored(), before);
        // Asked again without the window: the refusal must also come from the account statements
        // themselves.
        QCOMPARE(UserAccounts(program_->stores(), QStringLiteral("老板")).deleteAccount(QStringLiteral("老板")),
                 UserAccounts::Outcome::SignedIn);
        QCOMPARE(stored(), before);
    }

    // A damaged store at start-up is called damaged, not missing.
    void damagedStoreIsCalledDamaged_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("user.cdb") << QStringLiteral("data/user.cdb");
        QTest::newRow("QX.cdb") << QStringLiteral("data/QX.cdb");
    }
    void damagedStoreIsCalledDamaged()
    {
        QINGHE_FILE_ONLY("the damage is done to the store's file");
        QFETCH(QString, file);
        QFile damaged(inst_->path(file));
        // ReadWrite keeps the existing contents, so the file stays in place with its other bytes
        // intact.
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(100));
        // Overwrites bytes 100 to 299 with a value of its own; the file is present and readable
        // but no longer a valid store.
        QVERIFY(damaged.write(QByteArray(200, '\x5a')) == 200);
        damaged.close();
        MessageRecord said;
        // Registered before the start, since the message comes up during start-up and would
        // otherwise wait for an answer.
        driver_->whenMessage(QMessageBox::Ok, &said);
        // start() still reports success here; the damage is told through the message box.
        QVERIFY(startProgram());
        QVERIFY(driver_->waitUntilIdle());
        QCOMPARE(said.text, QStringLiteral("数据库文件已损坏，请从备份恢复！"));
        QCOMPARE(said.title, QStringLiteral("错误信息"));
    }
};

// Supplies the QApplication that the windows in these tests need and runs the private slots above
// as tests.
QTEST_MAIN(UsersTest)
#include "tst_users.moc"
