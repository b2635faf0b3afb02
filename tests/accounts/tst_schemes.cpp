// The permission scheme windows: the list (权限分类) and the editor (新建权限 / 修改方案), checked
// against the schemes and accounts stores as a fresh reader finds them.
#include "accounts/SchemeEditWindow.h"
#include "accounts/SchemeListWindow.h"
#include "accounts/SchemeStatements.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/UserStore.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/StoreBlock.h"
#include "kit/TestInstallation.h"
#include "kit/TestServer.h"
#include "kit/Widgets.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// The text colours that states() turns into words. Another colour appears there as its hex name,
// so a failed comparison shows what was painted.
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0xFF, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);

// A scheme as "name:forbidden flags", e.g. "收银:1,2,3"; the way the tests compare stored schemes.
QString schemeText(const QString& name, const QList<int>& forbidden)
{
    QStringList flags;
    for (int flag : forbidden)
        flags << QString::number(flag);
    // With nothing forbidden the colon still stands, so the super scheme reads "超级用户:".
    return name + QLatin1Char(':') + flags.join(QLatin1Char(','));
}

// A scheme record in the store's field order: the name, then one bool per flag, where true means
// forbidden. {1, 3} gives the name, true, false, true and false for the rest.
QVariantList schemeValues(const QString& name, const QList<int>& forbidden)
{
    QVariantList values{name};
    for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
        values << forbidden.contains(flag);
    return values;
}

// What a new scheme holds when nobody touches its grid.
QList<int> allFlags()
{
    QList<int> all;
    for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
        all << flag;
    return all;
}

} // namespace

// Fixture for the scheme windows: init() gives each run its own installation and program, and
// cleanup() takes them down again. Most tests put schemes and accounts into the program's open
// stores, drive the windows by object name, and then compare what storedSchemes() and
// storedAccounts() read back.
class SchemesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInstallation> inst_;
    // Declared between the installation and the list window, since members are destroyed in
    // reverse order and the window holds on to the program, which works on the installation's
    // files.
    std::unique_ptr<Program> program_;
    // Handed to openTestProgram() and never deleted here. Tests that later build a plain Program
    // stop using it and answer message boxes through ModalDriver.
    ScriptedPrompts* prompts_ = nullptr;
    // Null until openList(), so the helpers that reach into the list need that call first.
    std::unique_ptr<SchemeListWindow> list_;

    // What a fresh reader of the schemes store finds, in store order.
    QStringList storedSchemes() const
    {
        // Opens the store a second time instead of asking the program's own store object, so a
        // change that only exists in memory does not pass for a written one.
        RecordStore store(PermissionStore::fields());
        // A function that returns a value cannot use QVERIFY, so the failure travels as text and
        // shows up in the caller's comparison.
        if (!inst_->openStore(store, PermissionStore::kAlias))
            return {QStringLiteral("(the schemes store does not open)")};
        QStringList schemes;
        for (store.firstRecord(); !store.isEOF(); store.skipRecords(1)) {
            QList<int> forbidden;
            // The name comes first in the record, so flag 1 is field 2 and flag n is field n + 1.
            for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
                if (store.readField(flag + 1).toBool())
                    forbidden << flag;
            schemes << schemeText(store.readField(PermissionStore::kScheme).toString(), forbidden);
        }
        return schemes;
    }
    // Every account of the accounts store as "name:scheme", in store order.
    QStringList storedAccounts() const
    {
        // Read through a store object of its own, for the same reason as the schemes.
        RecordStore store(UserStore::fields());
        if (!inst_->openStore(store, UserStore::kAlias))
            return {QStringLiteral("(the accounts store does not open)")};
        QStringList accounts;
        for (store.firstRecord(); !store.isEOF(); store.skipRecords(1))
            accounts << store.readField(UserStore::kName).toString() + QLatin1Char(':') +
                            store.readField(UserStore::kScheme).toString();
        return accounts;
    }

    // Straight into the program's open stores, as if an earlier run had written them.
    void addScheme(const QString& name, const QList<int>& forbidden = {})
    {
        // A failed QVERIFY in a helper returns from the helper only. The test is marked as failed
        // but its next lines still run.
        QVERIFY(program_->stores().store(PermissionStore::kAlias)->addRecord(schemeValues(name, forbidden)));
    }
    // Each account gets the password "pw", stored as a hash, which is what the tests type when
    // they sign in as it.
    void addAccount(const QString& name, const QString& scheme)
    {
        QVERIFY(program_->stores()
                    .store(UserStore::kAlias)
                    ->addRecord({name, PasswordHash::hash(QStringLiteral("pw")), scheme}));
    }

    // Shows the list as a window of its own, without the main window. Tests that need extra
    // schemes add them before this call.
    SchemeListWindow* openList()
    {
        list_ = std::make_unique<SchemeListWindow>(*program_, nullptr);
        showActive(list_.get());
        return list_.get();
    }
    QAbstractItemView* listBox() { return child<QAbstractItemView>(list_.get(), QStringLiteral("列表框1")); }
    // The list's items as its view shows them.
    static QStringList items(QAbstractItemView* view)
    {
        // A view that was not found gives an empty list, so the comparison fails without a crash.
        QStringList texts;
        for (int row = 0; view && row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, 0).data().toString();
        return texts;
    }
    QStringList listed() { return items(listBox()); }
    // Chooses the item as a click does.
    void chooseRow(int row) { listBox()->setCurrentIndex(listBox()->model()->index(row, 0)); }
    void choose(const QString& item)
    {
        // Takes the first item of that text. Where two schemes share a name, chooseRow() is the
        // way to reach the second.
        const int row = int(listed().indexOf(item));
        QVERIFY2(row >= 0, qPrintable(item));
        chooseRow(row);
    }
    bool clickList(const char* button) { return click(child<QPushButton>(list_.get(), QString::fromUtf8(button))); }

    // Clicks 增加 or 修改 on the list and runs `action` on the editor that opens.
    void inEditor(const char* button, const std::function<void(QWidget*)>& action)
    {
        ModalDriver driver;
        // Registered before the click, because the driver has to act while the modal editor is
        // open.
        driver.whenModal(QStringLiteral("SchemeEditWindow"), [&](QWidget* editor) {
            action(editor);
            // Closes the editor whatever the action did. A failed check inside the action returns
            // from the action only, so this line still runs and no modal window is left standing.
            static_cast<QDialog*>(editor)->reject();
        });
        QVERIFY(clickList(button));
        // Fails as well when the editor never opened, since the registered step is then still
        // waiting.
        QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));
    }

    static DataGrid* grid(QWidget* editor) { return child<DataGrid>(editor, QStringLiteral("高级表格1")); }
    static QCheckBox* box(QWidget* editor) { return child<QCheckBox>(editor, QStringLiteral("选择框1")); }
    static QLineEdit* nameBox(QWidget* editor) { return child<QLineEdit>(editor, QStringLiteral("编辑框1")); }
    // Tells only whether the button was clicked. Whether anything was saved shows in the prompts
    // and in the store.
    static bool save(QWidget* editor) { return click(child<QPushButton>(editor, QStringLiteral("图形按钮1"))); }
    // Column 1 of every row as "text/colour", rows 0..14.
    static QStringList states(QWidget* editor)
    {
        QStringList shown;
        DataGrid* g = grid(editor);
        for (int row = 0; row < PermissionStore::kFlagCount; ++row) {
            const QColor colour = g->foreground(row, 1);
            const QString name = colour == kRed      ? QStringLiteral("red")
                                 : colour == kGreen  ? QStringLiteral("green")
                                 : colour == kYellow ? QStringLiteral("yellow")
                                                     : colour.name();
            shown << g->text(row, 1) + QLatin1Char('/') + name;
        }
        return shown;
    }
    // The counterpart of states(): what column 1 should show for these forbidden flags. Flags in
    // byHand were forbidden in this very editor and are yellow. statesOf({1, 3, 5}, {5}) has rows
    // 0 and 2 red, row 4 yellow and the rest green.
    static QStringList statesOf(const QList<int>& forbidden, const QList<int>& byHand = {})
    {
        QStringList shown;
        for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
            shown << (forbidden.contains(flag) ? (byHand.contains(flag) ? "禁止/yellow" : "禁止/red") : "允许/green");
        return shown;
    }
    // The check box stands over column 1 of this row, on top of the grid.
    static bool boxOverRow(QWidget* editor, int row)
    {
        DataGrid* g = grid(editor);
        // visualRect() is in viewport coordinates, so the geometry can only match if the box is
        // placed in the viewport. childAt() then returns the topmost child at that point, which
        // proves that nothing covers the box.
        const QRect cell = g->visualRect(g->gridModel()->index(row, 1));
        return box(editor)->isVisible() && box(editor)->geometry() == cell &&
               g->viewport()->childAt(cell.center()) == box(editor);
    }

