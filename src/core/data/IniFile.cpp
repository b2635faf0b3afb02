#include "data/IniFile.h"

#include "data/Gb18030.h"
#include "data/SafeFile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qinghe {
namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

enum class Encoding { Gb18030, Utf8 };

QString decode(const QByteArray& bytes, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? utf8Text(bytes) : fromGb18030(bytes);
}

QByteArray encode(const QString& text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : toGb18030(text);
}

// Work per line is bounded: of a line longer than this only the start is kept for parsing (a name,
// "=" and a value already past the 10239 bytes a read hands out), so a huge value is neither decoded
// nor copied whole.
constexpr qsizetype kMaxParsedBytes = 32 * 1024;
constexpr qint64 kReadChunk = 256 * 1024;

// One line as it stands in the file; lines we do not change are written back byte for byte.
struct Line {
    QByteArray head;        // the line without its break, or only its first kMaxParsedBytes when cut
    QByteArray end;         // "\r\n", "\n", "\r", or empty for a last line without a break
    qint64 offset = 0;      // where the line starts in the file
    qint64 length = 0;      // length of the whole line without its break
    bool quotedEnd = false; // the line's last byte other than a blank is '"'
    bool cut() const { return length > head.size(); }
};

// Bytes before the first CR or LF. memchr keeps a huge line's scan at memory speed; looking in
// windows keeps a file of short lines broken by CR alone from being searched to its end for an LF.
qsizetype lineLength(const char* data, qsizetype size)
{
    constexpr qsizetype kWindow = 4096;
    for (qsizetype start = 0; start < size; start += kWindow) {
        const qsizetype window = std::min(kWindow, size - start);
        const auto* lf = static_cast<const char*>(std::memchr(data + start, '\n', size_t(window)));
        const qsizetype beforeLf = lf ? lf - (data + start) : window;
        if (const auto* cr = static_cast<const char*>(std::memchr(data + start, '\r', size_t(beforeLf))))
            return cr - data;
        if (lf)
            return lf - data;
    }
    return size;
}

// Reads a file line by line in chunks: CR and LF never occur inside a GB18030 or UTF-8 character, so
// the bytes can be split before decoding.
class LineReader {
public:
    explicit LineReader(QIODevice& device) : device_(device) {}

    bool next(Line* line)
    {
        *line = Line{};
        if (!available())
            return false;
        line->offset = bufferOffset_ + pos_;
        char lastNonBlank = 0;
        for (;;) {
            if (!available()) { // the last line, without a break
                line->quotedEnd = lastNonBlank == '"';
                return true;
            }
            const char* data = buffer_.constData() + pos_;
            const qsizetype size = buffer_.size() - pos_;
            const qsizetype n = lineLength(data, size);
            line->head.append(data, std::min(n, kMaxParsedBytes - line->head.size()));
            for (qsizetype j = n; j > 0; --j) {
                if (data[j - 1] != ' ' && data[j - 1] != '\t') {
                    lastNonBlank = data[j - 1];
                    break;
                }
            }
            line->length += n;
            pos_ += n;
            if (n == size)
                continue;
            const char breakByte = buffer_.at(pos_++);
            line->end = QByteArray(1, breakByte);
            if (breakByte == '\r' && available() && buffer_.at(pos_) == '\n') {
                ++pos_;
                line->end += '\n';
            }
            line->quotedEnd = lastNonBlank == '"';
            return true;
        }
    }

    bool failed() const { return failed_; }

private:
    // Whether a byte is left, reading the next chunk when the present one is used up.
    bool available()
    {
        if (pos_ < buffer_.size())
            return true;
        if (failed_ || device_.atEnd())
            return false;
        bufferOffset_ += buffer_.size();
        // A settings file is a few kilobytes: a buffer of its own size spares every read a large one.
        const qint64 chunk = std::clamp<qint64>(device_.size() - device_.pos(), 512, kReadChunk);
        buffer_.resize(chunk);
        const qint64 got = device_.read(buffer_.data(), chunk);
        if (got < 0)
            failed_ = true;
        buffer_.resize(std::max<qint64>(got, 0));
        pos_ = 0;
        return !buffer_.isEmpty();
    }

    QIODevice& device_;
    QByteArray buffer_;
    qint64 bufferOffset_ = 0; // where buffer_ starts in the file
    qsizetype pos_ = 0;
    bool failed_ = false;
};

bool hasNonAscii(const QByteArray& data)
{
    return std::any_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool isValidUtf8(QByteArrayView data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data); // decoding is what sets hasError()
    return !decoder.hasError();
}

