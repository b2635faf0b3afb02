/*
 * Lays a filled template out in millimetres and paints it on a paged device or into a PDF.
 * placeTemplate turns the grid into page numbers and rectangles; paintTemplate converts those to
 * device dots and draws them page by page. Texts that paintCell could not show whole are gathered
 * on the way and drawn after the last page's grid. templatePdf runs paintTemplate on a memory
 * buffer, and writeTemplatePdf saves the result.
 */
#include "documents/TemplateRenderer.h"

#include "data/SafeFile.h"
#include "documents/CellPainter.h"
#include "documents/ReportTemplate.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <QStringList>

#include <algorithm>
#include <numeric>

namespace qinghe {

// lookOf copies the border bits across unchanged, so the build must stop if the two enums drift
// apart; otherwise lines would appear on the wrong sides.
static_assert(int(TemplateCell::Left) == int(CellLook::Left) && int(TemplateCell::Top) == int(CellLook::Top) &&
                  int(TemplateCell::Right) == int(CellLook::Right) &&
                  int(TemplateCell::Bottom) == int(CellLook::Bottom),
              "template borders and cell sides share their bits");

namespace {

// A cell's look on a device of `dotsPerMm`, with the zoom applied to fonts, lines and padding.
CellLook lookOf(const TemplateCell& cell, double dotsPerMm, double scale)
{
    CellLook look;
    look.font.setFamilies(cell.font.families);
    look.font.setPointSizeF(cell.font.points * scale);
    look.font.setBold(cell.font.bold);
    look.font.setItalic(cell.font.italic);
    look.alignment = cell.alignment;
    look.wrap = cell.wrap;
    look.fit = CellLook::Fit::ShrinkToFit;
    look.background = cell.background;
    look.color = cell.color;
    look.borders = cell.borders;
    // Border widths are tenths of a millimetre: 2 at 600 dots per inch (23.6 dots per mm) and zoom
    // 1 gives 0.2 * 23.6, about 4.7 dots.
    look.borderWidth = cell.borderWidth / 10.0 * dotsPerMm * scale;
    look.padding = 1.0 * dotsPerMm * scale;
    return look;
}

// A cut cell's whole text for the lines after the grid, named by the caption printed left of it
// when the cell carries none of its own.
QString wholeText(const ReportTemplate& document, const TemplateCell& cell)
{
    if (!cell.prefix.isEmpty())
        return cell.printedText();
    // The caption is a cell with text in the same row that ends where this one begins: column 1
    // with a span of 2 names the cell in column 3.
    for (const TemplateCell& other : document.cells())
        if (other.row == cell.row && other.column + other.columnSpan == cell.column && !other.text.isEmpty()) {
            QString caption = other.printedText().trimmed();
            while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A)))
                caption.chop(1);
            return caption + QChar(0xFF1A) + cell.printedText();
        }
    return cell.printedText();
}

// Below the last page's grid when there is room, else at the top of a page of its own.
bool paintCutTexts(QPainter& painter, QPagedPaintDevice* device, const QStringList& texts, const QFont& font,
                   double gridBottomDots, double dotsPerMm)
{
    const QRectF page(0, 0, device->width(), device->height());
    const double gap = 3 * dotsPerMm;
    const int flags = int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere);
    const QString note = kCutTextsHeading + QLatin1Char('\n') + texts.join(QLatin1Char('\n'));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double needed = painter.boundingRect(page, flags, note).height();
    double top = gridBottomDots + gap;
    if (top + needed > page.bottom()) {
        if (!device->newPage())
            return false;
        top = 0;
    }
    painter.drawText(QRectF(page.left(), top, page.width(), page.bottom() - top), flags, note);
    return true;
}

} // namespace

TemplatePlacement placeTemplate(const ReportTemplate& document)
{
    return placeTemplate(document, document.printSettings().pageLayout());
}

