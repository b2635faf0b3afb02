/*
 * Builds a shop's paths by joining fixed names to one cleaned root, and looks at the disk only to
 * find the backup log and to test for server.ini.
 */
#include "data/ShopFolder.h"

#include <QDir>
#include <QFileInfo>

namespace qinghe {

// An empty folder becomes "." because path() puts a "/" after the root: an empty root would turn
// "data" into "/data", at the top of the file system.
ShopFolder::ShopFolder(const QString& folder) : root_(folder.isEmpty() ? QStringLiteral(".") : QDir::cleanPath(folder))
{
}

QString ShopFolder::defaultArchive() const { return backupFolder() + QStringLiteral("/BACK.bfd"); }

QString ShopFolder::backupLog() const
{
    const QString exact = path(backupLogName());
    // Prefer the exact name when the folder happens to hold several spellings.
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = QDir(root_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(backupLogName(), Qt::CaseInsensitive) == 0)
            return path(entry);
    }
    return exact;
}

QStringList ShopFolder::relativeDataFiles()
{
    QStringList files;
    for (const QString& name : dataFileNames())
        files << relativeDataFile(name);
    return files;
}

QStringList ShopFolder::templateNames()
{
    return {templateName(QStringLiteral("qj")), templateName(QStringLiteral("yh")), templateName(QStringLiteral("pg"))};
}

bool ShopFolder::isTemplateName(const QString& name)
{
    // The empty document name gives the bare ending ".grd", so "QJ.GRD" passes.
    return name.endsWith(templateName(QString()), Qt::CaseInsensitive);
}

bool ShopFolder::isServerShop() const { return QFileInfo::exists(serverSettingsFile()); }

} // namespace qinghe
