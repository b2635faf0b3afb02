/*
 * Makes, reads and writes the two passwords of an installation, kept under [keys] in an INI file.
 * load and save find the keys file from the program folder, then hand over to readFile and
 * saveFile. A read gives both passwords or nothing; generate makes a pair in memory only, which
 * lasts once it is saved.
 */
#include "data/InstallationKeys.h"

#include "data/DataFailure.h"
#include "data/IniFile.h"
#include "data/ShopFolder.h"

#include <QFile>

#include <sodium.h>

namespace qinghe {
namespace {

QString section() { return QStringLiteral("keys"); }

QString randomKey()
{
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    // 24 bytes become 32 characters without padding, 33 with the terminating zero.
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(bytes, sizeof bytes);
    return QString::fromLatin1(text);
}

} // namespace

std::optional<InstallationKeys> InstallationKeys::load(const QString& programDir, QString* error)
{
    QString why;
    std::optional<InstallationKeys> keys = readFile(ShopFolder(programDir).keysFile(), &why);
    if (!keys && error)
        *error = failureMessage(DataFailure::KeysMissing) + u'\n' + why;
    return keys;
}

std::optional<InstallationKeys> InstallationKeys::readFile(const QString& keysFile, QString* error)
{
    // IniFile::read gives the default for a missing file and a missing key alike, so opening the
    // file first tells them apart.
    QFile probe(keysFile);
    if (!probe.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取密钥文件 %1").arg(keysFile);
        return std::nullopt;
    }
    probe.close();
    const IniFile file(keysFile);
    // Starts with the built-in passwords, but a missing key overwrites its one with empty text,
    // which the check below refuses.
    InstallationKeys keys;
    keys.database = file.read(section(), QStringLiteral("database"));
    keys.store = file.read(section(), QStringLiteral("store"));
    if (keys.database.isEmpty() || keys.store.isEmpty()) {
        *error = QStringLiteral("密钥文件 %1 中缺少 [keys] 的 database 或 store").arg(keysFile);
        return std::nullopt;
    }
    return keys;
}

InstallationKeys InstallationKeys::generate() { return {randomKey(), randomKey()}; }

bool InstallationKeys::save(const QString& programDir) const { return saveFile(ShopFolder(programDir).keysFile()); }

bool InstallationKeys::saveFile(const QString& keysFile, QString* error) const
{
    IniFile file(keysFile);
    // In quotes, which a read removes again, so blanks or quotes at either end of a password survive.
    file.setAlwaysQuoted(true);
    const bool ok =
        file.writeKeys(section(), {{QStringLiteral("database"), database}, {QStringLiteral("store"), store}});
    if (!ok && error)
        *error = file.errorText();
    return ok;
}

} // namespace qinghe
