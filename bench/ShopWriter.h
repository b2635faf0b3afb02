#pragma once

#include <QString>

#include <memory>

namespace qinghe::bench {

// One kind of generated row: its values column by column, then step() stores the row.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual RowWriter& text(const QString& value) = 0;
    virtual RowWriter& integer(qint64 value) = 0;
    virtual RowWriter& real(double value) = 0;
    virtual RowWriter& null() = 0;
    // False, with the engine's word in *error, when the row cannot be stored.
    virtual bool step(QString* error) = 0;
};

// Where the generator puts the shop: the file, or a database on a server.
class ShopWriter {
public:
    virtual ~ShopWriter() = default;
    // The rows of one statement "insert [or ignore] into TABLE [(COLUMNS)] values (?, …)".
    virtual std::unique_ptr<RowWriter> rows(const char* insert) = 0;
};

} // namespace qinghe::bench
