#include "admin/AdminTool.h"

#include "admin/Installation.h"
#include "admin/Rekey.h"
#include "admin/ReportCommand.h"
#include "admin/SecretFile.h"
#include "admin/ServerInstallation.h"
#include "admin/ServerMigrationCommand.h"
#include "admin/UserPassword.h"
#include "archive/InstallationBackup.h"
#include "archive/InstallationRestore.h"
#include "archive/ServerBackup.h"
#include "data/Compaction.h"
#include "data/InstallationLock.h"
#include "data/Leftovers.h"
#include "data/PasswordHash.h"
#include "data/PasswordRule.h"
#include "data/Progress.h"
#include "data/ServerCompaction.h"
#include "data/ServerSettings.h"
#include "data/ShopFolder.h"
#include "data/SwapJournal.h"
#include "jobs/JobHistoryCommand.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <numeric>

#include <unistd.h>

namespace qinghe {

namespace {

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

    ProgressSink sink()
    {
        if (!shown_)
            return {};
        return [this](qint64 done, qint64 total) { report(done, total); };
    }

private:
    void report(qint64 done, qint64 total)
    {
        const int percent = percentDone(done, total);
        const bool end = done >= total;
        // At most ten lines a second, and always the last one.
        if (!end && percent == lastPercent_ && clock_.elapsed() < 100)
            return;
        if (end && lastPercent_ == 100)
            return;
        clock_.restart();
        lastPercent_ = percent;
        write(QStringLiteral("\r%1 %2% %3").arg(what_).arg(percent, 3).arg(progressText(done, total)).toUtf8() +
              "\x1b[K"); // the rest of a longer line before is cleared
        open_ = !end;
        if (end)
            write("\n");
    }
    static void write(const QByteArray& bytes)
    {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }

