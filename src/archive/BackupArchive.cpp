/*
 * Packs the data folder into a ZIP archive and puts such an archive back. A backup lists the
 * files, writes them to a temporary file and only then commits that to the requested path. A
 * restore first extracts and checks every entry in a staging folder beside the data folder, then
 * renames the results into place, setting replaced files aside and recording each step so that a
 * failure can be undone in reverse. Files in the data folder that the archive lacks stay, except
 * the -wal and -shm companions of restored files. Errors travel up as a false result with a text.
 */
#include "archive/BackupArchive.h"

#include "data/Gb18030.h"
#include "data/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qinghe {

namespace {

constexpr qint64 kChunk = 1 << 20;
// Bit 11 of a ZIP entry's flags marks its name as UTF-8. It is set when writing non-ASCII names
// and consulted when decoding names on restore.
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr uLong kEncryptedFlag = 1u << 0;

// Returns false in every case, so a caller can report and leave in one statement. A null `error`
// is accepted and the text is dropped.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Looks at the path itself and does not follow a link, so the restore can tell a link from a real
// folder. False covers a missing path and any other lstat failure.
bool lstatPath(const QString& path, struct stat* st) { return ::lstat(native(path).constData(), st) == 0; }

// DOS date and time as ZIP keeps them, clamped to the range the format can hold.
uLong dosDateTime(const QDateTime& when)
{
    QDate d = when.date();
    QTime t = when.time();
    if (!d.isValid() || d.year() < 1980) {
        d = QDate(1980, 1, 1);
        t = QTime(0, 0);
    } else if (d.year() > 2107) {
        d = QDate(2107, 12, 31);
        t = QTime(23, 59, 58);
    }
    // The year since 1980 sits above the month, day, hour, minute and halved seconds. 2024-05-06
    // 13:45:31 packs 44, 5, 6, 13, 45 and 15, so it reads back as 13:45:30. The clamp above keeps
    // the year within its seven bits, 0 to 127.
    return uLong(d.year() - 1980) << 25 | uLong(d.month()) << 21 | uLong(d.day()) << 16 | uLong(t.hour()) << 11 |
           uLong(t.minute()) << 5 | uLong(t.second() / 2);
}

struct SourceFile {
    QString path;
    QString entry; // "sub\x.txt"
};

// On failure the handle is closed but the partial file stays on disk; `backupTo` removes it.
bool writeArchive(const QString& zipPath, const std::vector<SourceFile>& files, QString* error)
{
    zipFile zip = zipOpen64(native(zipPath).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return fail(error, QStringLiteral("无法创建备份文件：%1").arg(zipPath));
    std::vector<char> buffer(kChunk);
    for (const SourceFile& file : files) {
        QFile in(file.path);
        if (!in.open(QIODevice::ReadOnly)) {
            zipClose(zip, nullptr);
            return fail(error, QStringLiteral("无法读取文件：%1").arg(file.path));
        }
        zip_fileinfo info{};
        info.dosDate = dosDateTime(QFileInfo(file.path).lastModified());
        const bool store = file.entry.endsWith(QStringLiteral(".cdb"), Qt::CaseInsensitive);
        const QByteArray name = file.entry.toUtf8();
        // Pure ASCII names have the same bytes in UTF-8 and GBK, so they need no flag. One byte of
        // 0x80 or more sets it.
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
        // 32-bit size fields end at 0xffffffff, and that value itself is the ZIP64 marker, so a
        // file of exactly that size already needs the 64-bit form. This must be settled before the
        // entry is opened.
        const int zip64 = in.size() >= 0xffffffffLL ? 1 : 0;
        int rc = zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                         Z_DEFAULT_STRATEGY, nullptr, 0, 0, ascii ? 0 : kUtf8NameFlag, zip64);
        // A read of 0 ends the loop with `rc` still ZIP_OK, so an empty file gets a valid empty
        // entry. A negative read becomes ZIP_ERRNO, which stops the loop and reaches the failure
        // branch below.
        for (qint64 n = 0; rc == ZIP_OK && (n = in.read(buffer.data(), kChunk)) != 0;)
            rc = n < 0 ? ZIP_ERRNO : zipWriteInFileInZip(zip, buffer.data(), unsigned(n));
        if (rc == ZIP_OK)
            rc = zipCloseFileInZip(zip);
        if (rc != ZIP_OK) {
            zipClose(zip, nullptr);
            return fail(error, QStringLiteral("写入备份文件失败：%1").arg(file.entry));
        }
    }
    // Closing writes the central directory, without which the archive cannot be listed, so its
    // result counts as much as the writes before it.
    if (zipClose(zip, nullptr) != ZIP_OK)
        return fail(error, QStringLiteral("写入备份文件失败：%1").arg(zipPath));
    return true;
}

// ---- restore ----

// ZIP names are UTF-8 when flagged so; unflagged names from Windows are in the shop's code page (GBK).
// A name that is neither gives empty text, which no entry may have.
QString decodeEntryName(const QByteArray& raw, bool utf8Flag)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing into a QString makes the decoder run now; `hasError()` would have nothing to report
    // before that. Unflagged names are tried as UTF-8 first as well, and only fall through to GBK
    // when that fails.
    const QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    if (utf8Flag)
        return {};
    const QString gbk = fromGb18030(raw);
    return gbk.contains(QChar::ReplacementCharacter) ? QString() : gbk;
}

