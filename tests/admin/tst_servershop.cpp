// A shop on the PostgreSQL test server, as a shop owner makes one: qinghe-admin server-init, then the
// program signing in on that folder and settling a job; server.ini's checks; and the password of the
// database role kept out of the command line, the output and the log.
#include "data/PgConnection.h"
#include "data/ServerSettings.h"
#include "data/ShopSession.h"
#include "jobs/RepairWindow.h"
#include "kit/ModalDriver.h"
#include "kit/ScriptedPrompts.h"
#include "kit/ServerShopKit.h"
#include "kit/TestDatabase.h"
#include "kit/Widgets.h"
#include "shell/MainWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

const QString kAdminPassword = QStringLiteral("Admin-pass-9");

// The file's mode bits, 0600 for a file that is its owner's alone.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every message logged while it lives, passed on to the handler before it.
struct LogCapture {
    static inline QStringList lines;
    static inline QtMessageHandler previous = nullptr;
    LogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            lines << text;
            if (previous)
                previous(type, context, text);
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

ToolRun runTool(const QStringList& arguments) { return testkit::runTool(QStringLiteral(QINGHE_ADMIN_TOOL), arguments); }

QString urlOf(const QString& name) { return serverUrl(name); }

} // namespace

class ServerShopTest : public QObject {
    Q_OBJECT

    ServerDatabases databases_;
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<Program>> programs_;

    Program& newProgram(const QString& dir)
    {
        programs_.push_back(std::make_unique<Program>(dir));
        return *programs_.back();
    }

    bool onServer()
    {
        if (testServer())
            return true;
        if (qEnvironmentVariableIsSet("CI"))
            qFatal("CI runs the server engine's tests: QINGHE_TEST_SERVER is unset");
        return false;
    }

    QString freshDatabase() { return databases_.fresh(); }

    QString passwordFile()
    {
        const QString path = dir_.filePath(QStringLiteral("admin-password"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(kAdminPassword.toUtf8() + '\n');
        return path;
    }

    // One folder of a new server shop, made by qinghe-admin server-init.
    QString serverInit(const QString& folder, const QString& database, const QStringList& more = {})
    {
        const QString dir = dir_.filePath(folder);
        const ToolRun run = runTool(QStringList{QStringLiteral("server-init"), dir, urlOf(database),
                                                QStringLiteral("--admin-password-file"), passwordFile()} +
                                    more);
        if (run.code != 0)
            qWarning().noquote() << run.output;
        return run.code == 0 ? dir : QString();
    }

    static ShopDatabase& db(Program& program) { return program.database(); }
    static QVariant scalar(Program& program, const QString& sql) { return program.database().query(sql).value(0); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        if (!testServer())
            return;
        QVERIFY(databases_.open());
    }

    void init()
    {
        if (QByteArray(QTest::currentTestFunction()) != "serverSettingsMode" && !onServer())
            QSKIP("no PostgreSQL test server (QINGHE_TEST_SERVER is unset): the server shop was not tested");
    }

    // The windows go before the programs they work for.
    void cleanup()
    {
        deleteTopLevelWindows();
        programs_.clear();
    }

    // server.ini may hold the password: one that others may read is never used.
    void serverSettingsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("used");
        QTest::newRow("owner only") << 0600 << true;
        QTest::newRow("owner read only") << 0400 << true;
        QTest::newRow("group reads") << 0640 << false;
        QTest::newRow("others read") << 0604 << false;
        QTest::newRow("group writes") << 0620 << false;
    }
    void serverSettingsMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, used);
        QTemporaryDir shop;
        const ShopFolder folder(shop.path());
        ServerAddress address;
        address.host = QStringLiteral("/run/postgresql");
        address.database = QStringLiteral("shop");
        address.password = kRolePassword;
        QString error;
        QVERIFY2(ServerSettings::save(folder.serverSettingsFile(), address, &error), qPrintable(error));
        QCOMPARE(modeOf(folder.serverSettingsFile()), 0600);
        QVERIFY(::chmod(QFile::encodeName(folder.serverSettingsFile()).constData(), mode_t(mode)) == 0);