    QString what_;
    bool shown_;
    bool open_ = false;
    int lastPercent_ = -1;
    QElapsedTimer clock_;
};

// The one line of a secret file; the secret never goes to the screen. A password is held to the
// rule every other place that sets one follows.
enum class SecretKind { Key, Password };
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

// What the command line gave one command: its arguments after the command's name, in the order the
// usage names them, and its options as the parser read them.
struct Invocation {
    QStringList arguments;
    const QCommandLineParser& parser;
    const QString& argument(qsizetype i) const { return arguments.at(i); }
    bool isSet(const QString& option) const { return parser.isSet(option); }
    QString value(const QString& option) const { return parser.value(option); }
};

enum class Leftovers { Remove, Keep };

// Commands that write or copy a shop's data hold the installation for their whole run, so they never
// work under a running program (or another command). `check` keeps leftover temporary files: it only
// looks, apart from finishing an interrupted swap, without which there is no shop to look at.
bool takeInstallation(const QString& dir, InstallationLock* lock, Leftovers leftovers = Leftovers::Remove)
{
    // The commands on the shop's files: a server shop keeps no data files, so they are refused plainly
    // instead of reporting files it never had.
    if (ShopFolder(dir).isServerShop()) {
        err() << "该店铺的数据已在数据库服务器上，没有本机的数据文件和安装密钥，这个命令不适用于它: " << dir << "\n";
        return false;
    }
    if (lock->acquire(dir) == InstallationLock::Outcome::HeldElsewhere) {
        err() << "该安装正在被程序或另一个管理命令使用，请先关闭后再试: " << dir << "\n";
        return false;
    }
    // A restore or rekey cut off by a crash is finished or undone before anything else.
    QString error;
    const SwapJournal::Recovery recovery = SwapJournal::recover(dir, &error);
    if (recovery == SwapJournal::Recovery::Finished)
        out() << "已完成上次被中断的数据替换(恢复或更换密钥)。\n";
    else if (recovery == SwapJournal::Recovery::RolledBack)
        out() << "已撤销上次被中断的数据替换(恢复或更换密钥)，数据保持替换前的样子。\n";
    if (recovery != SwapJournal::Recovery::Failed) {
        if (leftovers == Leftovers::Remove)
            removeLeftovers(dir);
        return true;
    }
    err() << "上次被中断的数据替换既无法完成也无法撤销: " << error << "\n";
    return false;
}

int init(const Invocation& call)
{
    const QString& dir = call.argument(0);
    InstallationOptions options;
    options.demo = call.isSet(QStringLiteral("demo"));
    options.defaultKeys = call.isSet(QStringLiteral("default-keys"));
    const bool fromFile = call.isSet(QStringLiteral("admin-password-file"));
    if (fromFile &&
        !readSecret(call.value(QStringLiteral("admin-password-file")), &options.adminPassword, SecretKind::Password))
        return 1;
    if (!fromFile)
        options.adminPassword = PasswordHash::generate();
    QString error;
    if (!createInstallation(dir, options, &error)) {
        err() << "创建安装失败: " << error << "\n";
        return 1;
    }
    out() << "已创建安装: " << dir << (options.demo ? " (含演示数据)" : "") << "\n";
    if (!fromFile)
        out() << "管理员账户 admin 的初始密码(只显示这一次): " << options.adminPassword << "\n";
    out() << "数据文件和备份只能用本安装的密钥打开，密钥在 " << ShopFolder(dir).keysFile()
          << "。\n请另外保存一份 keys.ini，并与备份文件分开存放：没有它，备份无法恢复。\n";
    return 0;
}

// The first password of admin: from the option's file, else generated (and then shown once).
bool adminPassword(const Invocation& call, InstallationOptions* options, bool* fromFile)
{
    *fromFile = call.isSet(QStringLiteral("admin-password-file"));
    if (!*fromFile) {
        options->adminPassword = PasswordHash::generate();
        return true;
    }
    return readSecret(call.value(QStringLiteral("admin-password-file")), &options->adminPassword, SecretKind::Password);
}

int serverInit(const Invocation& call)
{
    const QString& dir = call.argument(0);
    QString error;
    const std::optional<ServerAddress> server = serverAddressFromCommandLine(call.argument(1), &error);
    if (!server) {
        err() << "创建服务器店铺失败: " << error << "\n";
        return 1;
    }
    InstallationOptions options;
    options.demo = call.isSet(QStringLiteral("demo"));
    bool fromFile = false;
    if (!adminPassword(call, &options, &fromFile))
        return 1;
    if (!createServerShop(dir, *server, options, &error)) {
        err() << "创建服务器店铺失败: " << error << "\n";
        return 1;
    }
    out() << "已在服务器 " << server->describe() << " 上创建店铺" << (options.demo ? " (含演示数据)" : "")
          << "，店铺文件夹: " << dir << "\n";
    if (!fromFile)
        out() << "管理员账户 admin 的初始密码(只显示这一次): " << options.adminPassword << "\n";
    out() << "数据库的连接设置(可能含密码)在 " << ShopFolder(dir).serverSettingsFile() << "，只有本人可以读取。\n";
    return 0;
}

int serverJoin(const Invocation& call)
{
    const QString& dir = call.argument(0);
    QString error;
    const std::optional<ServerAddress> server = serverAddressFromCommandLine(call.argument(1), &error);
    if (!server || !joinServerShop(dir, *server, &error)) {
        err() << "加入服务器店铺失败: " << error << "\n";
        return 1;
    }
    out() << "店铺文件夹 " << dir << " 已连接到服务器 " << server->describe() << " 上的店铺。\n";
    return 0;
}

int check(const Invocation& call)
{
    const QString& dir = call.argument(0);
    QString report;
    QStringList warnings;
    // A server shop has no files of its own to lock or swap: the server keeps its data.
    if (ShopFolder(dir).isServerShop()) {
        const bool sound = checkServerShop(dir, &report, &warnings);
        (sound ? out() : err()) << report << "\n";
        for (const QString& warning : warnings)
            out() << "警告: " << warning << "\n";
        return sound ? 0 : 1;
    }
    InstallationLock lock;
    if (!takeInstallation(dir, &lock, Leftovers::Keep))
        return 1;
    const bool sound = checkInstallation(dir, &report, &warnings);
    (sound ? out() : err()) << report << "\n";
    for (const QString& warning : warnings)
        out() << "警告: " << warning << "\n";
    return sound ? 0 : 1;
}

// The server a server shop's folder names; nothing, and why on stderr, when server.ini cannot be used.
std::optional<ServerAddress> shopServer(const QString& dir, const char* failed)
{
    QString error;
    std::optional<ServerAddress> server = ServerSettings::load(ShopFolder(dir).serverSettingsFile(), &error);
    if (!server)
        err() << QString::fromUtf8(failed) << error << "\n";
    return server;
}

int backup(const Invocation& call)
{
    const QString& dir = call.argument(0);
    const QString& archive = call.argument(1);
    // The server's snapshot: counters may go on working, so there is nothing to hold.
    if (ShopFolder(dir).isServerShop()) {
        const std::optional<ServerAddress> server = shopServer(dir, "备份失败: ");
        QString error;
        if (!server || !backupServerShop(dir, *server, archive, &error)) {
            if (server)
                err() << "备份失败: " << error << "\n";
            return 1;
        }
        out() << "备份成功: " << archive << "\n";
        return 0;
    }
    InstallationLock lock;
    if (!takeInstallation(dir, &lock))
        return 1;
    QString error;
    TerminalProgress progress("正在备份");
    if (!backupInstallation(dir, archive, &error, progress.sink())) {
        progress.close();
        err() << "备份失败: " << error << "\n";
        return 1;
    }
    out() << "备份成功: " << archive << "\n";
    return 0;
}

int restore(const Invocation& call)
{
    const QString& dir = call.argument(0);
    const QString& archive = call.argument(1);
    std::optional<InstallationKeys> archiveKeys;
    if (call.isSet(QStringLiteral("keys-file"))) {
        QString error;
        archiveKeys = InstallationKeys::readFile(call.value(QStringLiteral("keys-file")), &error);
        if (!archiveKeys) {
            err() << "恢复失败，数据未改动: " << error << "\n";
            return 1;
        }
    }
    if (ShopFolder(dir).isServerShop()) {
        const std::optional<ServerAddress> server = shopServer(dir, "恢复失败，数据未改动: ");
        ServerRestoreFailure failure;
        if (!server || !restoreServerShop(*server, archive, &failure)) {
            if (server)
                err() << "恢复失败，数据未改动: " << failure.reason << "\n";
            return 1;
        }
        out() << "恢复成功: 服务器上的店铺 " << server->describe() << "\n";
        return 0;
    }
    InstallationLock lock;
    if (!takeInstallation(dir, &lock))
        return 1;
    RestoreFailure failure;
    TerminalProgress progress("正在恢复");
    if (!restoreInstallation(dir, archive, archiveKeys ? &*archiveKeys : nullptr, &failure, progress.sink())) {
        progress.close();
        err() << "恢复失败，数据未改动: " << failure.reason << "\n";
        if (failure.wrongKeys && !archiveKeys)
            err() << "如果这是另一个安装的备份，请用 --keys-file 指定那个安装的 "
                     "keys.ini，恢复时会把数据改用本安装的密钥。\n";
        return 1;
    }
    out() << "恢复成功: " << ShopFolder(dir).dataFolder() << " (被替换的数据保存在 " << ShopFolder::keptCopyName()
          << "/)\n";
    return 0;
}

int compact(const Invocation& call)
{
    const QString& dir = call.argument(0);
    if (ShopFolder(dir).isServerShop()) {
        const std::optional<ServerAddress> server = shopServer(dir, "压缩失败，数据库未改动: ");
        QString error;
        if (!server || !compactServerShop(*server, &error)) {
            if (server)
                err() << "压缩失败，数据库未改动: " << error << "\n";
            return 1;
        }
        out() << "压缩成功: 服务器上的店铺 " << server->describe() << "\n";
        return 0;
    }
    InstallationLock lock;
    if (!takeInstallation(dir, &lock))
        return 1;
    QString error;
    const std::optional<InstallationKeys> keys = InstallationKeys::load(dir, &error);
    if (!keys) {
        err() << error << "\n";
        return 1;
    }
    TerminalProgress progress("正在压缩");
    const QString database = ShopFolder(dir).databaseFile();
    if (!compactDatabase(database, keys->database, &error, CompactionStep::None, progress.sink())) {
        progress.close();
        err() << "压缩失败，数据库未改动: " << error << "\n";
        return 1;
    }
    out() << "压缩成功: " << database << "\n";
    return 0;
}

int rekey(const Invocation& call)
{
    const QString& dir = call.argument(0);
    InstallationKeys keys = InstallationKeys::generate();
    // The usage asks for both files or neither.
    if (call.isSet(QStringLiteral("database-key-file")) &&
        (!readSecret(call.value(QStringLiteral("database-key-file")), &keys.database) ||
         !readSecret(call.value(QStringLiteral("store-key-file")), &keys.store)))
        return 1;
    InstallationLock lock;
    if (!takeInstallation(dir, &lock))
        return 1;
    QString error;
    if (!rekeyInstallation(dir, keys, &error)) {
        err() << "更换密码失败: " << error << "\n";
        return 1;
    }
    out() << "已更换安装密码并重新加密数据文件。请另外保存一份新的 keys.ini，与备份文件分开存放；"
             "以前的备份仍需旧的 keys.ini 才能恢复。\n";
    return 0;
}

int passwd(const Invocation& call)
{
    const QString& dir = call.argument(0);
    const QString& user = call.argument(1);
    QString password;
    if (!readSecret(call.value(QStringLiteral("password-file")), &password, SecretKind::Password))
        return 1;
    // A server shop has no installation to hold: the account's row is written in one statement.
    InstallationLock lock;
    if (!ShopFolder(dir).isServerShop() && !takeInstallation(dir, &lock))
        return 1;
    QString error;
    if (setUserPassword(dir, user, password, &error) != SetPasswordOutcome::Set) {
        err() << "重设密码失败: " << error << "\n";
        return 1;
    }
    out() << "已为用户 " << user.trimmed() << " 设置新密码。\n";
    return 0;
}

// A command that only reads a file shop still settles a swap cut off by a crash first, unless the
// program holds the shop (it settled it when it started). A server shop has no files to swap.
void settleBeforeReading(const QString& dir)
{
    if (ShopFolder(dir).isServerShop())
        return;
    InstallationLock lock;
    if (lock.acquire(dir) == InstallationLock::Outcome::Acquired &&
        SwapJournal::recover(dir, nullptr) != SwapJournal::Recovery::Failed)
        removeLeftovers(dir);
}

int document(const Invocation& call, const DocumentWriter& write)
{
    const QString& dir = call.argument(0);
    if (!write) {
        err() << "这个程序不能写出单据。\n";
        return 1;
    }
    settleBeforeReading(dir);
    out().flush();
    return write(QStringList{QStringLiteral("qinghe-admin"), QStringLiteral("document")} + call.arguments);
}

// An option of a command and how the command needs it.
struct CommandOption {
    enum class Need {
        Optional,
        Required,
        WithNext, // given together with the next option of the command, or neither
    };
    QCommandLineOption option;
    Need need = Need::Optional;
};

// One command of qinghe-admin: its name, its arguments by the names the usage gives them, its options
// and what it does. The parser reads the command line from it, and the usage is made from it.
struct Command {
    QString name;
    QStringList arguments;
    QList<CommandOption> options;
    QString summary;
    std::function<int(const Invocation&)> run;
    // Wrong arguments are answered with this command's usage alone, as the document command always did.
    bool ownUsage = false;
};

QList<Command> commands(const DocumentWriter& writeDocument)
{
    using Need = CommandOption::Need;
    const auto option = [](const char* name, const char* valueName, const char* description) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                                  QString::fromUtf8(valueName));
    };
    const auto flag = [](const char* name, const char* description) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description));
    };
    const QString dir = QStringLiteral("DIR");
    return {
        {QStringLiteral("init"),
         {dir},
         {{flag("demo", "带演示数据")},
          {flag("default-keys", "保留以前各安装共用的密码，用于带着旧文件搬来的店铺（check 会提醒）")},
          {option("admin-password-file", "FILE", "admin 的初始密码在这个文件的第一行（不给出时随机生成并显示一次）")}},
         QStringLiteral("创建新的安装"),
         init},
        {QStringLiteral("server-init"),
         {dir, QStringLiteral("URL")},
         {{flag("demo", "带演示数据")},
          {option("admin-password-file", "FILE", "admin 的初始密码在这个文件的第一行（不给出时随机生成并显示一次）")}},
         QStringLiteral("在服务器的空数据库中创建店铺(密码用 PGPASSWORD 或密码文件)"),
         serverInit},
        {QStringLiteral("server-join"),
         {dir, QStringLiteral("URL")},
         {},
         QStringLiteral("为服务器上的店铺再建一个柜台的文件夹"),
         serverJoin},
        {QStringLiteral("migrate"),
         {dir, QStringLiteral("URL")},
         {},
         QStringLiteral("把文件店铺迁移到服务器的空数据库(密码用 PGPASSWORD 或密码文件)"),
         [](const Invocation& call) {
             InstallationLock lock;
             if (!takeInstallation(call.argument(0), &lock))
                 return 1;
             TerminalProgress progress("正在迁移");
             return runMigrate(call.argument(0), call.argument(1), out(), err(), progress.sink(),
                               [&progress] { progress.close(); });
         }},
        {QStringLiteral("check"), {dir}, {}, QStringLiteral("检查三个数据文件"), check},
        {QStringLiteral("backup"),
         {dir, QStringLiteral("ARCHIVE")},
         {},
         QStringLiteral("备份 DIR/%1 到 ARCHIVE").arg(ShopFolder::dataFolderName()),
         backup},
        {QStringLiteral("restore"),
         {dir, QStringLiteral("ARCHIVE")},
         {{option("keys-file", "OTHER/keys.ini",
                  "备份来自另一个安装时，用那个安装的 keys.ini 打开，并改用本安装的密码")}},
         QStringLiteral("从 ARCHIVE 恢复 DIR/%1").arg(ShopFolder::dataFolderName()),
         restore},
        {QStringLiteral("compact"),
         {dir},
         {},
         QStringLiteral("压缩 DIR/") + ShopFolder::relativeDataFile(ShopFolder::databaseName()),
         compact},
        {QStringLiteral("rekey"),
         {dir},
         {{option("database-key-file", "F1", "新的数据库密码在这个文件的第一行"), Need::WithNext},
          {option("store-key-file", "F2", "新的账户与权限库密码在这个文件的第一行")}},
         QStringLiteral("更换安装密码(不给文件则随机生成)"),
         rekey},
        {QStringLiteral("document"),
         {dir, QStringLiteral("qj|yh|pg"), QStringLiteral("JOB_NUMBER"), QStringLiteral("OUT.pdf")},
         {},
         QStringLiteral("把取机凭证/维修单/派工单写成 PDF"),
         [writeDocument](const Invocation& call) { return document(call, writeDocument); },
         true},
        {QStringLiteral("history"),
         {dir, QStringLiteral("JOB_NUMBER")},
         {},
         QStringLiteral("列出一个业务的记录(谁在何时做了什么)"),
         [](const Invocation& call) { return runJobHistoryCommand(call.argument(0), call.argument(1), out(), err()); }},
        {QStringLiteral("report"),
         {dir, QStringLiteral("money|technicians|appliances|faults|age|parts")},
         {{option("from", "YYYY-MM-DD", "统计期间的第一天"), Need::Required},
          {option("to", "YYYY-MM-DD", "统计期间的最后一天(含)"), Need::Required},
          {option("csv", "FILE", "写成 CSV 文件（不给出时显示在终端）")}},
         QStringLiteral("统计报表：收支、维修人员、品牌与家电、故障与原因、未完成业务、配件"),
         [](const Invocation& call) {
             settleBeforeReading(call.argument(0));
             out().flush();
             return runReportCommand(call.argument(0), call.argument(1), call.value(QStringLiteral("from")),
                                     call.value(QStringLiteral("to")), call.value(QStringLiteral("csv")));
         }},
        {QStringLiteral("passwd"),
         {dir, QStringLiteral("USER")},
         {{option("password-file", "FILE", "新密码在这个文件的第一行"), Need::Required}},
         QStringLiteral("重设账户的密码"),
         passwd},
    };
}

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本说明"));
}