// Splits an entry name into path components that stay inside the data folder. Both "\" and "/"
// separate; absolute names, drive letters, empty, "." and ".." components are refused.
bool splitEntryName(QString name, QStringList* parts, bool* directory)
{
    // "sub\x.txt" gives the parts "sub" and "x.txt"; "sub/" gives "sub" with `directory` set;
    // "a//b" is refused for its empty middle part. The outputs may be filled even when the result
    // is false, so use them only on true.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter() && name.at(0).unicode() < 0x80)
        return false;
    *directory = name.endsWith(QLatin1Char('/'));
    if (*directory)
        name.chop(1);
    *parts = name.split(QLatin1Char('/'));
    for (const QString& part : *parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

struct StagedFile {
    QString relative; // "sub/x.txt"
    QString staged;   // its extracted copy
};

// Closes the archive on every return path of `extractAll`.
struct UnzipHandle {
    unzFile file = nullptr;
    ~UnzipHandle()
    {
        if (file)
            unzClose(file);
    }
};

// Extracts one entry (the current one) to path, checking its size and CRC.
bool extractCurrent(unzFile unz, const unz_file_info64& info, const QString& path, qint64* totalWritten,
                    std::vector<char>& buffer, QString* error)
{
    // NewOnly refuses an existing file, so an entry cannot overwrite one extracted before it.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, QStringLiteral("无法写入临时文件：%1").arg(path));
    if (unzOpenCurrentFile(unz) != UNZ_OK)
        return fail(error, QStringLiteral("备份文件已损坏"));
    ZPOS64_T written = 0;
    for (;;) {
        const int n = unzReadCurrentFile(unz, buffer.data(), unsigned(buffer.size()));
        if (n < 0) {
            unzCloseCurrentFile(unz);
            return fail(error, QStringLiteral("备份文件已损坏"));
        }
        if (n == 0)
            break;
        // The total runs across all entries and counts bytes really unpacked, not the sizes the
        // archive declares. It is checked before the write, so the block that crosses the limit
        // never reaches the disk.
        written += ZPOS64_T(n);
        *totalWritten += n;
        if (*totalWritten > kMaxRestoreBytes) {
            unzCloseCurrentFile(unz);
            return fail(error, QStringLiteral("备份文件解压后过大"));
        }
        if (out.write(buffer.data(), n) != n) {
            unzCloseCurrentFile(unz);
            return fail(error, QStringLiteral("无法写入临时文件：%1").arg(path));
        }
    }
    // minizip checks the CRC only when the whole declared size was read, so the size is checked too.
    const int closed = unzCloseCurrentFile(unz);
    if (closed == UNZ_CRCERROR)
        return fail(error, QStringLiteral("备份文件校验失败"));
    if (closed != UNZ_OK || written != info.uncompressed_size)
        return fail(error, QStringLiteral("备份文件已损坏"));
    // `flush()` empties Qt's buffer and `fsync` then pushes the data to disk. Both come before the
    // later rename, so a file is not moved over an old one with its contents still pending.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return fail(error, QStringLiteral("无法写入临时文件：%1").arg(path));
    return true;
}

// Extracts the whole archive under stageDir after checking every entry.
bool extractAll(const QString& archivePath, const QString& stageDir, std::vector<StagedFile>* files,
                QStringList* folders, QSet<QString>* names, QString* error)
{
    UnzipHandle unz;
    unz.file = unzOpen64(native(archivePath).constData());
    if (!unz.file)
        return fail(error, QStringLiteral("无法打开备份文件：%1").arg(archivePath));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz.file, &global) != UNZ_OK)
        return fail(error, QStringLiteral("备份文件已损坏"));
    if (global.number_entry > ZPOS64_T(kMaxRestoreEntries))
        return fail(error, QStringLiteral("备份文件的条目过多"));

    std::vector<char> buffer(kChunk);
    // A ZIP name length is a 16-bit field, so the longest name, 65535 bytes, still fits with its
    // closing zero.
    std::vector<char> nameBuffer(65536);
    qint64 totalWritten = 0;
    int count = 0;
    int rc = unzGoToFirstFile(unz.file);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(unz.file)) {
        // The count declared in the archive was checked above; this counts the entries actually
        // walked.
        if (++count > kMaxRestoreEntries)
            return fail(error, QStringLiteral("备份文件的条目过多"));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(unz.file, &info, nameBuffer.data(), uLong(nameBuffer.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            return fail(error, QStringLiteral("备份文件已损坏"));
        // Built from the stated length and not up to the first zero byte, so a zero inside the
        // name survives into `raw` and is refused below.
        const QByteArray raw(nameBuffer.data(), qsizetype(std::min<uLong>(info.size_filename, nameBuffer.size() - 1)));
        const QString name = decodeEntryName(raw, info.flag & kUtf8NameFlag);
        QStringList parts;
        bool directory = false;
        if (raw.contains('\0') || !splitEntryName(name, &parts, &directory))
            return fail(error, QStringLiteral("备份文件含有不安全的路径：%1").arg(name));
        // Unix-made entries carry their file type; only plain files and folders are restored.
        if ((info.version >> 8) == 3) {
            // The upper 16 bits of the external attributes hold the Unix mode. A symbolic link
            // with mode 0120777 gives type 0120000 and is refused; 0 means that no type was
            // recorded.
            const uLong type = (info.external_fa >> 16) & 0170000;
            if (type != 0 && type != 0100000 && type != 0040000)
                return fail(error, QStringLiteral("备份文件含有链接或特殊文件：%1").arg(name));
        }
        if (info.flag & kEncryptedFlag)
            return fail(error, QStringLiteral("备份文件含有加密条目：%1").arg(name));
        const QString relative = parts.join(QLatin1Char('/'));
        // Names are compared after splitting, so "sub\x.txt" and "sub/x.txt" count as the same
        // entry, and so do a file "sub" and a folder "sub/".
        if (names->contains(relative))
            return fail(error, QStringLiteral("备份文件含有重名条目：%1").arg(name));
        names->insert(relative);
        if (directory) {
            if (info.uncompressed_size != 0)
                return fail(error, QStringLiteral("备份文件已损坏"));
            // Folder entries are only noted here; `moveInto` creates them, which is how an empty
            // folder comes back.
            folders->append(relative);
            continue;
        }
        const QString staged = stageDir + QLatin1Char('/') + relative;
        // Fails when an earlier entry is a file where this one needs a folder, as with "a"
        // followed by "a/b.txt".
        if (!QDir().mkpath(QFileInfo(staged).absolutePath()))
            return fail(error, QStringLiteral("备份文件的路径相互冲突：%1").arg(name));
        if (!extractCurrent(unz.file, info, staged, &totalWritten, buffer, error))
            return false;
        files->push_back({relative, staged});
    }
    // Only reaching the end of the list is success; the loop also stops when an entry cannot be
    // reached.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return fail(error, QStringLiteral("备份文件已损坏"));
    return true;
}

// What the move into the data folder did, so that a failure part-way can be undone.
struct MoveStep {
    enum Kind { CreatedFolder, MovedAside, MovedIn } kind;
    QString from;
    QString to;
};

void undo(const std::vector<MoveStep>& steps)
{
    // The order must be reversed. Replacing x.txt records the old file moved aside, then the new
    // one moved in; undoing takes the new file out first, which frees the name for the old one.
    // Created folders are removed after the files put in them have left.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->kind == MoveStep::CreatedFolder)
            ::rmdir(native(it->to).constData());
        else
            ::rename(native(it->to).constData(), native(it->from).constData());
    }
}

