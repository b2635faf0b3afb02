/*
 * Creates a shop's installation on disk and later inspects one. Creation locks the shop folder,
 * builds the encrypted files in a staging folder and renames that folder to data/ once its
 * contents are filled and their permissions set. The keys file, settings and templates are written
 * straight to their final places and listed, so that a failure up to the rename can remove them
 * again. Keys must come before the files they encrypt, and an existing data/ is what marks a shop
 * as made. Inspection opens the files with the stored keys and collects problems, which decide the
 * result, apart from warnings, which do not.
 */
#include "admin/Installation.h"

#include "admin/DemoData.h"
#include "archive/InstallationBackup.h"
#include "data/InstallationKeys.h"
#include "data/PasswordHash.h"
#include "data/RecordStore.h"
#include "data/SafeFile.h"
#include "data/SchemaKeys.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/SoftSettings.h"
#include "data/UserStore.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qinghe {

namespace {

// Holds the shop folder itself (not data/, which the installation lock holds) while a shop is made in
// it, waiting for whoever holds it now; released by the kernel should the creation be killed.
class FolderLock {
public:
    // O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps a program
    // started meanwhile from inheriting the descriptor and so prolonging the lock.
    explicit FolderLock(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // flock blocks until the current holder lets go. A signal can end the wait with EINTR and
        // no lock taken, so that error alone is retried.
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // Closing the descriptor is what releases the lock, so the object has to live until the new
    // shop is in place.
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would share the descriptor: the first destructor would drop the lock under the other
    // object, and the second would close a number that may by then belong to another file.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// Makes both record stores under one key, then opens them for fillAccounts, which also closes
// them. The result of opening is handed on instead of being returned here, so a failed open takes
// the same path to the closes and the error message.
bool fillStores(const QString& folder, const InstallationOptions& options, const QString& storeKey, QString* error)
{
    const QString userPath = folder + u'/' + ShopFolder::accountsName();
    const QString schemePath = folder + u'/' + ShopFolder::schemesName();
    if (!RecordStore::create(userPath, storeKey, UserStore::fields(), error) ||
        !RecordStore::create(schemePath, storeKey, PermissionStore::fields(), error))
        return false;
    RecordStore schemes(PermissionStore::fields());
    RecordStore users(UserStore::fields());
    const bool opened = schemes.open(schemePath, storeKey) && users.open(userPath, storeKey);
    return fillAccounts(opened, schemes, users, options, error);
}

} // namespace

// One ok runs through both stores: after a failure the remaining writes are skipped, but both
// closes still happen. The scheme goes in before the account that names it. error may be null
// here, and a message already in it is kept.
bool fillAccounts(bool opened, RecordStore& schemes, RecordStore& users, const InstallationOptions& options,
                  QString* error)
{
    // A scheme record is its name followed by kFlagCount flags, so flag n sits at index n of the
    // list.
    QVariantList superScheme{PermissionStore::kSuperScheme};
    for (int i = 0; i < PermissionStore::kFlagCount; ++i)
        superScheme << false;
    bool ok = opened && schemes.addRecord(superScheme);
    if (ok && options.demo) {
        // A counter clerk: may register and follow jobs and look after customers, nothing of the system.
        QVariantList clerk{QStringLiteral("前台")};
        // Flags 5, 6, 7 and 9 are stored as false, the value the super scheme has throughout, and
        // the others as true: flag 4 gives !(false), which is true, and flag 5 gives !(true),
        // which is false.
        for (int flag = 1; flag <= PermissionStore::kFlagCount; ++flag)
            clerk << !(flag == 5 || flag == 6 || flag == 7 || flag == 9);
        ok = schemes.addRecord(clerk);
    }
    schemes.close();

    const QString adminHash = PasswordHash::hash(options.adminPassword);
    // An empty hash counts as a failure, so no account is written with one. The last value is the
    // name under which the scheme was stored above.
    ok = ok && !adminHash.isEmpty() &&
         users.addRecord({QStringLiteral("admin"), adminHash, PermissionStore::kSuperScheme});
    users.close();
    if (!ok && error && error->isEmpty())
        *error = QStringLiteral("无法写入账户和权限文件");
    return ok;
}

// Copies the templates the tool carries into the installation, keeping any the shop already has.
bool installTemplates(const ShopFolder& shop, QStringList* created, QString* error)
{
    for (const QString& name : ShopFolder::templateNames()) {
        const QString target = shop.templateFile(name);
        // A template the shop already has is not listed in *created either, so the caller's
        // cleanup cannot delete it.
        if (QFileInfo::exists(target))
            continue;
        // The ":/" prefix reads from the Qt resources built into the program.
        QFile carried(QStringLiteral(":/templates/") + name);
        if (!carried.open(QIODevice::ReadOnly) ||
            !writeFileAtomically(target, carried.readAll(), QFile::ReadOwner | QFile::WriteOwner, error)) {
            // A resource that does not open sets no message, so the general text fills the gap.
            // error must not be null here, and should be empty on entry.
            if (error->isEmpty())
                *error = QStringLiteral("无法写入 %1").arg(name);
            return false;
        }
        *created << target;
    }
    return true;
}

bool introduceDemoShop(const ShopFolder& shop, QStringList* created, QString* error)
{
    if (QFileInfo::exists(shop.softSettingsFile()))
        return true;
    // The path is listed before the write, so whatever a failed setValues leaves behind is removed
    // by the caller as well.
    SoftSettings settings(shop.root());
    *created << shop.softSettingsFile();
    if (settings.setValues(SoftSettings::infoSection(), {{QStringLiteral("使用者"), QStringLiteral("青禾家电维修部")},
                                                         {QStringLiteral("电话"), QStringLiteral("0571-86001234")},
                                                         {QStringLiteral("地址"), QStringLiteral("城西路88号")}}))
        return true;
    *error = QStringLiteral("无法写入 %1").arg(ShopFolder::softSettingsName());
    return false;
}

bool createInstallation(const QString& programDir, const InstallationOptions& options, QString* error)
{
    QDir dir(programDir);
    const ShopFolder shop(dir.absolutePath());
    const auto alreadyThere = [&] {
        *error = QStringLiteral("%1 中已经有店铺的数据（data 文件夹已存在），没有做任何改动")
                     .arg(QDir::toNativeSeparators(dir.absolutePath()));
        return false;
    };
    // A refusal before anything is created or changed. The same test is repeated under the lock,
    // because another creation may finish between the two.
    if (QFileInfo::exists(shop.dataFolder()))
        return alreadyThere();
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(programDir));
        return false;
    }
    // Two creations of one shop at once: the second waits for the first, then finds its shop there.
    FolderLock creating(dir.absolutePath());
    if (QFileInfo::exists(shop.dataFolder()))
        return alreadyThere();
    // The shop's folder is the owner's alone, whatever the umask: whoever may write it may replace
    // or remove anything in it (the data, the backups, a swap plan that others would then follow).
    if (::chmod(QFile::encodeName(dir.absolutePath()).constData(), 0700) != 0) {
        *error = QStringLiteral("无法把文件夹 %1 设为只有本人可以访问").arg(QDir::toNativeSeparators(programDir));
        return false;
    }
    // With the lock held, a staging folder found here is taken for the remains of an unfinished
    // creation and cleared.
    const QString staging = shop.newDataFolder();
    QDir(staging).removeRecursively();
    // mkdir fails if the old folder is still there, so new files never mix with leftovers. The
    // umask can strip bits from mkdir's mode, hence the chmod: under umask 0277, 0700 comes out as
    // 0500 until it is set again.
    if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0 ||
        ::chmod(QFile::encodeName(staging).constData(), 0700) != 0) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(staging));
        return false;
    }

    InstallationKeys keys;
    // The building steps below are guarded by ok: the first failure skips the rest, leaves its
    // message in *error and falls through to the one cleanup near the end.
    bool ok = true;
    QStringList created; // files beside data/ that a failure takes away again
    if (!QFileInfo::exists(shop.keysFile())) {
        // Default-constructed keys are the shared ones. The defaultKeys option matters only while
        // there is no keys file; an existing file wins over it.
        keys = options.defaultKeys ? InstallationKeys() : InstallationKeys::generate();
        ok = keys.save(programDir);
        // Listed even when the save failed, so a partly written file goes too. Keys kept from an
        // earlier installation are not listed and survive a failed creation.
        created << shop.keysFile();
        if (!ok)
            *error = QStringLiteral("无法写入 %1").arg(ShopFolder::keysName());
    } else if (const std::optional<InstallationKeys> kept = InstallationKeys::load(programDir, error)) {
        // The keys an earlier installation here left: its backups stay readable.
        keys = *kept;
    } else {
        ok = false;
    }

    const QString stagedDatabase = staging + u'/' + ShopFolder::databaseName();
    ok = ok && ShopDatabase::create(stagedDatabase, keys.database, error);
    ok = ok && fillStores(staging, options, keys.store, error);
    // The sample data goes in through a connection of its own, which must be closed before the log
    // files are cleared below.
    if (ok && options.demo) {
        ShopDatabase db;
        ok = db.open(stagedDatabase, keys.database) && fillDemoShop(db, error);
        db.close();
        if (!ok && error->isEmpty())
            *error = QStringLiteral("无法写入演示数据");
    }
    // Closing checkpointed the write-ahead logs; only the three files move into place.
    for (const QString& leftover : QDir(staging).entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm")}))
        QFile::remove(staging + QLatin1Char('/') + leftover);
    // The demo shop introduces itself on the main window and on its documents.
    if (ok && options.demo)
        ok = introduceDemoShop(shop, &created, error);
    // Permissions are set while the files are still in staging, so they appear under data/ already
    // at 0600.
    for (const QString& name : QDir(staging).entryList(QDir::Files | QDir::Hidden)) {
        if (ok && ::chmod(QFile::encodeName(staging + QLatin1Char('/') + name).constData(), 0600) != 0) {
            *error = QStringLiteral("无法设置 %1 的权限").arg(name);
            ok = false;
        }
    }
    ok = ok && installTemplates(shop, &created, error);
    // One rename makes the files appear together, so a creation killed before it leaves no data/
    // and can simply be started again.
    if (ok && !QDir().rename(staging, shop.dataFolder())) {
        *error = QStringLiteral("无法把新的 data 文件夹放到位");
        ok = false;
    }
    // created holds only what this call made, so older keys, settings and templates stay. The shop
    // folder itself stays too, at 0700.
    if (!ok) {
        QDir(staging).removeRecursively();
        for (const QString& file : created)
            QFile::remove(file);
        return false;
    }
    syncFolder(dir.absolutePath());
    if (!ensureBackupFolder(dir.absolutePath())) {
        *error = QStringLiteral("无法创建备份文件夹 %1").arg(ShopFolder::backupFolderName());
        return false;
    }
    return true;
}