// How many columns a text takes on a terminal: Chinese characters take two.
qsizetype columns(const QString& text)
{
    return std::accumulate(text.begin(), text.end(), qsizetype(0),
                           [](qsizetype sum, QChar c) { return sum + (c.unicode() >= 0x2E80 ? 2 : 1); });
}

QString padded(const QString& text, qsizetype width)
{
    return text + QString(std::max<qsizetype>(width - columns(text), 0), u' ');
}

// "--keys-file OTHER/keys.ini", "-h, --help".
QString spelling(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    return names.join(QStringLiteral(", ")) + (option.valueName().isEmpty() ? QString() : u' ' + option.valueName());
}

// "qinghe-admin rekey DIR [--database-key-file F1 --store-key-file F2]".
QString synopsis(const Command& command)
{
    QStringList words{QStringLiteral("qinghe-admin"), command.name};
    words += command.arguments;
    bool joined = false; // the option before asked for this one with it
    for (const CommandOption& option : command.options) {
        QString word = spelling(option.option);
        if (option.need == CommandOption::Need::WithNext)
            word.prepend(u'[');
        else if (joined)
            word.append(u']');
        else if (option.need == CommandOption::Need::Optional)
            word = u'[' + word + u']';
        words.append(word);
        joined = option.need == CommandOption::Need::WithNext;
    }
    return words.join(u' ');
}