private Q_SLOTS:
    // Rows added here are global data in QtTest: each test runs once for every engine row, on top
    // of its own data rows.
    void initTestCase_data() { addEngineRows(); }

    // Runs before each data row of each test, so no row sees what another has stored. If a check
    // fails here, QtTest skips the test itself.
    void init()
    {
        QINGHE_INIT_ENGINE_ROW();
        inst_ = std::make_unique<TestInstallation>();
        prompts_ = new ScriptedPrompts;
        program_ = openTestProgram(*inst_, prompts_);
        QVERIFY(program_);
    }

    void cleanup()
    {
        // The window goes first because it was built on the program.
        list_.reset();
        // The windows of a whole-program test, whatever step it stopped at.
        deleteTopLevelWindows();
        // The program must be gone before the installation whose stores it has open.
        program_.reset();
        inst_.reset();
    }

    // QtTest runs the slots in this order; one whose name ends in _data only supplies the rows for
    // its namesake.
    void newSchemeForbidsEverythingAtSignIn();
    void flippedRowIsYellowThenRedOnReopening();
    void superSchemeIsProtected_data();
    void superSchemeIsProtected();
    void deleteRemovesEveryRecordOfTheName();
    void failedWritesChangeNothing();
    void renameCarriesTheAccounts();
    void failedRenameLeavesBothStores_data();
    void failedRenameLeavesBothStores();
    void badNamesAreRefused_data();
    void badNamesAreRefused();
    void vanishedSchemeIsNotWritten();
    void keysTriggerTheirButtons();
    void legacySchemesOfOneNameAreEditable();
    void heldSchemeIsDeletedOnlyWhenAsked();
    void renameCutOffIsFinishedAtStart();
    void onlyASuperUserMakesManagingSchemes_data();
    void onlyASuperUserMakesManagingSchemes();
};

