#pragma once

#include "ui/GridModel.h"

#include <QString>
#include <QStringList>

namespace qinghe {

class RecordCursor;

// The customers as their window lists them: one row a customer, its 客户编号 as the row's key.
class CustomerListModel : public GridModel {
    Q_OBJECT
public:
    enum Column { Code, Name, Gender, Phone, Mobile, Email, Address, Remark };
    static inline const QString kCodePrefix = QStringLiteral("KH-");

    // What a pick carries to the intake form.
    struct Contact {
        QString name;
        QString phone;
        QString mobile;
        QString email;
        QString address;
    };

    explicit CustomerListModel(QObject* parent = nullptr);
    static QStringList headers();

    // Writes a stored customer into the row: "KH-" and the number, the gender as a word, the rest as stored.
    void writeCustomer(int row, const RecordCursor& customer);
    Contact contact(int row) const;
};

} // namespace qinghe
