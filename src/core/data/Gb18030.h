#pragma once

#include <QByteArray>
#include <QString>

namespace qinghe {

// GB18030, the code page of the shop's text files: a superset of GBK (GBK files read unchanged) that
// maps every Unicode character, so nothing is lost on write. Converted with glibc's iconv.

// Bytes that are not valid GB18030 become U+FFFD, one per byte.
QString fromGb18030(const QByteArray& bytes);
QByteArray toGb18030(const QString& text);

// UTF-8 as text, a leading byte-order mark kept as the character it is (QString::fromUtf8 drops
// it): text decoded a piece at a time must not lose one at the start of a piece.
QString utf8Text(const QByteArray& bytes);

} // namespace qinghe