// Through the whole program: admin adds a scheme without touching the grid; an account holding it
// signs in and finds everything the flags gate disabled.
void SchemesTest::newSchemeForbidsEverythingAtSignIn()
{
    // Replaces the program from init(), which answers through ScriptedPrompts, by one with real
    // message boxes, login and main window. The old one is reset first so that two programs never
    // have the stores open together.
    program_.reset();
    program_ = std::make_unique<Program>(inst_->dir());
    program_->preloadWaitMs = 20;
    ModalDriver driver;
    // Works for both sign-ins of this test: waits for the login window, fills it in and waits for
    // the main window.
    const auto signIn = [&](const QString& name, const QString& password) {
        QVERIFY(waitFor([] { return visibleTopLevel(QStringLiteral("LoginWindow")) != nullptr; }));
        QWidget* login = visibleTopLevel(QStringLiteral("LoginWindow"));
        typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), name);
        typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), password);
        click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
        QVERIFY(waitFor([] { return visibleTopLevel(QStringLiteral("MainWindow")) != nullptr; }));
    };
    QVERIFY(program_->start());
    signIn(QStringLiteral("admin"), TestInstallation::kAdminPassword);
    // Guarded, because signing out may delete the window while this pointer is still in use.
    QPointer<QWidget> main = visibleTopLevel(QStringLiteral("MainWindow"));

    // The handlers below only collect values and the comparisons wait until the windows have
    // closed. A check that failed inside a handler would leave it early, with its window still
    // open.
    QString title;
    QStringList before, after;
    QStringList captions;
    QString note;
    MessageRecord added, taken;
    driver.whenModal(QStringLiteral("SchemeListWindow"), [&](QWidget* window) {
        title = window->windowTitle();
        auto* list = child<QAbstractItemView>(window, QStringLiteral("列表框1"));
        before = items(list);
        for (const char* name : {"按钮_增加方案", "按钮_修改方案", "按钮_删除", "按钮_退出"})
            captions << child<QPushButton>(window, QString::fromUtf8(name))->text();
        // The editor's handler runs during this click, so the items read next already include what
        // was added.
        click(child<QPushButton>(window, QStringLiteral("按钮_增加方案")));
        after = items(list);
        click(child<QPushButton>(window, QStringLiteral("按钮_退出")));
    });
    driver.whenModal(QStringLiteral("SchemeEditWindow"), [&](QWidget* editor) {
        title += QLatin1Char('|') + editor->windowTitle();
        note = child<QLabel>(editor, QStringLiteral("标签_生效说明"))->text();
        // The blanks around the name are typed on purpose: the list and the store are expected to
        // hold it without them.
        typeInto(nameBox(editor), QStringLiteral("  收银 "));
        save(editor);
        save(editor); // a second save of the same new scheme finds its name taken
        click(child<QPushButton>(editor, QStringLiteral("图形按钮2")));
    });
    // The two messages are expected in this order, the success of the first save and then the
    // refusal of the second.
    driver.whenMessage(QMessageBox::Ok, &added);
    driver.whenMessage(QMessageBox::Ok, &taken);
    QVERIFY(click(main->findChild<QPushButton*>(QStringLiteral("按钮_权限管理"))));
    QVERIFY2(driver.waitUntilIdle() && driver.done(), qPrintable(driver.report()));

    QCOMPARE(title, QStringLiteral("权限分类|新建权限"));
    QCOMPARE(captions, QStringList({"增加", "修改", "删除", "关闭(Esc)"}));
    QCOMPARE(note, QStringLiteral("权限修改后，在用户下次登录时生效。"));
    QCOMPARE(before, QStringList{"超级用户"});
    QCOMPARE(after, QStringList({"超级用户", "收银"}));
    QCOMPARE(added.text, QStringLiteral("增加成功！"));
    QCOMPARE(added.title, QStringLiteral("信息："));
    QCOMPARE(taken.text, QStringLiteral("该名称已被使用！"));
    // The grid was never touched, so each flag of the new scheme is forbidden.
    QCOMPARE(storedSchemes(), QStringList({schemeText("超级用户", {}), schemeText("收银", allFlags())}));

    // An account given the new scheme signs in with every gated control disabled.
    addAccount(QStringLiteral("小张"), QStringLiteral("收银"));
    // Expected while signing out, and answered with Ok so that the sign-out goes through.
    driver.whenMessage(QMessageBox::Ok);
    QVERIFY(click(main->findChild<QPushButton*>(QStringLiteral("按钮_注销登录"))));
    // The old window may be deleted or merely hidden; either counts as signed out.
    QVERIFY(waitFor([&] { return main.isNull() || !main->isVisible(); }));
    signIn(QStringLiteral("小张"), QStringLiteral("pw"));
    main = visibleTopLevel(QStringLiteral("MainWindow"));
    // The buttons and counters that the flags gate; the menu actions follow in a list of their own
    // because they are no widgets.
    for (const char* name : {"按钮_用户管理", "按钮_业务登记", "标_未完成", "标_超出", "标_到达", "按钮_维修检测",
                             "按钮_权限管理", "按钮_客户管理", "按钮_员工管理", "按钮_配件管理", "标_警戒线",
                             "按钮_收支管理", "按钮_基础信息", "按钮_配件信息", "按钮_家电信息"})
        QVERIFY2(!main->findChild<QWidget*>(QString::fromUtf8(name))->isEnabled(), name);
    for (const char* name : {"系统初始化", "数据备份", "数据恢复"})
        QVERIFY2(!main->findChild<QAction*>(QString::fromUtf8(name))->isEnabled(), name);
    // The counter-check: this label is not gated, so it shows that the flags disabled the others
    // and not the window as a whole.
    QVERIFY(main->findChild<QWidget*>(QStringLiteral("标_等待"))->isEnabled());
    // Flag n sits at index n; the loop starts at 1 and leaves index 0 out.
    for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
        QVERIFY(program_->permissionFlags[size_t(flag)]);

    QVERIFY2(driver.done(), qPrintable(driver.report()));
}

