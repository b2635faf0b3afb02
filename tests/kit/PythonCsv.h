#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qinghe::testkit {

// The rows of a CSV file as Python's csv module reads it (UTF-8, a byte-order mark allowed), the way
// a spreadsheet user's script would. A failure of the running test, and no rows, when python3
// cannot read it.
QList<QStringList> readCsvWithPython(const QString& path);

// The bytes of the file; empty when it cannot be read.
QByteArray csvBytes(const QString& path);

} // namespace qinghe::testkit
