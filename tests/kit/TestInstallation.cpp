#include "kit/TestInstallation.h"

#include "admin/Installation.h"
#include "kit/Widgets.h"
#include "shell/Program.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>

namespace qinghe::testkit {

namespace {

// One installation of each kind per test program, made by the real installation code the first time
// a test asks for it. Making one hashes a password and derives three keys; copying it is quick.
struct Template {
    QTemporaryDir dir;
    bool valid = false;
    QString error;
};

const Template& templateFor(bool demo)
{
    static std::map<bool, std::unique_ptr<Template>> made;
    std::unique_ptr<Template>& slot = made[demo];
    if (!slot) {
        slot = std::make_unique<Template>();
        InstallationOptions options;
        options.adminPassword = TestInstallation::kAdminPassword;
        options.demo = demo;
        slot->valid = slot->dir.isValid() && createInstallation(slot->dir.path(), options, &slot->error);
    }
    return *slot;
}

// Copies every file and folder, keeping their permissions (the shop's files are the owner's alone).
bool copyTree(const QString& from, const QString& to, QString* error)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo source(it.next());
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source.filePath());
        const bool copied = source.isDir() ? QDir().mkpath(target) : QFile::copy(source.filePath(), target);
        if (!copied || !QFile::setPermissions(target, source.permissions())) {
            *error = QStringLiteral("cannot copy the test installation to ") + target;
            return false;
        }
    }
    return true;
}

} // namespace

TestInstallation::TestInstallation(bool demo)
{
    const Template& made = templateFor(demo);
    if (!made.valid) {
        error_ = made.error;
        return;
    }
    valid_ = dir_.isValid() && copyTree(made.dir.path(), dir_.path(), &error_);
}

std::unique_ptr<Program> openTestProgram(const TestInstallation& installation, Prompts* prompts)
{
    std::unique_ptr<Prompts> owned(prompts);
    if (!installation.isValid()) {
        failTest(QStringLiteral("the test installation was not made: ") + installation.error());
        return nullptr;
    }
    auto program = std::make_unique<Program>(installation.dir());
    if (!program->shop().openStores() || !program->shop().openDatabase()) {
        failTest(QStringLiteral("the test installation does not open"));
        return nullptr;
    }
    program->setPrompts(std::move(owned));
    // Windows are opened by a signed-in user: admin, unless the test signs in another.
    program->loginContext = {QStringLiteral("admin"), QStringLiteral("超级用户"), 1};
    return program;
}

} // namespace qinghe::testkit
