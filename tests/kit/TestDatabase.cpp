#include "kit/TestDatabase.h"

#include "data/PgConnection.h"
#include "data/PgSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <memory>

namespace qinghe::testkit {

namespace {

// The test program's own names on the shared test server: tests run side by side.
QString databaseName(const QString& what)
{
    return QStringLiteral("qinghe_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(what);
}

// The empty shops made once per test program, and the session that makes and drops databases.
struct Templates {
    QTemporaryDir dir;
    bool fileMade = false;
    std::unique_ptr<PgConnection> admin;
    bool serverMade = false;
    int databases = 0;

    QString file() const { return dir.filePath(QStringLiteral("empty.cdb")); }

    ~Templates()
    {
        if (admin && serverMade)
            admin->write(QStringLiteral("drop database if exists %1 with (force)").arg(databaseName("empty")));
    }
};

Templates& templates()
{
    static Templates made;
    return made;
}

ServerAddress withDatabase(const QString& database)
{
    ServerAddress address = *testServer();
    address.database = database;
    return address;
}

bool makeFileTemplate(QString* error)
{
    Templates& t = templates();
    if (!t.fileMade)
        t.fileMade = ShopDatabase::create(t.file(), TestDatabase::kFileKey, error);
    return t.fileMade;
}

bool makeServerTemplate(QString* error)
{
    Templates& t = templates();
    if (t.serverMade)
        return true;
    t.admin = std::make_unique<PgConnection>();
    if (!t.admin->open(*testServer())) {
        *error = t.admin->errorText();
        return false;
    }
    const QString name = databaseName("empty");
    if (!t.admin->write(QStringLiteral("drop database if exists %1 with (force)").arg(name)) ||
        !t.admin->write(QStringLiteral("create database %1").arg(name))) {
        *error = t.admin->errorText();
        return false;
    }
    t.serverMade = ShopDatabase::create(withDatabase(name), error);
    return t.serverMade;
}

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

void addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("file") << Engine::File;
    QTest::newRow("server") << Engine::Server;
}

TestDatabase::~TestDatabase() { dropDatabase(); }

void TestDatabase::dropDatabase()
{
    if (database_.isEmpty() || !templates().admin)
        return;
    templates().admin->write(QStringLiteral("drop database if exists %1 with (force)").arg(database_));
    database_.clear();
}

bool TestDatabase::openFresh(ShopDatabase& db, Engine engine)
{
    db.close();
    engine_ = engine;
    QString error;
    if (engine == Engine::File) {
        if (!makeFileTemplate(&error)) {
            QTest::qFail(qPrintable(QStringLiteral("no empty shop file: ") + error), __FILE__, __LINE__);
            return false;
        }
        QFile::remove(filePath());
        if (!QFile::copy(templates().file(), filePath())) {
            QTest::qFail("cannot copy the empty shop file", __FILE__, __LINE__);
            return false;
        }
    } else {
        if (!makeServerTemplate(&error)) {
            QTest::qFail(qPrintable(QStringLiteral("no empty shop on the test server: ") + error), __FILE__, __LINE__);
            return false;
        }
        dropDatabase();
        const QString name = databaseName(QString::number(++templates().databases));
        if (!templates().admin->write(
                QStringLiteral("create database %1 template %2").arg(name, databaseName("empty")))) {
            QTest::qFail(qPrintable(templates().admin->errorText()), __FILE__, __LINE__);
            return false;
        }
        database_ = name;
    }
    if (!reopen(db)) {
        QTest::qFail(qPrintable(QStringLiteral("the fresh shop does not open: ") + db.errorText()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

ServerAddress TestDatabase::server() const { return withDatabase(database_); }

bool TestDatabase::reopen(ShopDatabase& db, ShopDatabase::Access access) const
{
    return engine_ == Engine::File ? db.open(filePath(), kFileKey, access) : db.open(server(), access);
}

bool TestDatabase::setSchemaVersion(ShopDatabase& db, int version)
{
    if (db.engine() == Engine::File)
        return db.write(QStringLiteral("PRAGMA user_version = %1").arg(version)).ok();
    return db.write(QStringLiteral("update %1 set version = ?").arg(PgSchema::versionTable), {version}).ok();
}

bool TestDatabase::hasIndex(ShopDatabase& db, const QString& name)
{
    const QString sql = db.engine() == Engine::File
                            ? QStringLiteral("select count(*) from sqlite_master where type='index' and name=?")
                            : QStringLiteral("select count(*) from pg_indexes where indexname=?");
    return db.query(sql, {name}).value(0).toLongLong() == 1;
}

QString TestDatabase::tableCount(ShopDatabase& db)
{
    if (db.engine() == Engine::File)
        return db
            .query(QStringLiteral("select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"))
            .readFirstColumn();
    return db
        .query(QStringLiteral("select count(*) from pg_tables where schemaname=current_schema() and tablename<>?"),
               {PgSchema::versionTable})
        .readFirstColumn();
}

} // namespace qinghe::testkit
