#pragma once

#include "data/Condition.h"
#include "data/NameLists.h"

#include <QString>
#include <QStringList>

#include <array>

namespace qinghe {

class ShopDatabase;

// One of the seven word lists of the basic information window: how it is shown and where it is kept.
// Faults and causes share the table 故障 and are told apart by 类型.
struct WordCategory {
    QString caption;     // the row of the category list
    QString itemsHeader; // the header of the entry list
    NameList list;
    QString table;
    QString column;
    QString kind; // 故障.类型 of the category; empty for the one-column tables
};

// The seven categories in the order of the category list (row 1 first).
const std::array<WordCategory, 7>& wordCategories();

// The statements of the basic information window. Values are always bound; table and column names
// come from wordCategories() only.
class BasicInfoStatements {
public:
    explicit BasicInfoStatements(ShopDatabase& db) : db_(db) {}

    // The category's entries in the order they were added.
    QStringList entries(const WordCategory& category);
    // False when the table refuses the text (a duplicate) or the insert fails.
    bool add(const WordCategory& category, const QString& text);

    enum class RenameOutcome { Renamed, Duplicate, Failed };
    // Renames every entry of the category holding `from`; refused when another entry holds `to`
    // already, and failed when no entry holds `from` any more.
    RenameOutcome rename(const WordCategory& category, const QString& from, const QString& to);

    // Deletes the category's entries holding the text. Deleting a job title keeps every other
    // employee's title: employees store a title as its position in the list, so in the same
    // transaction the later positions move down by one and the deleted title's holders get none (-1).
    bool remove(const WordCategory& category, const QString& text);

private:
    // The category's entries holding the text: "类型=? and 名称=?" for faults and causes, "品牌=?" for the others.
    Condition matching(const WordCategory& category, const QString& text) const;
    bool moveJobTitlesAfterDelete(const QString& text);

    ShopDatabase& db_;
};

} // namespace qinghe
