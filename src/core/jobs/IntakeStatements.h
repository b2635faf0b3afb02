#pragma once

#include "data/JobRecord.h"
#include "data/WriteResult.h"

#include <QString>

#include <optional>

namespace qinghe {

class ShopDatabase;

// Every statement of the intake window, on the shop database. Registering and changing a job write
// its history line, as `user`, in the same transaction.
class IntakeStatements {
public:
    explicit IntakeStatements(ShopDatabase& db, QString user = QString()) : db_(db), user_(std::move(user)) {}

    // The number the next job gets: the newest job's number plus one ("1" for the first job).
    QString nextJobNumber();
    std::optional<JobRecord> loadJob(qint64 number);
    // A new job, waiting (status 0); false when its number is taken (by another copy of the
    // program since the number was shown).
    bool insertJob(const JobRecord& job);
    // Registers a new job under its number, or under the next free one when another counter took that
    // number since it was shown; the number it was stored under, empty when it was not stored.
    QString registerJob(JobRecord job);
    // Rewrites a job's intake data; its status and number stay. False unless a job was changed.
    // The history line names each field that changed, with its old and new text.
    bool updateJob(const JobRecord& job);

private:
    WriteResult storeJob(const JobRecord& job);
    ShopDatabase& db_;
    QString user_;
};

} // namespace qinghe
