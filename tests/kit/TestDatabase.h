#pragma once

#include "data/Connection.h"
#include "data/ServerAddress.h"
#include "data/ShopDatabase.h"

#include <QMetaType>
#include <QString>
#include <QTemporaryDir>

#include <optional>

Q_DECLARE_METATYPE(qinghe::Engine)

namespace qinghe::testkit {

// The test server of this run: the throwaway cluster of scripts/pg-test-cluster, named by the
// environment variable QINGHE_TEST_SERVER (a libpq connection string). Nothing when it is unset.
std::optional<ServerAddress> testServer();

// The data core's tests run on both engines through one parameter, the global data column "engine"
// with the rows "file" and "server": call it in initTestCase_data().
void addEngineRows();

// In init(): the server row of a machine without a test server is skipped, and says so; CI (the
// variable CI set) always has one, and fails instead.
#define QINGHE_SKIP_WITHOUT_SERVER(engine)                                                                             \
    do {                                                                                                               \
        if ((engine) == ::qinghe::Engine::Server && !::qinghe::testkit::testServer()) {                                \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                QFAIL("CI runs the server engine's tests: QINGHE_TEST_SERVER is unset");                               \
            QSKIP("no PostgreSQL test server (QINGHE_TEST_SERVER is unset): the server engine was not tested");        \
        }                                                                                                              \
    } while (false)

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

    static inline const QString kFileKey = QStringLiteral("test-key");

private:
    void dropDatabase();
    Engine engine_ = Engine::File;
    QTemporaryDir dir_;
    QString database_;
};

} // namespace qinghe::testkit
