#pragma once

#include <QtGlobal>

#include <functional>

namespace qinghe {

class DataGrid;
class RecordCursor;
class ShopDatabase;
struct ListStatement;

// Writes the cursor's current record into the grid's row shopRow.
using RowWriter = std::function<void(int shopRow, const RecordCursor& record)>;

// Lists records in the grid in statement order: the grid is emptied down to its header, then the
// records are written one row each. With a limit only the last `limit` records of the cursor are
// listed (the shop's reverse fill stops after that many). Gives the number of rows listed. The
// view hears of it once, at the end. A cursor that failed leaves the grid saying so (showFailure).
int refillGrid(DataGrid& grid, RecordCursor& rows, const RowWriter& write, int limit = 0);

// Lists every row of a list statement, in its order, for lists without a row limit: the grid holds
// the rows' ids, and each row is read back and written when it comes into view (DataGrid::showStream).
// `finished` hears the number of rows once the statement has been read to its end; a statement that
// fails leaves the grid saying so instead.
void streamGrid(DataGrid& grid, ShopDatabase& db, const ListStatement& list, RowWriter write,
                std::function<void(qint64 rows)> finished = {});

// Lists a search's rows as streamGrid does, the rows found on a thread and a connection of their own
// (the grid's pointer says it is still searching meanwhile): a search that scans long for what it
// does not find never holds the window, and a new list in the grid, or the grid closing, stops it.
// A quick search is listed whole before this returns. True while the search goes on after it
// returns; `failed` hears of a search that could not be read to its end (the grid then says so).
bool searchGrid(DataGrid& grid, ShopDatabase& db, const ListStatement& list, RowWriter write,
                std::function<void(qint64 rows)> finished, std::function<void()> failed = {});

} // namespace qinghe
