/*
 * Backs up and restores the whole installation folder, from the menu or on exit. The work needs
 * the record stores and the shop database closed, so each entry point closes them first, and the
 * menu actions reopen them on every path after that. The menu actions return whether the program
 * can go on, not whether the archive succeeded; exitBackup returns the archive's own result. The
 * path of the last successful menu backup is kept in the backup settings and shared by the dialogs
 * and the exit backup.
 */
#include "shell/BackupActions.h"

#include "archive/InstallationBackup.h"
#include "archive/InstallationRestore.h"
#include "data/IniFile.h"
#include "shell/Program.h"
#include "ui/Prompts.h"
#include "ui/WorkProgress.h"

#include <QDateTime>
#include <QDir>

namespace qinghe {

namespace {

const QString kFilter = QStringLiteral("备份文件(*.bfd)|*.bfd");
const QString kRestoreFilter = QStringLiteral("恢复文件(*.bfd)|*.bfd");

IniFile backupSettings(Program& program) { return IniFile(program.folder().backupSettingsFile()); }

QString dialogFolder(Program& program)
{
    // After a menu backup this entry holds a full file path, so the dialog starts on that file;
    // until something is stored it starts in the backup folder.
    return backupSettings(program).read(QStringLiteral("dizhi"), QStringLiteral("mulu"),
                                        program.folder().backupFolder() + u'/');
}

void closeAll(Program& program)
{
    program.stores().closeAllStores();
    program.database().close();
}

// False means the shop database did not open and the user has already been told, so callers add no
// message of their own.
bool reopenAll(Program& program)
{
    program.openStores();
    if (program.openDatabase())
        return true;
    program.prompts().inform(nullptr,
                             program.openFailureMessage(QStringLiteral("数据库打开失败！数据库可能丢失，请回复数据！")),
                             QStringLiteral("错误"), Prompts::Icon::Error);
    return false;
}

} // namespace

void ensureBackupFolder(Program& program) { ensureBackupFolder(program.folder().root()); }

QString exitArchivePath(Program& program)
{
    // The same entry menuBackup writes: choosing a file there also moves the exit backup to it.
    return backupSettings(program).read(QStringLiteral("dizhi"), QStringLiteral("mulu"),
                                        program.folder().defaultArchive());
}

QString backupLogFile(Program& program) { return program.folder().backupLog(); }

bool menuBackup(Program& program, QWidget* parent)
{
    // A second click while the progress window lets events through starts nothing.
    if (LongWork::busy())
        return true;
    const LongWork work;
    ensureBackupFolder(program);
    // From here on each return must go through reopenAll, a cancelled dialog included, or the
    // windows would be left without their data.
    closeAll(program);
    const QString chosen =
        program.prompts().saveFile(parent, QStringLiteral("数据备份"), dialogFolder(program), kFilter);
    if (chosen.isEmpty())
        return reopenAll(program);
    if (const QString problem = backupTargetProblem(program.folder().root(), chosen); !problem.isEmpty()) {
        program.prompts().inform(parent, problem, QStringLiteral("备份失败"), Prompts::Icon::Warning);
        return reopenAll(program);
    }
    QString error;
    bool archived = false;
    {
        // The inner block ends the progress window before the result message appears.
        WorkProgress progress(parent, QStringLiteral("数据备份"), QStringLiteral("正在备份数据…"));
        archived = archiveAndLog(program.folder().root(), chosen, &error, progress.sink());
    }
    if (archived) {
        IniFile settings = backupSettings(program);
        // Stored only after success, so a failed target does not become the next default.
        settings.write(QStringLiteral("dizhi"), QStringLiteral("mulu"), chosen);
        program.prompts().inform(parent, QStringLiteral("备份成功!"), QStringLiteral("备份成功"));
    } else {
        program.prompts().inform(parent, QStringLiteral("备份失败,!请检查[data]目录下的数据是否存在"),
                                 QStringLiteral("备份失败"));
    }
    return reopenAll(program);
}

bool menuRestore(Program& program, QWidget* parent)
{
    if (LongWork::busy())
        return true;
    const LongWork work;
    // Asked while everything is still open, so a refusal can return without reopening anything.
    if (!program.prompts().ask(parent, QStringLiteral("确定要恢复数据吗？这样做原数据将被覆盖！"),
                               QStringLiteral("信息："), Prompts::Icon::None))
        return true;
    closeAll(program);
    const QString chosen =
        program.prompts().openFile(parent, QStringLiteral("数据恢复"), dialogFolder(program), kRestoreFilter);
    if (chosen.isEmpty())
        return reopenAll(program);
    RestoreFailure failure;
    bool restored = false;
    {
        WorkProgress progress(parent, QStringLiteral("数据恢复"), QStringLiteral("正在恢复数据…"));
        restored = restoreInstallation(program.folder().root(), chosen, nullptr, &failure, progress.sink());
    }
    if (!restored) {
        // The shop's data is as it was; the second line says why.
        program.prompts().inform(parent, QStringLiteral("恢复失败！\n") + failure.reason, QStringLiteral("恢复失败"));
        return reopenAll(program);
    }
    // Reopening comes before the success message, so success is not announced for data that then
    // fails to open.
    if (!reopenAll(program))
        return false;
    program.prompts().inform(parent, QStringLiteral("恢复成功！"), QStringLiteral("恢复成功"));
    return true;
}

// Leaves the stores and the database closed, as the run is ending. False covers two cases: the
// archive failed, or other long work was running, and then nothing was closed.
bool exitBackup(Program& program, const QString& archivePath, QWidget* parent)
{
    if (LongWork::busy())
        return false;
    const LongWork work;
    ensureBackupFolder(program);
    closeAll(program);
    QString error;
    WorkProgress progress(parent, QStringLiteral("数据备份"), QStringLiteral("正在备份数据…"));
    return archiveAndLog(program.folder().root(), archivePath, &error, progress.sink());
}

} // namespace qinghe