// Works in two passes: the first finds the columns' left edges and each row's page, top and
// bottom; the second looks the cells up in those tables. Widths and heights come in tenths of a
// millimetre.
TemplatePlacement placeTemplate(const ReportTemplate& document, const QPageLayout& layout)
{
    const QRectF area = layout.paintRect(QPageLayout::Millimeter);
    const std::vector<int>& widths = document.columnWidths();
    const double gridWidth = std::accumulate(widths.begin(), widths.end(), 0) / 10.0;

    TemplatePlacement placement;
    placement.scale = document.printSettings().scale();
    // The narrowed scale applies to heights and fonts too, which keeps the proportions: a 200 mm
    // grid at zoom 1 on 190 mm of space gets 0.95.
    if (gridWidth * placement.scale > area.width())
        placement.scale = area.width() / gridWidth;
    const double scale = placement.scale;

    // Holds one entry more than there are columns, so column plus span also finds the right edge
    // of a cell that reaches the last column.
    std::vector<double> left{0};
    for (const int width : widths)
        left.push_back(left.back() + width / 10.0 * scale);
    std::vector<double> top;
    std::vector<double> bottom;
    std::vector<int> page;
    double y = 0;
    int onPage = 0;
    for (const int tenths : document.rowHeights()) {
        const double height = tenths / 10.0 * scale;
        // A row at the top of a page stays there even when it is taller than the page, since
        // moving it would only leave a blank page. The 0.01 mm absorbs rounding in the summed
        // heights.
        if (y > 0 && y + height > area.height() + 0.01) {
            ++onPage;
            y = 0;
        }
        top.push_back(y);
        bottom.push_back(y + height);
        page.push_back(onPage);
        y += height;
    }
    placement.pages = onPage + 1;

    const std::vector<TemplateCell>& cells = document.cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const size_t row = size_t(cells[i].row - 1);
        size_t last = row + size_t(cells[i].rowSpan) - 1;
        // For a span over rows 3 to 5 with row 5 on the next page, the index steps from 4 back to
        // 3 and the cell ends at the bottom of row 4.
        while (page[last] != page[row]) // a span never runs onto the next page
            --last;
        const size_t column = size_t(cells[i].column - 1);
        const QRectF rect(area.left() + left[column], area.top() + top[row],
                          left[column + size_t(cells[i].columnSpan)] - left[column], bottom[last] - top[row]);
        placement.cells.push_back({i, page[row], rect});
    }
    return placement;
}

bool paintTemplate(const ReportTemplate& document, QPagedPaintDevice* device, PageSetup setup)
{
    if (!device || (setup == PageSetup::FromTemplate && !device->setPageLayout(document.printSettings().pageLayout())))
        return false;
    const TemplatePlacement placement = placeTemplate(document, device->pageLayout());
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // The painter starts at the device's paint rectangle, in device dots.
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    // Placed rectangles count from the paper's corner but the painter from the margin, so the
    // margin is taken off again: 10 mm from the paper's edge with a 10 mm margin is dot 0.
    const QPointF origin = device->pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
    const std::vector<TemplateCell>& cells = document.cells();
    QStringList cutTexts;
    QFont cutFont;
    double gridBottom = 0;
    for (int page = 0; page < placement.pages; ++page) {
        if (page > 0 && !device->newPage())
            return false;
        // Reset on each page, so after the loop it holds the lowest cell edge of the last page,
        // below which the cut texts go.
        gridBottom = 0;
        for (const PlacedCell& placed : placement.cells) {
            if (placed.page != page)
                continue;
            const QRectF rect = placed.rect.translated(-origin);
            const QRectF dots(rect.left() * dotsPerMm, rect.top() * dotsPerMm, rect.width() * dotsPerMm,
                              rect.height() * dotsPerMm);
            gridBottom = std::max(gridBottom, dots.bottom());
            const TemplateCell& cell = cells[placed.cell];
            const CellLook look = lookOf(cell, dotsPerMm, placement.scale);
            if (!paintCell(painter, dots, cell.printedText(), look)) {
                if (cutTexts.isEmpty())
                    cutFont = look.font;
                cutTexts << wholeText(document, cell);
            }
        }
    }
    if (!cutTexts.isEmpty()) {
        cutFont.setBold(false);
        cutFont.setItalic(false);
        // 9 points at the applied zoom, but at least 7: a zoom of 0.5 would give 4.5 and is raised
        // to 7.
        cutFont.setPointSizeF(std::max(9.0 * placement.scale, 7.0));
        if (!paintCutTexts(painter, device, cutTexts, cutFont, gridBottom, dotsPerMm))
            return false;
    }
    return painter.end();
}

QByteArray templatePdf(const ReportTemplate& document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    bool painted = false;
    {
        // The inner block destroys the writer before the buffer is closed, so that its output is
        // complete when bytes is returned.
        QPdfWriter writer(&buffer);
        writer.setTitle(document.title());
        writer.setCreator(QStringLiteral("青禾家电维修管理系统"));
        writer.setResolution(600);
        painted = paintTemplate(document, &writer);
    }
    buffer.close();
    return painted ? bytes : QByteArray();
}

bool writeTemplatePdf(const ReportTemplate& document, const QString& path, QString* error)
{
    const QByteArray pdf = templatePdf(document);
    if (pdf.isEmpty()) {
        *error = QStringLiteral("无法生成 PDF");
        return false;
    }
    return writeFileAtomically(path, pdf, {}, error);
}

} // namespace qinghe
