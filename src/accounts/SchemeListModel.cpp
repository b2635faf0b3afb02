/*
 * Stores each scheme as a grid row, name as text and key as row key; a missing key reads back as
 * 0.
 */
#include "accounts/SchemeListModel.h"

namespace qinghe {

SchemeListModel::SchemeListModel(QObject* parent) : GridModel(parent) { setHeaders({QString()}); }

void SchemeListModel::writeScheme(int row, const SchemeEntry& scheme)
{
    setRowTexts(row, {scheme.name});
    setRowKey(row, scheme.key);
}

SchemeEntry SchemeListModel::scheme(int row) const { return {rowKey(row).value_or(0), text(row, Name)}; }

} // namespace qinghe
