#include "accounts/SchemeStatements.h"

#include "data/CrashPoint.h"
#include "data/RecordStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qinghe {

namespace {

// The note QX.cdb keeps while a rename's accounts are moving: ["old name", "new name"].
const QString kRenameNote = QStringLiteral("rename");

constexpr int kUserManagementFlag = 4;
constexpr int kSchemeManagementFlag = 8;

bool taken(const std::vector<SchemeEntry>& stored, const QString& name, qint64 except)
{
    for (const SchemeEntry& entry : stored)
        if (entry.key != except && entry.name.trimmed() == name)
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

SchemeRecord currentScheme(const RecordStore& store)
{
    SchemeRecord scheme{store.readField(PermissionStore::kScheme).toString(), {}};
    for (int n = 0; n < PermissionStore::kFlagCount; ++n)
        scheme.forbidden[size_t(n)] = store.readField(n + 2).toBool();
    return scheme;
}

QString renameNote(const QString& from, const QString& to)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{from, to}).toJson(QJsonDocument::Compact));
}

} // namespace

bool isSuperScheme(const QString& name) { return name.trimmed() == PermissionStore::kSuperScheme; }

bool grantsManagement(const SchemeRecord& scheme)
{
    return !scheme.forbidden[kUserManagementFlag - 1] || !scheme.forbidden[kSchemeManagementFlag - 1];
}

bool managesTheShop(StoreRegistry& stores, const QString& scheme)
{
    if (scheme == PermissionStore::kSuperScheme)
        return true;
    const std::optional<SchemeRecord> found = SchemeStatements(stores, {}, {}).load(scheme);
    return found && grantsManagement(*found);
}

SchemeStatements::SchemeStatements(StoreRegistry& stores, std::function<bool()> reloadSchemes, QString actor)
    : stores_(stores), reloadSchemes_(std::move(reloadSchemes)), actor_(std::move(actor))
{
}

RecordStore* SchemeStatements::schemes() const { return stores_.store(PermissionStore::kAlias); }

bool holdsSuperScheme(StoreRegistry& stores, const QString& account)
{
    RecordStore* users = stores.store(UserStore::kAlias);
    if (!users)
        return false;
    const qsizetype at = users->texts(UserStore::kName).indexOf(account);
    return at >= 0 && users->texts(UserStore::kScheme).at(at) == PermissionStore::kSuperScheme;
}

bool SchemeStatements::actorIsSuperUser() const { return holdsSuperScheme(stores_, actor_); }

QStringList SchemeStatements::names() const
{
    RecordStore* store = schemes();
    return store ? store->texts(PermissionStore::kScheme) : QStringList();
}

std::vector<SchemeEntry> SchemeStatements::entries() const
{
    std::vector<SchemeEntry> found;
    RecordStore* store = schemes();
    if (!store)
        return found;
    for (store->firstRecord(); !store->isEOF(); store->skipRecords(1))
        found.push_back({store->recordKey(), store->readField(PermissionStore::kScheme).toString()});
    store->firstRecord();
    return found;
}

std::optional<SchemeRecord> SchemeStatements::load(const QString& name) const
{
    RecordStore* store = schemes();
    if (!store)
        return std::nullopt;
    store->firstRecord();
    if (!store->findRecord(PermissionStore::kScheme, name))
        return std::nullopt;
    return currentScheme(*store);
}

std::optional<SchemeRecord> SchemeStatements::load(qint64 key) const
{
    RecordStore* store = schemes();
    if (!store || !store->goToKey(key))
        return std::nullopt;
    return currentScheme(*store);
}

SchemeStatements::Result SchemeStatements::add(const SchemeRecord& scheme)
{
    const QString name = scheme.name.trimmed();
    if (name.isEmpty())
        return Result::EmptyName;
    RecordStore* store = schemes();
    if (!store)
        return Result::Failed;
    if (taken(entries(), name, 0))
        return Result::NameTaken;
    if (grantsManagement(scheme) && !actorIsSuperUser())
        return Result::NotAllowed;
    return store->addRecord(values(name, scheme)) ? Result::Done : Result::Failed;
}

