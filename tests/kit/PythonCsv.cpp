/*
 * Reads a CSV file through Python's csv module, giving tests a reader independent of the program's
 * own code. The script prints the rows as JSON, which is turned back into string lists here.
 */
#include "kit/PythonCsv.h"

#include "kit/Widgets.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace qinghe::testkit {

QList<QStringList> readCsvWithPython(const QString& path)
{
    // newline='' leaves line breaks inside quoted cells to the csv module, and strict=True turns
    // malformed input into an exception, hence a non-zero exit code. json.dumps writes plain
    // ASCII, so the output does not depend on Python's console encoding.
    static const QString script = QStringLiteral("import csv, json, sys\n"
                                                 "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                                 "    rows = list(csv.reader(f, strict=True))\n"
                                                 "sys.stdout.write(json.dumps(rows))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        failTest(QStringLiteral("python3 could not read %1: %2")
                     .arg(path, QString::fromUtf8(python.readAllStandardError())));
        return {};
    }
    QList<QStringList> rows;
    const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue& row : array) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

QByteArray csvBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace qinghe::testkit
