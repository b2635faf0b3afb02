#include "archive/BackupArchive.h"

#include "archive/ArchiveInput.h"

#include "data/Gb18030.h"
#include "data/Progress.h"
#include "data/SafeFile.h"
#include "data/ShopFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qinghe {

namespace {

constexpr qint64 kChunk = 1 << 20;
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr uLong kEncryptedFlag = 1u << 0;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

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
    return uLong(d.year() - 1980) << 25 | uLong(d.month()) << 21 | uLong(d.day()) << 16 | uLong(t.hour()) << 11 |
           uLong(t.minute()) << 5 | uLong(t.second() / 2);
}

struct SourceFile {
    QString path;
    QString entry; // "sub\x.txt"
};

bool writeArchive(const QString& zipPath, const std::vector<SourceFile>& files, ProgressMeter& meter, QString* error)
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
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
        const int zip64 = in.size() >= 0xffffffffLL ? 1 : 0;
        int rc = zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                         Z_DEFAULT_STRATEGY, nullptr, 0, 0, ascii ? 0 : kUtf8NameFlag, zip64);
        for (qint64 n = 0; rc == ZIP_OK && (n = in.read(buffer.data(), kChunk)) != 0;) {
            rc = n < 0 ? ZIP_ERRNO : zipWriteInFileInZip(zip, buffer.data(), unsigned(n));
            if (rc == ZIP_OK)
                meter.advance(n);
        }
        if (rc == ZIP_OK)
            rc = zipCloseFileInZip(zip);
        if (rc != ZIP_OK) {
            zipClose(zip, nullptr);
            return fail(error, QStringLiteral("写入备份文件失败：%1").arg(file.entry));
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        return fail(error, QStringLiteral("写入备份文件失败：%1").arg(zipPath));
    return true;
}

// Every entry stored, the archive under 4 GiB: the layout the ZIP writer above makes for the same files
// (same headers, no data descriptors), the bytes written straight from the mapped file while another
// thread works out their CRC, so the backup costs little more than copying the files.
class StoredArchiveWriter {
public:
    static constexpr qint64 kReadChunk = kChunk; // the meter moves by the megabyte
    static constexpr qint64 kWindow = 16 * kChunk;

    // Whether the files fit the plain layout: below the sizes where ZIP needs its 64-bit records.
    static bool fits(const std::vector<SourceFile>& files)
    {
        qint64 total = 22;
        for (const SourceFile& file : files) {
            if (!file.entry.endsWith(QStringLiteral(".cdb"), Qt::CaseInsensitive))
                return false;
            total += 30 + 46 + 2 * file.entry.toUtf8().size() + QFileInfo(file.path).size();
        }
        return files.size() < 0xffff && total < 0xffffffffLL - kReadChunk;
    }

    bool write(const QString& zipPath, const std::vector<SourceFile>& files, ProgressMeter& meter, QString* error)
    {
        const int out = ::open(native(zipPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0)
            return fail(error, QStringLiteral("无法创建备份文件：%1").arg(zipPath));
        const bool ok = writeAll(out, files, meter, error);
        return ::close(out) == 0 && ok;
    }

private:
    struct Entry {
        QByteArray name;
        uLong flag = 0;
        uLong dosDate = 0;
        uLong crc = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };

    static void put(QByteArray& to, quint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            to += char((value >> (8 * i)) & 0xff);
    }

    // The fields the local and the central header share, from "version needed" to the name's length.
    static QByteArray common(const Entry& e)
    {
        QByteArray bytes;
        put(bytes, 20, 2); // version needed
        put(bytes, quint32(e.flag), 2);
        put(bytes, 0, 2); // stored
        put(bytes, quint32(e.dosDate), 4);
        put(bytes, quint32(e.crc), 4);
        put(bytes, e.size, 4);
        put(bytes, e.size, 4);
        put(bytes, quint32(e.name.size()), 2);
        put(bytes, 0, 2); // no extra field
        return bytes;
    }

    static QByteArray localHeader(const Entry& e)
    {
        QByteArray bytes;
        put(bytes, 0x04034b50, 4);
        return bytes + common(e) + e.name;
    }

    static bool writeAt(int fd, const QByteArray& bytes, qint64 at)
    {
        return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(at)) == bytes.size();
    }

