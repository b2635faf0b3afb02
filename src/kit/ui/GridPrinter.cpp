/*
 * Draws a grid page by page on a QPrinter, with paintGrid doing the work for printing, PDF and
 * preview alike. It measures the fonts on the printer, turns on-screen column widths into page
 * positions, works out how many rows fit, and then draws title, header, rows and foot for each
 * page. The public functions differ in where the printer comes from: the caller, a PDF file or the
 * preview dialog. Cells are read through the grid's model, so a streamed row not written yet is
 * written as its page is drawn.
 */
#include "ui/GridPrinter.h"

#include "data/SafeFile.h"

#include "documents/CellPainter.h"
#include "ui/DataGrid.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <vector>

namespace qinghe {

namespace {

constexpr double kBodyPoints = 9;
constexpr double kTitlePoints = 13;
constexpr double kRowSpacing = 1.6; // row height as a multiple of the font's line height

struct PrintColumn {
    int column;
    double left;
    double width;
};

// The visible columns, their on-screen widths scaled so that together they fill the page's width.
std::vector<PrintColumn> layoutColumns(const DataGrid& grid, double pageWidth)
{
    std::vector<PrintColumn> columns;
    double total = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (grid.isColumnHidden(c) || grid.columnWidth(c) <= 0)
            continue;
        columns.push_back({c, total, double(grid.columnWidth(c))});
        total += grid.columnWidth(c);
    }
    // With no visible column the total is 0, and the scale below would divide by it.
    if (total <= 0)
        return columns;
    // Widths of 100 and 300 on a page 2000 wide give a scale of 5: the columns start at 0 and 500
    // and are 500 and 1500 wide.
    const double scale = pageWidth / total;
    for (PrintColumn& column : columns) {
        column.left *= scale;
        column.width *= scale;
    }
    return columns;
}

// A cell as the grid shows it: its colours, a grey frame, the text on one line, elided when too long.
void drawCell(QPainter& painter, const QRectF& cell, const QString& text, Qt::Alignment alignment,
              const QColor& background, const QColor& foreground)
{
    CellLook look;
    look.font = painter.font();
    // Only the horizontal part of the column's alignment is kept; the text is centred vertically
    // in its row.
    look.alignment = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    look.background = background;
    look.color = foreground;
    look.borderColor = QColor(0x80, 0x80, 0x80);
    look.padding = painter.fontMetrics().averageCharWidth() / 2.0;
    paintCell(painter, cell, text, look);
}

// Returns false when there is no printer, when painting cannot begin or end, or when a new page
// cannot be started.
bool paintGrid(const DataGrid& grid, QPrinter* printer, const QString& title)
{
    QPainter painter;
    if (!printer || !painter.begin(printer))
        return false;

    const QRectF area(0, 0, printer->width(), printer->height());
    const GridModel* model = grid.gridModel();

    QFont body = grid.font();
    body.setPointSizeF(kBodyPoints);
    QFont bold = body;
    bold.setBold(true);
    QFont heading = body;
    heading.setPointSizeF(kTitlePoints);
    heading.setBold(true);

    // Each height is measured right after its font is set on the active painter, so it comes out
    // in the printer's own units and fits its resolution.
    painter.setFont(heading);
    const double titleHeight = painter.fontMetrics().height() * 2.0;
    painter.setFont(body);
    const double rowHeight = painter.fontMetrics().height() * kRowSpacing;
    const double footHeight = painter.fontMetrics().height() * 2.0;

    const std::vector<PrintColumn> columns = layoutColumns(grid, area.width());
    const int rows = model->rowCount();
    const bool header = grid.hasHeaderRow();
    // On an area 1000 high with a title of 80, a foot of 40 and rows of 32, a grid with a header
    // has 848 left, and 848 / 32 = 26.5 gives 26 rows a page.
    const double tableHeight = area.height() - titleHeight - footHeight - (header ? rowHeight : 0);
    // At least one row a page, even when the page is too low for it, so the division below cannot
    // be by zero.
    const int rowsPerPage = std::max(1, int(tableHeight / rowHeight));
    // Rounds up: 53 rows at 26 a page give (53 + 25) / 26 = 3 pages. An empty grid still gets one
    // page with its title and header.
    const int pages = std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);

    for (int page = 0; page < pages; ++page) {
        // Starting to paint already opened the first page, so a new one is asked for only from the
        // second on.
        if (page > 0 && !printer->newPage())
            return false;

        painter.setFont(heading);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), titleHeight), Qt::AlignCenter, title);

        double y = area.top() + titleHeight;
        if (header) {
            painter.setFont(bold);
            for (const PrintColumn& c : columns)
                drawCell(painter, QRectF(c.left, y, c.width, rowHeight), model->headerText(c.column), Qt::AlignHCenter,
                         QColor(0xE8, 0xE8, 0xE8), QColor());
            y += rowHeight;
        }

        painter.setFont(body);
        const int first = page * rowsPerPage;
        const int last = std::min(rows, first + rowsPerPage);
        for (int row = first; row < last; ++row, y += rowHeight)
            for (const PrintColumn& c : columns)
                drawCell(painter, QRectF(c.left, y, c.width, rowHeight), model->displayText(row, c.column),
                         model->columnAlignment(c.column), model->background(row, c.column),
                         model->foreground(row, c.column));

        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), area.bottom() - footHeight, area.width(), footHeight), Qt::AlignCenter,
                         QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pages));
    }
    return painter.end();
}

} // namespace

void printGrid(const DataGrid& grid, QPrinter* printer, const QString& title) { paintGrid(grid, printer, title); }

bool writeGridPdf(const DataGrid& grid, const QString& path, const QString& title)
{
    // A list of the shop's records: written owner-only and whole, like every file the program writes.
    UnnamedFile file(QFileInfo(path).absoluteFilePath());
    if (!file.create())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file.writePath());
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(title);
    // The order matters: paintGrid ends the painter, which finishes the PDF, before the size is
    // read, and commit comes last, so a failed or empty result is not committed.
    return paintGrid(grid, &printer, title) && QFileInfo(file.writePath()).size() > 0 && file.commit();
}

void previewGrid(const DataGrid& grid, const QString& title, QWidget* parent)
{
    QPrintPreviewDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The dialog asks for the pages again when its page settings change, so each request paints
    // the grid from the start. The references captured here stay valid because exec returns only
    // after the dialog has closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&grid, &title](QPrinter* printer) { printGrid(grid, printer, title); });
    dialog.exec();
}

} // namespace qinghe