// Creates the missing folders of relative (a folder path) under dataDir. Existing parts must be real
// folders: a link there could lead outside the data folder.
bool ensureFolders(const QString& dataDir, const QString& relative, std::vector<MoveStep>* steps, QString* error)
{
    QString path = dataDir;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        struct stat st {};
        if (lstatPath(path, &st)) {
            if (!S_ISDIR(st.st_mode))
                return fail(error, QStringLiteral("数据目录中已有同名文件或链接：%1").arg(path));
            continue;
        }
        if (::mkdir(native(path).constData(), 0777) != 0)
            return fail(error, QStringLiteral("无法创建文件夹：%1").arg(path));
        // Only folders made here are recorded. For "a/b/c" with "a" present, the steps are "a/b"
        // and "a/b/c", so an undo leaves "a" alone.
        steps->push_back({MoveStep::CreatedFolder, {}, path});
    }
    return true;
}

bool moveInto(const QString& dataDir, const QString& asideDir, const std::vector<StagedFile>& files,
              const QStringList& folders, const QSet<QString>& names, QStringList* touchedFolders,
              std::vector<MoveStep>* steps, QString* error)
{
    int asideCount = 0;
    auto moveAside = [&](const QString& path) {
        // Files set aside are numbered, so equal names from different folders cannot collide.
        const QString aside = asideDir + QLatin1Char('/') + QString::number(asideCount++);
        if (::rename(native(path).constData(), native(aside).constData()) != 0)
            return fail(error, QStringLiteral("无法替换文件：%1").arg(path));
        steps->push_back({MoveStep::MovedAside, path, aside});
        return true;
    };

    for (const QString& folder : folders) {
        if (!ensureFolders(dataDir, folder, steps, error))
            return false;
    }
    for (const StagedFile& file : files) {
        const QString target = dataDir + QLatin1Char('/') + file.relative;
        const QString parent = QFileInfo(target).absolutePath();
        const qsizetype slash = file.relative.lastIndexOf(QLatin1Char('/'));
        // A top-level file has no slash (-1) and needs no folder beyond the data folder, which
        // `restoreFrom` has already provided.
        if (slash > 0 && !ensureFolders(dataDir, file.relative.left(slash), steps, error))
            return false;
        if (!touchedFolders->contains(parent))
            touchedFolders->append(parent);
        struct stat st {};
        if (lstatPath(target, &st)) {
            // A folder in the way stops the restore. A link is moved aside as a link, and its
            // target is left untouched.
            if (S_ISDIR(st.st_mode))
                return fail(error, QStringLiteral("数据目录中已有同名文件夹：%1").arg(target));
            // A restored file keeps the permissions of the one it replaces.
            if (S_ISREG(st.st_mode))
                ::chmod(native(file.staged).constData(), st.st_mode & 07777);
            if (!moveAside(target))
                return false;
        }
        if (::rename(native(file.staged).constData(), native(target).constData()) != 0)
            return fail(error, QStringLiteral("无法替换文件：%1").arg(target));
        steps->push_back({MoveStep::MovedIn, file.staged, target});
        // The old database's journal would be replayed onto the restored one.
        for (const char* suffix : {"-wal", "-shm"}) {
            const QString companion = target + QLatin1String(suffix);
            // A companion held by the archive has its own turn in this loop and may already be in
            // place; moving it aside here would lose the restored copy.
            if (names.contains(file.relative + QLatin1String(suffix)))
                continue;
            if (lstatPath(companion, &st) && !S_ISDIR(st.st_mode) && !moveAside(companion))
                return false;
        }
    }
    return true;
}

} // namespace

