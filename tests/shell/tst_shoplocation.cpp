// Which shop a run works on (the command line, a portable folder, the user's data folder), the new
// shop offered when that folder holds none, and where the print templates are found.
#include "data/InstallationKeys.h"
#include "documents/TemplateLookup.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/Widgets.h"
#include "shell/MainWindow.h"
#include "shell/NewShop.h"
#include "shell/Program.h"
#include "shell/ShopLocation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

// Makes the parent folders first, so callers can name a path whose folders don't exist yet. A
// QVERIFY that fails here records the failure but returns only from this helper; the calling test
// runs on.
void touch(const QString& path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

// Each test works under one temporary folder that lives as long as the test object, so what one
// test writes is still there for the next. Qt Test runs the slots in the order they are declared.
// The tests before newShopOfferedAndCreated only name user() and must not create it, since that
// test starts by checking that it is absent. Other tests that write keep to subfolders of their
// own.
class ShopLocationTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // Stands for a program folder with a data folder inside, which initTestCase makes; bare() is
    // the same without one. That difference alone decides whether locateShop treats the
    // installation as portable.
    QString portable() const { return tmp_.filePath(QStringLiteral("portable")); }
    QString bare() const { return tmp_.filePath(QStringLiteral("bin")); }
    // Nested two levels deep and left unmade by initTestCase, so creating a shop here also has to
    // create the parent folder.
    QString user() const { return tmp_.filePath(QStringLiteral("user/qinghe")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        QVERIFY(QDir().mkpath(portable() + QStringLiteral("/data")));
        QVERIFY(QDir().mkpath(bare()));
        // A regular file where a folder is expected. It serves as a --shop value that must be
        // refused, and as the parent in "a-file/shop", where no folder can be made.
        touch(tmp_.filePath(QStringLiteral("a-file")));
    }
    // Runs after each test function and each data row, so a window left open by one can't be found
    // by name in the next.
    void cleanup() { deleteTopLevelWindows(); }

    void findsTheShop_data();
    void findsTheShop();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void helpAskedFor_data();
    void helpAskedFor();
    void usageIsMadeFromTheOptions();
    void programCommandLine();
    void newShopOfferedAndCreated();
    void newShopDeclinedOrFailing();
    void templatesFromTheShopThenTheInstallation_data();
    void templatesFromTheShopThenTheInstallation();
};

// The rows fix the order of precedence: --shop first, then the program's folder if it holds data,
// then the user's data folder. The folder "given" is never created, so a --shop folder that
// doesn't exist yet must be accepted.
void ShopLocationTest::findsTheShop_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("portableProgram");
    QTest::addColumn<QString>("expected");
    const QString given = tmp_.filePath(QStringLiteral("given"));
    QTest::newRow("argument") << QStringList{QStringLiteral("--shop"), given} << false << given;
    QTest::newRow("argument=") << QStringList{QStringLiteral("--shop=") + given} << false << given;
    // A single dash names a whole option, as Qt's own (-platform) do.
    QTest::newRow("single dash") << QStringList{QStringLiteral("-shop"), given} << false << given;
    // The program folder holds data here, so this fails if the portable check comes before the
    // command line.
    QTest::newRow("argument over portable") << QStringList{QStringLiteral("--shop"), given} << true << given;
    // A relative folder is resolved against the current folder, not the program's, and its ".." is
    // folded away: started in /w, "shop/../rel" gives /w/rel.
    QTest::newRow("relative argument") << QStringList{QStringLiteral("--shop"), QStringLiteral("shop/../rel")} << true
                                       << QDir::current().absoluteFilePath(QStringLiteral("rel"));
    QTest::newRow("portable folder") << QStringList{} << true << portable();
    QTest::newRow("user data folder") << QStringList{} << false << user();
}

void ShopLocationTest::findsTheShop()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, portableProgram);
    QFETCH(QString, expected);
    // The program's folder and the user's data folder are passed in, so the result doesn't depend
    // on where the test binary sits or whose account runs it.
    const ShopLocation shop = locateShop(arguments, portableProgram ? portable() : bare(), user());
    QCOMPARE(shop.outcome, ShopLocation::Outcome::Run);
    QCOMPARE(shop.folder, QDir::cleanPath(expected));
    QVERIFY(QDir::isAbsolutePath(shop.folder));
}

