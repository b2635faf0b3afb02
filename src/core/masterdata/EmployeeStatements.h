#pragma once

#include "data/ListStatement.h"
#include "data/ShopDatabase.h"

#include <QString>

#include <optional>

namespace qinghe {

// An employee as the form gives it or the table holds it. The choices are positions in their lists,
// −1 when none was made.
struct EmployeeRecord {
    QString number; // without "YG-"
    QString name;   // as typed, spaces and all
    QString age;
    int gender = -1;    // 0 female, 1 male
    int jobTitle = -1;  // position in the 职务 list, in table order
    int education = -1; // position in educationItems()
    QString phone;
    QString mobile;
    QString email;
    QString idCard;
    QString address;
    QString remark;
};

// Every statement of the employees window, in one place. Values are always bound.
class EmployeeStatements {
public:
    enum class SearchField { Number, Name, Age, Mobile, Phone, Email };

    explicit EmployeeStatements(ShopDatabase& db) : db_(db) {}

    // Every employee by number; gender −1 lists everyone, 0 or 1 only the women or the men.
    static ListStatement list(int gender);
    std::optional<EmployeeRecord> employee(const QString& number);
    // Rows whose field is like the pattern, by number.
    static ListStatement search(SearchField field, const QString& pattern);
    QString nextNumber();

    bool add(const EmployeeRecord& employee);
    // False also when no employee has the number: a change that stores nothing is no success.
    bool update(const EmployeeRecord& employee);
    bool remove(const QString& number);

    // The ledger entries booked under this employee's name, for the ledger window to list.
    static ListStatement ledgerOf(const QString& name);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
