/*
 * Saves and restores a shop held on a PostgreSQL server by running pg_dump and pg_restore as child
 * processes. A PgConnection first asks the server for its version, which picks the tool, and
 * before a restore also who else is connected; it is closed before the dump or the actual restore
 * starts. The tools get the address as a connection string and the password through their
 * environment. A backup is dumped under a temporary name, moved into place and logged; a restore
 * vets the archive's table of contents, then replaces the shop's tables in one transaction.
 */
#include "archive/ServerBackup.h"

#include "archive/BackupLog.h"
#include "archive/InstallationBackup.h"
#include "data/PgConnection.h"
#include "data/PgSchema.h"
#include "data/RecordStore.h"
#include "data/SafeFile.h"
#include "data/UserStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace qinghe {

namespace {

bool refuse(QString* error, const QString& why)
{
    *error = why;
    return false;
}

// The server's major version, as its tools are named by it.
int serverMajor(PgConnection& pg)
{
    // server_version_num carries the major version above its last four digits, so the integer
    // division by 10000 leaves just that.
    return pg.query(QStringLiteral("SELECT current_setting('server_version_num')::int / 10000")).value(0).toInt();
}

// The tool of the server's own major version is preferred because pg_dump refuses a server newer
// than itself. Otherwise the one on the PATH is taken; an empty result means neither was found,
// which runServerTool turns into a message.
QString toolPath(const QString& name, int major)
{
    const QString versioned = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(major).arg(name);
    if (major > 0 && QFileInfo(versioned).isExecutable())
        return versioned;
    return QStandardPaths::findExecutable(name);
}

// A libpq connection string of the address without its password or password file.
QString connectionString(const ServerAddress& server)
{
    const ServerAddress::Parameters p = server.parameters(QStringLiteral("qinghe"));
    QStringList words;
    for (size_t i = 0; i < p.keywords.size(); ++i) {
        // These are left out because a process's arguments can be read by other users of the
        // machine; toolEnvironment passes them instead.
        if (p.keywords[i] == "password" || p.keywords[i] == "passfile")
            continue;
        QString value = QString::fromUtf8(p.values[i]);
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // added for a quote would itself be doubled. The value a'b\c becomes a\'b\\c.
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        words << QString::fromLatin1(p.keywords[i]) + QStringLiteral("='") + value + u'\'';
    }
    return words.join(u' ');
}

// The tool's environment: the password as psql would take it, and none of the caller's own.
QProcessEnvironment toolEnvironment(const ServerAddress& server)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PGPASSWORD"));
    environment.remove(QStringLiteral("PGPASSFILE"));
    if (!server.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), server.password);
    else if (!server.passFile.isEmpty())
        environment.insert(QStringLiteral("PGPASSFILE"), server.passFile);
    return environment;
}

// After a failure, message holds what the tool wrote to its error channel or, when it could not be
// run, a text made by runServerTool.
struct ToolResult {
    bool ok = false;
    QByteArray output;
    QString message; // why it failed, in the shop's words with the tool's own
};

ToolResult runServerTool(const QString& program, const QStringList& arguments, const ServerAddress& server)
{
    ToolResult result;
    if (program.isEmpty()) {
        result.message = QStringLiteral("没有找到 PostgreSQL 的客户端工具 pg_dump / pg_restore，请先安装 "
                                        "postgresql-client（sudo apt install postgresql-client）");
        return result;
    }
    QProcess tool;
    tool.setProcessEnvironment(toolEnvironment(server));
    tool.start(program, arguments);
    // The -1 lifts waitForFinished's default limit of 30 seconds, which a large shop would exceed;
    // the calling thread blocks until the tool ends.
    if (!tool.waitForStarted() || !tool.waitForFinished(-1)) {
        result.message = QStringLiteral("无法运行 %1").arg(program);
        return result;
    }
    result.output = tool.readAllStandardOutput();
    result.ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!result.ok)
        result.message = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    return result;
}

// The table of contents of a custom-format archive, or nothing when it is no such archive.
std::optional<QStringList> archiveContents(const QString& program, const QString& archive, const ServerAddress& server)
{
    const ToolResult listed = runServerTool(program, {QStringLiteral("--list"), archive}, server);
    if (!listed.ok)
        return std::nullopt;
    return QString::fromUtf8(listed.output).split(u'\n');
}

// The archive holds every table of the shop, the version table and the two stores.
bool isShopArchive(const QStringList& contents)
{
    QStringList tables = PgSchema::tableNames();
    tables << PgSchema::versionTable << StoreRegistry::serverTable(UserStore::kAlias)
           << StoreRegistry::serverTable(PermissionStore::kAlias);
    for (const QString& table : tables) {
        // A list line has an entry number, two ids, the kind, the schema, the name and the owner,
        // as in "215; 1259 16385 TABLE public t1 owner". The blank after the name keeps t1 from
        // matching t10, and "TABLE DATA public t1" does not match because exactly one word may
        // stand between TABLE and the name.
        const QRegularExpression entry(
            QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ %1 ").arg(QRegularExpression::escape(table)));
        if (std::none_of(contents.begin(), contents.end(),
                         [&](const QString& line) { return entry.match(line).hasMatch(); }))
            return false;
    }
    return true;
}

} // namespace

