/*
 * Reads and writes the server address of a shop folder as an ini file, with one table of key names
 * serving both directions. Loading checks the file's kind and permission bits first, then fills
 * the address key by key and insists only on a database name. Saving walks the same table and
 * hands the filled fields to IniFile. Failures are told through the error string, which callers
 * must supply because it is written without a null check.
 */
#include "data/ServerSettings.h"

#include "data/IniFile.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <vector>

namespace qinghe {

namespace {

// The keys of server.ini and the field each one fills.
struct Key {
    const char* name;
    QString ServerAddress::*field;
};
// load() and save() both walk this table, so a key added here is read and written alike.
constexpr Key kKeys[] = {
    {"host", &ServerAddress::host},         {"port", &ServerAddress::port},
    {"database", &ServerAddress::database}, {"user", &ServerAddress::user},
    {"sslmode", &ServerAddress::sslMode},   {"sslrootcert", &ServerAddress::sslRootCert},
    {"password", &ServerAddress::password}, {"passfile", &ServerAddress::passFile},
};

} // namespace

std::optional<ServerAddress> ServerSettings::load(const QString& path, QString* error)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("服务器设置文件 server.ini 丢失或无法读取！");
        return std::nullopt;
    }
    // A single group or other bit is enough to refuse: 0640 leaves 0040 after the mask, 0600
    // leaves nothing.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        *error = QStringLiteral("服务器设置文件 server.ini 其他用户也可以读取，其中可能有数据库密码。"
                                "请先将它的权限改为只有所有者可以读写（chmod 600 server.ini）！");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("服务器设置文件 server.ini 丢失或无法读取！");
        return std::nullopt;
    }
    ServerAddress address;
    for (const Key& key : kKeys) {
        // One open file serves all the lookups, so it is rewound before each of them.
        file.seek(0);
        address.*key.field =
            IniFile::readFrom(file, IniFile::Encodings::Gb18030OrUtf8, kSection, QString::fromLatin1(key.name))
                .trimmed();
    }
    if (address.database.isEmpty()) {
        *error = QStringLiteral("服务器设置文件 server.ini 中没有指定数据库（database）！");
        return std::nullopt;
    }
    return address;
}

bool ServerSettings::save(const QString& path, const ServerAddress& address, QString* error)
{
    std::vector<IniFile::Entry> entries;
    for (const Key& key : kKeys) {
        const QString value = address.*key.field;
        if (!value.isEmpty())
            entries.emplace_back(QString::fromLatin1(key.name), value);
    }
    // A server on another computer always asks for TLS, whatever libpq's default would be.
    if (address.sslMode.isEmpty() && !address.effectiveSslMode().isEmpty())
        entries.emplace_back(QStringLiteral("sslmode"), address.effectiveSslMode());
    IniFile ini(path);
    if (!ini.writeKeys(kSection, entries)) {
        *error = ini.errorText();
        return false;
    }
    return true;
}

// An empty host reads as localhost, and the port is not shown.
QString ServerSettings::caption(const ServerAddress& address)
{
    return (address.host.isEmpty() ? QStringLiteral("localhost") : address.host) + u'/' + address.database;
}

} // namespace qinghe
