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

} // namespace qinghe
