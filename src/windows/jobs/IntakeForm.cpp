#include "jobs/IntakeForm.h"

#include <QRegularExpression>

namespace qinghe {

std::optional<QTime> parseTimeBox(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            compact.append(c);
    if (compact.isEmpty())
        return QTime(0, 0);
    // The full-width colon is what a Chinese input method types for ":".
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})[:：]([0-9]{1,2})(?:[:：]([0-9]{1,2}))?$"));
    const QRegularExpressionMatch match = form.match(compact);
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> composeDateTime(const QDate& date, const QString& timeBox)
{
    const std::optional<QTime> time = parseTimeBox(timeBox);
    if (!date.isValid() || !time)
        return std::nullopt;
    return QDateTime(date, *time);
}

std::optional<qint64> jobNumberOf(const QString& number)
{
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace qinghe
