#pragma once

#include "data/Progress.h"

#include <QList>
#include <QPair>
#include <QString>

namespace qinghe::testkit {

// Records what a long work reported and says what is wrong with it: a total that changes, done
// going back or past the total, or a last report that is not done == total.
class ProgressLog {
public:
    ProgressSink sink()
    {
        return [this](qint64 done, qint64 total) { reports.append({done, total}); };
    }
    // Empty when the reports rose steadily to their total and ended there.
    QString problem() const
    {
        if (reports.isEmpty())
            return QStringLiteral("nothing reported");
        const qint64 total = reports.first().second;
        qint64 before = 0;
        for (const auto& [done, reportTotal] : reports) {
            if (reportTotal != total)
                return QStringLiteral("the total changed from %1 to %2").arg(total).arg(reportTotal);
            if (done < before || done > total)
                return QStringLiteral("%1 after %2 of %3").arg(done).arg(before).arg(total);
            before = done;
        }
        if (reports.last().first != total)
            return QStringLiteral("ended at %1 of %2").arg(reports.last().first).arg(total);
        return {};
    }
    qint64 total() const { return reports.isEmpty() ? -1 : reports.first().second; }

    QList<QPair<qint64, qint64>> reports;
};

} // namespace qinghe::testkit
