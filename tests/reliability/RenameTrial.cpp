/*
 * Renames permission schemes in a stream of steps and works out what the stores must hold
 * afterwards. prepareRenameShop fills the two stores, renameStream renames at random and announces
 * each rename before and after it, and readSchemeState reopens the stores and turns them into a
 * ShopState. applyRename makes the same change on such a map from the announced line alone, so its
 * keys and values must match those of readSchemeState. Accounts refer to their scheme by name,
 * which is why one rename touches both stores.
 */
#include "RenameTrial.h"

#include "TrialShop.h"

#include "accounts/SchemeStatements.h"
#include "data/InstallationKeys.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/ShopFolder.h"

#include <unistd.h>

namespace qinghe::killtrial {

namespace {

constexpr int kSchemes = 4;
constexpr int kAccountsPerScheme = 3;

// A line is split into words at spaces, so names travel as the hex of their UTF-8 bytes: 方 becomes
// e696b9. unhex() reverses this.
QString hex(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex()); }
QString unhex(const QString& text) { return QString::fromUtf8(QByteArray::fromHex(text.toLatin1())); }

// Opens both stores with the one store key loaded from dir. The second is not tried when the first
// fails, and callers must pass a valid error pointer.
bool openStores(const QString& dir, StoreRegistry& stores, QString* error)
{
    const std::optional<InstallationKeys> keys = InstallationKeys::load(dir, error);
    if (!keys)
        return false;
    const ShopFolder shop(dir);
    if (!stores.openStore(shop.accountsFile(), UserStore::kAlias, keys->store) ||
        !stores.openStore(shop.schemesFile(), PermissionStore::kAlias, keys->store)) {
        *error = QStringLiteral("the stores do not open");
        return false;
    }
    return true;
}

// Reads the record the store currently stands on, so the caller has to position it first. The name
// comes before the flags in the record, so flag n is read at position n + 1.
QString flagsText(RecordStore& schemes)
{
    QString flags;
    for (int position = 2; position <= PermissionStore::kFlagCount + 1; ++position)
        flags += schemes.readField(position).toBool() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

} // namespace

// Gives each of the 4 schemes 3 accounts, 12 in all, so any scheme the stream picks is held by
// accounts. A failure part way leaves the records already added.
bool prepareRenameShop(const QString& dir, QString* error)
{
    StoreRegistry stores;
    if (!openStores(dir, stores, error))
        return false;
    RecordStore* schemes = stores.store(PermissionStore::kAlias);
    RecordStore* users = stores.store(UserStore::kAlias);
    const QString hash = PasswordHash::hash(QStringLiteral("trial"));
    for (int s = 0; s < kSchemes; ++s) {
        const QString name = QStringLiteral("方案%1").arg(s);
        QVariantList values{name};
        for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
            values << ((flag + s) % 3 == 0); // each scheme its own flags, so a mix-up shows
        if (!schemes->addRecord(values)) {
            *error = QStringLiteral("cannot add a scheme");
            return false;
        }
        for (int a = 0; a < kAccountsPerScheme; ++a)
            if (!users->addRecord({QStringLiteral("员工%1-%2").arg(s).arg(a), hash, name})) {
                *error = QStringLiteral("cannot add an account");
                return false;
            }
    }
    return true;
}

// Returns 0 after the whole stream and 2 when the stores do not open. A step that fails in between
// ends the process at once with code 4.
int renameStream(const QString& dir, std::mt19937_64& random, void (*say)(const QString&))
{
    StoreRegistry stores;
    QString error;
    if (!openStores(dir, stores, &error))
        return 2;
    // The admin renames: a super user may rename any scheme.
    SchemeStatements statements(
        stores, [] { return false; }, QStringLiteral("admin"));
    say(QStringLiteral("ready"));
    for (int i = 0; i < kStreamLength; ++i) {
        // The list is read again in each round because the previous rename has changed it.
        const std::vector<SchemeEntry> entries = statements.entries();
        // The remainder runs from 0 to size - 2, so adding 1 picks from 1 to size - 1: with five
        // entries, 1 to 4. At least two entries are needed, or the remainder would divide by zero.
        const SchemeEntry& entry = entries.at(1 + size_t(random() % (entries.size() - 1))); // never 超级用户
        std::optional<SchemeRecord> scheme = statements.load(entry.key);
        if (!scheme)
            ::_exit(4);
        // The closing 号 keeps new names apart from the prepared 方案0 to 方案3, and i keeps them apart
        // from each other, so no target name is taken.
        const QString to = QStringLiteral("方案%1号").arg(i);
        const QString write = QStringLiteral("rename %1 %2").arg(hex(entry.name), hex(to));
        // Said before the change, while "ok" follows only once modify reports Done. A death
        // between the two leaves one rename begun whose outcome is open.
        say(QStringLiteral("do ") + write);
        scheme->name = to;
        if (statements.modify(entry.key, *scheme) != SchemeStatements::Result::Done)
            ::_exit(4);
        say(QStringLiteral("ok ") + write);
    }
    say(QStringLiteral("done"));
    return 0;
}

// Reading is not passive here: an interrupted rename is completed in the stores before they are
// walked. Schemes are collected before accounts because each account is checked against them.
std::optional<ShopState> readSchemeState(const QString& dir, QString* error)
{
    StoreRegistry stores;
    if (!openStores(dir, stores, error))
        return std::nullopt;
    // What the program does on its next start, before anything reads the stores.
    if (!SchemeStatements::finishRename(stores)) {
        *error = QStringLiteral("the interrupted rename could not be finished");
        return std::nullopt;
    }
    RecordStore* schemes = stores.store(PermissionStore::kAlias);
    RecordStore* users = stores.store(UserStore::kAlias);
    if (!schemes->note(QStringLiteral("rename")).isEmpty()) {
        *error = QStringLiteral("a rename note is left after the start");
        return std::nullopt;
    }
    ShopState state;
    for (schemes->firstRecord(); !schemes->isEOF(); schemes->skipRecords(1)) {
        const QString key = QStringLiteral("scheme ") + schemes->readField(PermissionStore::kScheme).toString();
        // Checked before the assignment, since the map would silently replace the first of two
        // equal names.
        if (state.count(key)) {
            *error = QStringLiteral("two schemes of one name: ") + key;
            return std::nullopt;
        }
        state[key] = flagsText(*schemes);
    }
    for (users->firstRecord(); !users->isEOF(); users->skipRecords(1)) {
        const QString scheme = users->readField(UserStore::kScheme).toString();
        if (!state.count(QStringLiteral("scheme ") + scheme)) {
            *error = QStringLiteral("an account holds a scheme that is gone: ") + scheme;
            return std::nullopt;
        }
        state[QStringLiteral("account ") + users->readField(UserStore::kName).toString()] = scheme;
    }
    return state;
}

// Expects the three words "rename", old name and new name, both names in hex. A refused line
// leaves the state as it was.
bool applyRename(ShopState& state, const QStringList& write, QString* error)
{
    if (write.size() != 3) {
        *error = QStringLiteral("a rename line of %1 words").arg(write.size());
        return false;
    }
    const QString from = unhex(write[1]);
    const QString to = unhex(write[2]);
    const auto scheme = state.find(QStringLiteral("scheme ") + from);
    // The old name must exist and the new one be free, so renaming a scheme to its own name is
    // refused too.
    if (scheme == state.end() || state.count(QStringLiteral("scheme ") + to)) {
        *error = QStringLiteral("renames %1 to %2, which the state does not allow").arg(from, to);
        return false;
    }
    // Copied first, because erasing the entry destroys the text that the iterator points to.
    const QString flags = scheme->second;
    state.erase(scheme);
    state[QStringLiteral("scheme ") + to] = flags;
    // Only values change, so the walk stays valid. Renaming 方案1 to 方案0号 moves 员工1-0, 员工1-1 and
    // 员工1-2 to the new name, while scheme entries are passed over because their values are flags.
    for (auto& [key, value] : state)
        if (key.startsWith(QLatin1String("account ")) && value == from)
            value = to;
    return true;
}

} // namespace qinghe::killtrial