// Length of the GB18030 character starting at pos: one byte, two, or four (second byte a digit).
qsizetype gb18030CharacterLength(const QByteArray& b, qsizetype pos)
{
    const auto lead = static_cast<unsigned char>(b.at(pos));
    if (lead < 0x80)
        return 1;
    if (pos + 1 < b.size() && b.at(pos + 1) >= '0' && b.at(pos + 1) <= '9')
        return 4;
    return 2;
}

// How many of the bytes fit in limit without cutting a character.
qsizetype fittingLength(const QByteArray& bytes, qsizetype limit, Encoding encoding)
{
    if (limit >= bytes.size() && encoding == Encoding::Utf8) {
        // The end of a cut line: drop a character whose bytes are not all there.
        qsizetype lead = bytes.size();
        while (lead > 0 && bytes.size() - lead < 3 && (static_cast<unsigned char>(bytes.at(lead - 1)) & 0xC0) == 0x80)
            --lead;
        if (lead == 0)
            return bytes.size();
        const auto c = static_cast<unsigned char>(bytes.at(lead - 1));
        const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return bytes.size() - (lead - 1) >= need ? bytes.size() : lead - 1;
    }
    if (encoding == Encoding::Utf8) {
        qsizetype pos = limit;
        while (pos > 0 && (static_cast<unsigned char>(bytes.at(pos)) & 0xC0) == 0x80)
            --pos; // step back over the continuation bytes of the character that does not fit
        return pos;
    }
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype len = gb18030CharacterLength(bytes, pos);
        if (pos + len > limit)
            break;
        pos += len;
    }
    return pos;
}

// What is parsed of a line: the kept start of a cut line ends on a whole character.
QByteArray parsedBytes(const Line& line, Encoding encoding)
{
    return line.cut() ? line.head.left(fittingLength(line.head, line.head.size(), encoding)) : line.head;
}

// Which encoding a file is read in, from every line's kept start. Chinese text in GBK is practically
// never valid UTF-8, so a valid UTF-8 file with non-ASCII bytes was saved as UTF-8. A plain ASCII
// file is taken as GB18030, the shop's encoding.
class EncodingGuess {
public:
    void add(const Line& line)
    {
        if (!valid_)
            return;
        nonAscii_ = nonAscii_ || hasNonAscii(line.head);
        valid_ = isValidUtf8(parsedBytes(line, Encoding::Utf8));
    }
    bool settled() const { return !valid_; }
    Encoding encoding(IniFile::Encodings allowed) const
    {
        return allowed == IniFile::Encodings::Gb18030OrUtf8 && nonAscii_ && valid_ ? Encoding::Utf8 : Encoding::Gb18030;
    }

private:
    bool nonAscii_ = false;
    bool valid_ = true;
};

// A UTF-8 byte order mark stays apart, so the first line parses and the mark is written back.
QByteArray takeBom(Line* first)
{
    if (!first->head.startsWith(kUtf8Bom))
        return {};
    first->head.remove(0, kUtf8Bom.size());
    first->offset += kUtf8Bom.size();
    first->length -= kUtf8Bom.size();
    return kUtf8Bom;
}

QString trimBlanks(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t'))
        ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t'))
        --e;
    return text.mid(b, e - b).toString();
}

// The value as it goes on its line so that reading gives back exactly that text: a value the read
// would change (blanks at either end, or a pair of quotes around it) is put in one more pair of
// quotes, which the read removes, as the profile functions always did.
QString storedForm(const QString& value, bool alwaysQuoted)
{
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    return alwaysQuoted || quoted || trimBlanks(value) != value ? u'"' + value + u'"' : value;
}

struct Parsed {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;
    QString value; // text after the first "=", untouched
};

Parsed parse(const Line& line, Encoding encoding)
{
    // Decode first: "[", "]" and "=" can be the second byte of a two-byte GB18030 character.
    const QString text = decode(parsedBytes(line, encoding), encoding);
    const QString trimmed = trimBlanks(text);
    Parsed p;
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        p.kind = Parsed::Section;
        p.name = trimBlanks(QStringView(trimmed).mid(1, close < 0 ? -1 : close - 1));
        return p;
    }
    if (trimmed.startsWith(u';'))
        return p;
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq < 0)
        return p;
    p.kind = Parsed::Key;
    p.name = trimBlanks(QStringView(trimmed).left(eq));
    p.value = trimmed.mid(eq + 1);
    return p;
}

