#include "ui/GridFill.h"

#include "data/RecordCursor.h"
#include "ui/DataGrid.h"

#include <algorithm>

namespace qinghe {

int refillGrid(DataGrid& grid, RecordCursor& rows, const RowWriter& write, int limit)
{
    DataGrid::Fill batch(grid);
    grid.setRowCount(1);
    // Appending from the first listed record gives the rows that inserting each one under the
    // header while walking backwards gives, without moving the rows below on every insert.
    const int first = limit > 0 ? std::max(0, rows.rowCount() - limit) : 0;
    int listed = 0;
    for (rows.moveTo(first); !rows.isEOF(); rows.moveNext()) {
        write(grid.appendRow(), rows);
        ++listed;
    }
    return listed;
}

} // namespace qinghe