    // Copies one file after its header's place and fills the header in; *at moves past the entry.
    // Writes the file's bytes from `at` on, a mapped window at a time, so they are written without a
    // copy of ours while another thread works out the window's CRC; memory stays at a window or two.
    // The installation is held, so nothing changes the file meanwhile. False on a read or write error.
    static bool copyMapped(int in, qint64 length, int out, qint64 at, uLong* crc, ProgressMeter& meter)
    {
        *crc = crc32(0, nullptr, 0);
        for (qint64 window = 0; window < length; window += kWindow) {
            const qint64 size = std::min(kWindow, length - window);
            void* mapped = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, in, off_t(window));
            if (mapped == MAP_FAILED)
                return false;
            const auto* bytes = static_cast<const char*>(mapped);
            auto part = std::async(std::launch::async, [bytes, size] {
                return crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes), size_t(size));
            });
            bool ok = true;
            for (qint64 done = 0; ok && done < size; done += kReadChunk) {
                const qint64 n = std::min(kReadChunk, size - done);
                ok = writeAt(out, QByteArray::fromRawData(bytes + done, qsizetype(n)), at + window + done);
                if (ok)
                    meter.advance(n);
            }
            *crc = crc32_combine(*crc, part.get(), z_off_t(size));
            ::munmap(mapped, size_t(size));
            if (!ok)
                return false;
        }
        return true;
    }

    // Copies one file after its header's place and fills the header in; *at moves past the entry.
    bool copyEntry(int out, const SourceFile& file, Entry& e, qint64* at, ProgressMeter& meter, QString* error)
    {
        const qint64 dataStart = *at + 30 + e.name.size();
        const int in = ::open(native(file.path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        char probe = 0;
        // A file that says it is empty must read so: one whose size tells nothing (under /proc, say)
        // is not archived as an empty file.
        const bool readable = in >= 0 && ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) &&
                              (st.st_size > 0 || ::pread(in, &probe, 1, 0) == 0);
        const qint64 length = st.st_size;
        uLong crc = 0;
        const bool copied = readable && length <= qint64(0xffffffffLL) - dataStart &&
                            copyMapped(in, length, out, dataStart, &crc, meter);
        if (in >= 0)
            ::close(in);
        if (!readable)
            return fail(error, QStringLiteral("无法读取文件：%1").arg(file.path));
        e.crc = crc;
        e.size = quint32(length);
        e.offset = quint32(*at);
        if (!copied || !writeAt(out, localHeader(e), *at))
            return fail(error, QStringLiteral("写入备份文件失败：%1").arg(file.entry));
        *at = dataStart + length;
        return true;
    }

    bool writeAll(int out, const std::vector<SourceFile>& files, ProgressMeter& meter, QString* error)
    {
        std::vector<Entry> entries;
        qint64 at = 0;
        for (const SourceFile& file : files) {
            Entry e;
            e.name = file.entry.toUtf8();
            const bool ascii = std::all_of(e.name.begin(), e.name.end(), [](char c) { return uchar(c) < 0x80; });
            e.flag = ascii ? 0 : kUtf8NameFlag;
            e.dosDate = dosDateTime(QFileInfo(file.path).lastModified());
            if (!copyEntry(out, file, e, &at, meter, error))
                return false;
            entries.push_back(e);
        }
        QByteArray central;
        for (const Entry& e : entries) {
            put(central, 0x02014b50, 4);
            put(central, 0, 2); // version made by
            central += common(e);
            put(central, 0, 2); // no comment
            put(central, 0, 2); // disk
            put(central, 0, 2); // internal attributes
            put(central, 0, 4); // external attributes
            put(central, e.offset, 4);
            central += e.name;
        }
        QByteArray end;
        put(end, 0x06054b50, 4);
        put(end, 0, 2);
        put(end, 0, 2);
        put(end, quint32(entries.size()), 2);
        put(end, quint32(entries.size()), 2);
        put(end, quint32(central.size()), 4);
        put(end, quint32(at), 4);
        put(end, 0, 2); // no comment
        if (at + central.size() + end.size() > qint64(0xffffffffLL) || !writeAt(out, central + end, at))
            return fail(error, QStringLiteral("写入备份文件失败"));
        return true;
    }
};

// ---- restore ----

} // namespace

// ZIP names are UTF-8 when flagged so; unflagged names from Windows are in the shop's code page (GBK).
// A name that is neither gives empty text, which no entry may have.
QString decodeEntryName(const QByteArray& raw, bool utf8Flag)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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

