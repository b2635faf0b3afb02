#pragma once

#include "data/ListStatement.h"
#include "data/ShopDatabase.h"

#include <QString>

#include <optional>

namespace qinghe {

// A customer as the form gives it or the table holds it.
struct CustomerRecord {
    QString number; // without "KH-"
    QString name;
    int gender = -1; // 0 female, 1 male, −1 not given
    QString phone;
    QString mobile;
    QString email;
    QString address;
    QString remark;
};

// Every statement of the customers window, in one place. Values are always bound.
class CustomerStatements {
public:
    enum class SearchField { Number, Name, Mobile, Phone, Email };

    explicit CustomerStatements(ShopDatabase& db) : db_(db) {}

    // The first 100 customers by number with the count of all of them; gender −1 lists everyone,
    // 0 or 1 only the women or the men.
    PageLoad firstPage(int gender);
    std::optional<CustomerRecord> customer(const QString& number);
    // Rows whose field is like the pattern (built by likeLiteral, so typed "%" and "_" match themselves), by number.
    static ListStatement search(SearchField field, const QString& pattern);
    QString nextNumber();

    bool add(const CustomerRecord& customer);
    // False also when no customer has the number: a change that stores nothing is no success.
    bool update(const CustomerRecord& customer);
    bool remove(const QString& number);

private:
    ShopDatabase& db_;
};

} // namespace qinghe
