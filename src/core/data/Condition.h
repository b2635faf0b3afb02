#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace qinghe {

// Which rows a statement touches, as data: tests joined by "and", each with the values it binds.
// The texts are the program's own (column names from fixed lists, fixed terms, "?" for every
// value); what the user typed only ever travels as a value.
class Condition {
public:
    // Every row.
    Condition() = default;

    // [column] = value
    static Condition equals(const QString& column, const QVariant& value);
    // [column] like pattern, with "\" escaping the pattern's own % and _ (see containsPattern).
    static Condition like(const QString& column, const QString& pattern);
    // A test written by the statement's code, "?" standing for each value in order:
    // test("[日期] >= ? and [日期] < ?", {first, next}).
    static Condition test(const QString& text, const QVariantList& values = {});

    // This condition and another.
    Condition operator&&(const Condition& other) const;
    Condition& operator&=(const Condition& other);

    bool isEmpty() const { return tests_.isEmpty(); }
    // The tests joined by "and" (each in parentheses when there are several); empty for every row.
    QString text() const;
    // " where …", or empty for every row.
    QString whereClause() const;
    const QVariantList& values() const { return values_; }

private:
    QStringList tests_;
    QVariantList values_;
};

} // namespace qinghe
