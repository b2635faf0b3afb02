#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

namespace qinghe::testkit {

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray fileBytes(const QString& path);

// Writes the file whole (making its folder), failing the running test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

// Every file, folder and link under root by relative path: files with their bytes, folders as
// "<dir>", links as "<link>" and their target. Two equal snapshots mean nothing under root changed.
QMap<QString, QByteArray> folderSnapshot(const QString& root);

// One entry of an archive a test makes, its name taken as it is (hostile names included).
struct ZipEntry {
    QByteArray name;
    QByteArray data;
    unsigned long versionMadeBy = 0;
    unsigned long externalAttributes = 0;
    bool stored = false; // kept as it is rather than deflated
};

// An archive with exactly the given entries, failing the running test when it cannot be written.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries);

} // namespace qinghe::testkit
