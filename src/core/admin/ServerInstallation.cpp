/*
 * Sets up, joins and checks shops whose data lives in a PostgreSQL database, and resolves the
 * server address given on a command line. Creating and joining both first make sure the folder is
 * not a shop yet, then deal with the database, and write the counter's folder last through
 * makeCounterFolder. Functions return false and leave the reason in the caller's string, which
 * lets each step stop the ones after it. The check works from the folder's saved settings and
 * opens the shop read-only.
 */
#include "admin/ServerInstallation.h"

#include "admin/DemoData.h"
#include "archive/InstallationBackup.h"
#include "data/PgConnection.h"
#include "data/RecordStore.h"
#include "data/SafeFile.h"
#include "data/ServerSettings.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/UserStore.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace qinghe {

namespace {

// The result is false in every case, so a caller can store the message and fail in one return
// statement. checkServerShop passes its report as the target, which then holds either the reason
// or the summary.
bool refuse(QString* error, const QString& why)
{
    *error = why;
    return false;
}

// A counter's folder of a server shop: 0700, server.ini 0600, the templates, the backup folder.
bool makeCounterFolder(const QString& folder, const ServerAddress& server, const InstallationOptions& options,
                       QString* error)
{
    QDir dir(folder);
    const ShopFolder shop(dir.absolutePath());
    // The mode is set before server.ini is written, because that file may hold the password.
    // mkpath also succeeds on a folder that exists already, so such a folder is narrowed to its
    // owner as well.
    if (!dir.mkpath(QStringLiteral(".")) || ::chmod(QFile::encodeName(dir.absolutePath()).constData(), 0700) != 0)
        return refuse(error, QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    QStringList created;
    // The file goes on the list whether or not the save worked, so that a half-written one is
    // removed too. After a failure the ok && chain skips the remaining steps.
    bool ok = ServerSettings::save(shop.serverSettingsFile(), server, error);
    created << shop.serverSettingsFile();
    ok = ok && installTemplates(shop, &created, error);
    if (ok && options.demo)
        ok = introduceDemoShop(shop, &created, error);
    ok = ok && ensureBackupFolder(shop.root());
    if (!ok) {
        // Only the listed files are taken back; the folder itself stays, with its new mode. The
        // general message below is for a step that failed without giving a reason, such as
        // ensureBackupFolder, which is not handed the error string.
        for (const QString& file : created)
            QFile::remove(file);
        if (error->isEmpty())
            *error = QStringLiteral("无法写入店铺文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    syncFolder(shop.root());
    return true;
}

// A folder that is a shop already, of either kind, is never made over.
bool folderIsFree(const QString& folder, QString* error)
{
    const ShopFolder shop(QDir(folder).absolutePath());
    // Only these two signs count: a folder with other files in it, but no data folder and no
    // server settings, still passes.
    if (QFileInfo::exists(shop.dataFolder()) || shop.isServerShop())
        return refuse(
            error,
            QStringLiteral("%1 已经是一个店铺的文件夹，没有做任何改动").arg(QDir::toNativeSeparators(shop.root())));
    return true;
}

} // namespace

std::optional<ServerAddress> serverAddressFromCommandLine(const QString& url, QString* error)
{
    std::optional<ServerAddress> server = ServerAddress::parse(url, error);
    if (!server)
        return std::nullopt;
    // This must come before the password is taken from the environment further down, or a password
    // from PGPASSWORD would be refused as if it had stood in the URL.
    if (!server->password.isEmpty()) {
        *error = QStringLiteral("数据库密码不能写在命令行上（其他用户可以在进程列表里看到）。"
                                "请用环境变量 PGPASSWORD 或 libpq 的密码文件（~/.pgpass）给出。");
        return std::nullopt;
    }
    if (const QString refusal = server->refusal(); !refusal.isEmpty()) {
        *error = refusal;
        return std::nullopt;
    }
    // PGPASSWORD wins over a password file: PGPASSFILE is looked at only when the password is
    // empty and the address names no file yet. Its path is made absolute because the address may
    // be saved in server.ini and used later from another working directory.
    server->password = qEnvironmentVariable("PGPASSWORD");
    if (server->password.isEmpty() && server->passFile.isEmpty() && qEnvironmentVariableIsSet("PGPASSFILE"))
        server->passFile = QFileInfo(qEnvironmentVariable("PGPASSFILE")).absoluteFilePath();
    return server;
}

bool databaseIsEmpty(PgConnection& pg, const ServerAddress& server, QString* error)
{
    // count(*) gives one row even when there are no tables, so the value can be read straight
    // away. Only ordinary tables of the current schema are counted; tables in other schemas do not
    // make the database count as filled.
    const RecordCursor tables =
        pg.query(QStringLiteral("select count(*) from pg_catalog.pg_tables where schemaname = current_schema()"));
    if (tables.failed())
        return refuse(error, pg.errorText());
    if (tables.value(0).toLongLong() > 0)
        return refuse(
            error,
            QStringLiteral("数据库 %1 中已经有数据表，没有做任何改动；请使用一个新建的空数据库").arg(server.database));
    return true;
}

bool createServerShop(const QString& folder, const ServerAddress& server, const InstallationOptions& options,
                      QString* error)
{
    if (!folderIsFree(folder, error))
        return false;
    {
        // This connection serves the check alone and ends with the block; the steps below are
        // given the address and not this connection.
        PgConnection pg;
        if (!pg.open(server))
            return refuse(error, pg.errorText());
        if (!databaseIsEmpty(pg, server, error))
            return false;
    }
    if (!ShopDatabase::create(server, error) ||
        !RecordStore::create(server, StoreRegistry::serverTable(UserStore::kAlias), UserStore::fields(), error) ||
        !RecordStore::create(server, StoreRegistry::serverTable(PermissionStore::kAlias), PermissionStore::fields(),
                             error))
        return false;
    RecordStore schemes(PermissionStore::fields());
    RecordStore users(UserStore::fields());
    // The stores are opened with the same field lists their tables were created from. The outcome
    // is not tested here but handed to fillAccounts along with both stores.
    const bool opened = schemes.open(server, StoreRegistry::serverTable(PermissionStore::kAlias)) &&
                        users.open(server, StoreRegistry::serverTable(UserStore::kAlias));
    if (!fillAccounts(opened, schemes, users, options, error))
        return false;
    if (options.demo) {
        ShopDatabase db;
        // ShopDatabase::open is given no error string, so a failed open ends in the general
        // message, while a reason left by fillDemoShop is kept.
        if (!db.open(server) || !fillDemoShop(db, error))
            return refuse(error, error->isEmpty() ? QStringLiteral("无法写入演示数据") : *error);
    }
    return makeCounterFolder(folder, server, options, error);
}

bool joinServerShop(const QString& folder, const ServerAddress& server, QString* error)
{
    if (!folderIsFree(folder, error))
        return false;
    // The folder is made only for a database that holds a shop this program can open.
    ShopDatabase db;
    StoreRegistry stores;
    if (!db.open(server, ShopDatabase::Access::ReadOnly))
        return refuse(error, db.errorText().isEmpty() ? failureMessage(db.failure()) : db.errorText());
    if (!stores.openStore(server, UserStore::kAlias) || !stores.openStore(server, PermissionStore::kAlias))
        return refuse(error, QStringLiteral("数据库 %1 中没有本程序的账户和权限表").arg(server.database));
    return makeCounterFolder(folder, server, InstallationOptions{}, error);
}

bool checkServerShop(const QString& folder, QString* report, QStringList* warnings)
{
    const ShopFolder shop(QDir(folder).absolutePath());
    QString error;
    const std::optional<ServerAddress> server = ServerSettings::load(shop.serverSettingsFile(), &error);
    if (!server)
        return refuse(report, error);
    ShopDatabase db;
    if (!db.open(*server, ShopDatabase::Access::ReadOnly))
        return refuse(report, QStringLiteral("无法打开服务器上的店铺 %1: %2")
                                  .arg(server->describe(),
                                       db.errorText().isEmpty() ? failureMessage(db.failure()) : db.errorText()));
    QString integrity;
    if (!db.integrityCheck(&integrity))
        return refuse(report, QStringLiteral("服务器上的店铺 %1 不完整: %2").arg(server->describe(), integrity));
    StoreRegistry stores;
    if (!stores.openStore(*server, UserStore::kAlias) || !stores.openStore(*server, PermissionStore::kAlias))
        return refuse(report, QStringLiteral("服务器上的店铺 %1 缺少账户或权限表").arg(server->describe()));
    // The server made every key from the start, unless the shop came from a version before them.
    QStringList problems;
    checkUniqueKeys(db, QStringLiteral("服务器上的数据库 %1").arg(server->database), &problems, warnings);
    // Only problems make the check fail, one to a line in the report. Warnings go back to the
    // caller and leave the result as it is.
    if (!problems.isEmpty())
        return refuse(report, problems.join(u'\n'));
    *report = QStringLiteral("服务器上的店铺完好: %1，结构版本 %2，%3 个账户，%4 个权限方案")
                  .arg(server->describe())
                  .arg(db.schemaVersion())
                  .arg(stores.users()->recordCount())
                  .arg(stores.schemes()->recordCount());
    return true;
}

} // namespace qinghe