void ShopLocationTest::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("userDataDir");
    QTest::addColumn<QString>("said");
    const QString a = tmp_.filePath(QStringLiteral("a-file"));
    // Supplies a usable user data folder, so these rows can fail only through their arguments. The
    // last row bypasses it because it needs that folder to be empty.
    const auto row = [this](const char* name, const QStringList& arguments, const QString& said) {
        QTest::newRow(name) << arguments << user() << said;
    };
    row("unknown", {QStringLiteral("--shpo"), QStringLiteral("x")}, QStringLiteral("无法识别的参数：--shpo"));
    row("bare word", {QStringLiteral("x")}, QStringLiteral("无法识别的参数：x"));
    row("no folder", {QStringLiteral("--shop")}, QStringLiteral("参数 --shop 后面缺少店铺文件夹。"));
    row("empty folder", {QStringLiteral("--shop=")}, QStringLiteral("参数 --shop 后面缺少店铺文件夹。"));
    // Mixes the two spellings on purpose: "--shop a" and "--shop=b" count as the same option given
    // twice, and neither value wins.
    row("twice", {QStringLiteral("--shop"), QStringLiteral("a"), QStringLiteral("--shop=b")},
        QStringLiteral("参数 --shop 只能给出一次。"));
    row("a file", {QStringLiteral("--shop"), a}, QStringLiteral("%1 不是文件夹。").arg(a));
    // After "--" everything is a plain word, so "--shop" is reported as unrecognised and not as an
    // option lacking its folder.
    row("after the options' end", {QStringLiteral("--"), QStringLiteral("--shop")},
        QStringLiteral("无法识别的参数：--shop"));
    row("unknown with a value", {QStringLiteral("--shpo=x")}, QStringLiteral("无法识别的参数：--shpo=x"));
    // No home folder: the current folder is never taken in its place.
    QTest::newRow("no user data folder") << QStringList{} << QString()
                                         << QStringLiteral("找不到用户的数据文件夹，请用 --shop 指定店铺文件夹。");
}

void ShopLocationTest::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QFETCH(QString, userDataDir);
    const ShopLocation shop = locateShop(arguments, bare(), userDataDir);
    QCOMPARE(shop.outcome, ShopLocation::Outcome::BadArguments);
    QVERIFY(shop.folder.isEmpty());
    // Only the start is compared, because the usage text follows the reason in the same message.
    QVERIFY2(shop.message.startsWith(said), qPrintable(shop.message));
    QVERIFY(shop.message.contains(QStringLiteral("用法：qinghe [--shop 文件夹]")));
}

void ShopLocationTest::helpAskedFor_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << true;
    QTest::newRow("-help") << QStringList{QStringLiteral("-help")} << true;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true;
    // The stray "x" would be refused by itself; a request for help takes precedence over the
    // error.
    QTest::newRow("beside a wrong argument") << QStringList{QStringLiteral("x"), QStringLiteral("--help")} << true;
    // The value "offscreen" must not be taken for a stray word that hides the -h after it.
    QTest::newRow("after Qt's options") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                       QStringLiteral("-h")}
                                        << true;
    // The word after --shop is always its value, even when it looks like an option. The next row
    // checks the same for the joined form.
    QTest::newRow("the folder of --shop") << QStringList{QStringLiteral("--shop"), QStringLiteral("--help")} << false;
    QTest::newRow("the folder of --shop=") << QStringList{QStringLiteral("--shop=-h")} << false;
    // Qt's own option with an h in it, still on the command line before the windowing system starts.
    QTest::newRow("-stylesheet") << QStringList{QStringLiteral("-stylesheet"), QStringLiteral("a.qss")} << false;
    QTest::newRow("nothing") << QStringList{} << false;
}

void ShopLocationTest::helpAskedFor()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QCOMPARE(asksForHelp(arguments), help);
    if (help) {
        // Both functions read the same arguments and must agree: whenever asksForHelp says yes,
        // locateShop must end in Help, even for the rows with a wrong word or Qt's options.
        const ShopLocation shop = locateShop(arguments, bare(), user());
        QCOMPARE(shop.outcome, ShopLocation::Outcome::Help);
        QCOMPARE(shop.message, shopUsage(user()));
    }
}

// The usage lists the options the parser reads, their descriptions lined up, and where the shop is
// found without --shop.
void ShopLocationTest::usageIsMadeFromTheOptions()
{
    // Compared whole, so the padding counts too. Descriptions start at column 18 when a Chinese
    // character takes two cells: 2 + 13 for "--shop 文件夹" + 3 spaces, and 2 + 10 for "-h, --help" +
    // 6 spaces.
    QCOMPARE(shopUsage(QStringLiteral("/home/店主/.local/share/qinghe/qinghe")),
             QStringLiteral("用法：qinghe [--shop 文件夹]\n"
                            "  --shop 文件夹   使用这个文件夹里的店铺（数据、设置、备份和打印模板）；\n"
                            "                  文件夹里还没有店铺时，程序会询问是否新建一个\n"
                            "  -h, --help      显示本说明\n"
                            "不给出 --shop 时：程序所在的文件夹里有 data 文件夹就用它（便携安装），\n"
                            "否则使用用户数据文件夹 /home/店主/.local/share/qinghe/qinghe\n"));
}

