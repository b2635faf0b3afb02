#pragma once

#include "data/ListStatement.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qinghe {

class ShopDatabase;

// An earlier job of a returning customer or appliance, as the intake form lists it.
struct EarlierJob {
    qint64 number = 0;
    QDateTime received;
    QString brand;
    QString appliance;
    QString model;
    QString fault;
    QString cause;
    QString serialNumber;
    QDate purchaseDate;
    int status = -1;
    QDate warrantyEnd; // invalid: no warranty kept (not settled, or settled without one)
};

// What the intake form typed that may lead to earlier jobs.
struct EarlierJobsQuery {
    QString phone;
    QString mobile;
    QString serialNumber;
    qint64 except = 0; // the job being edited, not an earlier one of itself
    int limit = 20;
};

// The shop's warranty on its repairs: settlement keeps each job's end date (保修), the intake form
// finds a returning appliance's earlier jobs, and the board lists the jobs still under warranty.
class JobWarranty {
public:
    explicit JobWarranty(ShopDatabase& db) : db_(db) {}

    static QDate endOf(const QDate& completed, int days) { return completed.addDays(days); }
    // The job's end date, inside the settlement's transaction; any older date of the number gives way.
    bool keepEnd(qint64 job, const QDate& end);
    std::optional<QDate> endDate(qint64 job);

    // Jobs whose phone or mobile is one of the typed numbers (either field: a mobile is often typed
    // as the phone), or whose serial number is the typed one; newest first. Values shorter than three
    // characters are not looked up; nothing typed finds nothing.
    std::optional<std::vector<EarlierJob>> earlierJobs(const EarlierJobsQuery& query);

    // "保修期内，至2027-04-05" or "已过保修期" for a settled job; empty for one still in the shop.
    static QString warrantyText(const EarlierJob& job, const QDate& today);
    // The jobs whose warranty has not ended on `today`, by job number.
    static ListStatement inWarranty(const QDate& today);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