namespace {

struct StagedFile {
    QString relative; // "sub/x.txt"
    QString staged;   // its extracted copy
};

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
                    std::vector<char>& buffer, ProgressMeter& meter, QString* error)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, QStringLiteral("无法写入临时文件：%1").arg(path));
    if (unzOpenCurrentFile(unz) != UNZ_OK)
        return fail(error, QStringLiteral("备份文件已损坏"));
    // Grown to the largest entry so far, up to a chunk: a damaged archive or a small entry never
    // costs a whole chunk of fresh memory.
    const auto wanted = std::size_t(std::clamp<ZPOS64_T>(info.uncompressed_size, 4096, ZPOS64_T(kChunk)));
    if (buffer.size() < wanted)
        buffer.resize(wanted);
    ZPOS64_T written = 0;
    for (;;) {
        const int n = unzReadCurrentFile(unz, buffer.data(), unsigned(buffer.size()));
        if (n < 0) {
            unzCloseCurrentFile(unz);
            return fail(error, QStringLiteral("备份文件已损坏"));
        }
        if (n == 0)
            break;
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
        meter.reach(*totalWritten);
    }
    // minizip checks the CRC only when the whole declared size was read, so the size is checked too.
    const int closed = unzCloseCurrentFile(unz);
    if (closed == UNZ_CRCERROR)
        return fail(error, QStringLiteral("备份文件校验失败"));
    if (closed != UNZ_OK || written != info.uncompressed_size)
        return fail(error, QStringLiteral("备份文件已损坏"));
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return fail(error, QStringLiteral("无法写入临时文件：%1").arg(path));
    return true;
}

bool openArchive(const QString& archivePath, UnzipHandle* unz, QString* error)
{
    zlib_filefunc64_def input = archiveInputFunctions();
    unz->file = unzOpen2_64(native(archivePath).constData(), &input);
    if (!unz->file)
        return fail(error, QStringLiteral("无法打开备份文件：%1").arg(archivePath));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz->file, &global) != UNZ_OK)
        return fail(error, QStringLiteral("备份文件已损坏"));
    if (global.number_entry > ZPOS64_T(kMaxRestoreEntries))
        return fail(error, QStringLiteral("备份文件的条目过多"));
    return true;
}

// What the archive's directory says of each entry's size, by its name with "/" separators; nothing
// is checked or extracted. Sizes are clamped to the restore's cap, so that a sum cannot overflow.
bool readDeclaredSizes(unzFile unz, QHash<QString, qint64>* sizes)
{
    const std::unique_ptr<char[]> nameBuffer(new char[65536]);
    int count = 0;
    int rc = unzGoToFirstFile(unz);
    for (; rc == UNZ_OK && ++count <= kMaxRestoreEntries; rc = unzGoToNextFile(unz)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(unz, &info, nameBuffer.get(), 65536, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        const QByteArray raw(nameBuffer.get(), qsizetype(std::min<uLong>(info.size_filename, 65535)));
        QString name = decodeEntryName(raw, info.flag & kUtf8NameFlag);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        sizes->insert(name, qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(kMaxRestoreBytes))));
    }
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

// Extracts the whole archive under stageDir after checking every entry; the meter counts the bytes
// written against the sizes the directory declares.
bool extractAll(const QString& archivePath, const QString& stageDir, std::vector<StagedFile>* files,
                QStringList* folders, QSet<QString>* names, const ProgressSink& progress, QString* error)
{
    UnzipHandle unz;
    if (!openArchive(archivePath, &unz, error))
        return false;
    qint64 declared = 0;
    if (progress) {
        QHash<QString, qint64> sizes;
        readDeclaredSizes(unz.file, &sizes); // a damaged directory fails below
        for (const qint64 size : std::as_const(sizes))
            declared = std::min(declared + size, kMaxRestoreBytes);
    }
    ProgressMeter meter(progress, declared);
    meter.reach(0);

    std::vector<char> buffer;
    const std::unique_ptr<char[]> nameBuffer(new char[65536]); // minizip fills what it reports
    qint64 totalWritten = 0;
    int count = 0;
    int rc = unzGoToFirstFile(unz.file);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(unz.file)) {
        if (++count > kMaxRestoreEntries)
            return fail(error, QStringLiteral("备份文件的条目过多"));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(unz.file, &info, nameBuffer.get(), 65536, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, QStringLiteral("备份文件已损坏"));
        const QByteArray raw(nameBuffer.get(), qsizetype(std::min<uLong>(info.size_filename, 65535)));
        const QString name = decodeEntryName(raw, info.flag & kUtf8NameFlag);
        QStringList parts;
        bool directory = false;
        if (raw.contains('\0') || !splitEntryName(name, &parts, &directory))
            return fail(error, QStringLiteral("备份文件含有不安全的路径：%1").arg(name));
        // Unix-made entries carry their file type; only plain files and folders are restored.
        if ((info.version >> 8) == 3) {
            const uLong type = (info.external_fa >> 16) & 0170000;
            if (type != 0 && type != 0100000 && type != 0040000)
                return fail(error, QStringLiteral("备份文件含有链接或特殊文件：%1").arg(name));
        }
        if (info.flag & kEncryptedFlag)
            return fail(error, QStringLiteral("备份文件含有加密条目：%1").arg(name));
        const QString relative = parts.join(QLatin1Char('/'));
        if (names->contains(relative))
            return fail(error, QStringLiteral("备份文件含有重名条目：%1").arg(name));
        names->insert(relative);
        if (directory) {
            if (info.uncompressed_size != 0)
                return fail(error, QStringLiteral("备份文件已损坏"));
            folders->append(relative);
            continue;
        }
        const QString staged = stageDir + QLatin1Char('/') + relative;
        if (!QDir().mkpath(QFileInfo(staged).absolutePath()))
            return fail(error, QStringLiteral("备份文件的路径相互冲突：%1").arg(name));
        if (!extractCurrent(unz.file, info, staged, &totalWritten, buffer, meter, error))
            return false;
        files->push_back({relative, staged});
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return fail(error, QStringLiteral("备份文件已损坏"));
    meter.finish();
    return true;
}

} // namespace