namespace {

// Files and folders of the shop that others than its owner may read or change.
QStringList openToOthers(const QString& programDir)
{
    const QDir dir(programDir);
    // These names are relative to the shop folder. The shop need not have them all: a missing one
    // drops out when lstat fails below.
    QStringList paths{QStringLiteral("."),
                      ShopFolder::keysName(),
                      ShopFolder::softSettingsName(),
                      ShopFolder::backupSettingsName(),
                      ShopFolder::serverSettingsName(),
                      ShopFolder::swapPlanName(),
                      ShopFolder::dataFolderName(),
                      ShopFolder::backupFolderName(),
                      ShopFolder::keptCopyName(),
                      dir.relativeFilePath(ShopFolder(programDir).backupLog())};
    paths << dir.entryList({ShopFolder::templateNameFilter()}, QDir::Files | QDir::Hidden);
    // Only files directly inside these folders are added, not those in deeper levels.
    for (const QString& folder :
         {ShopFolder::dataFolderName(), ShopFolder::backupFolderName(), ShopFolder::keptCopyName()}) {
        for (const QString& name : QDir(dir.filePath(folder)).entryList(QDir::Files | QDir::Hidden))
            paths << folder + QLatin1Char('/') + name;
    }
    QStringList warnings;
    for (const QString& path : paths) {
        struct stat st {};
        // 077 covers the bits of group and others: 0644 & 077 is 044, so that file is reported as
        // 644 with 600 advised, while 0600 & 077 is 0 and is passed over.
        if (::lstat(QFile::encodeName(dir.filePath(path)).constData(), &st) != 0 || !(st.st_mode & 077))
            continue;
        const QString shown = path == QLatin1String(".")
                                  ? QStringLiteral("店铺文件夹 %1").arg(QDir::toNativeSeparators(dir.absolutePath()))
                                  : path;
        // 07777 keeps the permission and special bits and drops the file type, which would
        // otherwise show in the octal number.
        warnings << QStringLiteral("其他用户可以访问 %1（权限 %2），应改为 %3")
                        .arg(shown, QString::number(st.st_mode & 07777, 8),
                             S_ISDIR(st.st_mode) ? QStringLiteral("700") : QStringLiteral("600"));
    }
    return warnings;
}

} // namespace

