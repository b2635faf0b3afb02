#include "ui/ChangeFollower.h"

#include "ui/Session.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace qinghe {

namespace {

constexpr int kGatherMs = 150;

} // namespace

ChangeFollower::ChangeFollower(Session& session, const QStringList& tables, Refresh refresh, QObject* parent)
    : QObject(parent), tables_(tables), refresh_(std::move(refresh))
{
    gathering_.setSingleShot(true);
    gathering_.setInterval(kGatherMs);
    connect(&gathering_, &QTimer::timeout, this, &ChangeFollower::handOver);
    if (ServerChanges* changes = session.serverChanges())
        connect(changes, &ServerChanges::changed, this, &ChangeFollower::heard);
}

void ChangeFollower::heard(const TableChange& change)
{
    if (!tables_.contains(change.table))
        return;
    gathered_ << change;
    // The first change of a burst starts the wait; later ones join it, so none waits longer.
    if (!gathering_.isActive())
        gathering_.start();
}

void ChangeFollower::handOver()
{
    // Not under a question or a window opened from the window that follows: after it closes.
    const auto* window = qobject_cast<QWidget*>(parent());
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && window && modal != window->window()) {
        gathering_.start();
        return;
    }
    const QList<TableChange> changes = std::exchange(gathered_, {});
    refresh_(changes);
}

} // namespace qinghe
