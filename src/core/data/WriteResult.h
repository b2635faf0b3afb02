#pragma once

#include "data/DataFailure.h"

namespace qinghe {

// How many rows a write must change to have done its work.
enum class Rows {
    Any,        // none is fine too (an update of whatever matches, emptying a table)
    AtLeastOne, // a row that is gone, or a guard that refused, is no success
    ExactlyOne, // one record, named by its key
};

// What a write did. Refused: it ran, but its guard, a key of the schema or the rows it found
// did not let it change the rows it expects; the caller words that. Failed: the engine could not
// run it, and failure() says why (the database's failure handler has heard of damage, a full disk
// and I/O errors already).
class WriteResult {
public:
    enum class Outcome { Written, Refused, Failed };

    static WriteResult written(long long rows) { return {Outcome::Written, DataFailure::None, rows}; }
    static WriteResult refusal(long long rows = 0) { return {Outcome::Refused, DataFailure::None, rows}; }
    static WriteResult failedWith(DataFailure failure)
    {
        return {Outcome::Failed, failure == DataFailure::None ? DataFailure::Other : failure, 0};
    }

    Outcome outcome() const { return outcome_; }
    bool ok() const { return outcome_ == Outcome::Written; }
    explicit operator bool() const { return ok(); }
    bool refused() const { return outcome_ == Outcome::Refused; }
    bool failed() const { return outcome_ == Outcome::Failed; }
    DataFailure failure() const { return failure_; }
    // The rows the statement changed (also when they were not the rows it expected).
    long long rows() const { return rows_; }

private:
    WriteResult(Outcome outcome, DataFailure failure, long long rows)
        : outcome_(outcome), failure_(failure), rows_(rows)
    {
    }
    Outcome outcome_;
    DataFailure failure_;
    long long rows_;
};

} // namespace qinghe