// The built program: a wrong command line ends it with status 2 and says why; --help prints the usage.
void ShopLocationTest::programCommandLine()
{
    // Returns the exit code, or -1 when the program doesn't start, doesn't finish within a minute
    // or crashes, so none of these can pass for status 0 or 2. On a failed wait, out and err keep
    // their earlier contents.
    const auto run = [](const QStringList& arguments, QByteArray* out, QByteArray* err) {
        QProcess program;
        program.start(QStringLiteral(QINGHE_PROGRAM), arguments);
        if (!program.waitForFinished(60000))
            return -1;
        *out = program.readAllStandardOutput();
        *err = program.readAllStandardError();
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    };
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({QStringLiteral("--bogus")}, &out, &err), 2);
    QVERIFY2(QString::fromLocal8Bit(err).contains(QStringLiteral("无法识别的参数：--bogus")), err.constData());
    // The complaint goes to standard error only, leaving standard output empty for whoever pipes
    // it.
    QVERIFY(out.isEmpty());
    QCOMPARE(run({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")}, &out, &err), 0);
    QVERIFY2(QString::fromLocal8Bit(out).contains(QStringLiteral("--shop 文件夹")), out.constData());

    // The usage needs no display: it prints on a bare terminal too.
    QProcess bare;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits everything else; only the variables that choose a platform plugin or a
    // display are dropped. Left in, they could let the program start its windowing system and hide
    // a usage that needs one.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    bare.setProcessEnvironment(environment);
    bare.start(QStringLiteral(QINGHE_PROGRAM), {QStringLiteral("-h")});
    QVERIFY(bare.waitForFinished(60000));
    QCOMPARE(bare.exitCode(), 0);
    QVERIFY(QString::fromLocal8Bit(bare.readAllStandardOutput()).startsWith(QStringLiteral("用法：qinghe")));
    // "--help" as the folder of --shop is a folder's name, not a request for the usage.
    QVERIFY(!asksForHelp({QStringLiteral("--shop"), QStringLiteral("--help")}));
}

// The user's data folder does not exist yet: the program offers a shop, makes it, shows the admin's
// password once (copyable), and that password signs in.
void ShopLocationTest::newShopOfferedAndCreated()
{
    const QString folder = user();
    // Fails if an earlier test, or locateShop itself, has created the folder it was only meant to
    // name.
    QVERIFY(!QFileInfo::exists(folder));
    Program program(folder);
    program.preloadWaitMs = 20;
    // The program owns the prompts through the unique_ptr; this raw pointer is kept to read the
    // records and is good only while the program holds them.
    auto* prompts = new ScriptedPrompts;
    program.setPrompts(std::unique_ptr<Prompts>(prompts));

    ModalDriver driver;
    QString password;
    int dialogs = 0;
    // Registered before offerNewShop is called, because the modal dialog holds that call until the
    // handler presses 确定.
    driver.whenModal(QStringLiteral("NewShopPasswordDialog"), [&](QWidget* dialog) {
        ++dialogs;
        auto* shown = child<QLineEdit>(dialog, QStringLiteral("编辑框_密码"));
        if (!shown)
            return;
        // Reported through the driver, not QVERIFY, which would return from the lambda at once and
        // leave the dialog open. The failure surfaces in driver.done() below.
        if (!shown->isReadOnly())
            driver.fail(QStringLiteral("the password can be edited"));
        password = shown->text();
        // Emptied first, so text left from before can't make the copy button look as if it worked.
        QApplication::clipboard()->clear();
        click(child<QPushButton>(dialog, QStringLiteral("按钮_复制")));
        if (QApplication::clipboard()->text() != password)
            driver.fail(QStringLiteral("复制 did not put the password on the clipboard"));
        click(child<QPushButton>(dialog, QStringLiteral("按钮_确定")));
    });
    QCOMPARE(offerNewShop(program), NewShopOutcome::Created);
    QVERIFY2(driver.done(), qPrintable(driver.report()));
    QCOMPARE(dialogs, 1);
    // The one record is the question. The password comes in a dialog of its own and leaves no
    // record among the prompts.
    QCOMPARE(prompts->records().size(), 1);
    QCOMPARE(prompts->last().kind, PromptRecord::Kind::Ask);
    QVERIFY(prompts->last().text.contains(QDir::toNativeSeparators(folder)));
    QVERIFY(password.size() >= 12);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/data/db.cdb")));
    QVERIFY(InstallationKeys::load(folder).has_value());

    // The shop is there now: nothing is asked again.
    prompts->clear();
    // Same Program object, second call: the shop is looked for afresh, and the records were
    // cleared so that only this call counts.
    QCOMPARE(offerNewShop(program), NewShopOutcome::Present);
    QVERIFY(prompts->records().isEmpty());

    QVERIFY(program.start());
    QWidget* login = nullptr;
    // Assigns and tests in one step, so login points at the window once the wait succeeds.
    QVERIFY(waitFor([&] { return (login = visibleTopLevel(QStringLiteral("LoginWindow"))) != nullptr; }));
    QVERIFY(typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), QStringLiteral("admin")));
    QVERIFY(typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), password));
    QVERIFY(click(child<QPushButton>(login, QStringLiteral("按钮_登陆"))));
    QVERIFY(waitFor([] { return visibleTopLevel(QStringLiteral("MainWindow")) != nullptr; }));
    // Covers everything since the records were cleared: neither the start nor the sign-in may
    // raise a message.
    QVERIFY2(prompts->records().isEmpty(), qPrintable(prompts->texts().join(QLatin1Char('\n'))));
    QCOMPARE(program.loginContext.userName, QStringLiteral("admin"));
    program.database().close();
    program.stores().closeAllStores();
}

