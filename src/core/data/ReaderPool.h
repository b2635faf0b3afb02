#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace qinghe {

class Connection;

// Connections of their own to the shop, for reading lists on other threads (ListSearch). The one
// left after a search that ran to its end is kept for the next: opening costs the key's derivation,
// and a kept connection's cache still holds the pages the last search read. Closing the pool (the
// shop's database closing) closes the kept one; a connection still out closes when it comes back.
class ReaderPool {
public:
    using Opener = std::function<std::unique_ptr<Connection>(QString* error)>;

    explicit ReaderPool(Opener open);
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // The kept connection, or a new one; null (with the reason in *error) when the pool is closed or
    // the shop cannot be opened. On any thread.
    std::unique_ptr<Connection> take(QString* error);
    // Keeps a connection for the next search, unless the pool has closed meanwhile.
    void giveBack(std::unique_ptr<Connection> connection);
    void close();

private:
    std::mutex lock_;
    Opener open_;
    std::unique_ptr<Connection> kept_;
    bool closed_ = false;
};

} // namespace qinghe
