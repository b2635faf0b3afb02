#pragma once

#include "data/DataFailure.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace qinghe {

// The rows of one select statement in statement order, with a position that stands on a row,
// before the first (BOF) or after the last (EOF). After a query it stands on the first row;
// an empty cursor is at BOF and EOF at once. A column holding NULL reads as empty text.
// A statement that failed gives a cursor without rows that says so (failed()): a failure is never
// to be taken for "no rows".
class RecordCursor {
public:
    enum class ColumnKind { Text, Integer, Real, DateTime, Other };

    RecordCursor() = default;

    bool failed() const { return failure_ != DataFailure::None; }
    DataFailure failure() const { return failure_; }

    bool isBOF() const { return rowCount_ == 0 || position_ < 0; }
    bool isEOF() const { return rowCount_ == 0 || position_ >= rowCount_; }
    void moveFirst() { position_ = 0; }
    void moveLast() { position_ = rowCount_ - 1; }
    void movePrev() { position_ = std::max(position_ - 1, -1); }
    void moveNext() { position_ = std::min(position_ + 1, rowCount_); }
    int position() const { return position_; }
    void moveTo(int row) { position_ = std::clamp(row, -1, rowCount_); }

    int rowCount() const { return rowCount_; }
    int columnCount() const { return int(names_.size()); }
    const QStringList& columnNames() const { return names_; }
    // The column's index, -1 when the result has no such column.
    int columnIndex(const QString& name) const;
    // Every record's text (readText's form) of one column, in statement order; the position stays.
    QStringList columnTexts(const QString& column) const;
    // Bytes the cursor holds for its rows (cells and texts), without the column names.
    std::size_t heldBytes() const { return cells_.capacity() * sizeof(Cell) + size_t(bytes_.capacity()); }

    // The current row's value in the shop's text forms (numbers %.13g, dates 2012年3月17日15时26分).
    QString readText(const QString& column) const;
    QString readText(int column) const;
    // A text column as stored (NULL gives empty text).
    QString readString(const QString& column) const;
    // The first column in readText's form; for count(*) and sum() results.
    QString readFirstColumn() const { return readText(0); }

    // Typed reads of the current row; NULL gives an invalid QVariant, 0, or an invalid date.
    QVariant value(const QString& column) const;
    QVariant value(int column) const;
    bool isNull(const QString& column) const { return !value(column).isValid(); }
    double readDouble(const QString& column) const { return value(column).toDouble(); }
    qint64 readInteger(const QString& column) const { return value(column).toLongLong(); }
    QDateTime readDateTime(const QString& column) const;

    // For the engine that fills a result: the columns first, then each row's cells in column order,
    // each row closed by endRow(); finished() stands the cursor on the first row.
    void setColumns(QStringList names, std::vector<ColumnKind> kinds);
    void addNull() { cells_.push_back(Cell{}); }
    void addInteger(qint64 value);
    void addReal(double value);
    void addText(const char* utf8, std::size_t length) { addBytes(Cell::Type::Text, utf8, length); }
    void addBlob(const void* data, std::size_t length) { addBytes(Cell::Type::Blob, data, length); }
    void endRow() { ++rowCount_; }
    void finished() { position_ = 0; }
    // A result that could not be read: no rows, and why.
    static RecordCursor failedWith(DataFailure failure);

private:
    // One cell in 16 bytes: numbers in place, texts and blobs as a span of bytes_ (UTF-8 as the
    // engine gave it), turned into Qt values only when read.
    struct Cell {
        enum class Type : std::uint8_t { Null, Integer, Real, Text, Blob };
        Type type = Type::Null;
        std::uint32_t length = 0;
        union {
            qint64 integer;
            double real;
            qint64 offset;
        };
    };
    void addBytes(Cell::Type type, const void* data, std::size_t length);
    // The cell, or null outside the rows and columns.
    const Cell* cellAt(int row, int column) const;
    QString cellText(const Cell& cell) const;
    QString textOf(const Cell* cell, int column) const;
    // Reading by a name the result does not have is a programming error: asserted in a debug
    // build, logged in a release build (the read then gives NULL).
    int namedColumn(const QString& name) const;
    QStringList names_;
    std::vector<ColumnKind> kinds_;
    std::vector<Cell> cells_; // row-major
    QByteArray bytes_;
    int rowCount_ = 0;
    int position_ = -1;
    DataFailure failure_ = DataFailure::None;
};

} // namespace qinghe
