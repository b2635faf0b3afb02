#include "accounts/SchemeStatements.h"

#include "data/RecordStore.h"

namespace qinghe {

namespace {

bool goTo(RecordStore& store, int index)
{
    store.firstRecord();
    store.skipRecords(index);
    return !store.isEOF();
}

bool taken(const QStringList& stored, const QString& name, int except)
{
    for (int i = 0; i < stored.size(); ++i)
        if (i != except && stored.at(i).trimmed() == name)
            return true;
    return false;
}

QVariantList values(const QString& name, const SchemeRecord& scheme)
{
    QVariantList fields{name};
    for (bool forbidden : scheme.forbidden)
        fields << forbidden;
    return fields;
}

} // namespace

bool isSuperScheme(const QString& name) { return name.trimmed() == PermissionStore::kSuperScheme; }

SchemeStatements::SchemeStatements(StoreRegistry& stores, std::function<bool()> reloadSchemes)
    : stores_(stores), reloadSchemes_(std::move(reloadSchemes))
{
}

RecordStore* SchemeStatements::schemes() const { return stores_.store(PermissionStore::kAlias); }

QStringList SchemeStatements::names() const
{
    RecordStore* store = schemes();
    return store ? store->texts(PermissionStore::kScheme) : QStringList();
}

std::optional<SchemeRecord> SchemeStatements::load(const QString& name) const
{
    RecordStore* store = schemes();
    if (!store)
        return std::nullopt;
    store->firstRecord();
    if (!store->findRecord(PermissionStore::kScheme, name))
        return std::nullopt;
    SchemeRecord scheme{store->readField(PermissionStore::kScheme).toString(), {}};
    for (int n = 0; n < PermissionStore::kFlagCount; ++n)
        scheme.forbidden[size_t(n)] = store->readField(PermissionStore::flagNames()[size_t(n)]).toBool();
    return scheme;
}

SchemeStatements::Result SchemeStatements::add(const SchemeRecord& scheme)
{
    const QString name = scheme.name.trimmed();
    if (name.isEmpty())
        return Result::EmptyName;
    RecordStore* store = schemes();
    if (!store)
        return Result::Failed;
    if (taken(store->texts(PermissionStore::kScheme), name, -1))
        return Result::NameTaken;
    return store->addRecord(values(name, scheme)) ? Result::Done : Result::Failed;
}

SchemeStatements::Result SchemeStatements::modify(const QString& loadedName, const SchemeRecord& scheme)
{
    const QString name = scheme.name.trimmed();
    if (name.isEmpty())
        return Result::EmptyName;
    RecordStore* store = schemes();
    if (!store)
        return Result::Failed;
    // The record the editor loaded, found again now: nothing is written over a scheme that has gone.
    const QStringList stored = store->texts(PermissionStore::kScheme);
    const int index = int(stored.indexOf(loadedName));
    if (index < 0)
        return Result::Vanished;
    if (taken(stored, name, index))
        return Result::NameTaken;

    QList<int> holders;
    if (name != loadedName) {
        RecordStore* users = stores_.store(UserStore::kAlias);
        if (!users)
            return Result::Failed;
        const QStringList held = users->texts(UserStore::kScheme);
        for (int i = 0; i < held.size(); ++i)
            if (held.at(i) == loadedName)
                holders << i;
    }
    const QVariantList after = values(name, scheme);
    if (holders.isEmpty())
        return goTo(*store, index) && store->modifyRecord(after) ? Result::Done : Result::Failed;
    QVariantList before;
    goTo(*store, index);
    for (int position = 1; position <= PermissionStore::kFlagCount + 1; ++position)
        before << store->readField(position);
    return renameHeld(index, before, after, holders) ? Result::Done : Result::Failed;
}

// The two files cannot change in one transaction, so the steps are ordered for a crash or a failed write
// between any two of them: a copy of the scheme under its new name is appended before any account moves
// to it, the scheme itself is renamed only once every account has moved, and the copy goes last. No
// account ever names a scheme that does not exist; a failure puts back what was written, as far as the
// files let it, in the same spirit.
bool SchemeStatements::renameHeld(int index, const QVariantList& before, const QVariantList& after,
                                  const QList<int>& holders)
{
    if (!schemes()->addRecord(after))
        return false;
    const int copy = schemes()->recordCount() - 1;
    QList<int> moved;
    for (int account : holders) {
        if (!setAccountScheme(account, after.first().toString()))
            break;
        moved << account;
    }
    bool renamed = moved.size() == holders.size() && goTo(*schemes(), index) && schemes()->modifyRecord(after);
    if (renamed && removeAt(copy))
        return true;

    if (renamed && goTo(*schemes(), index) && schemes()->modifyRecord(before))
        renamed = false;
    if (!renamed) {
        const QList<int> toMoveBack = moved;
        for (int account : toMoveBack)
            if (setAccountScheme(account, before.first().toString()))
                moved.removeOne(account);
    }
    // The copy stays while an account still names it and nothing else bears its name.
    if (renamed || moved.isEmpty())
        removeAt(copy);
    return false;
}

bool SchemeStatements::setAccountScheme(int account, const QString& scheme)
{
    RecordStore* users = stores_.store(UserStore::kAlias);
    if (!users || !goTo(*users, account))
        return false;
    return users->modifyRecord(
        {users->readField(UserStore::kName), users->readField(UserStore::kPassword), QVariant(scheme)});
}

bool SchemeStatements::removeAt(int index)
{
    RecordStore* store = schemes();
    if (!goTo(*store, index) || !store->deleteRecord())
        return false;
    if (store->purgeDeleted())
        return true;
    reloadSchemes_();
    return false;
}

bool SchemeStatements::remove(const QString& name)
{
    RecordStore* store = schemes();
    if (!store || !store->deleteRecords(PermissionStore::kScheme, name))
        return false;
    if (store->purgeDeleted())
        return true;
    // Marks left behind would be purged by the next delete, taking these schemes with it.
    reloadSchemes_();
    return false;
}

} // namespace qinghe
