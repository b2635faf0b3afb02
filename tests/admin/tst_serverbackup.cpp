// Backups of a shop on the PostgreSQL test server, made with pg_dump and restored with pg_restore:
// through qinghe-admin while a counter writes, into the same or an empty database, refused for what
// is not such a backup or while counters are connected, and through the program's menu.
#include "data/Gb18030.h"
#include "data/ServerSettings.h"
#include "data/ShopFolder.h"
#include "kit/ScriptedPrompts.h"
#include "kit/ServerShopKit.h"
#include "kit/TestDatabase.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"
#include "maintenance/InitializeWindow.h"
#include "shell/Program.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qinghe;
using namespace qinghe::testkit;

namespace {

const QString kAdminPassword = QStringLiteral("Admin-pass-9");

ToolRun runAdmin(const QStringList& arguments) { return runTool(QStringLiteral(QINGHE_ADMIN_TOOL), arguments); }

// A file that cannot be opened gives an empty array, just as an empty one does. commandLines
// relies on this for a process that ends between the listing and the reading.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The command line of every process of ours but this one, by process id.
std::map<QString, QByteArray> commandLines()
{
    std::map<QString, QByteArray> lines;
    const QString self = QString::number(QCoreApplication::applicationPid());
    // toInt() gives 0 for names that are not numbers, such as "self" or "sys", so only process
    // folders pass.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (pid.toInt() > 0 && pid != self)
            lines[pid] = contentsOf(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return lines;
}

} // namespace

// Most checks here compare two snapshots from tablesOf, taken before and after a step: equal maps
// mean that a restore brought everything back, or that a refused one touched nothing. Each test
// works on databases of its own, while the folders and archives share one temporary folder and
// therefore need distinct names.
class ServerBackupTest : public QObject {
    Q_OBJECT

    ServerDatabases databases_;
    QTemporaryDir dir_;
    // Outlives a test that returns early on a failed check, so cleanup can delete the windows
    // first and the programs after them.
    std::vector<std::unique_ptr<Program>> programs_;

    // A demo shop on a new database; its folder, or empty.
    QString demoShop(const QString& folder, QString* database)
    {
        *database = databases_.fresh();
        const QString dir = dir_.filePath(folder);
        return makeServerShop(QStringLiteral(QINGHE_ADMIN_TOOL), dir, *database, kAdminPassword, true) ? dir
                                                                                                       : QString();
    }

    // A counter's folder on `database` with nothing in it but server.ini.
    QString folderOn(const QString& folder, const QString& database)
    {
        const QString dir = dir_.filePath(folder);
        QDir().mkpath(dir);
        ServerAddress address = serverDatabase(database);
        // The tool is given only the folder, so the password has to be in server.ini along with
        // the address.
        address.password = kRolePassword;
        QString error;
        return ServerSettings::save(ShopFolder(dir).serverSettingsFile(), address, &error) ? dir : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Skips the whole class when there is no test server, before anything tries to connect to
        // it.
        QINGHE_SKIP_WITHOUT_SERVER(Engine::Server);
        QVERIFY(databases_.open());
    }

    void cleanup()
    {
        deleteTopLevelWindows();
        programs_.clear();
    }

    // A backup runs while a counter writes and holds what was committed when it began; its restore,
    // refused while the counter is connected, brings every table back, also into an empty database.
    void backupWhileACounterWritesThenRestore()
    {
        QString database;
        const QString dir = demoShop(QStringLiteral("shop"), &database);
        QVERIFY(!dir.isEmpty());
        // The committed state before the counter writes, which both restores must reproduce.
        const std::map<QString, TableTally> before = tablesOf(database);
        // Guards the later comparisons: two nearly empty maps would be equal without proving
        // anything.
        QVERIFY(before.size() >= 20);

        // On the heap so that the connection can be ended in mid-test with reset().
        auto counter = std::make_unique<PgConnection>();
        QVERIFY(counter->open(serverDatabase(database)));
        // The transaction stays open across the backup. Job 90001 is written but not committed, so
        // the snapshot pg_dump reads from does not hold it.
        QVERIFY(counter->begin());
        QVERIFY(counter->write(
            QStringLiteral("insert into 维修业务 (业务编号, 客户名称, 维修状态) values (90001, '写到一半', 1)")));
        const QString archive = dir_.filePath(QStringLiteral("shop.bfd"));
        ToolRun run = runAdmin({QStringLiteral("backup"), dir, archive});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY(counter->commit());
        // With the commit above, the live data now differs both ways: one job too many and the
        // rows of 检修配件 missing. The restore has to remove the one and bring back the others.
        QVERIFY(counter->write(QStringLiteral("delete from 检修配件")));
        QVERIFY(tablesOf(database) != before);
        // Its line in the backup log, as for a backup of the shop's files.
        const QString log = fromGb18030(contentsOf(ShopFolder(dir).backupLog()));
        // The log is GB18030 text with CRLF line ends; section 0 to 0 is its first line.
        QVERIFY2(log.section(QStringLiteral("\r\n"), 0, 0).endsWith(QStringLiteral("备份成功")), qPrintable(log));
        QVERIFY(!log.contains(kRolePassword));
        QVERIFY(!run.output.contains(kRolePassword));

        // A refused restore must leave the counter's changes alone, so it is measured against this
        // state and not against `before`.
        const std::map<QString, TableTally> changed = tablesOf(database);
        run = runAdmin({QStringLiteral("restore"), dir, archive});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(QStringLiteral("还有 1 个柜台")), qPrintable(run.output));
        QVERIFY(tablesOf(database) == changed);
        // Closes the connection that was counted as the one counter, so the same command now goes
        // through.
        counter.reset();
        run = runAdmin({QStringLiteral("restore"), dir, archive});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY(tablesOf(database) == before);
        QCOMPARE(runAdmin({QStringLiteral("check"), dir}).code, 0);