// Whether the line is a section header, told from its bytes: its first byte other than a blank is
// always the first byte of a character, so a "[" there is a bracket.
bool looksLikeSection(const Line& line)
{
    for (const char c : line.head) {
        if (c != ' ' && c != '\t')
            return c == '[';
    }
    return false;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The value as the profile functions hand it out: blanks trimmed, one pair of quotes removed, and
// cut to what fits the old 10240-byte buffer (counted in the file's encoding), never in the middle
// of a character. A value read from a cut line has lost its end, closing quote included.
QString valueOf(const QString& raw, const Line& line, Encoding encoding)
{
    QString v = trimBlanks(raw);
    if (line.cut() && v.startsWith(u'"') && line.quotedEnd)
        v = v.mid(1);
    else if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    const QByteArray bytes = encode(v, encoding);
    const qsizetype limit = IniFile::kMaxValueBytes - 1;
    if (bytes.size() <= limit)
        return v;
    return decode(bytes.left(fittingLength(bytes, limit, encoding)), encoding);
}

enum class Opened { Yes, Missing, Unreadable };

// Settings are read only from a regular file: a FIFO or a device put in its place never blocks the
// start nor feeds it endless bytes.
Opened openSettingsFile(QFile* file, const QString& path, QString* reason = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(why));
        return why == ENOENT ? Opened::Missing : Opened::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (reason)
            *reason = QStringLiteral("不是普通文件");
        return Opened::Unreadable;
    }
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file->errorString();
        return Opened::Unreadable;
    }
    return Opened::Yes;
}

bool hasLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)); }

bool rewriteFile(const QString& path, QFile& source, const QByteArray& bom, const std::vector<Line>& lines,
                 QString* error)
{
    // Through a temporary file and a rename, as writeFileAtomically does; the bytes of a line too long
    // to have been kept are copied from the present file, so a huge value costs no memory.
    const QString tempPath = createTemporaryFileFor(path, error);
    if (tempPath.isEmpty())
        return false;
    QFile temp(tempPath);
    const auto fail = [&](const QString& why) {
        *error = QStringLiteral("%1：%2（%3）").arg(why, path, temp.errorString());
        temp.close();
        QFile::remove(tempPath);
        return false;
    };
    // The temporary file is the owner's alone (see createTemporaryFileFor), and so is the file it becomes.
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate) || temp.write(bom) != bom.size())
        return fail(QStringLiteral("无法写入文件"));
    QByteArray chunk;
    for (const Line& line : lines) {
        if (!line.cut()) {
            if (temp.write(line.head) != line.head.size())
                return fail(QStringLiteral("无法写入文件"));
        } else {
            if (!source.seek(line.offset))
                return fail(QStringLiteral("无法读取文件"));
            for (qint64 left = line.length; left > 0;) {
                chunk = source.read(std::min(left, kReadChunk));
                if (chunk.isEmpty())
                    return fail(QStringLiteral("无法读取文件"));
                if (temp.write(chunk) != chunk.size())
                    return fail(QStringLiteral("无法写入文件"));
                left -= chunk.size();
            }
        }
        if (temp.write(line.end) != line.end.size())
            return fail(QStringLiteral("无法写入文件"));
    }
    if (!temp.flush())
        return fail(QStringLiteral("无法写入文件"));
    temp.close();
    return commitTemporaryFile(tempPath, path, error);
}

} // namespace

IniFile::IniFile(QString path, Encodings encodings) : path_(std::move(path)), encodings_(encodings) {}

QString IniFile::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    QFile file;
    if (openSettingsFile(&file, path_) != Opened::Yes)
        return defaultValue;
    return readFrom(file, encodings_, section, key, defaultValue);
}

QString IniFile::readFrom(QIODevice& file, Encodings encodings, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    Encoding encoding = Encoding::Gb18030;
    if (encodings == Encodings::Gb18030OrUtf8) {
        EncodingGuess guess;
        LineReader reader(file);
        Line line;
        while (!guess.settled() && reader.next(&line))
            guess.add(line);
        encoding = guess.encoding(encodings);
        if (!file.seek(0))
            return defaultValue;
    }
    bool inSection = false;
    bool seenSection = false;
    const QString wantedSection = trimBlanks(section);
    const QString wantedKey = trimBlanks(key);
    LineReader reader(file);
    Line line;
    for (bool first = true; reader.next(&line); first = false) {
        if (first && encoding == Encoding::Utf8)
            takeBom(&line);
        // Lines of other sections are not decoded at all.
        if (!inSection && !looksLikeSection(line))
            continue;
        const Parsed p = parse(line, encoding);
        if (p.kind == Parsed::Section) {
            // Only the first section of that name counts, as for writing.
            if (seenSection)
                break;
            inSection = sameName(p.name, wantedSection);
            seenSection = inSection;
        } else if (inSection && p.kind == Parsed::Key && sameName(p.name, wantedKey)) {
            return valueOf(p.value, line, encoding);
        }
    }
    return defaultValue;
}

