/*
 * Reads a one-line secret from a file and sorts what can go wrong into outcomes with a message for
 * the user. read() collects a bounded number of bytes and hands them to parse(), which checks
 * size, line count, encoding, control characters and emptiness in that order. The secret is filled
 * in only when all of these pass.
 */
#include "admin/SecretFile.h"

#include <QFile>
#include <QStringDecoder>

namespace qinghe::SecretFile {

Result read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // One byte past the limit tells a file that is too long from one that just fits.
    QByteArray bytes;
    while (bytes.size() <= kMaxBytes) {
        // Each turn asks only for what is still missing: with 500 bytes held it asks for 13, so a
        // short read does not end the loop early.
        const QByteArray chunk = file.read(kMaxBytes + 1 - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    // An empty chunk can mean the end or a read error. Without this check a secret cut short would
    // pass as whole.
    if (file.error() != QFileDevice::NoError)
        return {};
    return parse(bytes);
}

Result parse(const QByteArray& bytes)
{
    if (bytes.size() > kMaxBytes)
        return {Outcome::TooLong, {}};
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF")) // a byte-order mark some editors put first
        text.remove(0, 3);
    const qsizetype end = text.indexOf('\n');
    QByteArray line = end < 0 ? text : text.left(end);
    // Nothing may follow the line but its own end (or empty lines an editor added).
    if (end >= 0) {
        for (const char c : text.mid(end + 1))
            if (c != '\n' && c != '\r')
                return {Outcome::SeveralLines, {}};
    }
    if (line.endsWith('\r'))
        line.chop(1);
    // Stateless makes a character cut off at the end of the line an error instead of input held
    // back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString secret = utf8.decode(line);
    if (utf8.hasError())
        return {Outcome::NotText, {}};
    // A tab is refused here too, while spaces at either end stay part of the secret.
    for (const QChar c : secret)
        if (c.category() == QChar::Other_Control)
            return {Outcome::NotText, {}};
    if (secret.isEmpty())
        return {Outcome::Empty, {}};
    return {Outcome::Read, secret};
}

QString message(Outcome outcome, const QString& path)
{
    switch (outcome) {
    case Outcome::Read:
        break;
    case Outcome::CannotOpen:
        return QStringLiteral("无法读取文件: ") + path;
    case Outcome::TooLong:
        return QStringLiteral("文件超过 %1 字节，不是密码文件: ").arg(kMaxBytes) + path;
    case Outcome::NotText:
        return QStringLiteral("文件不是有效的 UTF-8 文本或含有控制字符，请把密码用 UTF-8 编码存成一行: ") + path;
    case Outcome::Empty:
        return QStringLiteral("文件中没有密码: ") + path;
    case Outcome::SeveralLines:
        return QStringLiteral("文件中有不止一行内容，密码文件只能有一行: ") + path;
    }
    return {};
}

} // namespace qinghe::SecretFile
