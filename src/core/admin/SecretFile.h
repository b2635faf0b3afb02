#pragma once

#include <QString>

namespace qinghe {

// A secret given to the admin tool in a file (a password, a key): one line of UTF-8 text, read
// bounded, so that a device or a huge file is refused at once instead of read for ever.
namespace SecretFile {

constexpr qint64 kMaxBytes = 512;

enum class Outcome { Read, CannotOpen, TooLong, NotText, Empty, SeveralLines };

struct Result {
    Outcome outcome = Outcome::CannotOpen;
    QString secret; // the line without its end, when Read
};

Result read(const QString& path);
// Takes the bytes as they were read (at most kMaxBytes + 1 of them).
Result parse(const QByteArray& bytes);
// What the user is told when the file was refused.
QString message(Outcome outcome, const QString& path);

} // namespace SecretFile

} // namespace qinghe