bool IniFile::write(const QString& section, const QString& key, const QString& value)
{
    return writeKeys(section, {{key, value}});
}

bool IniFile::writeKeys(const QString& section, const std::vector<Entry>& entries)
{
    error_.clear();
    const QString sectionName = trimBlanks(section);
    if (sectionName.isEmpty() || hasLineBreak(sectionName) || sectionName.contains(u']')) {
        error_ = QStringLiteral("节名无效：%1").arg(section);
        return false;
    }
    for (const auto& [key, value] : entries) {
        const QString name = trimBlanks(key);
        if (name.isEmpty() || hasLineBreak(name) || name.contains(u'=') || name.startsWith(u'[') ||
            name.startsWith(u';')) {
            error_ = QStringLiteral("键名无效：%1").arg(key);
            return false;
        }
        if (hasLineBreak(value)) {
            error_ = QStringLiteral("键值不能包含换行：%1").arg(key);
            return false;
        }
    }

    // A present file we cannot read must not be replaced by one holding only our keys.
    std::vector<Line> lines;
    QFile file;
    QString reason;
    const Opened opened = openSettingsFile(&file, path_, &reason);
    if (opened == Opened::Unreadable) {
        error_ = QStringLiteral("无法读取文件：%1（%2）").arg(path_, reason);
        return false;
    }
    if (opened == Opened::Yes) {
        LineReader reader(file);
        Line line;
        while (reader.next(&line))
            lines.push_back(std::move(line));
        if (reader.failed()) {
            error_ = QStringLiteral("无法读取文件：%1（%2）").arg(path_, file.errorString());
            return false;
        }
    }
    // Lines we add or replace are written in the file's own encoding (a new file: GB18030). A UTF-8
    // file comes from a Linux editor: new lines take its own break (LF there), not CR LF.
    EncodingGuess guess;
    for (size_t i = 0; i < lines.size() && !guess.settled(); ++i)
        guess.add(lines[i]);
    const Encoding encoding = guess.encoding(encodings_);
    const QByteArray bom = encoding == Encoding::Utf8 && !lines.empty() ? takeBom(&lines.front()) : QByteArray();
    const QByteArray lineEnd =
        encoding == Encoding::Utf8 && !lines.empty() && !lines.front().end.isEmpty() ? lines.front().end : kLineEnd;

    const auto makeLine = [encoding, &lineEnd](const QString& text) {
        // A new line is never cut: its head is all of it.
        Line line;
        line.head = encode(text, encoding);
        line.length = line.head.size();
        line.offset = -1;
        line.end = lineEnd;
        return line;
    };
    // A line gets a break before anything is put after it.
    const auto terminate = [&lines, &lineEnd](size_t index) {
        if (lines[index].end.isEmpty())
            lines[index].end = lineEnd;
    };

    // Find the first section of that name and where it ends.
    size_t header = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = parse(lines[i], encoding);
        if (p.kind == Parsed::Section && sameName(p.name, sectionName)) {
            header = i;
            break;
        }
    }
    if (header == lines.size()) {
        if (!lines.empty())
            terminate(lines.size() - 1);
        lines.push_back(makeLine(u'[' + sectionName + u']'));
    }

    for (const auto& [key, value] : entries) {
        const QString name = trimBlanks(key);
        size_t lastKey = header;
        bool replaced = false;
        for (size_t i = header + 1; i < lines.size(); ++i) {
            const Parsed p = parse(lines[i], encoding);
            if (p.kind == Parsed::Section)
                break;
            if (p.kind != Parsed::Key)
                continue;
            if (sameName(p.name, name)) {
                // Keep the name as the file spells it and the line's own break.
                const QByteArray end = lines[i].end;
                lines[i] = makeLine(p.name + u'=' + storedForm(value, alwaysQuoted_));
                lines[i].end = end.isEmpty() ? lineEnd : end;
                replaced = true;
                break;
            }
            lastKey = i;
        }
        if (replaced)
            continue;
        terminate(lastKey);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), makeLine(name + u'=' + storedForm(value, alwaysQuoted_)));
    }

    return rewriteFile(path_, file, bom, lines, &error_);
}

} // namespace qinghe
