#pragma once

#include "data/UserStore.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace qinghe {

class RecordStore;
class StoreRegistry;

// One permission scheme: its name and its 15 flags (flag n at index n-1, true = forbidden).
struct SchemeRecord {
    QString name;
    std::array<bool, PermissionStore::kFlagCount> forbidden{};
};

// A scheme as the list shows it: the record's key names it even when another record has its name.
struct SchemeEntry {
    qint64 key = 0;
    QString name;
};

// The built-in scheme, whatever blanks stand around its name.
bool isSuperScheme(const QString& name);
// Whether the scheme allows 用户管理 or 权限管理: the rights that hand out rights.
bool grantsManagement(const SchemeRecord& scheme);
// 超级用户, or the scheme lookups by this name find (the first of the name) grants management. A name no
// scheme has grants nothing.
bool managesTheShop(StoreRegistry& stores, const QString& scheme);

// Whether the account of this name (the first of it, as sign-in finds it) holds 超级用户 now.
bool holdsSuperScheme(StoreRegistry& stores, const QString& account);

// The scheme windows' work on QX.cdb, and on user.cdb where renaming a scheme carries its accounts.
// Names are stored trimmed; a new name counts as taken when another scheme's name reads the same once
// both are trimmed, since lookups by name take the first of a name.
//
// Writes are made for the signed-in account (the actor): unless it holds 超级用户, it may not add a
// scheme that grants management, make a scheme grant it, or change or delete one that does.
class SchemeStatements {
public:
    enum class Result { Done, EmptyName, NameTaken, Vanished, NotAllowed, Failed };

    // `reloadSchemes` reopens QX.cdb under its alias: the way to drop the marks of a purge that failed.
    SchemeStatements(StoreRegistry& stores, std::function<bool()> reloadSchemes, QString actor);

    // Every scheme's name, in store order.
    QStringList names() const;
    // Every scheme with its key, in store order.
    std::vector<SchemeEntry> entries() const;
    // The first scheme of this exact name.
    std::optional<SchemeRecord> load(const QString& name) const;
    // The scheme of this key.
    std::optional<SchemeRecord> load(qint64 key) const;
    // Appends the scheme under its trimmed name.
    Result add(const SchemeRecord& scheme);
    // Rewrites the scheme of this key (Vanished when it is gone) with the trimmed name and the flags; a
    // rename of the scheme its name's accounts find takes them along, all or nothing (see finishRename).
    Result modify(qint64 key, const SchemeRecord& scheme);
    // How many accounts hold this scheme name.
    int holders(const QString& name) const;
    // Removes every scheme of this exact name; false, with nothing removed, when a write fails or the
    // actor may not (see mayRemove).
    bool remove(const QString& name);
    bool mayRemove(const QString& name) const;

    // A rename cut off between its steps (a crash, a failed write) is finished: the accounts still
    // holding the old name move to the new one. Run once both stores are open, before anything reads
    // them. False when a write fails (the note stays for the next start).
    static bool finishRename(StoreRegistry& stores);

private:
    RecordStore* schemes() const;
    bool actorIsSuperUser() const;
    bool renameHeld(const QVariantList& before, const QVariantList& after);

    StoreRegistry& stores_;
    std::function<bool()> reloadSchemes_;
    QString actor_;
};

} // namespace qinghe
