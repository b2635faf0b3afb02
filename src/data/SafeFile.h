#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qinghe {

// Rewriting a file so that a crash or power cut leaves either the old or the new content, never a
// mix: write a temporary file in the same folder, fsync it, rename it over the target, fsync the folder.

// perms empty: a present file keeps its permissions, a new one gets the default (0666 less the umask).
// The temporary file is created owner-only, so a secret is never readable by others on the way.
// On failure the target is unchanged, no temporary file is left, and *error says why.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QFile::Permissions perms = {},
                         QString* error = nullptr);

// For files written by other code (an archive writer): fsyncs tempPath, renames it over finalPath and
// fsyncs the folder. On failure tempPath is removed and finalPath is unchanged.
bool commitTemporaryFile(const QString& tempPath, const QString& finalPath, QString* error = nullptr);

// A name in finalPath's folder that does not exist yet, for the temporary file of finalPath.
QString temporaryPathFor(const QString& finalPath);

// Creates an empty temporary file for finalPath (see temporaryPathFor), for code that writes it
// itself and then calls commitTemporaryFile. It gets the permissions of the file it will replace, or
// those of a plain new file. Empty text when it could not be created.
QString createTemporaryFileFor(const QString& finalPath, QString* error = nullptr);

// Makes the folder's entries (a rename, a new file) durable.
bool syncFolder(const QString& folder, QString* error = nullptr);

} // namespace qinghe
