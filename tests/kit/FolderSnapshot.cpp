/*
 * Turns a folder tree into a sorted map of relative path to content, so that a test can compare
 * its state before and after some work with a plain ==.
 */
#include "kit/FolderSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qinghe::testkit {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QMap<QString, QByteArray> folderSnapshot(const QString& root)
{
    QMap<QString, QByteArray> result;
    // System also lists links whose target is gone; linked folders are not descended into.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(root).relativeFilePath(path);
        // Links are tested first because isDir() follows a link and would report its target.
        if (info.isSymLink())
            result.insert(relative, "<link>" + info.symLinkTarget().toUtf8());
        else
            result.insert(relative, info.isDir() ? QByteArray("<dir>") : fileBytes(path));
    }
    return result;
}

} // namespace qinghe::testkit
