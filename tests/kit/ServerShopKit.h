#pragma once

#include "data/PgConnection.h"
#include "data/ServerAddress.h"
#include "data/TableDigest.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

namespace qinghe {
class Program;
}

namespace qinghe::testkit {

// Stands for the database role's password wherever a test looks for it: the test cluster trusts its
// socket, so the server never asks for it, and the shop must still keep it to server.ini alone.
inline const QString kRolePassword = QStringLiteral("pw-Marker-7731");

struct ToolRun {
    int code = -1;
    QString output; // stdout and stderr
};

// Runs the admin tool as a shop owner's shell does, with PGPASSWORD set to kRolePassword.
ToolRun runTool(const QString& program, const QStringList& arguments);

// The libpq connection string of the test server's database `name`, without any password.
QString serverUrl(const QString& name);
// The test server's address of the database `name`.
ServerAddress serverDatabase(const QString& name);

// qinghe-admin server-init of a shop in `dir` on the test server's database, admin's first password
// given in a file beside `dir`; false, with the tool's words logged, when it failed.
bool makeServerShop(const QString& tool, const QString& dir, const QString& database, const QString& adminPassword,
                    bool demo);

// The count and digest of every table of the database, by name.
std::map<QString, TableTally> tablesOf(const QString& database);

// Starts the program and signs in as admin through its login window; the main window, or null
// when it does not come.
QWidget* signIn(Program& program, const QString& adminPassword);

// New empty databases on the test server for one test program, dropped when it ends.
class ServerDatabases {
public:
    ~ServerDatabases();
    // Connects to the test server's own database; false without a test server.
    bool open();
    QString fresh();
    PgConnection& admin() { return *admin_; }
    // The tables of the database, by name.
    QStringList tables(const QString& name);

private:
    std::unique_ptr<PgConnection> admin_;
    QStringList made_;
};

} // namespace qinghe::testkit