// Follows one edit all the way: a flag forbidden by hand is yellow, stays yellow after the save
// and is red once the editor is opened again.
void SchemesTest::flippedRowIsYellowThenRedOnReopening()
{
    addScheme(QStringLiteral("收银"), {1, 2, 3});
    // The signed-in user's gating is no working buffer of the editor.
    program_->permissionFlags.fill(true);
    // With each flag set, a flag that the editor cleared in the program's array would differ from
    // this copy. It is compared before the save and once more after it.
    const std::array<bool, 16> signedIn = program_->permissionFlags;
    openList();
    choose(QStringLiteral("收银"));
    inEditor("按钮_修改方案", [&](QWidget* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改方案"));
        QCOMPARE(nameBox(editor)->text(), QStringLiteral("收银"));
        QCOMPARE(states(editor), statesOf({1, 2, 3}));
        for (int row = 0; row < PermissionStore::kFlagCount; ++row)
            QCOMPARE(grid(editor)->text(row, 0), PermissionStore::flagLabels()[size_t(row)]);
        QCOMPARE(grid(editor)->text(13, 0), QStringLiteral("配件资料"));
        // No row chosen yet: no check box.
        QVERIFY(!box(editor)->isVisible());

        // Row 4 (业务登记) is allowed: the box comes checked over it; a click forbids it in yellow.
        QVERIFY(clickCell(grid(editor), 4, 0));
        // The click was on column 0, yet the box stands over column 1: the row decides, not the
        // cell.
        QVERIFY(boxOverRow(editor, 4));
        QVERIFY(box(editor)->isChecked());
        // Unchecking forbids flag 5, the flag of row 4, and puts the box away.
        QVERIFY(click(box(editor)));
        QVERIFY(!box(editor)->isVisible());
        // Choosing the same row again brings the box back, unchecked now.
        QVERIFY(clickCell(grid(editor), 4, 0));
        QVERIFY(boxOverRow(editor, 4));
        QVERIFY(!box(editor)->isChecked());

        // Moving with the keys takes the box along; it acts on the row it stands over.
        QTest::keyClick(grid(editor), Qt::Key_Up);
        QTest::keyClick(grid(editor), Qt::Key_Up);
        QTest::keyClick(grid(editor), Qt::Key_Up);
        // Three steps up from row 4 end on row 1. Its flag 2 is forbidden in the scheme, so the
        // box arrives unchecked and the click allows it.
        QVERIFY(boxOverRow(editor, 1));
        QVERIFY(!box(editor)->isChecked());
        QVERIFY(click(box(editor)));
        // From {1, 2, 3} flag 2 went and flag 5 came. Only 5 was forbidden by hand; 1 and 3 keep
        // the red they were loaded with.
        QCOMPARE(states(editor), statesOf({1, 3, 5}, {5}));
        QCOMPARE(program_->permissionFlags, signedIn);

        save(editor);
        QCOMPARE(prompts_->texts(), QStringList{"修改成功"});
        QCOMPARE(states(editor), statesOf({1, 3, 5}, {5}));
    });
    QCOMPARE(storedSchemes(), QStringList({schemeText("超级用户", {}), schemeText("收银", {1, 3, 5})}));
    QCOMPARE(program_->permissionFlags, signedIn);

    choose(QStringLiteral("收银"));
    // Read from the store again, flag 5 looks like any other forbidden flag.
    inEditor("按钮_修改方案", [&](QWidget* editor) { QCOMPARE(states(editor), statesOf({1, 3, 5})); });
}

// Modify and delete are each tried on the built-in scheme and on one whose stored name has blanks
// around it, which must be protected just the same.
void SchemesTest::superSchemeIsProtected_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    for (const QString& stored : {QStringLiteral("超级用户"), QStringLiteral(" 超级用户  ")}) {
        const QByteArray tag = stored == QStringLiteral("超级用户") ? "as built in" : "with blanks around";
        QTest::newRow(tag + " modify") << stored << "按钮_修改方案"
                                       << "系统默认权限，不能修改！";
        QTest::newRow(tag + " delete") << stored << "按钮_删除"
                                       << "超级用户为默认权限,不能删除!";
    }
}
void SchemesTest::superSchemeIsProtected()
{
    QFETCH(QString, stored);
    QFETCH(QString, button);
    QFETCH(QString, message);
    // The built-in scheme is in a new store already; only the variant with blanks has to be added.
    if (stored != PermissionStore::kSuperScheme)
        addScheme(stored, {3});
    const QStringList before = storedSchemes();
    openList();
    // Looks for the name exactly as stored, so the list must show the blanks and not trim them.
    choose(stored);
    ModalDriver driver; // nothing may open
    QVERIFY(clickList(button.toUtf8().constData()));
    QCOMPARE(prompts_->texts(), QStringList{message});
    QCOMPARE(storedSchemes(), before);
    QStringList names;
    // Cuts the flags off again and keeps the name before the colon.
    for (const QString& scheme : before)
        names << scheme.section(QLatin1Char(':'), 0, 0);
    QCOMPARE(listed(), names);
    QVERIFY2(driver.done(), qPrintable(driver.report()));
}

