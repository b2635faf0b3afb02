#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace qinghe {

// The days a report covers, both ends included. A settled job belongs to the day of its completion,
// a job taken in to the day of its intake.
struct ReportPeriod {
    QDate from;
    QDate to;

    static ReportPeriod day(const QDate& date) { return {date, date}; }
    static ReportPeriod monthOf(const QDate& date);
    static ReportPeriod lastMonth(const QDate& today) { return monthOf(today.addMonths(-1)); }
    static ReportPeriod yearOf(const QDate& date);

    bool isValid() const { return from.isValid() && to.isValid() && from <= to; }
    // The stored date-time range [first, next): the date indexes answer it.
    QString first() const;
    QString next() const;
    // "2024年3月1日至2024年3月31日", or the one day.
    QString text() const;
    // The period cut at month ends: one slice per calendar month it touches.
    QList<ReportPeriod> months() const;
};

} // namespace qinghe
