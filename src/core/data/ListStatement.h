#pragma once

#include "data/Condition.h"

#include <QString>
#include <QVariantList>

namespace qinghe {

// A list of one table's rows as data: the table, which rows, in what order. Counts, sums and
// streams are composed from it, so they cover exactly the rows the list shows.
struct ListStatement {
    QString table;
    Condition condition;
    QString orderBy; // columns, "流水号" or "业务编号 desc"; empty: the engine's order

    // select * from <table> [where …] [order by …]
    QString sql() const { return select(QStringLiteral("*")) + orderClause(); }
    // select <expressions> from <table> [where …]: a count or sum over the listed rows.
    QString select(const QString& expressions) const
    {
        return QStringLiteral("select ") + expressions + QStringLiteral(" from ") + table + condition.whereClause();
    }
    // The list with each row's key in front: the same plan, so the same rows in the same order.
    QString keyedSql() const { return select(QStringLiteral("rowid, *")) + orderClause(); }
    QString orderClause() const { return orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + orderBy; }
    const QVariantList& values() const { return condition.values(); }
    bool isEmpty() const { return table.isEmpty(); }
};

} // namespace qinghe
