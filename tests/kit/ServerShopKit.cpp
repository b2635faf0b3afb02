/*
 * Supports tests of shops kept on a PostgreSQL server: it runs the admin tool as a child process,
 * tallies tables, signs in through the real login window, and creates and drops databases. All
 * addresses are derived from testServer(), which the helpers dereference without asking, so
 * ServerDatabases::open() should have returned true before any of them is used. A test then takes
 * a name from fresh() and passes it to the other helpers.
 */
#include "kit/ServerShopKit.h"

#include "kit/TestDatabase.h"
#include "kit/Widgets.h"
#include "shell/Program.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <QCoreApplication>
#include <QProcess>

namespace qinghe::testkit {

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), kRolePassword);
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // A tool that does not start, or runs longer than 170 seconds, gives the default ToolRun: code
    // -1 and no output.
    if (!tool.waitForFinished(170000))
        return {};
    // The exit code means nothing after a crash, so -1 stands in for it, and the output collected
    // until then is kept.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, QString::fromUtf8(tool.readAll())};
}

QString serverUrl(const QString& name)
{
    const ServerAddress server = *testServer();
    // The values go in unquoted, so a name containing a space would break the connection string.
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(server.host, server.port, server.user, name);
}

ServerAddress serverDatabase(const QString& name)
{
    ServerAddress address = *testServer();
    address.database = name;
    return address;
}

bool makeServerShop(const QString& tool, const QString& dir, const QString& database, const QString& adminPassword,
                    bool demo)
{
    // The suffix is appended to the folder's own path, so /t/shop gives /t/shop.admin-password,
    // next to the folder and not inside it.
    const QString passwordFile = dir + QStringLiteral(".admin-password");
    QFile file(passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(adminPassword.toUtf8() + '\n') < 0)
        return false;
    // Closing flushes the buffered password to disk before the tool, a separate process, reads it.
    file.close();
    QStringList arguments{QStringLiteral("server-init"), dir, serverUrl(database),
                          QStringLiteral("--admin-password-file"), passwordFile};
    if (demo)
        arguments << QStringLiteral("--demo");
    const ToolRun run = runTool(tool, arguments);
    if (run.code != 0)
        qWarning().noquote() << run.output;
    return run.code == 0;
}

// An empty map means that the connection failed or that there are no tables.
std::map<QString, TableTally> tablesOf(const QString& database)
{
    std::map<QString, TableTally> tallies;
    PgConnection pg;
    if (!pg.open(serverDatabase(database)))
        return tallies;
    RecordCursor tables = pg.query(QStringLiteral("select tablename::text from pg_catalog.pg_tables where schemaname = "
                                                  "current_schema()"));
    for (const QString& table : tables.columnTexts(QStringLiteral("tablename"))) {
        const std::optional<TableLayout> layout = serverTableLayout(pg, table);
        const std::optional<TableTally> tally = layout ? tallyTable(pg, table, *layout) : std::nullopt;
        // A table whose layout or tally cannot be had keeps an entry with count -1, so a
        // comparison of two maps still sees it.
        tallies[table] = tally.value_or(TableTally{table, -1, "unreadable"});
    }
    return tallies;
}

QWidget* signIn(Program& program, const QString& adminPassword)
{
    // Has to be set before start() for the shorter wait to apply to this run.
    program.preloadWaitMs = 20;
    if (!program.start())
        return nullptr;
    QWidget* login = nullptr;
    if (!waitFor([&] { return (login = visibleTopLevel(QStringLiteral("LoginWindow"))) != nullptr; }))
        return nullptr;
    typeInto(child<QComboBox>(login, QStringLiteral("组合框_用户名")), QStringLiteral("admin"));
    typeInto(child<QLineEdit>(login, QStringLiteral("编辑框_密码")), adminPassword);
    click(child<QPushButton>(login, QStringLiteral("按钮_登陆")));
    QWidget* main = nullptr;
    // The result of the wait is not needed: after 10 seconds without a main window, main is still
    // null and is returned as such.
    waitFor([&] { return (main = visibleTopLevel(QStringLiteral("MainWindow"))) != nullptr; }, 10000);
    return main;
}

ServerDatabases::~ServerDatabases()
{
    // Without force, PostgreSQL refuses to drop a database that still has sessions. admin_ is null
    // when open() was not called or found no test server.
    if (admin_)
        for (const QString& name : made_)
            admin_->write(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

bool ServerDatabases::open()
{
    if (!testServer())
        return false;
    admin_ = std::make_unique<PgConnection>();
    if (admin_->open(*testServer()))
        return true;
    qWarning().noquote() << admin_->errorText();
    return false;
}

// Needs open() first, because it works through admin_. The name joins the process id and a running
// number: the second database of process 4321 is qinghe_test_4321_shop2.
QString ServerDatabases::fresh()
{
    const QString name =
        QStringLiteral("qinghe_test_%1_shop%2").arg(QCoreApplication::applicationPid()).arg(made_.size() + 1);
    // Process ids come round again, so a database of this name may be left from a run that ended
    // before its cleanup.
    admin_->write(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    if (!admin_->write(QStringLiteral("create database %1").arg(name)))
        qWarning().noquote() << admin_->errorText();
    made_ << name;
    return name;
}

QStringList ServerDatabases::tables(const QString& name)
{
    PgConnection pg;
    // A failed connection gives one marker entry, so it cannot pass for a database without tables.
    if (!pg.open(serverDatabase(name)))
        return {QStringLiteral("(no connection)")};
    RecordCursor rows = pg.query(QStringLiteral("select tablename::text from pg_catalog.pg_tables where schemaname = "
                                                "current_schema() order by 1"));
    return rows.columnTexts(QStringLiteral("tablename"));
}

} // namespace qinghe::testkit
