#include "ui/GridFill.h"

#include "data/ListSearch.h"
#include "data/RecordCursor.h"
#include "data/ShopDatabase.h"
#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <algorithm>

namespace qinghe {

namespace {

// A list's rows, each read back from its table when it is written.
class ListRows : public DataGrid::RowSource {
public:
    ListRows(ShopDatabase& db, ListStatement list, RowWriter write)
        : db_(db), list_(std::move(list)), write_(std::move(write))
    {
    }

    // A row deleted since the list was read stays as an empty row, so the rows below keep their places.
    // A row that cannot be read back stays empty too; the database's failure handler says why.
    void writeRow(int shopRow, qint64 rowId) override
    {
        const RecordCursor row = db_.rowById(list_.table, rowId);
        if (!row.isEOF())
            write_(shopRow, row);
    }

    bool hasRecords() const override { return true; }
    std::unique_ptr<RowStream> records() override { return db_.streamRecords(list_); }
    void writeRecord(int shopRow, const RecordCursor& record) override { write_(shopRow, record); }

protected:
    ShopDatabase& db_;
    const ListStatement list_;
    RowWriter write_;
};

// Keys read on the window's connection, a slice at a time.
class StatementRows final : public ListRows {
public:
    StatementRows(ShopDatabase& db, ListStatement list, std::unique_ptr<RowStream> stream, RowWriter write)
        : ListRows(db, std::move(list), std::move(write)), stream_(std::move(stream))
    {
    }

    bool readKeys(std::vector<qint64>& keys, std::size_t max, std::chrono::nanoseconds budget) override
    {
        return stream_->read(keys, max, budget);
    }

    bool atEnd() const override { return stream_->atEnd(); }

private:
    std::unique_ptr<RowStream> stream_;
};

// Keys found on a thread and a connection of their own (ListSearch): however long the search scans,
// the window answers meanwhile.
class SearchRows final : public ListRows {
public:
    SearchRows(ShopDatabase& db, ListStatement list, RowWriter write, std::function<void()> failed)
        : ListRows(db, std::move(list), std::move(write)), failed_(std::move(failed))
    {
    }

    bool findsElsewhere(std::function<void()> arrived) override
    {
        search_ = std::make_unique<ListSearch>(db_.readers(), list_, std::move(arrived));
        started_ = ListSearch::Clock::now();
        return true;
    }

    // The first slice waits a moment for the whole search, so a quick one is listed before the click
    // returns, as on the window's own connection; one whose statement has found nothing in 300 ms
    // goes on alone. Opening the search's connection (the key's derivation) is not counted, up to a
    // few seconds: a slow moment of the computer must not turn a quick search into a long one.
    bool readKeys(std::vector<qint64>& keys, std::size_t, std::chrono::nanoseconds budget) override
    {
        using namespace std::chrono_literals;
        if (!search_->waitForEnd(ListSearch::Clock::now() + budget) && first_)
            search_->waitForKeys(300ms, started_ + 3s);
        first_ = false;
        search_->take(keys);
        if (!search_->failed())
            return true;
        db_.reportFailure(search_->failure());
        if (failed_)
            failed_();
        return false;
    }

    bool atEnd() const override { return search_->atEnd(); }

private:
    std::function<void()> failed_;
    std::unique_ptr<ListSearch> search_;
    ListSearch::Clock::time_point started_;
    bool first_ = true;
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
    grid.showStream(std::make_unique<StatementRows>(db, list, std::move(stream), std::move(write)),
                    std::move(finished));
}

bool searchGrid(DataGrid& grid, ShopDatabase& db, const ListStatement& list, RowWriter write,
                std::function<void(qint64 rows)> finished, std::function<void()> failed)
{
    if (!db.isOpen() || list.isEmpty()) {
        grid.showFailure(DataGrid::listFailedNote());
        return false;
    }
    const WaitCursor wait;
    grid.showStream(std::make_unique<SearchRows>(db, list, std::move(write), std::move(failed)), std::move(finished));
    return grid.isListing();
}

} // namespace qinghe