// Every command with its summary, then every option with what it does.
QString usage(const QList<Command>& all)
{
    // A synopsis longer than this goes on with two spaces; the others line up after the longest.
    constexpr qsizetype kSynopsisColumns = 64;
    qsizetype width = 0;
    QList<QCommandLineOption> options;
    for (const Command& command : all) {
        if (const qsizetype w = columns(synopsis(command)); w <= kSynopsisColumns)
            width = std::max(width, w);
        // An option two commands share is described once.
        for (const CommandOption& option : command.options)
            if (std::none_of(options.begin(), options.end(),
                             [&](const QCommandLineOption& o) { return o.names() == option.option.names(); }))
                options.append(option.option);
    }
    options.append(helpOption());
    QString text = QStringLiteral("用法:\n");
    for (const Command& command : all)
        text +=
            QStringLiteral("  ") + padded(synopsis(command), width) + QStringLiteral("  ") + command.summary + u'\n';
    qsizetype optionWidth = 0;
    for (const QCommandLineOption& option : options)
        optionWidth = std::max(optionWidth, columns(spelling(option)));
    text += QStringLiteral("选项:\n");
    for (const QCommandLineOption& option : options)
        text += QStringLiteral("  ") + padded(spelling(option), optionWidth) + QStringLiteral("   ") +
                option.description() + u'\n';
    return text;
}

