#include "finance/LedgerEntryMode.h"

#include <QObject>

namespace qinghe {

namespace {

// Kept as a child of the run's object, so it lives and goes with the run.
class KeptEntryMode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    LedgerEntryMode mode = LedgerEntryMode::New;
};

KeptEntryMode* keptIn(const QObject& run)
{
    return run.findChild<KeptEntryMode*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

LedgerEntryMode lastLedgerEntryMode(const QObject& run)
{
    const KeptEntryMode* kept = keptIn(run);
    return kept ? kept->mode : LedgerEntryMode::New;
}

void keepLedgerEntryMode(QObject& run, LedgerEntryMode mode)
{
    KeptEntryMode* kept = keptIn(run);
    if (!kept)
        kept = new KeptEntryMode(&run);
    kept->mode = mode;
}

} // namespace qinghe

#include "LedgerEntryMode.moc"
