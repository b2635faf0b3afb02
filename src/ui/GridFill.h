#pragma once

#include <functional>

namespace qinghe {

class DataGrid;
class RecordCursor;

// Writes the cursor's current record into the grid's row shopRow.
using RowWriter = std::function<void(int shopRow, const RecordCursor& record)>;

// Lists records in the grid in statement order: the grid is emptied down to its header, then the
// records are written one row each. With a limit only the last `limit` records of the cursor are
// listed (the shop's reverse fill stops after that many). Gives the number of rows listed. The
// view hears of it once, at the end.
int refillGrid(DataGrid& grid, RecordCursor& rows, const RowWriter& write, int limit = 0);

} // namespace qinghe
