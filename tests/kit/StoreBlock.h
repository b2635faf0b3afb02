#pragma once

#include "data/PgConnection.h"
#include "data/SqlCipherFile.h"

#include <QString>

namespace qinghe::testkit {

class TestInstallation;

// While it lives, every write to one of the installation's stores (UserStore::kAlias or
// PermissionStore::kAlias) fails inside the engine, as when another writer holds the store: on the
// file a connection of its own holds the file's write lock (the program's writes fail after their busy
// wait), on the server a trigger refuses every change to the store's table.
class StoreBlock {
public:
    StoreBlock(const TestInstallation& installation, const QString& alias);
    ~StoreBlock();
    StoreBlock(const StoreBlock&) = delete;
    StoreBlock& operator=(const StoreBlock&) = delete;

    bool isActive() const { return active_; }
    // Lets writes through again (as the destructor does).
    void release();

private:
    SqlCipherFile file_;
    PgConnection server_;
    QString table_;
    bool active_ = false;
};

} // namespace qinghe::testkit
