#include "ui/GridFill.h"

#include "data/RecordCursor.h"
#include "data/ShopDatabase.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <algorithm>

namespace qinghe {

namespace {

class StatementRows : public DataGrid::RowSource {
public:
    StatementRows(ShopDatabase& db, std::unique_ptr<RowStream> stream, RowWriter write)
        : db_(db), stream_(std::move(stream)), write_(std::move(write))
    {
    }

    bool readKeys(std::vector<qint64>& keys, std::size_t max, std::chrono::nanoseconds budget) override
    {
        return stream_->read(keys, max, budget);
    }

    bool atEnd() const override { return stream_->atEnd(); }

    // A row deleted since the list was read stays as an empty row, so the rows below keep their places.
    // A row that cannot be read back stays empty too; the database's failure handler says why.
    void writeRow(int shopRow, qint64 rowId) override
    {
        const RecordCursor row = db_.rowById(stream_->table(), rowId);
        if (!row.isEOF())
            write_(shopRow, row);
    }

private:
    ShopDatabase& db_;
    std::unique_ptr<RowStream> stream_;
    RowWriter write_;
};

} // namespace

int refillGrid(DataGrid& grid, RecordCursor& rows, const RowWriter& write, int limit)
{
    if (rows.failed()) {
        grid.showFailure(DataGrid::listFailedNote());
        return 0;
    }
    const WaitCursor wait;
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

namespace qinghe {

void streamGrid(DataGrid& grid, ShopDatabase& db, const ListStatement& list, RowWriter write,
                std::function<void(qint64 rows)> finished)
{
    const WaitCursor wait;
    std::unique_ptr<RowStream> stream = db.streamRows(list);
    if (!stream) {
        grid.showFailure(DataGrid::listFailedNote());
        return;
    }
    grid.showStream(std::make_unique<StatementRows>(db, std::move(stream), std::move(write)), std::move(finished));
}

} // namespace qinghe
