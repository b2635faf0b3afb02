#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace qinghe::testkit {

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray fileBytes(const QString& path);

// Every file, folder and link under root by relative path: files with their bytes, folders as
// "<dir>", links as "<link>" and their target. Two equal snapshots mean nothing under root changed.
QMap<QString, QByteArray> folderSnapshot(const QString& root);

} // namespace qinghe::testkit
