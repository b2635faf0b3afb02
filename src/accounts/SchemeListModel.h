#pragma once

#include "accounts/SchemeStatements.h"
#include "ui/GridModel.h"

namespace qinghe {

// The permission schemes as their list shows them: one row a scheme, its store record's key as the row's
// key, so two legacy schemes of one name are two rows.
class SchemeListModel : public GridModel {
    Q_OBJECT
public:
    enum Column { Name };

    explicit SchemeListModel(QObject* parent = nullptr);

    void writeScheme(int row, const SchemeEntry& scheme);
    SchemeEntry scheme(int row) const;
};

} // namespace qinghe
