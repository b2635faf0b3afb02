#pragma once

#include "data/UserStore.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>

namespace qinghe {

class RecordStore;
class StoreRegistry;

// One permission scheme: its name and its 15 flags (flag n at index n-1, true = forbidden).
struct SchemeRecord {
    QString name;
    std::array<bool, PermissionStore::kFlagCount> forbidden{};
};

// The built-in scheme, whatever blanks stand around its name.
bool isSuperScheme(const QString& name);

// The scheme windows' work on QX.cdb, and on user.cdb where renaming a scheme carries its accounts.
// Names are stored trimmed; a name counts as taken when another scheme's name reads the same once
// both are trimmed, since lookups by name take the first of a name.
class SchemeStatements {
public:
    enum class Result { Done, EmptyName, NameTaken, Vanished, Failed };

    // `reloadSchemes` reopens QX.cdb under its alias: the way to drop the marks of a purge that failed.
    SchemeStatements(StoreRegistry& stores, std::function<bool()> reloadSchemes);

    // Every scheme's name, in store order.
    QStringList names() const;
    // The first scheme of this exact name.
    std::optional<SchemeRecord> load(const QString& name) const;
    // Appends the scheme under its trimmed name.
    Result add(const SchemeRecord& scheme);
    // Rewrites the first scheme named `loadedName` (Vanished when there is none any more) with the
    // trimmed name and the flags; a rename takes the accounts holding the old name along.
    Result modify(const QString& loadedName, const SchemeRecord& scheme);
    // Removes every scheme of this exact name; false, with nothing removed, when a write fails.
    bool remove(const QString& name);

private:
    RecordStore* schemes() const;
    bool renameHeld(int index, const QVariantList& before, const QVariantList& after, const QList<int>& holders);
    bool setAccountScheme(int account, const QString& scheme);
    bool removeAt(int index);

    StoreRegistry& stores_;
    std::function<bool()> reloadSchemes_;
};

} // namespace qinghe