// No to the offer writes nothing; a shop that cannot be made is said as such and leaves nothing;
// a data folder that lacks its files is a damaged shop, never overwritten by a new one.
void ShopLocationTest::newShopDeclinedOrFailing()
{
    ModalDriver driver; // any dialog here is a failure
    {
        const QString folder = tmp_.filePath(QStringLiteral("declined"));
        Program program(folder);
        auto* prompts = new ScriptedPrompts;
        // Queued before the offer; without it the scripted answer lets the shop be made, as in the
        // test above.
        prompts->queueAnswer(false);
        program.setPrompts(std::unique_ptr<Prompts>(prompts));
        QCOMPARE(offerNewShop(program), NewShopOutcome::Declined);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(prompts->records().size(), 1);
    }
    {
        // The parent is a regular file, so the user's yes is followed by a failure to create the
        // folder.
        const QString folder = tmp_.filePath(QStringLiteral("a-file/shop"));
        Program program(folder);
        auto* prompts = new ScriptedPrompts;
        program.setPrompts(std::unique_ptr<Prompts>(prompts));
        QCOMPARE(offerNewShop(program), NewShopOutcome::Failed);
        // The offer comes first, then the error message.
        QCOMPARE(prompts->records().size(), 2);
        QCOMPARE(prompts->last().title, QStringLiteral("错误"));
        QVERIFY(prompts->last().text.startsWith(QStringLiteral("新建店铺失败：")));
    }
    {
        const QString folder = tmp_.filePath(QStringLiteral("damaged"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/data")));
        Program program(folder);
        auto* prompts = new ScriptedPrompts;
        program.setPrompts(std::unique_ptr<Prompts>(prompts));
        // An existing data folder is enough for Present, even an empty one. The result means that
        // no new shop may be made here, not that the shop can be opened.
        QCOMPARE(offerNewShop(program), NewShopOutcome::Present);
        QVERIFY(prompts->records().isEmpty());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/keys.ini")));
    }
    QVERIFY2(driver.done(), qPrintable(driver.report()));
}

void ShopLocationTest::templatesFromTheShopThenTheInstallation_data()
{
    QTest::addColumn<bool>("inShop");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected"); // "shop" or "installed"
    QTest::newRow("shop's own wins") << true << true << QStringLiteral("shop");
    QTest::newRow("shop only") << true << false << QStringLiteral("shop");
    QTest::newRow("installed only") << false << true << QStringLiteral("installed");
    // With no file in either place the shop's path is still returned, so a result from
    // findTemplate doesn't prove that the file exists.
    QTest::newRow("neither: the shop's place is named") << false << false << QStringLiteral("shop");
}

void ShopLocationTest::templatesFromTheShopThenTheInstallation()
{
    QFETCH(bool, inShop);
    QFETCH(bool, installed);
    QFETCH(QString, expected);
    // A fresh folder for each row; a yh.grd left by an earlier row would change which place wins.
    QTemporaryDir dir;
    const QString shop = dir.filePath(QStringLiteral("shop"));
    const QString share = dir.filePath(QStringLiteral("usr/share/qinghe/templates"));
    // Both folders exist in each row, so only the presence of the file decides, not that of its
    // folder.
    QVERIFY(QDir().mkpath(shop) && QDir().mkpath(share));
    if (inShop)
        touch(shop + QStringLiteral("/yh.grd"));
    if (installed)
        touch(share + QStringLiteral("/yh.grd"));
    const QString found = findTemplate(shop, QStringLiteral("yh.grd"), share);
    QCOMPARE(found, (expected == QLatin1String("shop") ? shop : share) + QStringLiteral("/yh.grd"));

    // Installed beside the program: <prefix>/bin/qinghe finds <prefix>/share/qinghe/templates.
    QCOMPARE(installedTemplateFolder(),
             QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/qinghe/templates")));
}

// Creates the application object that the dialogs and the clipboard need. The moc file is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(ShopLocationTest)
#include "tst_shoplocation.moc"
