// A file shop moved to the PostgreSQL test server with qinghe-admin migrate: the copy compared table
// by table, the program working on it afterwards, and a migrate that fails half-way leaving both the
// file shop and the database as they were.
#include "admin/Installation.h"
#include "data/InstallationKeys.h"
#include "data/ServerSettings.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "jobs/RepairWindow.h"
#include "kit/ScriptedPrompts.h"
#include "kit/ServerShopKit.h"
#include "kit/TestDatabase.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

ToolRun runAdmin(const QStringList& arguments) { return runTool(QStringLiteral(QINGHE_ADMIN_TOOL), arguments); }

// Every file under the folder with a digest of its bytes, to show that nothing in it changed.
std::map<QString, QByteArray> filesOf(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files[QDir(folder).relativeFilePath(file.fileName())] =
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return files;
}

// The jobs as the program lists them: number, customer, status and intake date, in number order.
QStringList jobsOf(ShopDatabase& db)
{
    QStringList jobs;
    for (RecordCursor rows = db.query(QStringLiteral("select 业务编号, 客户名称, 维修状态, 接修日期 from 维修业务 "
                                                     "order by 业务编号"));
         !rows.isEOF(); rows.moveNext())
        jobs << QStringList{rows.readText(0), rows.readText(1), rows.readText(2), rows.readText(3)}.join(u'|');
    return jobs;
}

