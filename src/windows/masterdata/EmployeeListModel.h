#pragma once

#include "ui/GridModel.h"

#include <QString>
#include <QStringList>

namespace qinghe {

class RecordCursor;

// The employees as their window lists them: one row an employee, its 员工编号 as the row's key.
class EmployeeListModel : public GridModel {
    Q_OBJECT
public:
    enum Column { Code, Name, Age, Gender, JobTitle, Phone, Mobile, Email, Education, IdCard, Address, Remark };
    static inline const QString kCodePrefix = QStringLiteral("YG-");

    explicit EmployeeListModel(QObject* parent = nullptr);
    static QStringList headers();

    // The shop's job titles in table order: 职务 stores a position in them.
    void setJobTitles(const QStringList& titles) { jobTitles_ = titles; }
    // Writes a stored employee into the row: "YG-" and the number, gender, title and education as words.
    void writeEmployee(int row, const RecordCursor& employee);
    QString name(int row) const { return text(row, Name); }

private:
    QStringList jobTitles_;
};

} // namespace qinghe