SchemeStatements::Result SchemeStatements::modify(qint64 key, const SchemeRecord& scheme)
{
    const QString name = scheme.name.trimmed();
    if (name.isEmpty())
        return Result::EmptyName;
    RecordStore* store = schemes();
    if (!store)
        return Result::Failed;
    // The record the editor loaded, found again now: nothing is written over a scheme that has gone.
    const std::optional<SchemeRecord> stored = load(key);
    if (!stored)
        return Result::Vanished;
    const QString storedName = stored->name;
    // Only a new name is checked: legacy records that share one name stay editable under it.
    const std::vector<SchemeEntry> all = entries();
    if (name != storedName.trimmed() && taken(all, name, key))
        return Result::NameTaken;
    if ((grantsManagement(scheme) || grantsManagement(*stored) || isSuperScheme(storedName)) && !actorIsSuperUser())
        return Result::NotAllowed;

    // The accounts of a name belong to the first scheme of it; renaming any other record of the name
    // leaves them where they are.
    bool first = false;
    for (const SchemeEntry& entry : all) {
        if (entry.name == storedName) {
            first = entry.key == key;
            break;
        }
    }
    const QVariantList after = values(name, scheme);
    if (name == storedName || !first || holders(storedName) == 0)
        return store->goToKey(key) && store->modifyRecord(after) ? Result::Done : Result::Failed;
    store->goToKey(key);
    return renameHeld(values(storedName, *stored), after) ? Result::Done : Result::Failed;
}

// The two files cannot change in one transaction, so the rename is noted in QX.cdb in the same
// transaction that renames the scheme; the accounts move next, and the note goes last. Whatever cuts
// the steps short, the note makes the next start (finishRename) move the accounts that still hold the
// old name, so no account is ever left on a scheme that is gone.
bool SchemeStatements::renameHeld(const QVariantList& before, const QVariantList& after)
{
    RecordStore* store = schemes();
    RecordStore* users = stores_.store(UserStore::kAlias);
    const QString from = before.first().toString();
    const QString to = after.first().toString();
    if (!users)
        return false;
    const qint64 key = store->recordKey();
    crashPointBeforeStep();
    if (!store->modifyRecord(after, kRenameNote, renameNote(from, to)))
        return false;
    crashPointBeforeStep();
    if (!users->replaceAll(UserStore::kScheme, from, to)) {
        // Put the name back; should that fail too, the note finishes the rename at the next start.
        store->goToKey(key);
        store->modifyRecord(before, kRenameNote, QString());
        return false;
    }
    crashPointBeforeStep();
    // Done for the shop; a note left behind only makes the next start check that it is.
    store->setNote(kRenameNote, QString());
    return true;
}

bool SchemeStatements::finishRename(StoreRegistry& stores)
{
    RecordStore* schemes = stores.store(PermissionStore::kAlias);
    RecordStore* users = stores.store(UserStore::kAlias);
    if (!schemes || !users)
        return false;
    const QString note = schemes->note(kRenameNote);
    if (note.isEmpty())
        return true;
    const QJsonArray names = QJsonDocument::fromJson(note.toUtf8()).array();
    // A note that does not read as a rename is dropped: it can move nobody anywhere.
    if (names.size() == 2 && names.at(0).isString() && names.at(1).isString() &&
        !users->replaceAll(UserStore::kScheme, names.at(0).toString(), names.at(1).toString()))
        return false;
    return schemes->setNote(kRenameNote, QString());
}

int SchemeStatements::holders(const QString& name) const
{
    RecordStore* users = stores_.store(UserStore::kAlias);
    return users ? int(users->texts(UserStore::kScheme).count(name)) : 0;
}

bool SchemeStatements::mayRemove(const QString& name) const
{
    if (isSuperScheme(name))
        return false;
    RecordStore* store = schemes();
    if (!store)
        return false;
    for (store->firstRecord(); store->findRecord(PermissionStore::kScheme, name); store->skipRecords(1))
        if (grantsManagement(currentScheme(*store)) && !actorIsSuperUser())
            return false;
    return true;
}

bool SchemeStatements::remove(const QString& name)
{
    RecordStore* store = schemes();
    if (!store || !mayRemove(name) || !store->deleteRecords(PermissionStore::kScheme, name))
        return false;
    if (store->purgeDeleted())
        return true;
    // Marks left behind would be purged by the next delete, taking these schemes with it.
    reloadSchemes_();
    return false;
}

} // namespace qinghe
