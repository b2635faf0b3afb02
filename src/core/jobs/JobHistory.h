#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qinghe {

class ShopDatabase;

// What happened to a job. The history says it with the event's word (eventWord).
enum class JobEvent {
    Registered, // 登记
    Changed,    // 修改: intake data, warranty type or fault cause, with old and new values
    Status,     // 状态: from → to
    Fees,       // 费用
    Part,       // 配件: added, quantity or price changed, removed
    Settled,    // 结算: with the amount booked
    Cancelled,  // 取消: with the job's last state
    FollowUp,   // 回访
    Printed,    // 打印
};

// One changed field of a job: its name (a column's) and its text before and after.
struct FieldChange {
    QString field;
    QString before;
    QString after;
};

// One line of a job's history as stored.
struct JobHistoryLine {
    qint64 job = 0;
    QDateTime when;
    QString user;
    JobEvent event = JobEvent::Changed;
    QString text;     // what happened, in words
    QString snapshot; // the job's last state for a cancelled job (JSON), else empty
};

// A job's history (业务记录): read-only once written. Each data operation that changes a job writes its
// line through record(), inside the change's own transaction, so neither exists without the other.
class JobHistory {
public:
    explicit JobHistory(ShopDatabase& db) : db_(db) {}

    // Writes one line, stamped with `when` (to the second; the current time when invalid); false
    // when it was not stored (the caller then rolls its change back).
    bool record(qint64 job, const QString& user, JobEvent event, const QString& text,
                const QString& snapshot = QString(), const QDateTime& when = QDateTime());
    // The job's lines oldest first (newestFirst: the other way round); nullopt when they cannot be read.
    std::optional<std::vector<JobHistoryLine>> lines(qint64 job, bool newestFirst = false);

    static QString eventWord(JobEvent event);
    // "手机：138 → 139；地址：东街 → 西街"; a field that was empty reads "手机：139".
    static QString describe(const std::vector<FieldChange>& changes);
    // Appends a change when the two texts differ.
    static void compare(std::vector<FieldChange>& changes, const QString& field, const QString& before,
                        const QString& after);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
