#pragma once

#include <QString>

#include <optional>

namespace qinghe {

class ShopDatabase;

// A job's follow-up record: four columns of its own 维修业务 row.
struct FollowUpRecord {
    QString channel; // 回访形式: how the customer was reached
    QString person;  // 回访人
    QString result;  // 回访结果
    QString remark;  // 备注
};

// The follow-up window's statements; values are bound. A save writes the job's history line, as
// `user`, in the same transaction.
class FollowUpStatements {
public:
    explicit FollowUpStatements(ShopDatabase& db, QString user = QString()) : db_(db), user_(std::move(user)) {}

    // Nothing when the job is gone.
    std::optional<FollowUpRecord> load(qint64 job);
    // Overwrites the job's record; false unless exactly that job's row was written.
    bool save(qint64 job, const FollowUpRecord& record);

private:
    ShopDatabase& db_;
    QString user_;
};

} // namespace qinghe
