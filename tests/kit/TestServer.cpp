/*
 * Makes, names and drops the databases that tests use on the PostgreSQL server given by the
 * environment. One administrative session, opened on first need and kept in a static object, does
 * this work, and the names registered for the end are dropped when that object is destroyed. The
 * engine of the running row is shared state here too, set once per row and read by the fixtures.
 * Database names go into the SQL unquoted, so they must be plain identifiers like those
 * testDatabaseName() builds.
 */
#include "kit/TestServer.h"

#include "data/PgConnection.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace qinghe::testkit {

namespace {

// The session that makes and drops the test program's databases, and the templates it drops at the end.
struct ServerAdmin {
    std::unique_ptr<PgConnection> connection;
    QStringList dropAtExit;

    // Members are destroyed after this body, so the session is still open for the drops.
    ~ServerAdmin()
    {
        if (connection)
            for (const QString& name : dropAtExit)
                connection->write(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    }
};

ServerAdmin& serverAdmin()
{
    static ServerAdmin admin;
    return admin;
}

// Needs testServer() to hold an address. A session that fails to open is not kept, so the next
// call tries again.
PgConnection* adminConnection(QString* error)
{
    ServerAdmin& admin = serverAdmin();
    if (!admin.connection) {
        auto connection = std::make_unique<PgConnection>();
        if (!connection->open(*testServer())) {
            *error = connection->errorText();
            return nullptr;
        }
        admin.connection = std::move(connection);
    }
    return admin.connection.get();
}

Engine runningEngine = Engine::File;

} // namespace

std::optional<ServerAddress> testServer()
{
    const QString text = qEnvironmentVariable("QINGHE_TEST_SERVER");
    if (text.isEmpty())
        return std::nullopt;
    QString error;
    std::optional<ServerAddress> address = ServerAddress::parse(text, &error);
    if (!address)
        qFatal("QINGHE_TEST_SERVER: %s", qPrintable(error));
    return address;
}

ServerAddress testServerDatabase(const QString& database)
{
    ServerAddress address = *testServer();
    address.database = database;
    return address;
}

QString testDatabaseName(const QString& what)
{
    // Process 4711 asking for shop1 gets qinghe_test_4711_shop1, which a process running beside it
    // cannot get.
    return QStringLiteral("qinghe_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(what);
}

bool createTestDatabase(const QString& name, const QString& templateName, QString* error)
{
    PgConnection* admin = adminConnection(error);
    if (!admin)
        return false;
    const QString create = templateName.isEmpty()
                               ? QStringLiteral("create database %1").arg(name)
                               : QStringLiteral("create database %1 template %2").arg(name, templateName);
    // Two separate writes, because PostgreSQL refuses to create or drop a database inside a
    // transaction block.
    if (!admin->write(QStringLiteral("drop database if exists %1 with (force)").arg(name)) || !admin->write(create)) {
        *error = admin->errorText();
        return false;
    }
    return true;
}

void dropTestDatabase(const QString& name)
{
    if (serverAdmin().connection)
        serverAdmin().connection->write(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

void dropTestDatabaseAtExit(const QString& name) { serverAdmin().dropAtExit << name; }

void addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("file") << Engine::File;
    QTest::newRow("server") << Engine::Server;
}

Engine currentEngine() { return runningEngine; }

void setCurrentEngine(Engine engine) { runningEngine = engine; }

} // namespace qinghe::testkit
