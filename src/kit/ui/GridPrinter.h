#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace qinghe {

class DataGrid;

// Prints a grid as it is shown: a title line, the header texts, the visible columns in their
// widths scaled to the page, every row's display texts and colours, page by page, with the header
// repeated on each page and "第 n 页 共 m 页" at the foot.
void printGrid(const DataGrid& grid, QPrinter* printer, const QString& title);

// The same pages as an A4 PDF file; false when the file could not be written.
bool writeGridPdf(const DataGrid& grid, const QString& path, const QString& title);

// The print preview (objectName "PrintPreview"), from which the user prints; returns when it closes.
void previewGrid(const DataGrid& grid, const QString& title, QWidget* parent);

} // namespace qinghe
