/*
 * Keeps a numbered log of what happened to each job. Callers collect differences with compare,
 * turn them into one text with describe and store that with record; lines reads the log back.
 * Events are stored as words, translated both ways through one table.
 */
#include "jobs/JobHistory.h"

#include "data/ShopDatabase.h"

#include <array>

namespace qinghe {

namespace {

struct EventName {
    JobEvent event;
    const char16_t* word;
};

// Stored rows hold these words, so changing one makes older rows read back as Changed. A new event
// needs its entry here and a larger array size; without the entry, eventWord returns an empty
// text.
constexpr std::array<EventName, 9> kWords{{
    {JobEvent::Registered, u"登记"},
    {JobEvent::Changed, u"修改"},
    {JobEvent::Status, u"状态"},
    {JobEvent::Fees, u"费用"},
    {JobEvent::Part, u"配件"},
    {JobEvent::Settled, u"结算"},
    {JobEvent::Cancelled, u"取消"},
    {JobEvent::FollowUp, u"回访"},
    {JobEvent::Printed, u"打印"},
}};

JobEvent eventOf(const QString& word)
{
    for (const EventName& name : kWords)
        if (word == QStringView(name.word))
            return name.event;
    return JobEvent::Changed;
}

} // namespace

QString JobHistory::eventWord(JobEvent event)
{
    for (const EventName& name : kWords)
        if (name.event == event)
            return QString::fromUtf16(name.word);
    return {};
}

bool JobHistory::record(qint64 job, const QString& user, JobEvent event, const QString& text, const QString& snapshot,
                        const QDateTime& at)
{
    const QDateTime now = at.isValid() ? at : QDateTime::currentDateTime();
    // Cuts the time to whole seconds: 14:05:09.730 is stored as 14:05:09.
    const QDateTime when(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // Lines are numbered per job, from 1. The max() yields one row even for a job with no lines
    // yet, where coalesce makes it 0 + 1, so exactly one row is inserted either way. An empty
    // snapshot is stored as null.
    return db_
        .write(QStringLiteral("insert into 业务记录 (业务编号,编号,时间,用户,事件,内容,快照) "
                              "select ?,coalesce(max(编号),0)+1,?,?,?,?,? from 业务记录 where 业务编号=?"),
               {job, when, user, eventWord(event), text, snapshot.isEmpty() ? QVariant() : QVariant(snapshot), job},
               Rows::ExactlyOne)
        .ok();
}

std::optional<std::vector<JobHistoryLine>> JobHistory::lines(qint64 job, bool newestFirst)
{
    // Sorted by line number rather than time, so lines of the same second keep the order they were
    // written in.
    RecordCursor rows = db_.query(QStringLiteral("select 业务编号,时间,用户,事件,内容,快照 from 业务记录 "
                                                 "where 业务编号=? order by 编号") +
                                      (newestFirst ? QStringLiteral(" desc") : QString()),
                                  {job});
    if (rows.failed())
        return std::nullopt;
    std::vector<JobHistoryLine> lines;
    for (; !rows.isEOF(); rows.moveNext())
        lines.push_back({rows.readInteger(QStringLiteral("业务编号")), rows.readDateTime(QStringLiteral("时间")),
                         rows.readString(QStringLiteral("用户")), eventOf(rows.readString(QStringLiteral("事件"))),
                         rows.readString(QStringLiteral("内容")), rows.readString(QStringLiteral("快照"))});
    return lines;
}

QString JobHistory::describe(const std::vector<FieldChange>& changes)
{
    QStringList parts;
    // A field that was empty shows just its new text, "手机：123"; a changed one shows both, "手机：123
    // → 456"; a cleared one ends in "空".
    for (const FieldChange& change : changes)
        parts << (change.before.isEmpty() ? QStringLiteral("%1：%2").arg(change.field, change.after)
                                          : QStringLiteral("%1：%2 → %3")
                                                .arg(change.field, change.before,
                                                     change.after.isEmpty() ? QStringLiteral("空") : change.after));
    return parts.join(QStringLiteral("；"));
}

void JobHistory::compare(std::vector<FieldChange>& changes, const QString& field, const QString& before,
                         const QString& after)
{
    if (before != after)
        changes.push_back({field, before, after});
}

} // namespace qinghe