void SchemesTest::deleteRemovesEveryRecordOfTheName()
{
    // Two records of one name with another between them, so a delete that stops at the first
    // match, or takes a neighbour along, shows.
    addScheme(QStringLiteral("临时"), {1});
    addScheme(QStringLiteral("经理"), {2});
    addScheme(QStringLiteral("临时"), {3});
    openList();
    QCOMPARE(listed(), QStringList({"超级用户", "临时", "经理", "临时"}));

    // Nothing chosen.
    QVERIFY(clickList("按钮_删除"));
    QVERIFY(clickList("按钮_修改方案"));
    QCOMPARE(prompts_->texts(), QStringList({"请选择一个要删除的项目!", "请选择一个要修改的记录!"}));

    // The question, then Cancel keeps everything.
    prompts_->clear();
    choose(QStringLiteral("临时"));
    // Answers are queued before the click, since the question is asked while the click is being
    // handled.
    prompts_->queueAnswer(false);
    QVERIFY(clickList("按钮_删除"));
    QCOMPARE(prompts_->records().size(), 1);
    QCOMPARE(prompts_->last().kind, PromptRecord::Kind::Ask);
    QCOMPARE(prompts_->last().text, QStringLiteral("你确定要删除【临时】这条记录吗？"));
    QCOMPARE(prompts_->last().title, QStringLiteral("信息："));
    QCOMPARE(prompts_->last().icon, Prompts::Icon::None);
    // The built-in scheme and the three added ones.
    QCOMPARE(storedSchemes().size(), 4);

    // OK removes both records of the name; the list selects its first item.
    prompts_->queueAnswer(true);
    QVERIFY(clickList("按钮_删除"));
    // One question per delete and nothing after it: a successful delete reports no message.
    QCOMPARE(prompts_->records().size(), 2);
    QCOMPARE(storedSchemes(), QStringList({schemeText("超级用户", {}), schemeText("经理", {2})}));
    QCOMPARE(listed(), QStringList({"超级用户", "经理"}));
    // After the delete the old row is gone, so the selection has to be on an item that still
    // exists.
    const QModelIndexList chosen = listBox()->selectionModel()->selectedRows();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().data().toString(), QStringLiteral("超级用户"));
}

void SchemesTest::failedWritesChangeNothing()
{
    addScheme(QStringLiteral("临时"), {1});
    addScheme(QStringLiteral("经理"), {2});
    const QStringList before = storedSchemes();
    openList();
    choose(QStringLiteral("临时"));
    {
        // Writes to the schemes store fail as long as this object lives; the braces end it before
        // the store is read back.
        StoreBlock lock(*inst_, PermissionStore::kAlias);
        QVERIFY(clickList("按钮_删除"));
    }
    // No answer was queued, and the failure message shows that the question was taken as
    // confirmed.
    QCOMPARE(prompts_->texts(), QStringList({"你确定要删除【临时】这条记录吗？", "记录删除失败!"}));
    QCOMPARE(storedSchemes(), before);
    QCOMPARE(listed(), QStringList({"超级用户", "临时", "经理"}));

    // The failed delete leaves no mark behind for the next one to purge.
    choose(QStringLiteral("经理"));
    QVERIFY(clickList("按钮_删除"));
    QCOMPARE(prompts_->texts().last(), QStringLiteral("你确定要删除【经理】这条记录吗？"));
    // If the failed delete had left 临时 marked, the purge for 经理 would have removed it here as
    // well.
    QCOMPARE(storedSchemes(), QStringList({schemeText("超级用户", {}), schemeText("临时", {1})}));

    // An add that cannot be written says so, and the editor keeps what was typed.
    prompts_->clear();
    inEditor("按钮_增加方案", [&](QWidget* editor) {
        typeInto(nameBox(editor), QStringLiteral("收银"));
        {
            // Only the save is blocked. The name was typed before, and the checks after it run on
            // a store that can be written again.
            StoreBlock lock(*inst_, PermissionStore::kAlias);
            save(editor);
        }
        QCOMPARE(prompts_->texts(), QStringList{"增加失败"});
        QCOMPARE(nameBox(editor)->text(), QStringLiteral("收银"));
    });
    QCOMPARE(storedSchemes(), QStringList({schemeText("超级用户", {}), schemeText("临时", {1})}));
    QCOMPARE(listed(), QStringList({"超级用户", "临时"}));
}

