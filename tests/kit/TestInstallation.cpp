/*
 * Builds ready-made shops for tests by copying a template that the real installation code makes on
 * first use. The constructor fetches the template for its engine and kind, copies its folder and,
 * on the server engine, also clones the template's database and rewrites the settings to name the
 * clone. A failed step leaves isValid() false and skips the steps after it, so validity has to be
 * checked before anything is opened. openDatabase() and openStore() then reach the copy directly,
 * while openTestProgram() runs a whole Program on its folder.
 */
#include "kit/TestInstallation.h"

#include "admin/Installation.h"
#include "admin/ServerInstallation.h"
#include "data/InstallationKeys.h"
#include "data/RecordStore.h"
#include "data/ServerSettings.h"
#include "data/ShopDatabase.h"
#include "data/UserStore.h"
#include "kit/TestServer.h"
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

// One installation of each engine and kind per test program, made by the real installation code the
// first time a test asks for it. Making one hashes a password and derives three keys (on the server,
// lays out every table); copying it is quick.
struct Template {
    // Lives in the static map of templateFor(), so the folder stays until the test program ends
    // and can be copied any number of times.
    QTemporaryDir dir;
    bool valid = false;
    QString error;
    QString database; // the server's template database
};

// A failed attempt is remembered too: the slot is filled before the work starts, so later calls
// get the same invalid template and its error instead of trying again.
const Template& templateFor(Engine engine, bool demo)
{
    static std::map<std::pair<Engine, bool>, std::unique_ptr<Template>> made;
    // Indexing creates a null slot for a pair asked for the first time, and null is what marks it
    // as not yet made.
    std::unique_ptr<Template>& slot = made[{engine, demo}];
    if (!slot) {
        slot = std::make_unique<Template>();
        InstallationOptions options;
        options.adminPassword = TestInstallation::kAdminPassword;
        options.demo = demo;
        if (engine == Engine::File) {
            slot->valid = slot->dir.isValid() && createInstallation(slot->dir.path(), options, &slot->error);
        } else if (!testServer()) {
            slot->error = QStringLiteral("QINGHE_TEST_SERVER is unset");
        } else {
            slot->database = testDatabaseName(demo ? QStringLiteral("shop_demo") : QStringLiteral("shop"));
            slot->valid = slot->dir.isValid() && createTestDatabase(slot->database, {}, &slot->error);
            if (slot->valid) {
                // Registered before the shop is laid out, so the database is dropped at exit even
                // when createServerShop() fails.
                dropTestDatabaseAtExit(slot->database);
                slot->valid =
                    createServerShop(slot->dir.path(), testServerDatabase(slot->database), options, &slot->error);
            }
        }
    }
    return *slot;
}

// Numbers this process's server shops: the first becomes shop1, the next shop2, which never meets
// the templates' shop and shop_demo.
int serverShops = 0;

// Copies every file and folder, keeping their permissions (the shop's files are the owner's alone).
bool copyTree(const QString& from, const QString& to, QString* error)
{
    // QFile::copy() makes no missing folders, so the copy relies on a folder being visited before
    // what it holds.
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

TestInstallation::TestInstallation(bool demo) : TestInstallation(currentEngine(), demo) {}

TestInstallation::TestInstallation(Engine engine, bool demo) : engine_(engine)
{
    const Template& made = templateFor(engine, demo);
    if (!made.valid) {
        error_ = made.error;
        return;
    }
    valid_ = dir_.isValid() && copyTree(made.dir.path(), dir_.path(), &error_);
    if (!valid_ || engine == Engine::File)
        return;
    // The copied folder names the template: it gets a database of its own, copied from the template's.
    const QString database = testDatabaseName(QStringLiteral("shop%1").arg(++serverShops));
    valid_ = createTestDatabase(database, made.database, &error_);
    if (valid_)
        database_ = database;
    // Must follow the assignment of database_, which server() reads. Without this step the test
    // would work on the shared template and spoil it for the tests after it.
    valid_ = valid_ && ServerSettings::save(folder().serverSettingsFile(), server(), &error_);
}

TestInstallation::~TestInstallation()
{
    // Empty on the file engine, and also when the server database could not be made.
    if (!database_.isEmpty())
        dropTestDatabase(database_);
}

ServerAddress TestInstallation::server() const { return testServerDatabase(database_); }

bool TestInstallation::openDatabase(ShopDatabase& db) const
{
    if (engine_ == Engine::Server)
        return db.open(server());
    // The keys are read from the folder on each call, so a test that saved other keys there gets
    // those.
    const std::optional<InstallationKeys> keys = InstallationKeys::load(dir());
    return keys && db.open(folder().databaseFile(), keys->database);
}

bool TestInstallation::openStore(RecordStore& store, const QString& alias) const
{
    if (engine_ == Engine::Server)
        return store.open(server(), StoreRegistry::serverTable(alias));
    const std::optional<InstallationKeys> keys = InstallationKeys::load(dir());
    const QString file = alias == UserStore::kAlias ? folder().accountsFile() : folder().schemesFile();
    return keys && store.open(file, keys->store);
}

std::unique_ptr<Program> openTestProgram(const TestInstallation& installation, Prompts* prompts)
{
    // Ownership is taken before any check, so an early return deletes the prompts: the caller must
    // not use its raw pointer once nullptr comes back.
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
    // Without this check a server row that ran on the file would pass and test nothing of the
    // server.
    if (program->database().engine() != installation.engine()) {
        failTest(QStringLiteral("the test installation opened on the other engine"));
        return nullptr;
    }
    program->setPrompts(std::move(owned));
    // Windows are opened by a signed-in user: admin, unless the test signs in another.
    program->loginContext = {QStringLiteral("admin"), QStringLiteral("超级用户"), 1};
    return program;
}

} // namespace qinghe::testkit
