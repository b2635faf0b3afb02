#pragma once

#include "data/DataFailure.h"
#include "data/ListStatement.h"
#include "data/ReaderPool.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qinghe {

class Connection;

// A list's keys read on a thread of its own, on a connection of its own: a search that scans a
// whole table for a text it never finds keeps that thread busy, not the window's. The keys come in
// the list's order, the same as ShopDatabase::streamRows gives; the thread and its connection end
// with the search.
class ListSearch {
public:
    using Clock = std::chrono::steady_clock;

    // Starts at once. `arrived` is called on the search's thread whenever keys have come while none
    // were waiting to be taken, and once when the search has ended.
    // The connection comes from `readers` and goes back to it when the search has read its list to
    // the end; one stopped or failed is closed.
    ListSearch(std::shared_ptr<ReaderPool> readers, ListStatement list, std::function<void()> arrived);
    // Stops the search and waits for its thread: its connection is closed (or kept by the pool) when
    // this returns.
    ~ListSearch();
    ListSearch(const ListSearch&) = delete;
    ListSearch& operator=(const ListSearch&) = delete;

    // Stops a search still running (its statement is interrupted); `arrived` is not called again.
    void stop();

    // Waits until the search has ended, or until `deadline`; true when it has ended.
    bool waitForEnd(Clock::time_point deadline);
    // Waits until keys are waiting to be taken or the search has ended, or until its statement has
    // run for `scanning` (opening the connection does not count), and at the latest until `deadline`.
    void waitForKeys(std::chrono::nanoseconds scanning, Clock::time_point deadline);
    // Moves the keys found so far, in order, to the end of `keys`.
    void take(std::vector<qint64>& keys);

    // The search has ended and every key it found was taken.
    bool atEnd() const;
    // The search ended on a failure (not on a stop): the list it found is not the whole list.
    bool failed() const;
    DataFailure failure() const;
    QString errorText() const;

private:
    void run(const std::shared_ptr<ReaderPool>& readers, const ListStatement& list);
    // Hands over what the thread read; `ended` when nothing more will come.
    void deliver(std::vector<qint64>& found, bool ended);
    void failWith(DataFailure failure, const QString& why);

    std::function<void()> arrived_;
    std::atomic<bool> stopping_ = false;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    Connection* connection_ = nullptr; // the thread's, while open; guarded by lock_
    std::vector<qint64> waiting_;
    bool ended_ = false;
    std::optional<Clock::time_point> scanFrom_; // when the statement started
    bool threadDone_ = false;
    DataFailure failure_ = DataFailure::None;
    QString error_;

    std::thread thread_; // last: started once everything above is ready
};

} // namespace qinghe
