#pragma once

#include "data/DataFailure.h"
#include "data/RecordCursor.h"

#include <QString>

#include <chrono>
#include <vector>

namespace qinghe {

// The rows one list statement selects, read a slice at a time and known by their keys: the
// statement stays open between slices, so a list of a million rows never sits in memory whole.
// Closing the connection ends every open stream (it then reports the failure).
class RowStream {
public:
    virtual ~RowStream() = default;
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Appends the keys of the next rows in statement order, at most `max` of them, stopping early
    // once `budget` has passed. False when the statement failed; errorText() then says why.
    virtual bool read(std::vector<qint64>& keys, std::size_t max, std::chrono::nanoseconds budget) = 0;
    virtual bool atEnd() const = 0;
    // For a stream of whole records (Connection::streamRecords): the next rows, at most `max`, every
    // column of the statement, the cursor standing on the first. No rows at the end; a failed()
    // cursor when the statement failed (errorText() says why).
    virtual RecordCursor readRecords(std::size_t max) = 0;
    bool failed() const { return !error_.isEmpty(); }
    DataFailure failure() const { return failure_; }
    QString errorText() const { return error_; }
    // The table whose rows are listed.
    const QString& table() const { return table_; }

protected:
    explicit RowStream(QString table) : table_(std::move(table)) {}
    QString table_;
    QString error_;
    DataFailure failure_ = DataFailure::None;
};

} // namespace qinghe