int wrongArguments(const QString& text)
{
    err() << text;
    err().flush();
    return 2;
}

// Reads the command's part of the command line: false when it is not what the usage says (an
// unknown option, an option twice, a missing or extra argument, an option the command needs missing).
bool readCommandLine(const Command& command, const QStringList& arguments, QCommandLineParser& parser)
{
    // Single-dash words are options by their whole name: "-demo" is "--demo", as -h is --help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const CommandOption& option : command.options)
        parser.addOption(option.option);
    parser.addOption(helpOption());
    if (!parser.parse(arguments) || parser.isSet(QStringLiteral("help")))
        return false;
    if (parser.positionalArguments().size() != 1 + command.arguments.size())
        return false;
    for (qsizetype i = 0; i < command.options.size(); ++i) {
        const QCommandLineOption& option = command.options[i].option;
        if (parser.values(option).size() > 1)
            return false;
        switch (command.options[i].need) {
        case CommandOption::Need::Optional:
            break;
        case CommandOption::Need::Required:
            if (!parser.isSet(option))
                return false;
            break;
        case CommandOption::Need::WithNext:
            if (i + 1 >= command.options.size() || parser.isSet(option) != parser.isSet(command.options[i + 1].option))
                return false;
            break;
        }
    }
    return true;
}

} // namespace

int runAdminTool(const QStringList& arguments, const DocumentWriter& writeDocument)
{
    const QList<Command> all = commands(writeDocument);
    // The command's name comes first, as the usage writes it.
    const QString name = arguments.value(1);
    const auto command = std::find_if(all.begin(), all.end(), [&name](const Command& c) { return c.name == name; });
    if (command == all.end())
        return wrongArguments(usage(all));
    QCommandLineParser parser;
    if (!readCommandLine(*command, arguments, parser))
        return wrongArguments(command->ownUsage ? QStringLiteral("用法: ") + synopsis(*command) + u'\n' : usage(all));
    const int code = command->run({parser.positionalArguments().mid(1), parser});
    out().flush();
    err().flush();
    return code;
}

} // namespace qinghe