bool backupServerShop(const QString& programDir, const ServerAddress& server, const QString& archivePath,
                      QString* error)
{
    if (const QString problem = backupTargetProblem(programDir, archivePath); !problem.isEmpty())
        return refuse(error, problem);
    bool logReadable = true;
    const QByteArray previous = readBackupLog(programDir, &logReadable);
    if (!ensureBackupFolder(programDir))
        return refuse(error, QStringLiteral("无法创建备份文件夹"));
    const QDateTime started = QDateTime::currentDateTime();
    // Turns the backup's outcome into the function's result. A finished backup whose log line
    // cannot be written is reported as failed, with a message saying that the archive exists.
    // After a failed backup a log problem is dropped, so error keeps the reason the backup failed.
    const auto logged = [&](bool success) {
        QString why;
        if (logReadable && !prependBackupLogLine(programDir, started, success, previous, &why) && success)
            return refuse(error, QStringLiteral("备份已写好，但无法写入备份日志: ") + why);
        return success;
    };
    PgConnection pg;
    if (!pg.open(server, PgConnection::Access::ReadOnly)) {
        *error = pg.errorText();
        return logged(false);
    }
    const QString program = toolPath(QStringLiteral("pg_dump"), serverMajor(pg));
    pg.close();
    const QString temporary = temporaryPathFor(archivePath);
    // restoreServerShop depends on the custom format, since pg_restore can list it and restore
    // selected entries from it. Without owners and privileges the archive can be restored under a
    // different role.
    const ToolResult dumped = runServerTool(program,
                                            {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                                             QStringLiteral("--no-privileges"), QStringLiteral("--file=") + temporary,
                                             QStringLiteral("--dbname=") + connectionString(server)},
                                            server);
    if (!dumped.ok) {
        QFile::remove(temporary);
        *error = QStringLiteral("pg_dump 没有完成: ") + dumped.message;
        return logged(false);
    }
    // The archive is the owner's alone, as every file of the shop.
    QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
    if (!commitTemporaryFile(temporary, archivePath, error))
        return logged(false);
    return logged(true);
}

bool restoreServerShop(const ServerAddress& server, const QString& archivePath, ServerRestoreFailure* failure)
{
    PgConnection pg;
    if (!pg.open(server)) {
        failure->reason = pg.errorText();
        return false;
    }
    const QString program = toolPath(QStringLiteral("pg_restore"), serverMajor(pg));
    const std::optional<QStringList> contents = archiveContents(program, archivePath, server);
    // This must come before the test of contents: without a tool the listing fails too, and the
    // archive would be blamed. The call with the empty program runs nothing and only fetches the
    // message.
    if (program.isEmpty())
        return refuse(&failure->reason, runServerTool(program, {}, server).message);
    if (!contents || !isShopArchive(*contents))
        return refuse(&failure->reason,
                      QStringLiteral("%1 不是本程序服务器店铺的备份").arg(QDir::toNativeSeparators(archivePath)));
    // Other counters would work on tables replaced under them.
    failure->otherConnections =
        pg.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                                "pg_backend_pid() AND backend_type = 'client backend'"))
            .value(0)
            .toInt();
    // The count leaves out this connection and the server's own background processes, so anything
    // above 0 is another client. Nothing on the server has been changed up to here.
    if (failure->otherConnections > 0)
        return refuse(&failure->reason,
                      QStringLiteral("还有 %1 个柜台(或其他程序)连接着服务器上的店铺，请先关闭它们再恢复")
                          .arg(failure->otherConnections));
    // The extension is the administrator's: it is made when missing (a new database), never replaced.
    const RecordCursor trigrams =
        pg.query(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_extension WHERE extname = 'pg_trgm'"));
    if (trigrams.failed() || (trigrams.value(0).toLongLong() == 0 && !pg.executeScript(PgSchema::extensionStatement())))
        return refuse(&failure->reason, PgSchema::extensionMissingMessage(server.database));
    pg.close();
    QStringList items;
    // Without its EXTENSION lines, --clean neither drops nor re-creates the extension. The entry
    // for the extension's comment also contains that word and is left out with it.
    for (const QString& line : *contents)
        if (!line.contains(QStringLiteral(" EXTENSION ")))
            items << line;
    QTemporaryFile list;
    // The list is flushed because pg_restore opens it by name while this process still holds it;
    // the file is removed when list goes out of scope, after the tool has ended.
    if (!list.open() || list.write(items.join(u'\n').toUtf8() + '\n') < 0 || !list.flush())
        return refuse(&failure->reason, QStringLiteral("无法写入临时文件"));
    // --clean drops the old tables before making the new ones, and --if-exists keeps a drop from
    // failing in a new database where they are absent, which --exit-on-error would make fatal. In
    // a single transaction, any error rolls everything back and leaves the previous tables in
    // place.
    const ToolResult restored =
        runServerTool(program,
                      {QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                       QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                       QStringLiteral("--no-privileges"), QStringLiteral("--use-list=") + list.fileName(),
                       QStringLiteral("--dbname=") + connectionString(server), archivePath},
                      server);
    if (!restored.ok)
        return refuse(&failure->reason, QStringLiteral("pg_restore 没有完成: ") + restored.message);
    return true;
}

} // namespace qinghe