// Accounts refer to their scheme by name, so a rename has to change them too. Two accounts hold
// the renamed scheme and one holds another, which must stay as it is.
void SchemesTest::renameCarriesTheAccounts()
{
    addScheme(QStringLiteral("收银"), {1, 2});
    addScheme(QStringLiteral("经理"), {3});
    addAccount(QStringLiteral("小张"), QStringLiteral("收银"));
    addAccount(QStringLiteral("小李"), QStringLiteral("经理"));
    addAccount(QStringLiteral("小王"), QStringLiteral("收银"));
    openList();
    choose(QStringLiteral("收银"));
    inEditor("按钮_修改方案", [&](QWidget* editor) {
        // Another scheme's name, with or without blanks, is refused.
        for (const QString& taken : {QStringLiteral("经理"), QStringLiteral(" 经理 "), QStringLiteral("超级用户")}) {
            typeInto(nameBox(editor), taken);
            save(editor);
        }
        // One refusal for each of the three names, and no success message among them.
        QCOMPARE(prompts_->texts(), QStringList(3, QStringLiteral("该名称已被使用！")));
        QCOMPARE(storedSchemes().at(1), schemeText("收银", {1, 2}));

        prompts_->clear();
        typeInto(nameBox(editor), QStringLiteral("  前台 "));
        // Row 0 is flag 1, which the scheme forbids. The box click allows it, so {1, 2} is stored
        // as {2} together with the new name.
        QVERIFY(clickCell(grid(editor), 0, 1));
        QVERIFY(click(box(editor)));
        save(editor);
        QCOMPARE(prompts_->texts(), QStringList{"修改成功"});
        QCOMPARE(nameBox(editor)->text(), QStringLiteral("前台"));
        // The list behind the editor follows at once, and the scheme keeps its place between the
        // others.
        QCOMPARE(listed(), QStringList({"超级用户", "前台", "经理"}));
        // Saved again under its new name, the same scheme is written once more.
        save(editor);
        QCOMPARE(prompts_->texts(), QStringList({"修改成功", "修改成功"}));
    });
    QCOMPARE(storedSchemes(),
             QStringList({schemeText("超级用户", {}), schemeText("前台", {2}), schemeText("经理", {3})}));
    // Both holders of 收银 moved to 前台; admin and 小李 were left alone.
    QCOMPARE(storedAccounts(), QStringList({"admin:超级用户", "小张:前台", "小李:经理", "小王:前台"}));
}

// A rename writes to two stores, so each row blocks one of them. Either way no half of the rename
// may remain.
void SchemesTest::failedRenameLeavesBothStores_data()
{
    QTest::addColumn<QString>("locked");
    QTest::newRow("accounts cannot be written") << UserStore::kAlias;
    QTest::newRow("schemes cannot be written") << PermissionStore::kAlias;
}
void SchemesTest::failedRenameLeavesBothStores()
{
    QFETCH(QString, locked);
    addScheme(QStringLiteral("收银"), {1, 2});
    addScheme(QStringLiteral("经理"), {3});
    addAccount(QStringLiteral("小张"), QStringLiteral("收银"));
    addAccount(QStringLiteral("小王"), QStringLiteral("收银"));
    const QStringList schemes = storedSchemes();
    const QStringList accounts = storedAccounts();
    openList();
    choose(QStringLiteral("收银"));
    inEditor("按钮_修改方案", [&](QWidget* editor) {
        typeInto(nameBox(editor), QStringLiteral("前台"));
        {
            // Holds just for the save; the stores are compared after it has been lifted.
            StoreBlock lock(*inst_, locked);
            save(editor);
        }
        QCOMPARE(prompts_->texts(), QStringList{"修改错误！"});
        // The list must not show a name that was never stored.
        QCOMPARE(listed(), QStringList({"超级用户", "收银", "经理"}));
    });
    // Both stores are compared whichever was blocked, because an account naming a scheme that does
    // not exist would lose its permissions.
    QCOMPARE(storedSchemes(), schemes);
    QCOMPARE(storedAccounts(), accounts);
}

void SchemesTest::badNamesAreRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The same three names go through adding and modifying, six rows in all.
    for (const char* button : {"按钮_增加方案", "按钮_修改方案"}) {
        const QByteArray tag = QByteArray(button) == "按钮_增加方案" ? "add: " : "modify: ";
        QTest::newRow(tag + "empty") << button << ""
                                     << "请输入权限名称";
        QTest::newRow(tag + "blanks only") << button << "   "
                                           << "请输入权限名称";
        QTest::newRow(tag + "another's name with blanks") << button << " 经理 "
                                                          << "该名称已被使用！";
    }
}
void SchemesTest::badNamesAreRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    addScheme(QStringLiteral("收银"), {1});
    addScheme(QStringLiteral("经理"), {2});
    const QStringList before = storedSchemes();
    openList();
    // Modifying needs a chosen scheme; for the rows that add, the choice has no bearing.
    choose(QStringLiteral("收银"));
    inEditor(button.toUtf8().constData(), [&](QWidget* editor) {
        QCOMPARE(nameBox(editor)->maxLength(), 20);
        typeInto(nameBox(editor), typed);
        // Flips a flag as well, so that a save which refused the name but wrote the flags would
        // change the store.
        QVERIFY(clickCell(grid(editor), 7, 0));
        QVERIFY(click(box(editor)));
        save(editor);
        QCOMPARE(prompts_->texts(), QStringList{message});
        // The clicks on the grid and the box came after the typing, so the refused save has to
        // bring the cursor back to the name.
        QVERIFY(nameBox(editor)->hasFocus());
    });
    QCOMPARE(storedSchemes(), before);
}

