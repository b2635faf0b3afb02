/*
 * Turns the command line into the one shop folder a run works on, or into a text to print instead.
 * locateShop reads the arguments from left to right and stops at the first help request or
 * mistake; only a clean command line reaches the choice between the given folder, the program's
 * folder and the user's data folder. Nothing is created here: the folder comes back as a clean
 * absolute path, whether or not it exists.
 */
#include "shell/ShopLocation.h"

#include "data/ShopFolder.h"

#include <QDir>
#include <QFileInfo>

namespace qinghe {

namespace {

const QString kShopOption = QStringLiteral("--shop");

bool isHelp(const QString& argument) { return argument == QLatin1String("-h") || argument == QLatin1String("--help"); }

// Puts the specific complaint above the full usage, so each bad command line also shows the right
// form.
ShopLocation wrong(const QString& what, const QString& userDataDir)
{
    return {ShopLocation::Outcome::BadArguments, {}, what + QStringLiteral("\n\n") + shopUsage(userDataDir)};
}

} // namespace

QString shopUsage(const QString& userDataDir)
{
    return QStringLiteral("用法：qinghe [--shop 文件夹]\n"
                          "  --shop 文件夹   使用这个文件夹里的店铺（数据、设置、备份和打印模板）；\n"
                          "                  文件夹里还没有店铺时，程序会询问是否新建一个\n"
                          "  -h, --help      显示本说明\n"
                          "不给出 --shop 时：程序所在的文件夹里有 data 文件夹就用它（便携安装），\n"
                          "否则使用用户数据文件夹 %1\n")
        .arg(QDir::toNativeSeparators(userDataDir));
}

// Only looks for help and judges nothing else: with "x -h" it answers true, while locateShop stops
// at "x" as an unknown argument.
bool asksForHelp(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Steps over the option's value, so in "--shop -h" the -h is a folder name, as it is in
        // locateShop.
        if (arguments[i] == kShopOption)
            ++i;
        else if (isHelp(arguments[i]))
            return true;
    }
    return false;
}

ShopLocation locateShop(const QStringList& arguments, const QString& programDir, const QString& userDataDir)
{
    QString given;
    bool shopGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (isHelp(argument))
            return {ShopLocation::Outcome::Help, {}, shopUsage(userDataDir)};
        QString value;
        if (argument == kShopOption) {
            if (i + 1 >= arguments.size())
                return wrong(QStringLiteral("参数 --shop 后面缺少店铺文件夹。"), userDataDir);
            // The next argument is taken whatever it looks like, even when it starts with a dash.
            value = arguments[++i];
        } else if (argument.startsWith(kShopOption + QLatin1Char('='))) {
            // The +1 skips the equals sign: "--shop=abc" gives "abc", and "--shop=" gives an empty
            // value, refused below.
            value = argument.mid(kShopOption.size() + 1);
        } else {
            return wrong(QStringLiteral("无法识别的参数：%1").arg(argument), userDataDir);
        }
        // A second --shop is refused even when it names the same folder.
        if (shopGiven)
            return wrong(QStringLiteral("参数 --shop 只能给出一次。"), userDataDir);
        if (value.isEmpty())
            return wrong(QStringLiteral("参数 --shop 后面缺少店铺文件夹。"), userDataDir);
        shopGiven = true;
        given = value;
    }

    if (shopGiven) {
        const QFileInfo info(given);
        // A missing folder is fine (a new shop may be made there); a file in its place is not.
        if (info.exists() && !info.isDir())
            return wrong(QStringLiteral("%1 不是文件夹。").arg(QDir::toNativeSeparators(given)), userDataDir);
        // A relative folder is resolved against the current directory.
        return {ShopLocation::Outcome::Run, QDir::cleanPath(info.absoluteFilePath()), {}};
    }
    if (holdsShop(programDir))
        return {ShopLocation::Outcome::Run, QDir::cleanPath(QDir(programDir).absolutePath()), {}};
    // Without a home folder there is no user data folder: never fall back on the current folder.
    if (userDataDir.isEmpty())
        return wrong(QStringLiteral("找不到用户的数据文件夹，请用 --shop 指定店铺文件夹。"), userDataDir);
    return {ShopLocation::Outcome::Run, QDir::cleanPath(QDir(userDataDir).absolutePath()), {}};
}

// False for a missing data folder and also for a plain file of that name.
bool holdsShop(const QString& folder) { return QFileInfo(ShopFolder(folder).dataFolder()).isDir(); }

} // namespace qinghe
