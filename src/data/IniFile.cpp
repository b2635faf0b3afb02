#include "data/IniFile.h"

#include "data/Gb18030.h"
#include "data/SafeFile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace qinghe {
namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

enum class Encoding { Gb18030, Utf8 };

QString decode(const QByteArray& bytes, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : fromGb18030(bytes);
}

QByteArray encode(const QString& text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : toGb18030(text);
}

// One line as it stands in the file; lines we do not change are written back byte for byte.
struct Line {
    QByteArray bytes;
    QByteArray end; // "\r\n", "\n", "\r", or empty for a last line without a break
};

std::vector<Line> splitLines(const QByteArray& data)
{
    // CR and LF never occur inside a GB18030 or UTF-8 character, so the bytes can be split before decoding.
    std::vector<Line> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n')
            continue;
        const qsizetype endLength = (c == '\r' && i + 1 < n && data.at(i + 1) == '\n') ? 2 : 1;
        lines.push_back({data.mid(start, i - start), data.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < n)
        lines.push_back({data.mid(start), {}});
    return lines;
}

bool hasNonAscii(const QByteArray& data)
{
    return std::any_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool isValidUtf8(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data); // decoding is what sets hasError()
    return !decoder.hasError();
}

// A file as its lines, in the encoding it was found in. A UTF-8 byte order mark stays apart, so the
// first line parses and the mark is written back.
struct Content {
    Encoding encoding = Encoding::Gb18030;
    QByteArray bom;
    std::vector<Line> lines;
};

Content contentOf(const QByteArray& data, IniFile::Encodings encodings)
{
    // Chinese text in GBK is practically never valid UTF-8, so a valid UTF-8 file with non-ASCII
    // bytes was saved as UTF-8. A plain ASCII file is taken as GB18030, the shop's encoding.
    Content content;
    if (encodings == IniFile::Encodings::Gb18030OrUtf8 && hasNonAscii(data) && isValidUtf8(data)) {
        content.encoding = Encoding::Utf8;
        if (data.startsWith(kUtf8Bom)) {
            content.bom = kUtf8Bom;
            content.lines = splitLines(data.mid(kUtf8Bom.size()));
            return content;
        }
    }
    content.lines = splitLines(data);
    return content;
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

struct Parsed {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;
    QString value; // text after the first "=", untouched
};

Parsed parse(const QByteArray& bytes, Encoding encoding)
{
    // Decode first: "[", "]" and "=" can be the second byte of a two-byte GB18030 character.
    const QString text = decode(bytes, encoding);
    const QString line = trimBlanks(text);
    Parsed p;
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        p.kind = Parsed::Section;
        p.name = trimBlanks(QStringView(line).mid(1, close < 0 ? -1 : close - 1));
        return p;
    }
    if (line.startsWith(u';'))
        return p;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return p;
    p.kind = Parsed::Key;
    p.name = trimBlanks(QStringView(line).left(eq));
    p.value = line.mid(eq + 1);
    return p;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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

// The value as the profile functions hand it out: blanks trimmed, one pair of quotes removed, and
// cut to what fits the old 10240-byte buffer (counted in the file's encoding), never in the middle
// of a character.
QString valueOf(const QString& raw, Encoding encoding)
{
    QString v = trimBlanks(raw);
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    const QByteArray bytes = encode(v, encoding);
    const qsizetype limit = IniFile::kMaxValueBytes - 1;
    if (bytes.size() <= limit)
        return v;
    return decode(bytes.left(fittingLength(bytes, limit, encoding)), encoding);
}

bool hasLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)); }

} // namespace

IniFile::IniFile(QString path, Encodings encodings) : path_(std::move(path)), encodings_(encodings) {}

QString IniFile::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const Content content = contentOf(file.readAll(), encodings_);
    bool inSection = false;
    bool seenSection = false;
    const QString wantedSection = trimBlanks(section);
    const QString wantedKey = trimBlanks(key);
    for (const Line& line : content.lines) {
        const Parsed p = parse(line.bytes, content.encoding);
        if (p.kind == Parsed::Section) {
            // Only the first section of that name counts, as for writing.
            if (seenSection)
                break;
            inSection = sameName(p.name, wantedSection);
            seenSection = inSection;
        } else if (inSection && p.kind == Parsed::Key && sameName(p.name, wantedKey)) {
            return valueOf(p.value, content.encoding);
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
    QByteArray data;
    QFile file(path_);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("无法读取文件：%1（%2）").arg(path_, file.errorString());
            return false;
        }
        data = file.readAll();
        file.close();
    }
    // Lines we add or replace are written in the file's own encoding (a new file: GB18030). A UTF-8
    // file comes from a Linux editor: new lines take its own break (LF there), not CR LF.
    Content content = contentOf(data, encodings_);
    std::vector<Line>& lines = content.lines;
    const Encoding encoding = content.encoding;
    const QByteArray lineEnd =
        encoding == Encoding::Utf8 && !lines.empty() && !lines.front().end.isEmpty() ? lines.front().end : kLineEnd;

    const auto makeLine = [encoding, &lineEnd](const QString& name, const QString& value) {
        return Line{encode(name + u'=' + value, encoding), lineEnd};
    };
    // A line gets a break before anything is put after it.
    const auto terminate = [&lines, &lineEnd](size_t index) {
        if (lines[index].end.isEmpty())
            lines[index].end = lineEnd;
    };

    // Find the first section of that name and where it ends.
    size_t header = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = parse(lines[i].bytes, encoding);
        if (p.kind == Parsed::Section && sameName(p.name, sectionName)) {
            header = i;
            break;
        }
    }
    if (header == lines.size()) {
        if (!lines.empty())
            terminate(lines.size() - 1);
        lines.push_back({encode(u'[' + sectionName + u']', encoding), lineEnd});
    }

    for (const auto& [key, value] : entries) {
        const QString name = trimBlanks(key);
        size_t lastKey = header;
        bool replaced = false;
        for (size_t i = header + 1; i < lines.size(); ++i) {
            const Parsed p = parse(lines[i].bytes, encoding);
            if (p.kind == Parsed::Section)
                break;
            if (p.kind != Parsed::Key)
                continue;
            if (sameName(p.name, name)) {
                // Keep the name as the file spells it and the line's own break.
                const QByteArray end = lines[i].end;
                lines[i] = makeLine(p.name, value);
                lines[i].end = end.isEmpty() ? lineEnd : end;
                replaced = true;
                break;
            }
            lastKey = i;
        }
        if (replaced)
            continue;
        terminate(lastKey);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), makeLine(name, value));
    }

    QByteArray out = content.bom;
    for (const Line& line : lines)
        out += line.bytes + line.end;
    if (!writeFileAtomically(path_, out, perms_, &error_))
        return false;
    return true;
}

} // namespace qinghe
