#pragma once

#include "data/DataFailure.h"

#include <QString>

#include <chrono>
#include <vector>

struct sqlite3_stmt;

namespace qinghe {

class ShopDatabase;

// The rows one list statement selects, read a slice at a time and known by their rowid: the
// statement stays open between slices, so a list of a million rows never sits in memory whole.
// Closing the database ends every open stream (it then reports the failure).
class RowStream {
public:
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Appends the rowids of the next rows in statement order, at most `max` of them, stopping early
    // once `budget` has passed. False when the statement failed; errorText() then says why.
    bool read(std::vector<qint64>& rowIds, std::size_t max, std::chrono::nanoseconds budget);
    bool atEnd() const { return statement_ == nullptr; }
    bool failed() const { return !error_.isEmpty(); }
    DataFailure failure() const { return failure_; }
    QString errorText() const { return error_; }
    // The table whose rows are listed.
    const QString& table() const { return table_; }

private:
    friend class ShopDatabase;
    RowStream(ShopDatabase& db, sqlite3_stmt* statement, QString table, QString sql);
    // Finalizes the statement; a stream ended before its last row keeps `why` as its error.
    void finish(const QString& why, DataFailure kind = DataFailure::Other);

    ShopDatabase* db_;
    sqlite3_stmt* statement_;
    QString table_;
    QString sql_;
    QString error_;
    DataFailure failure_ = DataFailure::None;
};

} // namespace qinghe
