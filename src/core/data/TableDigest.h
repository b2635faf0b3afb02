#pragma once

#include "data/Connection.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qinghe {

class PgConnection;

// How the program reads a column's values, whichever engine holds them.
enum class ColumnForm { Integer, Decimal, DateTime, Text };

// The stored columns of one table and how each one reads. Rows are read in the order of `key`: a
// table keyed by its own primary key (a job's history lines) names those columns; empty, the
// table's `rowid`, which is then the first column.
struct TableLayout {
    QString table;
    QStringList columns;
    std::vector<ColumnForm> forms;
    QStringList key;
    bool keyedByRowid() const { return key.isEmpty(); }
};

// The rows of a table and a digest of them.
struct TableTally {
    QString table;
    qint64 rows = 0;
    QByteArray digest; // SHA-256 in hex
    bool operator==(const TableTally& other) const = default;
};

// A digest of every row of a table in key order, every column's value in the form the program reads
// it: whole numbers by their digits, decimals by the shortest text that reads back as the same
// double, date-times to the second, texts exactly, and NULL apart from an empty text. The same rows
// give the same digest on the file and on the server.
class TableDigest {
public:
    explicit TableDigest(const TableLayout& layout) : layout_(layout) { tally_.table = layout.table; }
    // Every row of the page, its columns in the layout's order.
    void add(RecordCursor& rows);
    TableTally result() const;
    // The value's canonical text, as the digest takes it.
    static QByteArray canonical(const QVariant& value, ColumnForm form);

private:
    const TableLayout& layout_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    TableTally tally_;
};

// The layout of a table of the server's database: its columns but the computed ones.
std::optional<TableLayout> serverTableLayout(PgConnection& connection, const QString& table);

// Reads the layout's columns of `table` through `connection` in key order, a page of at most
// `pageRows` rows at a time; `page` may stop the reading by giving false. False when a read failed
// or `page` stopped it.
bool readInKeyOrder(Connection& connection, const QString& table, const TableLayout& layout, int pageRows,
                    const std::function<bool(RecordCursor&)>& page);

// The count and digest of `table` through `connection`, read as `layout` says.
std::optional<TableTally> tallyTable(Connection& connection, const QString& table, const TableLayout& layout);

// A table or column name as a quoted identifier, valid on both engines.
QString quotedName(const QString& name);

} // namespace qinghe
