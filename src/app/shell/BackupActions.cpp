#include "shell/BackupActions.h"

#include "archive/InstallationBackup.h"
#include "archive/InstallationRestore.h"
#include "archive/ServerBackup.h"
#include "data/IniFile.h"
#include "data/ShopSession.h"
#include "shell/Program.h"
#include "ui/Prompts.h"
#include "ui/WorkProgress.h"

#include <functional>
#include <optional>

namespace qinghe {

namespace {

const QString kFilter = QStringLiteral("备份文件(*.bfd)|*.bfd");
const QString kRestoreFilter = QStringLiteral("恢复文件(*.bfd)|*.bfd");

IniFile backupSettings(Program& program) { return IniFile(program.folder().backupSettingsFile()); }

QString dialogFolder(Program& program)
{
    return backupSettings(program).read(QStringLiteral("dizhi"), QStringLiteral("mulu"),
                                        program.folder().backupFolder() + u'/');
}

// The work runs with the stores and the database closed; they open again after it. False, once the
// user has been told, when the database did not.
bool withDataClosed(Program& program, const std::function<void()>& work)
{
    program.pauseServerChanges();
    const bool reopened = program.shop().whileClosed(ShopSession::Closing::Everything, work);
    program.resumeServerChanges();
    if (reopened)
        return true;
    program.informDatabaseNotOpened();
    return false;
}

// The server a server shop works on, as its last opening read it; nothing for a file shop.
std::optional<ServerAddress> shopServer(Program& program)
{
    return program.folder().isServerShop() ? program.shop().server() : std::nullopt;
}

// The archive and its line in the log, on the worker thread: paths in, success out. A server shop's
// archive is the server's own dump of its database.
bool archive(const QString& shop, const std::optional<ServerAddress>& server, const QString& archivePath,
             const ProgressSink& sink)
{
    QString error; // the windows say a failure in their own words
    return server ? backupServerShop(shop, *server, archivePath, &error)
                  : archiveAndLog(shop, archivePath, &error, sink);
}

std::optional<RestoreFailure> restore(const QString& shop, const std::optional<ServerAddress>& server,
                                      const QString& archivePath, const ProgressSink& sink)
{
    RestoreFailure why;
    if (server) {
        ServerRestoreFailure failure;
        if (restoreServerShop(*server, archivePath, &failure))
            return std::nullopt;
        why.reason = failure.reason;
        return why;
    }
    if (restoreInstallation(shop, archivePath, nullptr, &why, sink))
        return std::nullopt;
    return why;
}

} // namespace

void ensureBackupFolder(Program& program) { ensureBackupFolder(program.folder().root()); }

QString exitArchivePath(Program& program)
{
    return backupSettings(program).read(QStringLiteral("dizhi"), QStringLiteral("mulu"),
                                        program.folder().defaultArchive());
}

QString backupLogFile(Program& program) { return program.folder().backupLog(); }

bool menuBackup(Program& program, QWidget* parent)
{
    // A second click while a backup, restore or compaction runs starts nothing.
    if (WorkProgress::underWay())
        return true;
    ensureBackupFolder(program);
    const QString shop = program.folder().root();
    const std::optional<ServerAddress> server = shopServer(program);
    return withDataClosed(program, [&] {
        const QString chosen =
            program.prompts().saveFile(parent, QStringLiteral("数据备份"), dialogFolder(program), kFilter);
        if (chosen.isEmpty())
            return;
        if (const QString problem = backupTargetProblem(shop, chosen); !problem.isEmpty()) {
            program.prompts().inform(parent, problem, QStringLiteral("备份失败"), Prompts::Icon::Warning);
            return;
        }
        bool archived = false;
        {
            WorkProgress progress(parent, QStringLiteral("数据备份"), QStringLiteral("正在备份数据…"));
            archived = progress.run(
                [shop, server, chosen](const ProgressSink& sink) { return archive(shop, server, chosen, sink); });
        }
        if (archived) {
            IniFile settings = backupSettings(program);
            settings.write(QStringLiteral("dizhi"), QStringLiteral("mulu"), chosen);
            program.prompts().inform(parent, QStringLiteral("备份成功!"), QStringLiteral("备份成功"));
        } else {
            program.prompts().inform(parent, QStringLiteral("备份失败,!请检查[data]目录下的数据是否存在"),
                                     QStringLiteral("备份失败"));
        }
    });
}

bool menuRestore(Program& program, QWidget* parent)
{
    if (WorkProgress::underWay())
        return true;
    if (!program.prompts().ask(parent, QStringLiteral("确定要恢复数据吗？这样做原数据将被覆盖！"),
                               QStringLiteral("信息："), Prompts::Icon::None))
        return true;
    bool restored = false;
    const QString shop = program.folder().root();
    const std::optional<ServerAddress> server = shopServer(program);
    const bool reopened = withDataClosed(program, [&] {
        const QString chosen =
            program.prompts().openFile(parent, QStringLiteral("数据恢复"), dialogFolder(program), kRestoreFilter);
        if (chosen.isEmpty())
            return;
        std::optional<RestoreFailure> failure;
        {
            WorkProgress progress(parent, QStringLiteral("数据恢复"), QStringLiteral("正在恢复数据…"));
            failure = progress.run(
                [shop, server, chosen](const ProgressSink& sink) { return restore(shop, server, chosen, sink); });
        }
        restored = !failure;
        // The shop's data is as it was; the second line says why.
        if (failure)
            program.prompts().inform(parent, QStringLiteral("恢复失败！\n") + failure->reason,
                                     QStringLiteral("恢复失败"));
    });
    if (!reopened)
        return false;
    if (restored)
        program.prompts().inform(parent, QStringLiteral("恢复成功！"), QStringLiteral("恢复成功"));
    return true;
}

bool exitBackup(Program& program, const QString& archivePath, QWidget* parent)
{
    if (WorkProgress::underWay())
        return false;
    ensureBackupFolder(program);
    const std::optional<ServerAddress> server = shopServer(program);
    program.shop().close();
    const QString shop = program.folder().root();
    WorkProgress progress(parent, QStringLiteral("数据备份"), QStringLiteral("正在备份数据…"));
    return progress.run(
        [shop, server, archivePath](const ProgressSink& sink) { return archive(shop, server, archivePath, sink); });
}

} // namespace qinghe
