#pragma once

#include <QString>
#include <QVariantList>

namespace qinghe {

// A select statement with its bound values, left by one window for the list window it opens next.
struct ListStatement {
    QString sql;
    QVariantList values;
};

} // namespace qinghe
