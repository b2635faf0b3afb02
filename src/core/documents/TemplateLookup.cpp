/*
 * Picks a document's template by testing paths on disk, falling back from the shop's own folder to
 * the installed one.
 */
#include "documents/TemplateLookup.h"

#include "data/ShopFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qinghe {

QString installedTemplateFolder()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/qinghe/templates"));
}

QString findTemplate(const QString& shopDir, const QString& fileName, const QString& installedFolder)
{
    // The path is made absolute first, so a relative shopDir counts from the current working
    // directory.
    const QString own = ShopFolder(QDir(shopDir).absolutePath()).templateFile(fileName);
    if (QFileInfo::exists(own) || installedFolder.isEmpty())
        return own;
    const QString installed = QDir(installedFolder).absoluteFilePath(fileName);
    return QFileInfo::exists(installed) ? installed : own;
}

} // namespace qinghe
