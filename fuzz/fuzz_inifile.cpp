// The settings file reader on any bytes, in both encodings, read from memory; and on one input in 32
// (the file system makes it slow) a save into such a file: the value saved reads back and the file's
// other keys read as before.
#include "FuzzWork.h"

#include "data/IniFile.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>

using qinghe::IniFile;

namespace {

bool writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool isUtf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

// A value that reads back as written: one line, no blanks or quote pair around it.
bool keepsAsWritten(const QString& value)
{
    if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0)))
        return false;
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    if (!value.isEmpty() && (blank(value.front()) || blank(value.back())))
        return false;
    return !(value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: the encodings and where the value to save is cut from the rest.
    const auto encodings = (data[0] & 1) ? IniFile::Encodings::Gb18030OrUtf8 : IniFile::Encodings::Gb18030;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype valueLength = std::min<qsizetype>(data[0] >> 1, bytes.size());
    static const QString sections[] = {QStringLiteral("设置"), QStringLiteral("s"), QStringLiteral("S")};
    static const QString keys[] = {QStringLiteral("登录图片"), QStringLiteral("k"), QStringLiteral("K")};
    QByteArray held = bytes;
    QBuffer memory(&held);
    FUZZ_CHECK(memory.open(QIODevice::ReadOnly));
    // Every key of the first section (the save below compares them), and one more section and key
    // chosen by the last byte: each read scans the input line by line, so nine a run were too many.
    const auto readAt = [&](int s, int k) {
        FUZZ_CHECK(memory.seek(0));
        const QString value = IniFile::readFrom(memory, encodings, sections[s], keys[k], QStringLiteral("\x01missing"));
        FUZZ_CHECK(value == QStringLiteral("\x01missing") || value.size() < IniFile::kMaxValueBytes); // the cut holds
        return value;
    };
    QString before[3];
    for (int k = 0; k < 3; ++k)
        before[k] = readAt(0, k);
    const int other = (data[size - 1] >> 5) % 6;
    readAt(1 + other / 3, other % 3);
    if ((data[size - 1] & 0x1f) != 0)
        return 0;

    const QString path = fuzzWorkFolder() + QStringLiteral("/soft.ini");
    FUZZ_CHECK(writeRaw(path, bytes));
    IniFile ini(path, encodings);
    // The file reads as the memory did.
    FUZZ_CHECK(ini.read(sections[0], keys[0], QStringLiteral("\x01missing")) == before[0]);

    // Save a value taken from the input's tail under [s] k. A file the heuristic takes for GB18030
    // may turn into valid UTF-8 by the save; only saves that keep the file's encoding are compared.
    const QString value = QString::fromUtf8(bytes.right(valueLength));
    const bool wasUtf8 = encodings == IniFile::Encodings::Gb18030OrUtf8 && isUtf8Text(bytes);
    const bool written = ini.write(sections[1], keys[1], value);
    FUZZ_CHECK(written == !(value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0))));
    if (!written)
        return 0;
    QFile saved(path);
    FUZZ_CHECK(saved.open(QIODevice::ReadOnly));
    const QByteArray after = saved.readAll();
    const bool sameEncoding = encodings == IniFile::Encodings::Gb18030 || wasUtf8 == isUtf8Text(after);
    if (!sameEncoding || !keepsAsWritten(value))
        return 0;
    FUZZ_CHECK(ini.read(sections[1], keys[1]) == value);
    FUZZ_CHECK(ini.read(sections[2], keys[1]) == value); // names are compared without case
    // Other keys of other sections are untouched.
    for (int k = 0; k < 3; ++k)
        FUZZ_CHECK(ini.read(sections[0], keys[k], QStringLiteral("\x01missing")) == before[k]);
    return 0;
}
