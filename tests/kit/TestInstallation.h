#pragma once

#include "data/ShopFolder.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qinghe {
class Program;
class Prompts;
} // namespace qinghe

namespace qinghe::testkit {

// A fresh installation in a temporary folder, made by the same code as "qinghe-admin init".
// The account "admin" has the password kAdminPassword. The installation is made once per test
// program (and kind) and copied for each TestInstallation, so every test still gets its own.
class TestInstallation {
public:
    static inline const QString kAdminPassword = QStringLiteral("admin-pass");

    explicit TestInstallation(bool demo = false);
    bool isValid() const { return valid_; }
    QString dir() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    ShopFolder folder() const { return ShopFolder(dir_.path()); }
    QString error() const { return error_; }

private:
    QTemporaryDir dir_;
    bool valid_ = false;
    QString error_;
};

// A program on `installation` with its stores and database open, speaking through `prompts` (which
// it takes over), with admin signed in; nullptr, and a failure of the running test, when something
// does not open.
std::unique_ptr<Program> openTestProgram(const TestInstallation& installation, Prompts* prompts);

} // namespace qinghe::testkit
