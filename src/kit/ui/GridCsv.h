#pragma once

#include "data/CsvField.h"

#include <QString>

#include <functional>

class QWidget;

namespace qinghe {

class DataGrid;
class Prompts;

// A grid's list as a CSV file for a spreadsheet program: UTF-8 with a byte-order mark (so the
// Chinese reads right), the visible columns' headers as the first row, each cell as the grid shows
// it except that number columns give the plain number ("12.5", not "￥12.50"), fields quoted where
// they hold a comma, a quote or a line break (quotes doubled), CR LF after every row.
//
// Every row of the list is written, also the rows of a long list that have not come into view yet
// (the list is read to its end first). Columns the grid hides are left out: a hidden purchase price
// stays hidden. The file is written beside the target and renamed over it when complete, so a
// failure leaves no half file (and an older file of that name as it was).
// Gives the number of rows written, or -1 with *error saying why.
qint64 writeGridCsv(DataGrid& grid, const QString& path, QString* error = nullptr);

// The grid's "导出到CSV文件…": asks where through the save dialog (the file named `title`.csv), writes,
// and says how it went.
void exportGridCsv(DataGrid& grid, Prompts& prompts, const QString& title, QWidget* parent);

} // namespace qinghe
