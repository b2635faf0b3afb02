/*
 * Builds the condition as two lists, test texts and bound values. Both grow in the same order, so
 * with one value per "?" in each test, the n-th "?" of the joined text meets the n-th value.
 */
#include "data/Condition.h"

namespace qinghe {

Condition Condition::equals(const QString& column, const QVariant& value)
{
    return test(QStringLiteral("[%1]=?").arg(column), {value});
}

Condition Condition::like(const QString& column, const QString& pattern)
{
    return test(QStringLiteral("[%1] like ? escape '\\'").arg(column), {pattern});
}

Condition Condition::test(const QString& text, const QVariantList& values)
{
    Condition condition;
    condition.tests_ << text;
    condition.values_ = values;
    return condition;
}

Condition Condition::operator&&(const Condition& other) const
{
    Condition both = *this;
    both &= other;
    return both;
}

Condition& Condition::operator&=(const Condition& other)
{
    tests_ += other.tests_;
    values_ += other.values_;
    return *this;
}

QString Condition::text() const
{
    // Parentheses matter once tests are joined: without them, "a=? or b=?" and "c=?" would read as
    // a=? or (b=? and c=?).
    if (tests_.size() == 1)
        return tests_.front();
    // With no tests the join gives an empty string.
    QStringList parts;
    for (const QString& test : tests_)
        parts << QLatin1Char('(') + test + QLatin1Char(')');
    return parts.join(QStringLiteral(" and "));
}

QString Condition::whereClause() const { return isEmpty() ? QString() : QStringLiteral(" where ") + text(); }

} // namespace qinghe
