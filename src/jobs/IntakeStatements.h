#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace qinghe {

class ShopDatabase;

// The intake data of one repair job, as the intake form edits it.
struct IntakeRecord {
    qint64 number = 0;
    QString intakeType;
    QDateTime intakeTime;
    QDateTime appointment;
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

// Every statement of the intake window, on the shop database.
class IntakeStatements {
public:
    explicit IntakeStatements(ShopDatabase& db) : db_(db) {}

    // The number the next job gets: the newest job's number plus one ("1" for the first job).
    QString nextJobNumber();
    std::optional<IntakeRecord> loadJob(qint64 number);
    // A new job, waiting (status 0).
    bool insertJob(const IntakeRecord& job);
    // Rewrites a job's intake data; its status and number stay. False unless a job was changed.
    bool updateJob(const IntakeRecord& job);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
