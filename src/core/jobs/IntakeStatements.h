#pragma once

#include "data/JobRecord.h"

#include <QString>

#include <optional>

namespace qinghe {

class ShopDatabase;

// Every statement of the intake window, on the shop database.
class IntakeStatements {
public:
    explicit IntakeStatements(ShopDatabase& db) : db_(db) {}

    // The number the next job gets: the newest job's number plus one ("1" for the first job).
    QString nextJobNumber();
    std::optional<JobRecord> loadJob(qint64 number);
    // A new job, waiting (status 0); false when its number is taken (by another copy of the
    // program since the number was shown).
    bool insertJob(const JobRecord& job);
    // Rewrites a job's intake data; its status and number stay. False unless a job was changed.
    bool updateJob(const JobRecord& job);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
