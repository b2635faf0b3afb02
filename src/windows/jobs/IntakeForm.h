#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// The intake form's rules that need no widget: the time boxes and the job number shown.
namespace qinghe {

// A time box as typed: hour ":" minute (seconds optional), spaces anywhere ignored, "9:5" or "09:05".
// An empty box is midnight, so the date alone counts. Anything else is no time at all.
std::optional<QTime> parseTimeBox(const QString& text);

// The date of a picker joined with the time of its time box; nothing when the box holds no time.
std::optional<QDateTime> composeDateTime(const QDate& date, const QString& timeBox);

// A job number as the job statements give it ("42"); nothing for an empty or malformed one (the
// next number could not be read).
std::optional<qint64> jobNumberOf(const QString& number);

} // namespace qinghe
