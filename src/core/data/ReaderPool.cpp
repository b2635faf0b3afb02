/*
 * Lends out connections for reading and keeps at most one returned connection for the next taker,
 * with one lock guarding the kept connection and the closed flag.
 */
#include "data/ReaderPool.h"

#include "data/Connection.h"

namespace qinghe {

ReaderPool::ReaderPool(Opener open) : open_(std::move(open)) {}

ReaderPool::~ReaderPool() { close(); }

std::unique_ptr<Connection> ReaderPool::take(QString* error)
{
    Opener open;
    {
        const std::lock_guard held(lock_);
        if (closed_) {
            if (error)
                *error = QStringLiteral("the database was closed");
            return nullptr;
        }
        // Moving it out leaves kept_ empty, so no two takers share a connection.
        if (kept_)
            return std::move(kept_);
        open = open_;
    }
    // Opened outside the lock: another search may take or give back meanwhile.
    return open ? open(error) : nullptr;
}

void ReaderPool::giveBack(std::unique_ptr<Connection> connection)
{
    // Declared before the lock guard, so a surplus connection is destroyed only after the lock is
    // released.
    std::unique_ptr<Connection> closing;
    {
        const std::lock_guard held(lock_);
        if (closed_ || kept_)
            closing = std::move(connection);
        else
            kept_ = std::move(connection);
    }
}

void ReaderPool::close()
{
    std::unique_ptr<Connection> closing;
    const std::lock_guard held(lock_);
    closed_ = true;
    closing = std::move(kept_);
}

} // namespace qinghe