// Reports at most one finding, the gravest first: unreadable numbers are a problem, duplicates a
// warning, and pending schema steps are mentioned only when neither applies. Neither list may be
// null.
void checkUniqueKeys(ShopDatabase& db, const QString& database, QStringList* problems, QStringList* warnings)
{
    const DuplicateKeys duplicates = findDuplicateKeys(db);
    if (duplicates.failed)
        *problems << QStringLiteral("%1: 无法读出业务、客户、员工、配件和单据的编号").arg(database);
    else if (!duplicates.found.isEmpty())
        *warnings << QStringLiteral("%1 中有重复的编号，程序会照常打开它，但要等这些重复都改正后才会加上"
                                    "编号的唯一约束：\n  ")
                             .arg(database) +
                         duplicates.found.join(QStringLiteral("\n  "));
    else if (db.schemaStepsPending() > 0)
        *warnings << QStringLiteral("%1 的表结构是旧版本，程序下次打开它时会升级（还差 %2 步）")
                         .arg(database)
                         .arg(db.schemaStepsPending());
}

bool checkInstallation(const QString& programDir, QString* report, QStringList* warnings)
{
    QString keysError;
    const std::optional<InstallationKeys> loaded = InstallationKeys::load(programDir, &keysError);
    // Without the keys none of the files can be opened, so the load error becomes the whole
    // report.
    if (!loaded) {
        *report = keysError;
        return false;
    }
    const InstallationKeys keys = *loaded;
    // A null warnings skips these checks and the search for duplicate numbers below. That search
    // can also add a problem, when the numbers cannot be read.
    if (warnings) {
        if (keys.isDefault())
            *warnings << QStringLiteral("本安装使用的是所有安装共用的默认密钥，谁都能打开它的数据文件和备份；"
                                        "请用 qinghe-admin rekey 换成本安装自己的密钥");
        *warnings << openToOthers(programDir);
    }
    const ShopFolder shop(programDir);
    QStringList problems;
    // A check only looks: every file is opened read-only, so a damaged one stays exactly as found.
    const auto notOpening = [](const QString& file, DataFailure failure, const QString& engineText) {
        // Damage and a full disk have their own wording; other failures get a general one, with
        // the engine's text in brackets as the detail.
        const QString what = failure == DataFailure::Damaged || failure == DataFailure::DiskFull
                                 ? failureMessage(failure)
                                 : QStringLiteral("无法打开");
        return QStringLiteral("%1: %2 (%3)").arg(file, what, engineText);
    };
    ShopDatabase db;
    QString answer;
    // The report names each file by its path in the shop folder.
    const QString database = ShopFolder::relativeDataFile(ShopFolder::databaseName());
    // Each test relies on the one before: integrity is checked on an open database, and numbers
    // are searched only in an intact one. With no schema steps pending, the search is left out.
    if (!db.open(shop.path(database), keys.database, ShopDatabase::Access::ReadOnly))
        problems << notOpening(database, db.failure(), db.errorText());
    else if (!db.integrityCheck(&answer))
        problems << QStringLiteral("%1: %2 (%3)").arg(database, failureMessage(DataFailure::Damaged), answer);
    else if (warnings && db.schemaStepsPending() > 0)
        checkUniqueKeys(db, database, &problems, warnings);
    db.close();

    const struct {
        QString file;
        std::vector<RecordStore::Field> fields;
    } stores[] = {{ShopFolder::relativeDataFile(ShopFolder::accountsName()), UserStore::fields()},
                  {ShopFolder::relativeDataFile(ShopFolder::schemesName()), PermissionStore::fields()}};
    for (const auto& s : stores) {
        // Opened first as a bare encrypted file, so that one that will not open or is corrupt is
        // reported with the engine's reason.
        SqlCipherFile file;
        if (!file.open(shop.path(s.file), keys.store, SqlCipherFile::OpenMode::ReadOnly))
            problems << notOpening(s.file, file.failure(), file.errorText());
        else if (!file.integrityCheck(&answer))
            problems << QStringLiteral("%1: %2 (%3)").arg(s.file, failureMessage(DataFailure::Damaged), answer);
        else {
            RecordStore store(s.fields);
            // The first connection ends before the store opens the same file. A file can pass the
            // integrity check and still not be a store with these fields, which is what the next
            // test finds.
            file.close();
            if (!store.open(shop.path(s.file), keys.store, true))
                problems << s.file + QStringLiteral(": 不是本程序的账户或权限文件，或其内容已损坏");
        }
    }
    *report = problems.isEmpty() ? QStringLiteral("三个数据文件都完好") : problems.join(QLatin1Char('\n'));
    return problems.isEmpty();
}

} // namespace qinghe
