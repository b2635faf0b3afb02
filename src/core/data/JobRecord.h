#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace qinghe {

class ShopDatabase;

// One repair job's own data, as the intake form edits it and the job documents print it. Times are
// invalid where the row holds none.
struct JobRecord {
    qint64 number = 0;
    QString intakeType;
    QDateTime intakeTime;
    QDateTime appointment;
    QDateTime completedAt; // read only: settlement writes it
    QString customerName;
    QString phone;
    QString mobile;
    QString email;
    QString address;
    QString brand;
    QString appliance;
    QString model;
    QString appearance;
    QString accessories;
    QString fault;
    QString warranty;
    QString technician;
    QString serialNumber;
    QDate purchaseDate;
    QString makerOrder;
};

// The job of that number (bound), or nothing when there is none or the read fails.
std::optional<JobRecord> loadJobRecord(ShopDatabase& db, qint64 number);

} // namespace qinghe
