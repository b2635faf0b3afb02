#pragma once

#include <QtGlobal>

#include <functional>

struct sqlite3;

namespace qinghe {

// While it lives, tells `pagesRead` how many pages the connection has read from its files so far,
// every so many steps of the engine: the only sign of progress inside one long statement such as
// an integrity check or an export. The engine walks the trees of an integrity check in one step,
// so on a large database that walk passes without a report (about a second for 400 MB).
class PageReadWatch {
public:
    PageReadWatch(sqlite3* db, std::function<void(qint64 pagesRead)> pagesRead);
    ~PageReadWatch();
    PageReadWatch(const PageReadWatch&) = delete;
    PageReadWatch& operator=(const PageReadWatch&) = delete;

    qint64 pagesRead() const;

private:
    static int tick(void* self);
    sqlite3* db_;
    std::function<void(qint64)> pagesRead_;
};

} // namespace qinghe