bool openFileShop(ShopDatabase& db, const QString& dir)
{
    const std::optional<InstallationKeys> keys = InstallationKeys::load(dir);
    return keys && db.open(ShopFolder(dir).databaseFile(), keys->database);
}

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class ServerMigrateTest : public QObject {
    Q_OBJECT

    ServerDatabases databases_;
    std::vector<std::unique_ptr<Program>> programs_;

private Q_SLOTS:
    void initTestCase()
    {
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QVERIFY(databases_.open());
    }

    void cleanup()
    {
        deleteTopLevelWindows();
        programs_.clear();
    }

    // The demo shop moves whole: every table the same on both sides, the folder now a server shop
    // whose old files lie aside unchanged, and the program signed in there sees the same jobs.
    void demoShopMovesToTheServer()
    {
        TestInstallation shop(true);
        QVERIFY2(shop.isValid(), qPrintable(shop.error()));
        QStringList jobs;
        qint64 lastKey = 0;
        {
            ShopDatabase file;
            QVERIFY(openFileShop(file, shop.dir()));
            jobs = jobsOf(file);
            lastKey = file.query(QStringLiteral("select max(流水号) from 维修业务")).value(0).toLongLong();
            // More history lines than one page of the copy holds: the table is keyed by job and line,
            // not by a rowid.
            QVERIFY(file.write(QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2500) insert into 业务记录 "
                "(业务编号, 编号, 时间, 用户, 事件, 内容) select 1 + i % 3, i, '2026-01-02 03:04:05', 'admin', '修改', "
                "'第' || i || '行' from n")));
        }
        QVERIFY(jobs.size() > 5);
        const std::map<QString, QByteArray> before = filesOf(ShopFolder(shop.dir()).dataFolder());
        const QString database = databases_.fresh();

        const ToolRun run = runAdmin({QStringLiteral("migrate"), shop.dir(), serverUrl(database)});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY2(!run.output.contains(QStringLiteral("不同")), qPrintable(run.output));
        for (const char* table : {"维修业务", "费用", "检修配件", "客户管理", "配件管理", "日常收支", "业务记录",
                                  "qinghe_user", "qinghe_qx"})
            QVERIFY2(run.output.contains(QString::fromUtf8(table)), table);
        QVERIFY(!run.output.contains(kRolePassword));

        const ShopFolder folder(shop.dir());
        QVERIFY(!QFileInfo::exists(folder.dataFolder()));
        QCOMPARE(filesOf(shop.path(QStringLiteral("data.before-server"))), before);
        QCOMPARE(modeOf(folder.serverSettingsFile()), 0600);
        QString error;
        QCOMPARE(ServerSettings::load(folder.serverSettingsFile(), &error)->password, kRolePassword);
        QCOMPARE(runAdmin({QStringLiteral("check"), shop.dir()}).code, 0);

        programs_.push_back(std::make_unique<Program>(shop.dir()));
        Program& program = *programs_.back();
        program.setPrompts(std::make_unique<ScriptedPrompts>());
        QWidget* main = signIn(program, TestInstallation::kAdminPassword);
        QVERIFY(main);
        QCOMPARE(program.database().engine(), Engine::Server);
        QCOMPARE(jobsOf(program.database()), jobs);
        const RecordCursor lines = program.database().query(
            QStringLiteral("select count(*), sum(编号), max(内容) from 业务记录 where 业务编号 = 2"));
        QCOMPARE(lines.value(0).toLongLong(), 834);
        QCOMPARE(lines.value(1).toLongLong(), 834LL * (1 + 2500) / 2);
        auto* window = new RepairWindow(program, ListRequest{}, nullptr);
        window->show();
        auto* board = child<DataGrid>(window, QStringLiteral("检修表格"));
        QVERIFY(waitFor([&] { return board->rowCount() > 1; }));
        // A job registered now takes the key after the copied ones, as it would have on the file.
        QVERIFY(program.database().write(
            QStringLiteral("insert into 维修业务 (业务编号,客户名称,维修状态) values (?,'新客户',1)"), {99999}));
        QCOMPARE(program.database()
                     .query(QStringLiteral("select 流水号 from 维修业务 where 业务编号 = 99999"))
                     .value(0)
                     .toLongLong(),
                 lastKey + 1);
    }

    // What goes wrong half-way leaves the file shop working and the database without a table.
    void failureLeavesBothAsTheyWere_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("said");
        // The file takes any text in a date column; the server refuses a day that does not exist.
        QTest::newRow("value the server refuses")
            << QStringLiteral("update 维修业务 set 接修日期 = '2023-02-30 10:00:00' where 流水号 = 3")
            << QStringLiteral("维修业务");
        // Text in a money column reaches the server as no number at all: the digests tell.
        QTest::newRow("value that reads otherwise")
            << QStringLiteral("update 费用 set 合计 = 'abc' where rowid = 2") << QStringLiteral("不同");
        // The server drops the connection as the ledger's rows go in.
        QTest::newRow("connection dropped") << QString() << QStringLiteral("迁移失败");
    }
    void failureLeavesBothAsTheyWere()
    {
        QFETCH(QString, statement);
        QFETCH(QString, said);
        TestInstallation shop(true);
        QVERIFY2(shop.isValid(), qPrintable(shop.error()));
        QStringList jobs;
        {
            ShopDatabase file;
            QVERIFY(openFileShop(file, shop.dir()));
            if (!statement.isEmpty())
                QVERIFY(file.write(statement, {}, Rows::ExactlyOne));
            jobs = jobsOf(file);
        }
        const std::map<QString, QByteArray> before = filesOf(shop.dir());
        const QString database = databases_.fresh();
        if (statement.isEmpty()) {
            // An event trigger (which is no table) arms the ledger table, once made, to end the session.
            PgConnection pg;
            QVERIFY(pg.open(serverDatabase(database)));
            QVERIFY2(pg.executeScript(QStringLiteral(
                         "CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$;"
                         "CREATE FUNCTION arm() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "IF to_regclass('日常收支') IS NOT NULL AND NOT EXISTS (SELECT 1 FROM pg_trigger WHERE "
                         "tgname = 'cut') THEN CREATE TRIGGER cut BEFORE INSERT ON 日常收支 FOR EACH ROW "
                         "EXECUTE FUNCTION cut(); END IF; END $$;"
                         "CREATE EVENT TRIGGER arm ON ddl_command_end EXECUTE FUNCTION arm()")),
                     qPrintable(pg.errorText()));
        }

        const ToolRun run = runAdmin({QStringLiteral("migrate"), shop.dir(), serverUrl(database)});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(said), qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("没有改动")), qPrintable(run.output));
        QCOMPARE(databases_.tables(database), QStringList());
        QCOMPARE(filesOf(shop.dir()), before);
        QVERIFY(!QFileInfo::exists(ShopFolder(shop.dir()).serverSettingsFile()));
        ShopDatabase file;
        QVERIFY(openFileShop(file, shop.dir()));
        QCOMPARE(jobsOf(file), jobs);
    }

    // A database that holds any table is not an empty one, and a server shop has nothing to move.
    void refusals()
    {
        TestInstallation shop(true);
        QVERIFY2(shop.isValid(), qPrintable(shop.error()));
        const QString theirs = databases_.fresh();
        {
            PgConnection pg;
            QVERIFY(pg.open(serverDatabase(theirs)));
            QVERIFY(pg.executeScript(QStringLiteral("CREATE TABLE theirs (x int)")));
        }
        const std::map<QString, QByteArray> before = filesOf(shop.dir());
        ToolRun run = runAdmin({QStringLiteral("migrate"), shop.dir(), serverUrl(theirs)});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(QStringLiteral("已经有数据表")), qPrintable(run.output));
        QCOMPARE(databases_.tables(theirs), QStringList{QStringLiteral("theirs")});
        QCOMPARE(filesOf(shop.dir()), before);

        const QString database = databases_.fresh();
        QCOMPARE(runAdmin({QStringLiteral("migrate"), shop.dir(), serverUrl(database)}).code, 0);
        run = runAdmin({QStringLiteral("migrate"), shop.dir(), serverUrl(databases_.fresh())});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(QStringLiteral("数据库服务器上")), qPrintable(run.output));
    }
};

QTEST_MAIN(ServerMigrateTest)
#include "tst_servermigrate.moc"
