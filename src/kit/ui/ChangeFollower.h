#pragma once

#include "data/ServerChanges.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace qinghe {

class Session;

// Has a window follow what the other counters of a server shop change in the tables it shows: the
// changes of a burst (a settlement touches four tables) are gathered for a moment and handed over
// together, well within a second. On a file shop it does nothing.
class ChangeFollower : public QObject {
    Q_OBJECT
public:
    using Refresh = std::function<void(const QList<TableChange>& changes)>;
    ChangeFollower(Session& session, const QStringList& tables, Refresh refresh, QObject* parent);

private:
    void heard(const TableChange& change);
    void handOver();

    QStringList tables_;
    Refresh refresh_;
    QList<TableChange> gathered_;
    QTimer gathering_;
};

} // namespace qinghe
