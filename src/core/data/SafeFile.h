#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qinghe {

// Rewriting a file so that a crash or power cut leaves either the old or the new content, never a
// mix: write a temporary file in the same folder, fsync it, rename it over the target, fsync the folder.

// Every file written here holds the shop's or its customers' data, so it is the owner's alone (0600)
// whatever the umask and whatever mode a replaced file had; perms, when given, is used instead.
// The temporary file is owner-only before the first byte goes in, so a secret is never readable by
// others on the way. On failure the target is unchanged, no temporary file is left, and *error says why.
// A target that is a symbolic link is written where the link points, as QSaveFile does.
//
// The write is QSaveFile's: on Linux its temporary file has no name until the rename (a kill leaves
// nothing), and its commit renames; we add the fsync whose failure fails the write (QSaveFile's own
// sync ignores errors) and the sync of the folder after the rename. On a file system that cannot
// make a file without a name, QSaveFile would name one under the umask before its mode can be set,
// and QSaveFile refuses to replace a read-only file: there the write goes through a temporary file of
// ours (temporaryPathFor), owner-only from the start.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QFile::Permissions perms = {},
                         QString* error = nullptr);

// For files written by other code (an archive writer): fsyncs tempPath, renames it over finalPath and
// fsyncs the folder. On failure tempPath is removed and finalPath is unchanged.
bool commitTemporaryFile(const QString& tempPath, const QString& finalPath, QString* error = nullptr);

// A name in finalPath's folder that does not exist yet, for the temporary file of finalPath.
QString temporaryPathFor(const QString& finalPath);

// Creates an empty temporary file for finalPath (see temporaryPathFor), for code that writes it
// itself and then calls commitTemporaryFile. Like every file written here it is the owner's alone
// (0600), whatever the umask or the replaced file's mode. Empty text when it could not be created.
QString createTemporaryFileFor(const QString& finalPath, QString* error = nullptr);

// A file being written for finalPath that has no name in its folder until it is committed, so that a
// kill or power cut on the way leaves nothing behind (a large archive in a folder nobody tidies).
// Where the file system cannot make such a file, a named temporary file (temporaryPathFor) stands in.
// What an earlier run for the same target left under a temporary name (cut off by a kill) is removed
// first. Owner-only (0600) either way.
class UnnamedFile {
public:
    explicit UnnamedFile(QString finalPath) : finalPath_(std::move(finalPath)) {}
    ~UnnamedFile();
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    bool create(QString* error = nullptr);
    // A path under which other code (an archive writer) opens the file for writing.
    QString writePath() const { return writePath_; }
    // Syncs the written file, gives it finalPath's name through a rename and syncs the folder.
    bool commit(QString* error = nullptr);

private:
    QString finalPath_;
    QString writePath_;
    int fd_ = -1;   // the unnamed file, when the file system makes one
    QString named_; // the stand-in, otherwise
};

// Removes what an earlier write of finalPath cut off by a kill left beside it: files named as
// temporaryPathFor(finalPath) names them. The number removed.
int removeTemporaryFilesOf(const QString& finalPath);

// Removes what an earlier writeFileAtomically() of finalPath cut off by a kill may have left beside
// it: a temporary file of ours (temporaryPathFor), or the copy QSaveFile names "<name>.XXXXXX" (six
// letters) for the moment between linking its file into the folder and renaming it over an existing
// target. Only for files that writeFileAtomically() alone writes: a user's "<name>.backup" beside
// any other file would look the same. The number removed.
int removeAtomicWriteLeftoversOf(const QString& finalPath);

// Makes the folder's entries (a rename, a new file) durable.
bool syncFolder(const QString& folder, QString* error = nullptr);

} // namespace qinghe
