/*
 * Turns a grid's visible columns into CSV text and puts it in place through a QSaveFile.
 * exportGridCsv asks for the path, calls writeGridCsv and reports the result. writeGridCsv writes
 * the header line, then DataGrid::visitRows hands it one shop row at a time. Lines gather in a
 * byte buffer that is flushed to the file in large pieces, and a failed write stops the walk. The
 * last folder used is remembered while the program runs.
 */
#include "ui/GridCsv.h"

#include "ui/DataGrid.h"
#include "ui/Prompts.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace qinghe {

namespace {

constexpr qsizetype kFlushBytes = 256 * 1024;

// Where the save dialog starts: the folder of the last export, else the user's documents.
QString& lastExportFolder()
{
    static QString folder;
    return folder;
}

QString startFolder()
{
    // The remembered folder may have been removed since the last export, so it is checked again.
    if (!lastExportFolder().isEmpty() && QFileInfo(lastExportFolder()).isDir())
        return lastExportFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

qint64 writeGridCsv(DataGrid& grid, const QString& path, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return qint64(-1);
    };

    const GridModel* model = grid.gridModel();
    QList<int> columns;
    QList<bool> numeric;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        columns.append(column);
        numeric.append(model->columnKind(column) != GridModel::ColumnKind::Text);
    }

    // Written beside the target and renamed over it once whole.
    // Like everything of the shop the program writes, the file is the user's alone.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("无法写入文件：%1（%2）").arg(path, file.errorString()));

    QByteArray buffer("\xEF\xBB\xBF");
    QString line;
    bool written = true;
    // After a short write `written` stays false, so later calls write nothing and addLine's false
    // ends visitRows.
    const auto flush = [&](bool always) {
        if (written && (always || buffer.size() >= kFlushBytes)) {
            written = file.write(buffer) == buffer.size();
            buffer.clear();
        }
        return written;
    };
    const auto addLine = [&](const QStringList& cells, bool header) {
        line.clear();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                line += u',';
            // A row with too few cells gives an empty field here, and header text is never treated
            // as a number.
            line += csvField(cells.value(columns.at(i)), !header && numeric.at(i));
        }
        line += QStringLiteral("\r\n");
        buffer += line.toUtf8();
        return flush(false);
    };

    // Hidden columns' headers are included because addLine picks cells by model column: with
    // columns {0, 2} it takes entries 0 and 2.
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers.append(model->headerText(column));
    addLine(headers, true);
    qint64 rows = 0;
    const bool read = grid.visitRows([&](int shopRow) {
        ++rows;
        return addLine(grid.row(shopRow), false);
    });
    // visitRows also answers false when addLine stopped it, so `written` tells a failed read from
    // a failed write.
    if (written && !read)
        return fail(QStringLiteral("列表数据读取失败"));
    if (!flush(true) || !file.commit())
        return fail(QStringLiteral("无法写入文件：%1（%2）").arg(path, file.errorString()));
    return rows;
}

void exportGridCsv(DataGrid& grid, Prompts& prompts, const QString& title, QWidget* parent)
{
    const QString suggested = QDir(startFolder()).filePath(title + QStringLiteral(".csv"));
    QString path =
        prompts.saveFile(parent, QStringLiteral("导出到CSV文件"), suggested, QStringLiteral("CSV文件(*.csv)|*.csv"));
    if (path.isEmpty())
        return;
    // A name such as "list" becomes "list.csv", while "list.txt" is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    QString error;
    qint64 rows = 0;
    {
        WaitCursor wait;
        rows = writeGridCsv(grid, path, &error);
    }
    if (rows < 0) {
        prompts.inform(parent, QStringLiteral("导出失败！\n%1").arg(error), QStringLiteral("错误"),
                       Prompts::Icon::Error);
        return;
    }
    // Reached only after a successful write, so a failed export leaves the next start folder
    // unchanged.
    lastExportFolder() = QFileInfo(path).absolutePath();
    prompts.inform(parent, QStringLiteral("已导出%1条记录到：\n%2").arg(rows).arg(QDir::toNativeSeparators(path)),
                   QStringLiteral("导出成功"));
}

} // namespace qinghe
