/*
 * Makes writes to one store fail for as long as the block is active. The constructor takes the
 * file's write lock or installs a trigger on the server table, depending on the installation's
 * engine, and release() undoes whichever was done.
 */
#include "kit/StoreBlock.h"

#include "data/InstallationKeys.h"
#include "data/RecordStore.h"
#include "data/UserStore.h"
#include "kit/TestInstallation.h"
#include "kit/Widgets.h"

namespace qinghe::testkit {

StoreBlock::StoreBlock(const TestInstallation& installation, const QString& alias)
{
    if (installation.engine() == Engine::File) {
        const std::optional<InstallationKeys> keys = InstallationKeys::load(installation.dir());
        const QString file =
            alias == UserStore::kAlias ? installation.folder().accountsFile() : installation.folder().schemesFile();
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write.
        active_ = keys && file_.open(file, keys->store) && file_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        table_ = StoreRegistry::serverTable(alias);
        // The function comes before the trigger that names it. It stays behind after release(),
        // which is why it is created with "or replace".
        active_ = server_.open(installation.server()) &&
                  server_.write(QStringLiteral("create or replace function qinghe_test_blocked() returns trigger "
                                               "language plpgsql as $$ begin raise exception 'blocked'; end $$")) &&
                  server_.write(QStringLiteral("create trigger qinghe_test_block before insert or update or delete "
                                               "on %1 for each row execute function qinghe_test_blocked()")
                                    .arg(table_));
    }
    if (!active_)
        failTest(QStringLiteral("the store %1 cannot be blocked").arg(alias));
}

StoreBlock::~StoreBlock() { release(); }

void StoreBlock::release()
{
    if (!active_)
        return;
    // Cleared first, so the destructor does nothing after an explicit release().
    active_ = false;
    if (file_.isOpen()) {
        file_.exec(QStringLiteral("ROLLBACK"));
        file_.close();
    } else {
        server_.write(QStringLiteral("drop trigger qinghe_test_block on %1").arg(table_));
        server_.close();
    }
}

} // namespace qinghe::testkit