bool backupTo(const QString& dataDir, const QString& archivePath, QString* error)
{
    const QFileInfo dataInfo(dataDir);
    if (dataDir.isEmpty() || !dataInfo.isDir())
        return fail(error, QStringLiteral("数据目录不存在：%1").arg(dataDir));
    const QString target = QFileInfo(archivePath).absoluteFilePath();
    if (archivePath.isEmpty() || QFileInfo(target).isDir())
        return fail(error, QStringLiteral("备份文件路径无效：%1").arg(archivePath));

    const QString temp = createTemporaryFileFor(target);
    if (temp.isEmpty())
        return fail(error, QStringLiteral("无法创建备份文件：%1").arg(archivePath));

    // The archive itself may have been put inside the data folder; it never goes into itself.
    const QString tempCanonical = QFileInfo(temp).canonicalFilePath();
    // This is empty while the target does not exist yet, hence the check for empty in the loop
    // below.
    const QString targetCanonical = QFileInfo(target).canonicalFilePath();
    const QDir root(dataInfo.absoluteFilePath());
    std::vector<SourceFile> files;
    // Only files are listed, hidden ones included, so an empty folder leaves no entry in the
    // archive.
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical == tempCanonical || (!targetCanonical.isEmpty() && canonical == targetCanonical))
            continue;
        files.push_back({path, root.relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('\\'))});
    }
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.entry < b.entry; });

    // The existing backup is not replaced until the new archive is completely written. If either
    // step fails, the temporary file is removed.
    if (!writeArchive(temp, files, error) || !commitTemporaryFile(temp, target, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool restoreFrom(const QString& archivePath, const QString& dataDir, QString* error)
{
    if (dataDir.isEmpty())
        return fail(error, QStringLiteral("数据目录无效"));
    const QString data = QDir(dataDir).absolutePath();
    if (QFileInfo::exists(data) && !QFileInfo(data).isDir())
        return fail(error, QStringLiteral("数据目录无效：%1").arg(dataDir));
    // Staged beside the data folder, so the final moves are renames on one file system.
    QTemporaryDir stage(QFileInfo(data).absolutePath() + QStringLiteral("/.qinghe-restore-XXXXXX"));
    if (!stage.isValid())
        return fail(error, QStringLiteral("无法创建临时文件夹：%1").arg(stage.errorString()));
    // New files wait in "new" and replaced ones go to "old". Both vanish with `stage` when this
    // function returns, so any undo has to run before then.
    const QString extracted = stage.path() + QStringLiteral("/new");
    const QString aside = stage.path() + QStringLiteral("/old");
    if (!QDir().mkpath(extracted) || !QDir().mkpath(aside))
        return fail(error, QStringLiteral("无法创建临时文件夹：%1").arg(stage.path()));

    std::vector<StagedFile> files;
    QStringList folders;
    QSet<QString> names;
    // Nothing in the data folder has been touched up to here, so a bad archive needs no undo.
    if (!extractAll(archivePath, extracted, &files, &folders, &names, error))
        return false;

    std::vector<MoveStep> steps;
    bool createdData = false;
    if (!QFileInfo::exists(data)) {
        if (::mkdir(native(data).constData(), 0777) != 0)
            return fail(error, QStringLiteral("无法创建文件夹：%1").arg(data));
        createdData = true;
    }
    QStringList touchedFolders;
    if (!moveInto(data, aside, files, folders, names, &touchedFolders, &steps, error)) {
        undo(steps);
        // A folder made for this restore is removed again. `rmdir` takes only an empty folder, so
        // this has to follow `undo`.
        if (createdData)
            ::rmdir(native(data).constData());
        return false;
    }
    for (const QString& folder : touchedFolders)
        syncFolder(folder);
    return true;
}

} // namespace qinghe
