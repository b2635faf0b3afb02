/*
 * Reads a list's keys on a background thread and hands them over through a shared buffer. run()
 * takes a connection, reads slices from its stream and passes them to deliver(), which fills
 * waiting_ and tells the consumer; take() empties the buffer. One mutex guards the buffer, the end
 * flags, the failure and the connection pointer, and the waiting methods sleep on changed_.
 */
#include "data/ListSearch.h"

#include "data/Connection.h"

namespace qinghe {

namespace {

using namespace std::chrono_literals;

// Keys handed over at a time: the window hears of the first ones soon, without a wake-up per row.
constexpr std::size_t kSliceKeys = 20000;
constexpr auto kSliceTime = 25ms;

} // namespace

// The thread's closure owns the pool pointer and the list, so the references run() receives stay
// valid until it returns.
ListSearch::ListSearch(std::shared_ptr<ReaderPool> readers, ListStatement list, std::function<void()> arrived)
    : arrived_(std::move(arrived)),
      thread_([this, readers = std::move(readers), list = std::move(list)] { run(readers, list); })
{
}

ListSearch::~ListSearch()
{
    stop();
    {
        // A stop that came between two statements of the thread finds nothing running to interrupt:
        // ask again until the thread has seen it.
        std::unique_lock held(lock_);
        while (!changed_.wait_for(held, 20ms, [this] { return threadDone_; })) {
            if (connection_)
                connection_->interrupt();
        }
    }
    thread_.join();
}

void ListSearch::stop()
{
    const std::lock_guard held(lock_);
    stopping_ = true;
    // run() clears connection_ under this lock before it gives the connection back or closes it,
    // so interrupt() cannot reach one that is gone.
    if (connection_ && !ended_)
        connection_->interrupt();
}

void ListSearch::run(const std::shared_ptr<ReaderPool>& readers, const ListStatement& list)
{
    QString why = QStringLiteral("the database is not open");
    std::unique_ptr<Connection> connection = readers ? readers->take(&why) : nullptr;
    std::unique_ptr<RowStream> stream;
    {
        const std::lock_guard held(lock_);
        connection_ = connection.get();
    }
    if (!connection) {
        failWith(DataFailure::Other, why);
    } else if (!stopping_) {
        {
            const std::lock_guard held(lock_);
            // Set once the connection is there; the wake-up lets waitForKeys() work out its limit
            // anew from this moment.
            scanFrom_ = Clock::now();
            changed_.notify_all();
        }
        stream = connection->stream(list.keyedSql(), list.values(), list.table);
        if (!stream)
            failWith(connection->failure(), connection->errorText());
    }
    std::vector<qint64> found;
    bool whole = false;
    while (stream && !stopping_) {
        const bool read = stream->read(found, kSliceKeys, kSliceTime);
        if (!read) {
            failWith(stream->failure(), stream->errorText());
            break;
        }
        if (stream->atEnd()) {
            whole = true;
            // The last slice stays in `found` and goes out with the final deliver(), so its keys
            // and the end arrive together.
            break;
        }
        deliver(found, false);
    }
    // The order matters: the stream reads on the connection, so it goes first; then stop() loses
    // its pointer, and after that the connection may change hands.
    stream.reset();
    {
        const std::lock_guard held(lock_);
        connection_ = nullptr;
    }
    if (whole && connection)
        readers->giveBack(std::move(connection));
    connection.reset();
    deliver(found, true);
    const std::lock_guard held(lock_);
    threadDone_ = true;
    changed_.notify_all();
}

void ListSearch::deliver(std::vector<qint64>& found, bool ended)
{
    const std::lock_guard held(lock_);
    // With 20000 keys still waiting, a further slice is added without a call; once take() has
    // emptied the buffer, the next slice calls again. The call is made with lock_ held, so
    // `arrived` must not call this object's locking methods: the mutex is not recursive.
    const bool news = (waiting_.empty() && !found.empty()) || ended;
    waiting_.insert(waiting_.end(), found.begin(), found.end());
    found.clear();
    ended_ = ended_ || ended;
    changed_.notify_all();
    // Under the lock, so that no call comes after stop() has returned.
    if (news && !stopping_ && arrived_)
        arrived_();
}

void ListSearch::failWith(DataFailure failure, const QString& why)
{
    const std::lock_guard held(lock_);
    // A statement cut short by stop() is no failure.
    if (stopping_)
        return;
    // failed() compares with None, so a failure that came without a kind is kept as Other.
    failure_ = failure == DataFailure::None ? DataFailure::Other : failure;
    error_ = why.isEmpty() ? QStringLiteral("the list could not be read") : why;
}

bool ListSearch::waitForEnd(Clock::time_point deadline)
{
    std::unique_lock held(lock_);
    return changed_.wait_until(held, deadline, [this] { return ended_; });
}

void ListSearch::waitForKeys(std::chrono::nanoseconds scanning, Clock::time_point deadline)
{
    std::unique_lock held(lock_);
    while (!ended_ && waiting_.empty()) {
        // Until the statement starts there is no scan time to measure, and `deadline` alone limits
        // the wait.
        const Clock::time_point until = scanFrom_ ? std::min(*scanFrom_ + scanning, deadline) : deadline;
        if (Clock::now() >= until)
            return;
        changed_.wait_until(held, until);
    }
}

void ListSearch::take(std::vector<qint64>& keys)
{
    const std::lock_guard held(lock_);
    keys.insert(keys.end(), waiting_.begin(), waiting_.end());
    waiting_.clear();
}

bool ListSearch::atEnd() const
{
    const std::lock_guard held(lock_);
    return ended_ && waiting_.empty();
}

bool ListSearch::failed() const
{
    const std::lock_guard held(lock_);
    return failure_ != DataFailure::None;
}

DataFailure ListSearch::failure() const
{
    const std::lock_guard held(lock_);
    return failure_;
}

QString ListSearch::errorText() const
{
    const std::lock_guard held(lock_);
    return error_;
}

} // namespace qinghe
