#include "data/InstallationKeys.h"

#include "data/IniFile.h"

namespace qinghe {
namespace {

QString section() { return QStringLiteral("keys"); }

// Written in quotes, which a read removes again, so blanks or quotes at either end of a password survive.
QString quoted(const QString& value) { return u'"' + value + u'"'; }

} // namespace

InstallationKeys InstallationKeys::load(const QString& programDir)
{
    const IniFile file(programDir + u'/' + fileName());
    InstallationKeys keys;
    keys.database = file.read(section(), QStringLiteral("database"), keys.database);
    keys.store = file.read(section(), QStringLiteral("store"), keys.store);
    return keys;
}

bool InstallationKeys::save(const QString& programDir) const
{
    IniFile file(programDir + u'/' + fileName());
    file.setFilePermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.writeKeys(section(),
                          {{QStringLiteral("database"), quoted(database)}, {QStringLiteral("store"), quoted(store)}});
}

} // namespace qinghe
