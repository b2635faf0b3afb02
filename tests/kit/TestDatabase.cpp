/*
 * Gives each test an empty shop of its own without building the tables every time. The first
 * openFresh() for an engine creates a template shop, and each call then copies it, as a file or as
 * a server database, and opens the copy through reopen(). The templates are shared by the whole
 * test program, while a TestDatabase owns just its current server copy and drops it when it is
 * replaced or destroyed. The remaining helpers hide the differences between SQLite and PostgreSQL.
 */
#include "kit/TestDatabase.h"

#include "data/PgSchema.h"

#include <QFile>
#include <QTest>

namespace qinghe::testkit {

namespace {

// The empty shops made once per test program.
struct Templates {
    QTemporaryDir dir;
    bool fileMade = false;
    bool serverMade = false;
    int databases = 0;

    QString file() const { return dir.filePath(QStringLiteral("empty.cdb")); }
};

Templates& templates()
{
    // Built on first use and destroyed at program exit, when QTemporaryDir removes the folder with
    // the template file.
    static Templates made;
    return made;
}

QString serverTemplateName() { return testDatabaseName(QStringLiteral("empty")); }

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
    if (!createTestDatabase(serverTemplateName(), {}, error))
        return false;
    // Registered before the tables are made, so the database is dropped at exit even if the next
    // step fails.
    dropTestDatabaseAtExit(serverTemplateName());
    t.serverMade = ShopDatabase::create(testServerDatabase(serverTemplateName()), error);
    return t.serverMade;
}

} // namespace

TestDatabase::~TestDatabase() { dropDatabase(); }

void TestDatabase::dropDatabase()
{
    // An empty name means that no server database is owned, which makes repeated calls harmless.
    if (database_.isEmpty())
        return;
    dropTestDatabase(database_);
    database_.clear();
}

bool TestDatabase::openFresh(ShopDatabase& db, Engine engine)
{
    // The previous shop is closed first, because its file or database is about to be removed.
    db.close();
    engine_ = engine;
    QString error;
    if (engine == Engine::File) {
        if (!makeFileTemplate(&error)) {
            QTest::qFail(qPrintable(QStringLiteral("no empty shop file: ") + error), __FILE__, __LINE__);
            return false;
        }
        // QFile::copy does not overwrite, so the old file has to go. The result is ignored since
        // there may be none on the first call.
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
        // The counter belongs to the whole program, so two TestDatabase objects never get the same
        // number.
        const QString name = testDatabaseName(QString::number(++templates().databases));
        if (!createTestDatabase(name, serverTemplateName(), &error)) {
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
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

ServerAddress TestDatabase::server() const { return testServerDatabase(database_); }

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

// The trigger is named after the table, so a second call for the same table fails while the first
// trigger exists. On the server, one function serves the triggers of all tables.
bool TestDatabase::refuseDeletes(ShopDatabase& db, const QString& table)
{
    if (db.engine() == Engine::File)
        return db
            .write(QStringLiteral("create trigger %1_不删 before delete on %1 begin select raise(abort, 'kept'); end")
                       .arg(table))
            .ok();
    return db.write(QStringLiteral("create or replace function qinghe_test_kept() returns trigger language plpgsql "
                                   "as $$ begin raise exception 'kept'; end $$"))
               .ok() &&
           db.write(QStringLiteral("create trigger %1_不删 before delete on %1 for each row execute function "
                                   "qinghe_test_kept()")
                        .arg(table))
               .ok();
}

bool TestDatabase::reverseUnorderedReads(ShopDatabase& db, const QString& table)
{
    if (db.engine() == Engine::File)
        return db.write(QStringLiteral("pragma reverse_unordered_selects = 1")).ok();
    // The server reads a table in the order its rows were last written: rewriting them newest first
    // puts the oldest last.
    RecordCursor rows = db.query(QStringLiteral("select rowid from %1 order by rowid desc").arg(table));
    if (rows.failed())
        return false;
    // Setting rowid to itself changes no value, yet PostgreSQL writes a new row version each time.
    // Rows 1, 2, 3 are rewritten as 3, 2, 1, and an unordered scan is then expected to return them
    // that way.
    for (rows.moveFirst(); !rows.isEOF(); rows.moveNext())
        if (!db.write(QStringLiteral("update %1 set rowid=rowid where rowid=?").arg(table), {rows.value(0)}).ok())
            return false;
    return true;
}

} // namespace qinghe::testkit
