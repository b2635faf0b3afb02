#pragma once

#include "data/ShopDatabase.h"
#include "kit/TestServer.h"

#include <QString>
#include <QTemporaryDir>

namespace qinghe::testkit {

// A fresh, empty shop database for every test, on either engine: a copy of an empty file made once
// per test program, or a new database on the test server made from an empty one made once.
class TestDatabase {
public:
    TestDatabase() = default;
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Opens a fresh empty shop in `db` (closing what it had open); fails the running test when it cannot.
    bool openFresh(ShopDatabase& db, Engine engine);
    // Opens the same shop again.
    bool reopen(ShopDatabase& db, ShopDatabase::Access access = ShopDatabase::Access::ReadWrite) const;
    Engine engine() const { return engine_; }
    // Where the shop is: the file (file engine) or the database (server engine).
    QString filePath() const { return dir_.filePath(QStringLiteral("db.cdb")); }
    ServerAddress server() const;

    // What each engine keeps its own way, for the tests that step around the program.
    static bool setSchemaVersion(ShopDatabase& db, int version);
    static bool hasIndex(ShopDatabase& db, const QString& name);
    // The shop's tables in the database (the server's version table not counted).
    static QString tableCount(ShopDatabase& db);
    // From now on every delete from `table` fails inside the engine, as a statement the engine refuses.
    static bool refuseDeletes(ShopDatabase& db, const QString& table);
    // A select that names no order reads `table`'s rows in the reverse of their insertion order, as
    // either engine is free to (the file does so for every table from now on, the server for the rows
    // there now).
    static bool reverseUnorderedReads(ShopDatabase& db, const QString& table);

    static inline const QString kFileKey = QStringLiteral("test-key");

private:
    void dropDatabase();
    Engine engine_ = Engine::File;
    QTemporaryDir dir_;
    QString database_;
};

} // namespace qinghe::testkit