        // This database has no tables and its folder holds only server.ini, so whatever is there
        // afterwards came from the archive.
        const QString empty = databases_.fresh();
        run = runAdmin({QStringLiteral("restore"), folderOn(QStringLiteral("empty"), empty), archive});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY(tablesOf(empty) == before);
    }

    // What is not a backup of a server shop, or a restore that fails half-way, changes nothing.
    void refusedRestoresChangeNothing_data()
    {
        // `kind` picks how the archive is made and also names the files; `said` is the text that
        // the refusal must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("garbage") << "garbage" << QStringLiteral("不是本程序");
        QTest::newRow("file shop's archive") << "file" << QStringLiteral("不是本程序");
        QTest::newRow("another database's dump") << "other" << QStringLiteral("不是本程序");
        QTest::newRow("fails half-way") << "half" << QStringLiteral("pg_restore");
    }
    void refusedRestoresChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QString database;
        // The rows share one temporary folder, so the kind goes into the name: "garbage" gives
        // refused-garbage.
        const QString dir = demoShop(QStringLiteral("refused-") + kind, &database);
        QVERIFY(!dir.isEmpty());
        QString archive = dir_.filePath(kind + QStringLiteral(".bfd"));
        if (kind == u"garbage") {
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Begins with the PGDMP signature of pg_dump's custom format, so looking at the first
            // bytes alone would not reveal that the rest is no archive.
            file.write("PGDMP this is not a dump at all");
        } else if (kind == u"file") {
            // The tool backs up a shop kept in files without complaint, but the result is not a
            // dump that a server shop can take.
            TestInstallation shop(true);
            QVERIFY(shop.isValid());
            QCOMPARE(runAdmin({QStringLiteral("backup"), shop.dir(), archive}).code, 0);
        } else if (kind == u"other") {
            const QString other = databases_.fresh();
            PgConnection pg;
            QVERIFY(pg.open(serverDatabase(other)));
            // A genuine dump with a table named as in a shop but holding a single column x, so the
            // table's name alone must not be enough to accept it.
            QVERIFY(pg.executeScript(QStringLiteral("CREATE TABLE 维修业务 (x int)")));
            pg.close();
            QCOMPARE(runAdmin({QStringLiteral("backup"), folderOn(QStringLiteral("other"), other), archive}).code, 0);
        } else {
            // The archive is made before the trigger exists, so it is sound and does not contain
            // the trigger; the failure comes from the target database alone.
            QCOMPARE(runAdmin({QStringLiteral("backup"), dir, archive}).code, 0);
            // The server refuses the ledger's table once the old one is gone.
            PgConnection pg;
            QVERIFY(pg.open(serverDatabase(database)));
            // ddl_command_end fires after CREATE TABLE has done its work but still inside its
            // transaction, so the exception undoes the table and pg_restore gets an error. Tables
            // with other names pass.
            QVERIFY2(pg.executeScript(QStringLiteral(
                         "CREATE FUNCTION refuse() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() WHERE object_identity LIKE "
                         "'%日常收支%') THEN RAISE EXCEPTION 'refused'; END IF; END $$;"
                         "CREATE EVENT TRIGGER refuse ON ddl_command_end WHEN TAG IN ('CREATE TABLE') "
                         "EXECUTE FUNCTION refuse()")),
                     qPrintable(pg.errorText()));
        }
        // The connection that made the trigger ended with its block, so no counter is connected
        // and the restore is not turned away for that reason.
        const std::map<QString, TableTally> before = tablesOf(database);
        const ToolRun run = runAdmin({QStringLiteral("restore"), dir, archive});
        QCOMPARE(run.code, 1);
        // Each kind must both say that the data is unchanged and give its own reason; the snapshot
        // below then confirms the first part.
        QVERIFY2(run.output.contains(QStringLiteral("数据未改动")) && run.output.contains(said),
                 qPrintable(run.output));
        QVERIFY(tablesOf(database) == before);
    }

    // A shop's role that owns its database but not the extension its administrator made: the backup
    // and the restore need nothing more, and the extension stays the administrator's.
    void extensionOfTheAdministratorStays()
    {
        // Roles belong to the whole server and not to one database, so the process id keeps runs
        // side by side apart: process 4711 gives qinghe_test_4711_owner.
        const QString role = QStringLiteral("qinghe_test_%1_owner").arg(QCoreApplication::applicationPid());
        const QString database = databases_.fresh();
        PgConnection& admin = databases_.admin();
        QVERIFY(admin.write(QStringLiteral("create role %1 login").arg(role)));
        QVERIFY(admin.write(QStringLiteral("alter database %1 owner to %2").arg(database, role)));
        {
            // Made over the test server's own account and before server-init, so the extension is
            // already there, with another owner, when the role sets up its shop.
            PgConnection pg;
            QVERIFY(pg.open(serverDatabase(database)));
            QVERIFY(pg.executeScript(QStringLiteral("CREATE EXTENSION pg_trgm")));
        }
        const QString dir = dir_.filePath(QStringLiteral("owner"));
        // Run directly instead of through demoShop because the shop must connect as the new role.
        // The role was created without a password, so the address names none.
        const ToolRun init = runAdmin({QStringLiteral("server-init"), dir,
                                       QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                           .arg(testServer()->host, testServer()->port, role, database),
                                       QStringLiteral("--demo")});
        QVERIFY2(init.code == 0, qPrintable(init.output));
        const std::map<QString, TableTally> before = tablesOf(database);
        const QString archive = dir_.filePath(QStringLiteral("owner.bfd"));
        ToolRun run = runAdmin({QStringLiteral("backup"), dir, archive});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        {
            // Empties the jobs so that the restore has something to bring back. The block closes
            // the connection, which would otherwise count as a counter and get the restore
            // refused.
            PgConnection pg;
            QVERIFY(pg.open(serverDatabase(database)));
            QVERIFY(pg.write(QStringLiteral("delete from 维修业务")));
        }
        run = runAdmin({QStringLiteral("restore"), dir, archive});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY(tablesOf(database) == before);
        PgConnection pg;
        QVERIFY(pg.open(serverDatabase(database)));
        // extowner names whoever created the extension. Had the restore dropped it and made it
        // again, the shop's role would stand here instead of the test server's user.
        QCOMPARE(pg.query(QStringLiteral("select r.rolname::text from pg_extension e join pg_roles r on r.oid = "
                                         "e.extowner where e.extname = 'pg_trgm'"))
                     .readFirstColumn(),
                 testServer()->user);
        pg.close();
        // The database goes first, since PostgreSQL does not drop a role that still owns one;
        // force ends sessions that are still open on it.
        admin.write(QStringLiteral("drop database if exists %1 with (force)").arg(database));
        admin.write(QStringLiteral("drop role if exists %1").arg(role));
    }

    // pg_dump gets the password through its environment, never its command line.
    void passwordNeverOnTheCommandLine()
    {
        QString database;
        const QString dir = demoShop(QStringLiteral("argv"), &database);
        QVERIFY(!dir.isEmpty());
        // A counter holding a table keeps pg_dump waiting, to be looked at.
        PgConnection counter;
        QVERIFY(counter.open(serverDatabase(database)));
        QVERIFY(counter.begin());
        // ACCESS EXCLUSIVE conflicts even with the ACCESS SHARE lock that pg_dump takes on the
        // tables it reads, so pg_dump stays alive until the rollback below.
        QVERIFY(counter.write(QStringLiteral("LOCK TABLE 维修业务 IN ACCESS EXCLUSIVE MODE")));
        // Started without waiting, because the test has to look at the processes while the tool is
        // still running.
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Taken out of the tool's own environment, so a password found later in that of pg_dump
        // was put there by the tool and not inherited from this test.
        environment.remove(QStringLiteral("PGPASSWORD"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(QINGHE_ADMIN_TOOL),
                   {QStringLiteral("backup"), dir, dir_.filePath(QStringLiteral("argv.bfd"))});
        QString dump;
        QStringList leaked;
        // Looks again and again until pg_dump shows up. Each pass checks all the processes listed,
        // so the password on the command line of qinghe-admin itself would be caught as well.
        QVERIFY(waitFor(
            [&] {
                for (const auto& [pid, line] : commandLines()) {
                    if (line.contains(kRolePassword.toUtf8()))
                        leaked << QString::fromUtf8(line);
                    // Arguments in cmdline are separated by NUL bytes and the first is the
                    // program, so this matches both "pg_dump" and a full path such as
                    // /usr/bin/pg_dump.
                    if (line.split('\0').value(0).endsWith("pg_dump"))
                        dump = pid;
                }
                return !dump.isEmpty();
            },
            20000));
        QCOMPARE(leaked, QStringList());
        // Has to be read before the rollback, while pg_dump is still held up by the lock; its
        // folder under /proc goes when it ends.
        QVERIFY(
            contentsOf(QStringLiteral("/proc/%1/environ").arg(dump)).contains("PGPASSWORD=" + kRolePassword.toUtf8()));
        // Releases the lock; the delayed backup must then still finish with exit code 0.
        QVERIFY(counter.rollback());
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
    }

    // The menu's backup and restore and the compaction of 系统初始化 on a server shop.
    void menuBackupRestoreAndCompaction()
    {
        QString database;
        const QString dir = demoShop(QStringLiteral("menu"), &database);
        QVERIFY(!dir.isEmpty());
        programs_.push_back(std::make_unique<Program>(dir));
        Program& program = *programs_.back();
        // The program takes ownership; this pointer only serves to queue answers and read the
        // messages, and is good as long as the program keeps these prompts.
        auto* prompts = new ScriptedPrompts;
        program.setPrompts(std::unique_ptr<Prompts>(prompts));
        QWidget* main = signIn(program, kAdminPassword);
        QVERIFY(main);
        // Counts over the program's own connection, so after the restore it also shows that the
        // program can still read its database.
        const auto jobs = [&] {
            return program.database().query(QStringLiteral("select count(*) from 维修业务")).value(0).toLongLong();
        };
        const qint64 saved = jobs();
        const QString archive = ShopFolder(dir).backupFolder() + QStringLiteral("/menu.bfd");
        // Queued before the action is triggered, because the menu command asks for the file while
        // trigger() is running.
        prompts->queueFile(archive);
        main->findChild<QAction*>(QStringLiteral("数据备份"))->trigger();
        QCOMPARE(prompts->texts(), QStringList{QStringLiteral("备份成功!")});
        QVERIFY(program.database().write(QStringLiteral("delete from 维修业务")));
        QCOMPARE(jobs(), 0);

        // Another counter connected: the restore waits for it to close.
        auto other = std::make_unique<PgConnection>();
        QVERIFY(other->open(serverDatabase(database)));
        // The first round runs with the other counter connected and must leave the 0 jobs as they
        // are; it then closes that counter, so the second round restores the saved number. The
        // message speaks of 1 counter, so the program's own connection is not counted.
        for (int connected : {1, 0}) {
            prompts->clear();
            prompts->queueFile(archive);
            main->findChild<QAction*>(QStringLiteral("数据恢复"))->trigger();
            // Only the last message matters, as others may come before it. value() gives an empty
            // string when there was none, where at() would be out of range.
            const QString last = prompts->texts().value(prompts->texts().size() - 1);
            if (connected) {
                QVERIFY2(last.startsWith(QStringLiteral("恢复失败！\n还有 1 个柜台")), qPrintable(last));
                QCOMPARE(jobs(), 0);
                other.reset();
            } else {
                QCOMPARE(last, QStringLiteral("恢复成功！"));
                QCOMPARE(jobs(), saved);
            }
        }

        prompts->clear();
        // Lives on the stack although `main` is its parent: it is destroyed when the test returns,
        // before cleanup deletes `main`, so it is not deleted twice.
        InitializeWindow window(program, main);
        window.show();
        QVERIFY(click(child<QPushButton>(&window, QStringLiteral("压缩"))));
        QCOMPARE(prompts->texts().value(prompts->texts().size() - 1), QStringLiteral("压缩成功！"));
        PgConnection pg;
        QVERIFY(pg.open(serverDatabase(database)));
        // last_analyze is set by an ANALYZE that was asked for, while autovacuum records its own
        // in last_autoanalyze. A value here therefore comes from the compaction and not from the
        // server's background work.
        QVERIFY(pg.query(QStringLiteral("select last_analyze is not null from pg_stat_user_tables where relname = "
                                        "'维修业务'"))
                    .value(0)
                    .toBool());
    }
};

QTEST_MAIN(ServerBackupTest)
#include "tst_serverbackup.moc"
