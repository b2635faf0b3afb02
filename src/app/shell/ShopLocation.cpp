#include "shell/ShopLocation.h"

#include "data/ShopFolder.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace qinghe {

namespace {

const QString kShopName = QStringLiteral("shop");

// The program's options: one list for the parser and for the usage.
QList<QCommandLineOption> programOptions()
{
    return {
        QCommandLineOption(kShopName,
                           QStringLiteral("使用这个文件夹里的店铺（数据、设置、备份和打印模板）；\n"
                                          "文件夹里还没有店铺时，程序会询问是否新建一个"),
                           QStringLiteral("文件夹")),
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本说明")),
    };
}

// What the command line says, as the parser read it.
struct ProgramArguments {
    bool help = false;
    QStringList shops;        // each value given to --shop
    QString unknown;          // the first argument the program does not know, as typed
    bool missingShop = false; // --shop as the last argument, without its folder
};

// The argument, as typed, that holds an option the parser did not know.
QString typedArgument(const QStringList& arguments, const QString& name)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--") + kShopName || argument == QLatin1String("-") + kShopName) {
            ++i; // its folder, whatever it looks like
            continue;
        }
        const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2 : argument.startsWith(u'-') ? 1 : 0;
        if (dashes > 0 && argument.mid(dashes).section(u'=', 0, 0) == name)
            return argument;
    }
    return QLatin1String("--") + name;
}

// Single-dash words are options by their whole name, as Qt's own (-platform, -style): so "-stylesheet"
// never reads as "-s -t -y … -h", and -h, -help and --help all ask for the usage.
ProgramArguments readArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(programOptions());
    const bool parsed = parser.parse(QStringList{QStringLiteral("qinghe")} + arguments);
    ProgramArguments read;
    read.help = parser.isSet(QStringLiteral("help"));
    read.shops = parser.values(kShopName);
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        read.unknown = typedArgument(arguments, unknown.first());
    else if (!parser.positionalArguments().isEmpty())
        read.unknown = parser.positionalArguments().first();
    // Whatever else the parser refused is the only option with a value left without one.
    read.missingShop = !parsed && parser.unknownOptionNames().isEmpty();
    return read;
}

ShopLocation wrong(const QString& what, const QString& userDataDir)
{
    return {ShopLocation::Outcome::BadArguments, {}, what + QStringLiteral("\n\n") + shopUsage(userDataDir)};
}

// How many columns a text takes on a terminal: Chinese characters take two.
qsizetype columns(const QString& text)
{
    return std::accumulate(text.begin(), text.end(), qsizetype(0),
                           [](qsizetype sum, QChar c) { return sum + (c.unicode() >= 0x2E80 ? 2 : 1); });
}

// "-h, --help", "--shop 文件夹": an option as the usage names it.
QString optionSpelling(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString spelling = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        spelling += u' ' + option.valueName();
    return spelling;
}

} // namespace

QString shopUsage(const QString& userDataDir)
{
    const QList<QCommandLineOption> options = programOptions();
    QStringList synopsis{QStringLiteral("qinghe")};
    qsizetype width = 0;
    for (const QCommandLineOption& option : options) {
        if (!option.names().contains(QStringLiteral("help")))
            synopsis.append(u'[' + optionSpelling(option) + u']');
        width = std::max(width, columns(optionSpelling(option)));
    }
    QString usage = QStringLiteral("用法：") + synopsis.join(u' ') + u'\n';
    // Each option's description starts three columns after the longest spelling; its further lines too.
    const QString indent(2 + width + 3, u' ');
    for (const QCommandLineOption& option : options) {
        const QString spelling = optionSpelling(option);
        const QStringList lines = option.description().split(u'\n');
        usage += QStringLiteral("  ") + spelling + QString(width - columns(spelling) + 3, u' ') + lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            usage += indent + lines[i] + u'\n';
    }
    return usage + QStringLiteral("不给出 --shop 时：程序所在的文件夹里有 data 文件夹就用它（便携安装），\n"
                                  "否则使用用户数据文件夹 %1\n")
                       .arg(QDir::toNativeSeparators(userDataDir));
}

bool asksForHelp(const QStringList& arguments) { return readArguments(arguments).help; }

ShopLocation locateShop(const QStringList& arguments, const QString& programDir, const QString& userDataDir)
{
    const ProgramArguments read = readArguments(arguments);
    if (read.help)
        return {ShopLocation::Outcome::Help, {}, shopUsage(userDataDir)};
    if (!read.unknown.isEmpty())
        return wrong(QStringLiteral("无法识别的参数：%1").arg(read.unknown), userDataDir);
    if (read.missingShop)
        return wrong(QStringLiteral("参数 --shop 后面缺少店铺文件夹。"), userDataDir);
    if (read.shops.size() > 1)
        return wrong(QStringLiteral("参数 --shop 只能给出一次。"), userDataDir);

    if (!read.shops.isEmpty()) {
        const QString& given = read.shops.first();
        if (given.isEmpty())
            return wrong(QStringLiteral("参数 --shop 后面缺少店铺文件夹。"), userDataDir);
        const QFileInfo info(given);
        // A missing folder is fine (a new shop may be made there); a file in its place is not.
        if (info.exists() && !info.isDir())
            return wrong(QStringLiteral("%1 不是文件夹。").arg(QDir::toNativeSeparators(given)), userDataDir);
        return {ShopLocation::Outcome::Run, QDir::cleanPath(info.absoluteFilePath()), {}};
    }
    if (holdsShop(programDir))
        return {ShopLocation::Outcome::Run, QDir::cleanPath(QDir(programDir).absolutePath()), {}};
    // Without a home folder there is no user data folder: never fall back on the current folder.
    if (userDataDir.isEmpty())
        return wrong(QStringLiteral("找不到用户的数据文件夹，请用 --shop 指定店铺文件夹。"), userDataDir);
    return {ShopLocation::Outcome::Run, QDir::cleanPath(QDir(userDataDir).absolutePath()), {}};
}

bool holdsShop(const QString& folder)
{
    const ShopFolder shop(folder);
    return QFileInfo(shop.dataFolder()).isDir() || shop.isServerShop();
}

} // namespace qinghe