        const std::optional<ServerAddress> read = ServerSettings::load(folder.serverSettingsFile(), &error);
        QCOMPARE(read.has_value(), used);
        if (used) {
            QCOMPARE(read->password, kRolePassword);
            QCOMPARE(read->database, QStringLiteral("shop"));
            return;
        }
        QVERIFY2(error.contains(QStringLiteral("chmod 600")), qPrintable(error));
        QVERIFY(!error.contains(kRolePassword));
        // The program's session refuses it in the same words, before any connection is tried.
        ShopSession session(shop.path());
        QVERIFY(session.isServerShop());
        QVERIFY(!session.openStores());
        QVERIFY(!session.openDatabase());
        QCOMPARE(session.openFailureMessage(QStringLiteral("其他")), error);
    }

    void remoteServerIsWrittenWithTls()
    {
        QTemporaryDir shop;
        const QString file = ShopFolder(shop.path()).serverSettingsFile();
        ServerAddress address;
        address.host = QStringLiteral("db.example.com");
        address.database = QStringLiteral("shop");
        QString error;
        QVERIFY(ServerSettings::save(file, address, &error));
        QCOMPARE(ServerSettings::load(file, &error)->sslMode, QStringLiteral("require"));
        // A URL naming another computer without TLS, or carrying a password, is refused by the tool.
        const ToolRun plain = runTool({QStringLiteral("server-join"), shop.filePath(QStringLiteral("a")),
                                       QStringLiteral("host=db.example.com dbname=shop sslmode=disable")});
        QCOMPARE(plain.code, 1);
        QVERIFY2(plain.output.contains(QStringLiteral("sslmode=require")), qPrintable(plain.output));
        const ToolRun withPassword =
            runTool({QStringLiteral("server-init"), shop.filePath(QStringLiteral("b")),
                     QStringLiteral("postgresql://qinghe@localhost/shop?password=") + kRolePassword});
        QCOMPARE(withPassword.code, 1);
        QVERIFY2(withPassword.output.contains(QStringLiteral("PGPASSWORD")), qPrintable(withPassword.output));
        QVERIFY(!QFileInfo::exists(shop.filePath(QStringLiteral("a"))));
        QVERIFY(!QFileInfo::exists(shop.filePath(QStringLiteral("b"))));
    }

    void serverInitMakesAShopFolder()
    {
        const QString database = freshDatabase();
        const QString dir = serverInit(QStringLiteral("init"), database);
        QVERIFY(!dir.isEmpty());
        const ShopFolder folder(dir);
        QVERIFY(!QFileInfo::exists(folder.dataFolder()));
        QStringList files{folder.serverSettingsFile()};
        for (const QString& name : ShopFolder::templateNames())
            files << folder.templateFile(name);
        for (const QString& file : files)
            QVERIFY2(modeOf(file) == 0600, qPrintable(file));
        QCOMPARE(modeOf(dir), 0700);
        QString error;
        QCOMPARE(ServerSettings::load(folder.serverSettingsFile(), &error)->password, kRolePassword);

        // check needs nothing but the folder; a second server-init on the database is refused, and
        // server-join makes one more counter's folder.
        ToolRun check = runTool({QStringLiteral("check"), dir});
        QCOMPARE(check.code, 0);
        QVERIFY2(check.output.contains(QStringLiteral("结构版本")), qPrintable(check.output));
        QVERIFY(serverInit(QStringLiteral("again"), database).isEmpty());
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("again"))));
        const ToolRun join =
            runTool({QStringLiteral("server-join"), dir_.filePath(QStringLiteral("counter2")), urlOf(database)});
        QCOMPARE(join.code, 0);
        QCOMPARE(runTool({QStringLiteral("check"), dir_.filePath(QStringLiteral("counter2"))}).code, 0);
        // The commands on a shop's own files and keys say that the shop is on the server, and change
        // nothing there.
        for (const QStringList& command : {QStringList{QStringLiteral("rekey"), dir},
                                           QStringList{QStringLiteral("migrate"), dir, urlOf(database)}}) {
            const ToolRun refused = runTool(command);
            QCOMPARE(refused.code, 1);
            QVERIFY2(refused.output.contains(QStringLiteral("数据库服务器上")), qPrintable(refused.output));
        }
        QVERIFY(!QFileInfo::exists(folder.dataFolder()));

        // A database that holds any table is not a new shop's.
        const QString other = freshDatabase();
        PgConnection pg;
        ServerAddress address = *testServer();
        address.database = other;
        QVERIFY(pg.open(address));
        QVERIFY(pg.executeScript(QStringLiteral("CREATE TABLE theirs (x int)")));
        QVERIFY(serverInit(QStringLiteral("theirs"), other).isEmpty());

        // A server out of reach: check fails, and no password is in anything the tool said.
        ServerAddress gone = *ServerSettings::load(folder.serverSettingsFile(), &error);
        gone.database += QStringLiteral("_gone");
        QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("gone"))));
        QVERIFY(ServerSettings::save(dir_.filePath(QStringLiteral("gone/server.ini")), gone, &error));
        check = runTool({QStringLiteral("check"), dir_.filePath(QStringLiteral("gone"))});
        QCOMPARE(check.code, 1);
        for (const ToolRun& run : {check, join})
            QVERIFY2(!run.output.contains(kRolePassword), qPrintable(run.output));
    }

    // The program on a server shop: sign-in, the caption, and a settlement whose status, income and
    // stock go together, or not at all when the connection is cut half-way.
    void programSignsInAndSettles()
    {
        const QString database = freshDatabase();
        const QString dir = serverInit(QStringLiteral("program"), database);
        QVERIFY(!dir.isEmpty());
        LogCapture log;

        Program& program = newProgram(dir);
        program.preloadWaitMs = 20;
        auto* driver = new ModalDriver(this);
        QVERIFY(program.start());
        QWidget* login = nullptr;
        QVERIFY(waitFor([&] { return (login = visibleTopLevel(QStringLiteral("LoginWindow"))) != nullptr; }));
        QCOMPARE(login->windowTitle(),
                 QStringLiteral("青禾家电维修管理系统 [服务器 %1/%2]").arg(testServer()->host, database));
        // A second program on the same server shop starts too: there is no installation lock.
        Program& second = newProgram(dir);
        second.setPrompts(std::make_unique<ScriptedPrompts>());
        QVERIFY(second.start());
        typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), QStringLiteral("admin"));
        typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), kAdminPassword);
        click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
        QWidget* main = nullptr;
        QVERIFY(waitFor([&] { return (main = visibleTopLevel(QStringLiteral("MainWindow"))) != nullptr; }, 10000));
        QVERIFY2(main->windowTitle().endsWith(QStringLiteral(" [服务器 %1/%2]").arg(testServer()->host, database)),
                 qPrintable(main->windowTitle()));
        QVERIFY2(driver->done(), qPrintable(driver->report()));
        delete driver;

        auto* prompts = new ScriptedPrompts;
        program.setPrompts(std::unique_ptr<Prompts>(prompts));
        QVERIFY(!QFileInfo::exists(ShopFolder(dir).dataFolder()));
        ShopDatabase& shop = db(program);
        QVERIFY(
            shop.write(QStringLiteral("insert into 维修业务 (业务编号,接修类型,接修日期,客户名称,维修人员,维修状态) "
                                      "values (1,'用户送修',?,'吴十','郑师傅',1)"),
                       {QDateTime(QDate(2024, 3, 5), QTime(9, 5))}));
        QVERIFY(shop.write(QStringLiteral("insert into 配件管理 (配件编号,名称,型号,警戒线,数量,进货价,销售价) "
                                          "values (1,'压缩机','YS-1',1,10,18,30)")));
        QVERIFY(
            shop.write(QStringLiteral("insert into 检修配件 (业务编号,配件编号,名称,型号,数量,价格,总汇,进货价,扣除)"
                                      " values (1,1,'压缩机','YS-1',2,30,60,18,0)")));

        // The server itself cuts the program's connection as the income row goes in.
        ServerAddress address = *testServer();
        address.database = database;
        PgConnection other;
        QVERIFY(other.open(address));
        QVERIFY(other.executeScript(
            QStringLiteral("CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$;"
                           "CREATE TRIGGER cut BEFORE INSERT ON 日常收支 FOR EACH ROW EXECUTE FUNCTION cut()")));

        auto* window = new RepairWindow(program, ListRequest{}, nullptr);
        window->show();
        auto* board = child<DataGrid>(window, QStringLiteral("检修表格"));
        QVERIFY(waitFor([&] { return board->rowCount() > 1; }));
        QVERIFY(clickCell(board, board->toModelRow(1), 0));
        QVERIFY(typeInto(child<QLineEdit>(window, QStringLiteral("编_维修费")), QStringLiteral("50")));
        QVERIFY(typeInto(child<QLineEdit>(window, QStringLiteral("编_服务费")), QStringLiteral("0")));
        const auto figures = [&] {
            return QStringList{other.query(QStringLiteral("select 维修状态 from 维修业务")).readFirstColumn(),
                               other.query(QStringLiteral("select count(*) from 日常收支")).readFirstColumn(),
                               other.query(QStringLiteral("select 数量 from 配件管理")).readFirstColumn(),
                               other.query(QStringLiteral("select 扣除 from 检修配件")).readFirstColumn()};
        };
        QVERIFY(click(child<QPushButton>(window, QStringLiteral("按钮_取机"))));
        QCOMPARE(figures(), (QStringList{"1", "0", "10", "0"}));

        // The connection is made again, and the settlement goes through whole: the fee and the two
        // parts' margin (2 × (30 − 18)) as income.
        QVERIFY(other.executeScript(QStringLiteral("DROP TRIGGER cut ON 日常收支")));
        prompts->clear();
        QVERIFY(click(child<QPushButton>(window, QStringLiteral("按钮_取机"))));
        QCOMPARE(figures(), (QStringList{"4", "1", "8", "1"}));
        QCOMPARE(other.query(QStringLiteral("select 金额 from 日常收支")).readFirstColumn(), QStringLiteral("74"));

        // Nothing secret in the log, the backup log, or this process's command line.
        for (const QString& line : LogCapture::lines)
            QVERIFY2(!line.contains(kRolePassword), qPrintable(line));
        QFile cmdline(QStringLiteral("/proc/self/cmdline"));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QVERIFY(!cmdline.readAll().contains(kRolePassword.toUtf8()));
        QFile backupLog(ShopFolder(dir).backupLog());
        QVERIFY(!backupLog.exists() ||
                (backupLog.open(QIODevice::ReadOnly) && !backupLog.readAll().contains(kRolePassword.toUtf8())));
    }
};

QTEST_MAIN(ServerShopTest)
#include "tst_servershop.moc"
