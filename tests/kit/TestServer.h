#pragma once

#include "data/Connection.h"
#include "data/ServerAddress.h"

#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(qinghe::Engine)

namespace qinghe::testkit {

// The test server of this run: the throwaway cluster of scripts/pg-test-cluster, named by the
// environment variable QINGHE_TEST_SERVER (a libpq connection string). Nothing when it is unset.
std::optional<ServerAddress> testServer();
// The test server's database `database`.
ServerAddress testServerDatabase(const QString& database);

// The test program's own name for a database on the shared test server (tests run side by side).
QString testDatabaseName(const QString& what);
// Makes the database `name` (a copy of `templateName` when one is given), dropping one left by an
// earlier run; false, and why in *error, when the server refuses.
bool createTestDatabase(const QString& name, const QString& templateName, QString* error);
// Drops it, with whatever sessions are still connected to it.
void dropTestDatabase(const QString& name);
// Drops it when the test program ends (a template made once per program).
void dropTestDatabaseAtExit(const QString& name);

// Tests that reach the shop run on both engines through one parameter, the global data column
// "engine" with the rows "file" and "server": call it in initTestCase_data().
void addEngineRows();

// The engine of the running test's row, once QINGHE_INIT_ENGINE_ROW() ran in init(); the file in a
// test program without engine rows.
Engine currentEngine();
void setCurrentEngine(Engine engine);

} // namespace qinghe::testkit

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

// In init() of a program with engine rows: the row's engine becomes currentEngine(), which the
// kit's fixtures are made on.
#define QINGHE_INIT_ENGINE_ROW()                                                                                       \
    do {                                                                                                               \
        QFETCH_GLOBAL(::qinghe::Engine, engine);                                                                       \
        ::qinghe::testkit::setCurrentEngine(engine);                                                                   \
        QINGHE_SKIP_WITHOUT_SERVER(engine);                                                                            \
    } while (false)

// A case about what only the file engine has (the file itself, its lock, its pages): the server row
// is skipped with the reason.
#define QINGHE_FILE_ONLY(reason)                                                                                       \
    do {                                                                                                               \
        if (::qinghe::testkit::currentEngine() == ::qinghe::Engine::Server)                                            \
            QSKIP("file engine only: " reason);                                                                        \
    } while (false)
