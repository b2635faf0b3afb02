#pragma once

#include "data/Connection.h"
#include "data/ServerAddress.h"
#include "data/ShopFolder.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qinghe {
class Program;
class Prompts;
class RecordStore;
class ShopDatabase;
} // namespace qinghe

namespace qinghe::testkit {

// A fresh installation in a temporary folder, made by the same code as "qinghe-admin init", or on
// the server by the same code as "qinghe-admin server-init": a counter's folder holding server.ini,
// on a database of its own on the test server, dropped with it. The account "admin" has the password
// kAdminPassword. The installation is made once per test program (and engine and kind) and copied for
// each TestInstallation (on the server with CREATE DATABASE … TEMPLATE), so every test gets its own.
class TestInstallation {
public:
    static inline const QString kAdminPassword = QStringLiteral("admin-pass");

    // On the engine of the running test's row (the file in a program without engine rows).
    explicit TestInstallation(bool demo = false);
    TestInstallation(Engine engine, bool demo);
    ~TestInstallation();
    TestInstallation(const TestInstallation&) = delete;
    TestInstallation& operator=(const TestInstallation&) = delete;

    Engine engine() const { return engine_; }
    bool isValid() const { return valid_; }
    QString dir() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    ShopFolder folder() const { return ShopFolder(dir_.path()); }
    QString error() const { return error_; }
    // The server shop's database (server engine only).
    ServerAddress server() const;

    // The shop's database and its stores (UserStore::kAlias, PermissionStore::kAlias) opened the way
    // the program opens them, for the tests that look at what a window wrote.
    bool openDatabase(ShopDatabase& db) const;
    bool openStore(RecordStore& store, const QString& alias) const;

private:
    Engine engine_ = Engine::File;
    QString database_;
    QTemporaryDir dir_;
    bool valid_ = false;
    QString error_;
};

// A program on `installation` with its stores and database open, speaking through `prompts` (which
// it takes over), with admin signed in; nullptr, and a failure of the running test, when something
// does not open.
std::unique_ptr<Program> openTestProgram(const TestInstallation& installation, Prompts* prompts);

} // namespace qinghe::testkit