// The scheme went from the store while its editor was open: the save adds nothing and changes nothing.
void SchemesTest::vanishedSchemeIsNotWritten()
{
    addScheme(QStringLiteral("收银"), {1});
    addScheme(QStringLiteral("经理"), {2});
    openList();
    choose(QStringLiteral("收银"));
    inEditor("按钮_修改方案", [&](QWidget* editor) {
        RecordStore* schemes = program_->stores().store(PermissionStore::kAlias);
        // Deletes behind the editor's back, through the program's own store. Marking and purging
        // are two steps, and only after the second is the record gone.
        QVERIFY(schemes->deleteRecords(PermissionStore::kScheme, QStringLiteral("收银")));
        QVERIFY(schemes->purgeDeleted());
        save(editor);
        QCOMPARE(prompts_->texts(), QStringList{"该权限方案已不存在，不能修改！"});
    });
    // 经理 keeps {2}: the save neither brought 收银 back nor wrote over the record that is left.
    QCOMPARE(storedSchemes(), QStringList({schemeText("超级用户", {}), schemeText("经理", {2})}));
}

void SchemesTest::keysTriggerTheirButtons()
{
    openList();
    bool editorClosedByEsc = false;
    inEditor("按钮_增加方案", [&](QWidget* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("新建权限"));
        typeInto(nameBox(editor), QStringLiteral("收银"));
        // Return in the name box does what the save button does.
        QTest::keyClick(nameBox(editor), Qt::Key_Return);
        QCOMPARE(prompts_->texts(), QStringList{"增加成功！"});
        // From the grid too.
        QVERIFY(clickCell(grid(editor), 2, 0));
        // The keypad's Enter this time, with the focus in the grid. The scheme was stored a moment
        // ago, so this save finds the name taken, which proves that the key reached the save.
        QTest::keyClick(grid(editor), Qt::Key_Enter);
        QCOMPARE(prompts_->texts(), QStringList({"增加成功！", "该名称已被使用！"}));
        QTest::keyClick(grid(editor), Qt::Key_Escape);
        // Noted inside the action, because inEditor() closes the editor afterwards anyway and the
        // check would then prove nothing.
        editorClosedByEsc = !editor->isVisible();
    });
    QVERIFY(editorClosedByEsc);
    // Choosing row 2 without clicking its box changed no flag.
    QCOMPARE(storedSchemes(), QStringList({schemeText("超级用户", {}), schemeText("收银", allFlags())}));
    QCOMPARE(listed(), QStringList({"超级用户", "收银"}));
    QTest::keyClick(listBox(), Qt::Key_Escape);
    QVERIFY(!list_->isVisible());
}

// Two records of one name (an older store): each entry opens its own record, and saving it unrenamed
// is no clash with the other.
void SchemesTest::legacySchemesOfOneNameAreEditable()
{
    addScheme(QStringLiteral("临时"), {1});
    addScheme(QStringLiteral("临时"), {3});
    openList();
    QCOMPARE(listed(), QStringList({"超级用户", "临时", "临时"}));
    // Chosen by row, since looking for the name would find the first of the two.
    chooseRow(2);
    inEditor("按钮_修改方案", [&](QWidget* editor) {
        QCOMPARE(states(editor), statesOf({3}));
        QVERIFY(clickCell(grid(editor), 4, 0));
        QVERIFY(click(box(editor)));
        save(editor);
        QCOMPARE(prompts_->texts(), QStringList{"修改成功"});
    });
    // Only the second record gained flag 5. A save that went by name could have written to the
    // first.
    QCOMPARE(storedSchemes(),
             QStringList({schemeText("超级用户", {}), schemeText("临时", {1}), schemeText("临时", {3, 5})}));
    chooseRow(1);
    inEditor("按钮_修改方案", [&](QWidget* editor) { QCOMPARE(states(editor), statesOf({1})); });
}

// A scheme that accounts hold: the question says how many; those accounts hear at sign-in that it is gone.
void SchemesTest::heldSchemeIsDeletedOnlyWhenAsked()
{
    addScheme(QStringLiteral("收银"), {1});
    addAccount(QStringLiteral("小张"), QStringLiteral("收银"));
    addAccount(QStringLiteral("小王"), QStringLiteral("收银"));
    openList();
    choose(QStringLiteral("收银"));
    prompts_->queueAnswer(false);
    QVERIFY(clickList("按钮_删除"));
    const QString question = QStringLiteral(
        "有 2 个账户正在使用【收银】，删除后这些账户将不能使用任何功能，直到给它们另选权限。确定要删除吗？");
    QCOMPARE(prompts_->texts(), QStringList{question});
    // The plain question for a scheme nobody holds comes without an icon; this one warns with the
    // question mark.
    QCOMPARE(prompts_->last().icon, Prompts::Icon::Question);
    // The built-in scheme and 收银, which the refused question left in place.
    QCOMPARE(storedSchemes().size(), 2);
    prompts_->queueAnswer(true);
    QVERIFY(clickList("按钮_删除"));
    QCOMPARE(storedSchemes(), QStringList{schemeText("超级用户", {})});

    // The program is started anew on the same directory, so the sign-in sees what the delete has
    // stored and nothing kept in memory. The list window has to go before its program.
    list_.reset();
    program_.reset();
    program_ = std::make_unique<Program>(inst_->dir());
    program_->preloadWaitMs = 20;
    ModalDriver driver;
    MessageRecord told;
    // Registered before the sign-in, in which the message is expected to appear.
    driver.whenMessage(QMessageBox::Ok, &told);
    QVERIFY(program_->start());
    QVERIFY(waitFor([] { return visibleTopLevel(QStringLiteral("LoginWindow")) != nullptr; }));
    QWidget* login = visibleTopLevel(QStringLiteral("LoginWindow"));
    typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), QStringLiteral("小张"));
    typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), QStringLiteral("pw"));
    click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
    QVERIFY(waitFor([] { return visibleTopLevel(QStringLiteral("MainWindow")) != nullptr; }));
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(told.text,
             QStringLiteral("您的权限方案【收银】已被删除，所有功能都不能使用。请联系管理员为您重新分配权限。"));
    QCOMPARE(told.icon, QMessageBox::Warning);
    // A missing scheme counts as everything forbidden, not as everything allowed.
    for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
        QVERIFY(program_->permissionFlags[size_t(flag)]);
}