bool backupTo(const QString& dataDir, const QString& archivePath, QString* error, const ProgressSink& progress)
{
    const QFileInfo dataInfo(dataDir);
    if (dataDir.isEmpty() || !dataInfo.isDir())
        return fail(error, QStringLiteral("数据目录不存在：%1").arg(dataDir));
    const QString target = QFileInfo(archivePath).absoluteFilePath();
    if (archivePath.isEmpty() || QFileInfo(target).isDir())
        return fail(error, QStringLiteral("备份文件路径无效：%1").arg(archivePath));

    // Only the shop's three data files: whatever else lies in data/ (copies, notes) is not the shop's data.
    const QDir root(dataInfo.absoluteFilePath());
    const QString targetCanonical = QFileInfo(target).canonicalFilePath();
    for (const QString& name : ShopFolder::dataFileNames()) {
        if (!targetCanonical.isEmpty() && QFileInfo(root.filePath(name)).canonicalFilePath() == targetCanonical)
            return fail(error, QStringLiteral("备份文件不能写在数据文件上：%1").arg(archivePath));
    }
    std::vector<SourceFile> files;
    for (const QString& name : ShopFolder::dataFileNames()) {
        if (QFileInfo(root.filePath(name)).isFile())
            files.push_back({root.filePath(name), name});
        // A log not folded into its file holds committed writes the file lacks: archiving the file
        // alone would lose them (see foldWriteAheadLogs).
        if (QFileInfo(root.filePath(name) + QStringLiteral("-wal")).size() > 0)
            return fail(error, QStringLiteral("%1 还有未并入文件的数据，不能只备份文件本身：%2").arg(name, dataDir));
    }
    if (files.empty() || files.front().entry != ShopFolder::databaseName())
        return fail(error, QStringLiteral("数据目录中没有数据库文件 %1：%2").arg(ShopFolder::databaseName(), dataDir));
    // Nameless until complete: a backup killed half-way leaves no large file behind, wherever it wrote.
    UnnamedFile temp(target);
    if (!temp.create(error))
        return fail(error, QStringLiteral("无法创建备份文件：%1").arg(archivePath));

    // The files are closed and the installation held: their sizes are the work to do.
    qint64 total = 0;
    for (const SourceFile& file : files)
        total += QFileInfo(file.path).size();
    ProgressMeter meter(progress, total);
    meter.reach(0);
    const bool written = StoredArchiveWriter::fits(files)
                             ? StoredArchiveWriter().write(temp.writePath(), files, meter, error)
                             : writeArchive(temp.writePath(), files, meter, error);
    if (!written || !temp.commit(error))
        return false;
    meter.finish();
    return true;
}

bool declaredEntrySizes(const QString& archivePath, QHash<QString, qint64>* sizes)
{
    UnzipHandle unz;
    return openArchive(archivePath, &unz, nullptr) && readDeclaredSizes(unz.file, sizes);
}

bool extractArchive(const QString& archivePath, const QString& stageDir, QStringList* files, QString* error,
                    const ProgressSink& progress)
{
    std::vector<StagedFile> staged;
    QStringList folders;
    QSet<QString> names;
    if (!extractAll(archivePath, stageDir, &staged, &folders, &names, progress, error))
        return false;
    for (const StagedFile& file : staged)
        *files << file.relative;
    return true;
}

} // namespace qinghe
