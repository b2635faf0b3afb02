/*
 * Runs one administration command on a shop's installation folder and returns its exit code: 0 for
 * success, 1 for a failed command, 2 for wrong usage. runAdminTool picks the command by its name
 * and the number of arguments, which is what lets the command functions index their arguments
 * without checking. Commands working on an existing installation first go through
 * takeInstallation, which locks it and settles an interrupted swap, before they read keys or data.
 * Secrets come from files, and files named on the command line are read before the lock is taken,
 * so a bad one leaves the installation untouched.
 */
#include "admin/AdminTool.h"

#include "admin/Installation.h"
#include "admin/Rekey.h"
#include "admin/SecretFile.h"
#include "admin/UserPassword.h"
#include "archive/InstallationBackup.h"
#include "archive/InstallationRestore.h"
#include "data/Compaction.h"
#include "data/InstallationLock.h"
#include "data/Leftovers.h"
#include "data/PasswordHash.h"
#include "data/PasswordRule.h"
#include "data/Progress.h"
#include "data/ShopFolder.h"
#include "data/SwapJournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

#include <unistd.h>

namespace qinghe {

namespace {

// One buffered stream for the whole run, made at first use. Text may sit in it until runAdminTool
// flushes it at the end.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// A long command's progress on the terminal: one line rewritten in place ("\r"), on stderr so that
// what a script reads from stdout stays the same. When stderr is not a terminal (a pipe, a log
// file, cron's mail) nothing at all is written.
class TerminalProgress {
public:
    explicit TerminalProgress(const char* what) : what_(QString::fromUtf8(what)), shown_(::isatty(STDERR_FILENO) == 1)
    {
        clock_.start();
    }
    // Ends an open line when a command returns early; after an explicit close() it writes nothing
    // more, since open_ is false by then.
    ~TerminalProgress() { close(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // A work that failed half-way leaves its line open: its message goes on the next one.
    void close()
    {
        if (open_)
            write("\n");
        open_ = false;
    }

    // Off a terminal an empty sink is returned, so report is never reached. Otherwise the sink
    // holds a pointer to this object, which must outlive the work using it; that is also why
    // copying is disabled.
    ProgressSink sink()
    {
        if (!shown_)
            return {};
        return [this](qint64 done, qint64 total) { report(done, total); };
    }

private:
    void report(qint64 done, qint64 total)
    {
        // A step that leaves the percent unchanged is dropped within 100 ms of the last line,
        // while a new percent is written at once: a second 41% after 30 ms is skipped, 42% is not.
        const int percent = percentDone(done, total);
        const bool end = done >= total;
        // At most ten lines a second, and always the last one.
        if (!end && percent == lastPercent_ && clock_.elapsed() < 100)
            return;
        // A work may report its end more than once; after a line with 100% a further one would
        // start a new line and repeat it.
        if (end && lastPercent_ == 100)
            return;
        clock_.restart();
        lastPercent_ = percent;
        // The percent is padded to three places, so 7% and 100% take the same width and the text
        // after them does not shift.
        write(QStringLiteral("\r%1 %2% %3").arg(what_).arg(percent, 3).arg(progressText(done, total)).toUtf8() +
              "\x1b[K"); // the rest of a longer line before is cleared
        // Remembers whether the cursor still stands on an unfinished line, which close() then has
        // to end.
        open_ = !end;
        if (end)
            write("\n");
    }
    static void write(const QByteArray& bytes)
    {
        // Written straight to stderr and flushed each time, because a line without a newline could
        // otherwise stay in a buffer.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }

    QString what_;
    bool shown_;
    bool open_ = false;
    int lastPercent_ = -1;
    QElapsedTimer clock_;
};

// Returns 2, so a script can tell a mistyped command from one that ran and failed with 1.
int usage()
{
    err() << "用法:\n"
             "  qinghe-admin init DIR [--demo] [--default-keys] [--admin-password-file FILE]  创建新的安装\n"
             "  qinghe-admin check DIR                                         检查三个数据文件\n"
             "  qinghe-admin backup DIR ARCHIVE                                备份 DIR/data 到 ARCHIVE\n"
             "  qinghe-admin restore DIR ARCHIVE [--keys-file OTHER/keys.ini]  从 ARCHIVE 恢复 DIR/data\n"
             "  qinghe-admin compact DIR                                       压缩 DIR/"
          << ShopFolder::relativeDataFile(ShopFolder::databaseName())
          << "\n"
             "  qinghe-admin rekey DIR [--database-key-file F1 --store-key-file F2]  更换安装密码(不给文件则随机生成)\n"
             "  qinghe-admin document DIR qj|yh|pg JOB_NUMBER OUT.pdf             把取机凭证/维修单/派工单写成 PDF\n"
             "  qinghe-admin passwd DIR USER --password-file FILE                  重设账户的密码\n";
    err().flush();
    return 2;
}

// The one line of a secret file; the secret never goes to the screen. A password is held to the
// rule every other place that sets one follows.
enum class SecretKind { Key, Password };
// On failure the reason is already printed and *secret is left as it was, so callers just return
// 1. The password rule applies only to SecretKind::Password; a key is passed on as read.
bool readSecret(const QString& path, QString* secret, SecretKind kind = SecretKind::Key)
{
    const SecretFile::Result read = SecretFile::read(path);
    if (read.outcome != SecretFile::Outcome::Read) {
        err() << SecretFile::message(read.outcome, path) << "\n";
        return false;
    }
    if (kind == SecretKind::Password) {
        if (const auto problem = PasswordRule::check(read.secret); problem != PasswordRule::Problem::None) {
            err() << PasswordRule::message(problem) << " " << path << "\n";
            return false;
        }
    }
    *secret = read.secret;
    return true;
}

// Gives the argument after the first occurrence of the name. A missing option and one standing
// last both give an empty string; `present` tells them apart, true for "init DIR
// --admin-password-file" although no value follows.
QString option(const QStringList& args, const QString& name, bool* present = nullptr)
{
    const int at = args.indexOf(name);
    if (present)
        *present = at >= 0;
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

enum class Leftovers { Remove, Keep };

// Commands that write or copy a shop's data hold the installation for their whole run, so they never
// work under a running program (or another command). `check` keeps leftover temporary files: it only
// looks, apart from finishing an interrupted swap, without which there is no shop to look at.
bool takeInstallation(const QString& dir, InstallationLock* lock, Leftovers leftovers = Leftovers::Remove)
{
    // The lock object is the caller's, so the installation stays held after this function returns,
    // for as long as the command runs.
    if (lock->acquire(dir) == InstallationLock::Outcome::HeldElsewhere) {
        err() << "该安装正在被程序或另一个管理命令使用，请先关闭后再试: " << dir << "\n";
        return false;
    }
    // A restore or rekey cut off by a crash is finished or undone before anything else.
    QString error;
    // Done only under the lock, since recovery itself changes the data. Where there was nothing to
    // recover, no line is printed and the command goes on.
    const SwapJournal::Recovery recovery = SwapJournal::recover(dir, &error);
    if (recovery == SwapJournal::Recovery::Finished)
        out() << "已完成上次被中断的数据替换(恢复或更换密钥)。\n";
    else if (recovery == SwapJournal::Recovery::RolledBack)
        out() << "已撤销上次被中断的数据替换(恢复或更换密钥)，数据保持替换前的样子。\n";
    if (recovery != SwapJournal::Recovery::Failed) {
        // Leftovers are removed only once recovery has succeeded; after a failed one every file
        // stays where it is.
        if (leftovers == Leftovers::Remove)
            removeLeftovers(dir);
        return true;
    }
    err() << "上次被中断的数据替换既无法完成也无法撤销: " << error << "\n";
    return false;
}

int init(const QStringList& args)
{
    InstallationOptions options;
    options.demo = args.contains(QStringLiteral("--demo"));
    options.defaultKeys = args.contains(QStringLiteral("--default-keys"));
    bool fromFile = false;
    const QString passwordFile = option(args, QStringLiteral("--admin-password-file"), &fromFile);
    // A password file that cannot be read or breaks the rule ends the command before anything is
    // created.
    if (fromFile && !readSecret(passwordFile, &options.adminPassword, SecretKind::Password))
        return 1;
    if (!fromFile)
        options.adminPassword = PasswordHash::generate();
    QString error;
    if (!createInstallation(args[1], options, &error)) {
        err() << "创建安装失败: " << error << "\n";
        return 1;
    }
    out() << "已创建安装: " << args[1] << (options.demo ? " (含演示数据)" : "") << "\n";
    // Only a generated password is shown, as nobody could know it otherwise; one from a file is
    // not repeated on the screen.
    if (!fromFile)
        out() << "管理员账户 admin 的初始密码(只显示这一次): " << options.adminPassword << "\n";
    out() << "数据文件和备份只能用本安装的密钥打开，密钥在 " << ShopFolder(args[1]).keysFile()
          << "。\n请另外保存一份 keys.ini，并与备份文件分开存放：没有它，备份无法恢复。\n";
    return 0;
}

int check(const QStringList& args)
{
    InstallationLock lock;
    if (!takeInstallation(args[1], &lock, Leftovers::Keep))
        return 1;
    QString report;
    QStringList warnings;
    // The report goes to stdout for a sound installation and to stderr for an unsound one.
    // Warnings are printed in both cases and do not change the exit code.
    const bool sound = checkInstallation(args[1], &report, &warnings);
    (sound ? out() : err()) << report << "\n";
    for (const QString& warning : warnings)
        out() << "警告: " << warning << "\n";
    return sound ? 0 : 1;
}

int backup(const QStringList& args)
{
    InstallationLock lock;
    if (!takeInstallation(args[1], &lock))
        return 1;
    QString error;
    // Declared after the lock, so it is destroyed first and the progress line is ended while the
    // installation is still held.
    TerminalProgress progress("正在备份");
    if (!backupInstallation(args[1], args[2], &error, progress.sink())) {
        progress.close();
        err() << "备份失败: " << error << "\n";
        return 1;
    }
    out() << "备份成功: " << args[2] << "\n";
    return 0;
}

int restore(const QStringList& args)
{
    std::optional<InstallationKeys> archiveKeys;
    // Five arguments mean that --keys-file was given, as runAdminTool has checked args[3], so
    // args[4] is the path. Otherwise archiveKeys stays empty and the restore gets a null pointer.
    if (args.size() == 5) {
        QString error;
        archiveKeys = InstallationKeys::readFile(args[4], &error);
        if (!archiveKeys) {
            err() << "恢复失败，数据未改动: " << error << "\n";
            return 1;
        }
    }
    InstallationLock lock;
    if (!takeInstallation(args[1], &lock))
        return 1;
    RestoreFailure failure;
    TerminalProgress progress("正在恢复");
    if (!restoreInstallation(args[1], args[2], archiveKeys ? &*archiveKeys : nullptr, &failure, progress.sink())) {
        progress.close();
        err() << "恢复失败，数据未改动: " << failure.reason << "\n";
        // The hint is given only when no key file was named: with one given, advising the same
        // option again would not help.
        if (failure.wrongKeys && !archiveKeys)
            err() << "如果这是另一个安装的备份，请用 --keys-file 指定那个安装的 "
                     "keys.ini，恢复时会把数据改用本安装的密钥。\n";
        return 1;
    }
    out() << "恢复成功: " << ShopFolder(args[1]).dataFolder() << " (被替换的数据保存在 " << ShopFolder::keptCopyName()
          << "/)\n";
    return 0;
}

int compact(const QStringList& args)
{
    InstallationLock lock;
    if (!takeInstallation(args[1], &lock))
        return 1;
    QString error;
    // Loaded after takeInstallation because finishing or undoing an interrupted rekey there can
    // change which keys open the data.
    const std::optional<InstallationKeys> keys = InstallationKeys::load(args[1], &error);
    if (!keys) {
        err() << error << "\n";
        return 1;
    }
    TerminalProgress progress("正在压缩");
    const QString database = ShopFolder(args[1]).databaseFile();
    if (!compactDatabase(database, keys->database, &error, CompactionStep::None, progress.sink())) {
        progress.close();
        err() << "压缩失败，数据库未改动: " << error << "\n";
        return 1;
    }
    out() << "压缩成功: " << database << "\n";
    return 0;
}

int rekey(const QStringList& args)
{
    // Random keys are the starting point and key files replace them. If either file fails to read,
    // the command ends here, so the data is never encrypted with one given and one random key.
    InstallationKeys keys = InstallationKeys::generate();
    if (args.size() > 2 && (!readSecret(option(args, QStringLiteral("--database-key-file")), &keys.database) ||
                            !readSecret(option(args, QStringLiteral("--store-key-file")), &keys.store)))
        return 1;
    InstallationLock lock;
    if (!takeInstallation(args[1], &lock))
        return 1;
    QString error;
    if (!rekeyInstallation(args[1], keys, &error)) {
        err() << "更换密码失败: " << error << "\n";
        return 1;
    }
    // Older archives keep the keys they were made with, hence the reminder to hold on to the old
    // keys.ini as well as the new one.
    out() << "已更换安装密码并重新加密数据文件。请另外保存一份新的 keys.ini，与备份文件分开存放；"
             "以前的备份仍需旧的 keys.ini 才能恢复。\n";
    return 0;
}

int passwd(const QStringList& args)
{
    QString password;
    // The password is held to the same rule as in the account windows, before the installation is
    // locked.
    if (!readSecret(option(args, QStringLiteral("--password-file")), &password, SecretKind::Password))
        return 1;
    InstallationLock lock;
    if (!takeInstallation(args[1], &lock))
        return 1;
    QString error;
    if (setUserPassword(args[1], args[2], password, &error) != SetPasswordOutcome::Set) {
        err() << "重设密码失败: " << error << "\n";
        return 1;
    }
    out() << "已为用户 " << args[2].trimmed() << " 设置新密码。\n";
    return 0;
}

} // namespace

int runAdminTool(const QStringList& arguments)
{
    // Drops the program name, so args[0] is the command and args[1] the folder. "restore DIR
    // ARCHIVE --keys-file F" is then five long. rekey takes either two arguments or at least six,
    // the command and folder plus two options with their values; init takes two or more, its
    // options being free in number.
    const QStringList args = arguments.mid(1);
    int code = 2;
    if (args.size() >= 2 && args[0] == QLatin1String("init"))
        code = init(args);
    else if (args.size() == 2 && args[0] == QLatin1String("check"))
        code = check(args);
    else if (args.size() == 3 && args[0] == QLatin1String("backup"))
        code = backup(args);
    else if ((args.size() == 3 || (args.size() == 5 && args[3] == QLatin1String("--keys-file"))) &&
             args[0] == QLatin1String("restore"))
        code = restore(args);
    else if (args.size() == 2 && args[0] == QLatin1String("compact"))
        code = compact(args);
    else if ((args.size() == 2 || args.size() >= 6) && args[0] == QLatin1String("rekey"))
        code = rekey(args);
    else if (args.size() == 5 && args[0] == QLatin1String("passwd") && args[3] == QLatin1String("--password-file"))
        code = passwd(args);
    else
        code = usage();
    // Both streams are flushed here, so the command's messages are out before the caller gets the
    // exit code, whichever branch ran.
    out().flush();
    err().flush();
    return code;
}

} // namespace qinghe
