#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace qinghe {
class ShopDatabase;
}

namespace qinghe::bench {

// Times `work` as one line of the report (the engine replays the statements it ran).
using ReportLine = std::function<void(const QString& name, const std::function<void()>& work)>;

// Each view of the reports over last month and over last year, as the reports window reads it.
void benchReports(ShopDatabase& db, const QDate& today, const ReportLine& line);

} // namespace qinghe::bench