// A rename cut off after its first step (the scheme renamed and noted, the accounts not yet moved) is
// finished when the stores are next opened.
void SchemesTest::renameCutOffIsFinishedAtStart()
{
    addScheme(QStringLiteral("收银"), {1, 2});
    addAccount(QStringLiteral("小张"), QStringLiteral("收银"));
    RecordStore* schemes = program_->stores().store(PermissionStore::kAlias);
    schemes->firstRecord();
    // Moves to the record that modifyRecord() then changes.
    QVERIFY(schemes->findRecord(PermissionStore::kScheme, QStringLiteral("收银")));
    // Puts the store into the halfway state: the scheme has its new name, and the note "rename"
    // carries the old and the new name as a pair.
    QVERIFY(schemes->modifyRecord(schemeValues(QStringLiteral("前台"), {1, 2}), QStringLiteral("rename"),
                                  QStringLiteral("[\"收银\",\"前台\"]")));
    // Makes sure the interruption is real: the account still names the old scheme.
    QCOMPARE(storedAccounts(), QStringList({"admin:超级用户", "小张:收银"}));

    // Opening the stores is what picks up the note and moves the accounts.
    QVERIFY(program_->shop().openStores());
    QCOMPARE(storedAccounts(), QStringList({"admin:超级用户", "小张:前台"}));
    QCOMPARE(storedSchemes(), QStringList({schemeText("超级用户", {}), schemeText("前台", {1, 2})}));
    // The note has to be gone, or the finished rename would be taken up again at the next opening.
    QCOMPARE(program_->stores().store(PermissionStore::kAlias)->note(QStringLiteral("rename")), QString());
}

// An account allowed 权限管理 but no super user makes no scheme that grants 用户管理 or 权限管理, and
// changes or deletes none that does.
void SchemesTest::onlyASuperUserMakesManagingSchemes_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("allowed");
    // The numbers of an add or modify row are the flags it forbids. Flag 4 gates 用户管理 and flag 8
    // gates 权限管理, so "4,8" grants neither, while "8" alone grants the first.
    QTest::newRow("add a clerk scheme") << "add 4,8" << true;
    QTest::newRow("add one allowing 用户管理") << "add 8" << false;
    QTest::newRow("make the clerk scheme allow 权限管理") << "modify 前台 4" << false;
    QTest::newRow("change the clerk scheme otherwise") << "modify 前台 1,4,8" << true;
    // Refused although the new flags would take both rights away: the scheme as stored grants
    // them, and that alone puts it out of reach.
    QTest::newRow("change the managers' scheme") << "modify 主管 4,8" << false;
    QTest::newRow("delete the managers' scheme") << "delete 主管" << false;
    QTest::newRow("delete the clerk scheme") << "delete 前台" << true;
}
void SchemesTest::onlyASuperUserMakesManagingSchemes()
{
    QFETCH(QString, what);
    QFETCH(bool, allowed);
    addScheme(QStringLiteral("前台"), {4, 8});
    addScheme(QStringLiteral("主管"), {1, 2, 3});
    addScheme(QStringLiteral("权限员"), {4}); // allows 权限管理 and nothing it could widen
    addAccount(QStringLiteral("小李"), QStringLiteral("权限员"));
    // Makes 小李 the signed-in user directly, without going through the login window.
    program_->loginContext = {QStringLiteral("小李"), QStringLiteral("权限员"), 1};
    const QStringList before = storedSchemes();
    // Called without any window, so the rule is shown to hold in the statements themselves and not
    // just in disabled buttons.
    SchemeStatements statements = schemeStatements(*program_);
    const QStringList w = what.split(QLatin1Char(' '));
    QList<int> forbidden;
    for (const QString& flag : w.last().split(QLatin1Char(','), Qt::SkipEmptyParts))
        forbidden << flag.toInt();
    SchemeRecord scheme{w[0] == QLatin1String("add") ? QStringLiteral("新方案") : w[1], {}};
    for (int flag : forbidden)
        scheme.forbidden[size_t(flag - 1)] = true;
    bool done = false;
    if (w[0] == QLatin1String("add")) {
        done = statements.add(scheme) == SchemeStatements::Result::Done;
    } else {
        // modify() wants the key of a record, so the name is looked up among the entries; remove()
        // takes the name itself.
        qint64 key = 0;
        for (const SchemeEntry& entry : statements.entries())
            if (entry.name == w[1])
                key = entry.key;
        if (w[0] == QLatin1String("modify"))
            done = statements.modify(key, scheme) == SchemeStatements::Result::Done;
        else
            done = statements.remove(w[1]);
    }
    QCOMPARE(done, allowed);
    // Checks both directions: a refused statement leaves the store exactly as it was, and an
    // allowed one must have changed it.
    QCOMPARE(storedSchemes() == before, !allowed);
}

// Creates the QApplication that the widgets need and runs the slots. The moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(SchemesTest)
#include "tst_schemes.moc"
