/*
 * Serves a grid's cells to Qt views from one of two stores: a deque of whole rows, or, for a
 * streamed list, a vector of keys with a map of the rows written so far. Row contents are reached
 * through rowAt, which fills a streamed row on demand by calling the writer; the writer calls the
 * same setters back while writing_ keeps them silent. Setters report through cellChanged and
 * rowChanged, which stay quiet inside a bulk change. Headers come first, since kinds, alignments
 * and cell access are bounded by their number, and startStream must precede appendKeys.
 */
#include "ui/GridModel.h"

#include <QtMath>

#include <algorithm>
#include <cstdlib>

namespace qinghe {

namespace {

// A packed row holds its cells in column order, each as a length unit (or 0xFFFF and two units for a
// length beyond 0xFFFE) followed by the characters. Trailing empty cells are left out.
constexpr char16_t LongLength = 0xFFFF;

// Walks the length prefixes from the start of the row until it reaches the column. A column past
// the last stored cell gives an empty view, which is how dropped trailing cells read back. The
// view points into `packed`, so it is good only while that string lives unchanged. For "ab", "",
// "c" the units are 2 a b 0 1 c: column 2 skips two characters, then none, and returns "c".
QStringView cellOf(const QString& packed, int column)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(packed.constData());
    const char16_t* end = p + packed.size();
    for (int c = 0; p < end; ++c) {
        qsizetype length = *p++;
        if (length == LongLength) {
            // The high half comes first, as pack writes it: a length of 70000 is stored as 0xFFFF,
            // 1, 4464, and (1 << 16) | 4464 gives 70000 back.
            length = (qsizetype(p[0]) << 16) | p[1];
            p += 2;
        }
        if (c == column)
            return QStringView(p, length);
        p += length;
    }
    return {};
}

QString pack(const QStringList& cells)
{
    qsizetype count = cells.size();
    while (count > 0 && cells.at(count - 1).isEmpty())
        --count;
    if (count == 0)
        return {};
    // This sum must match what the second loop writes unit for unit, since the string is allocated
    // uninitialized and filled through a raw pointer. A cell takes its characters plus one unit,
    // or plus three from 0xFFFF characters up: "ab", "", "c" need 3 + 1 + 2 = 6.
    qsizetype size = 0;
    for (qsizetype i = 0; i < count; ++i)
        size += cells.at(i).size() + (cells.at(i).size() >= LongLength ? 3 : 1);
    QString packed(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(packed.data());
    for (qsizetype i = 0; i < count; ++i) {
        const QString& cell = cells.at(i);
        const qsizetype length = cell.size();
        if (length >= LongLength) {
            *out++ = LongLength;
            *out++ = char16_t(length >> 16);
            *out++ = char16_t(length & 0xFFFF);
        } else {
            *out++ = char16_t(length);
        }
        std::copy_n(reinterpret_cast<const char16_t*>(cell.constData()), length, out);
        out += length;
    }
    return packed;
}

// Returns exactly `columns` cells, with empty ones where pack left trailing cells out, so callers
// can index the list by column.
QStringList unpack(const QString& packed, int columns)
{
    QStringList cells;
    cells.reserve(columns);
    for (int c = 0; c < columns; ++c)
        cells.append(cellOf(packed, c).toString());
    return cells;
}

// "-0.004" must not show as "-0.00".
QString twoDecimals(double value, const QString& prefix)
{
    // The absolute value is rounded first and the sign decided on the result, which also puts the
    // minus ahead of the prefix: -12.5 with "￥" gives "-￥12.50".
    const QString digits = QString::number(qAbs(value), 'f', 2);
    const bool negative = value < 0 && digits != QLatin1String("0.00");
    return (negative ? QStringLiteral("-") : QString()) + prefix + digits;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // A streamed list counts its keys, not its written rows, so views know the full length before
    // a row has been filled.
    return int(streamed_ ? keys_.size() : rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(headers_.size()); }

bool GridModel::validCell(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < int(headers_.size());
}

// Takes the row from the deque or, for a streamed list, from the map, creating and filling the
// entry on first read; this is why written_ and writing_ are mutable. Callers check the row's
// range first. Use the reference before reading another unwritten row, because filling that one
// may forget this one.
const GridModel::Row& GridModel::rowAt(int row) const
{
    if (!streamed_)
        return rows_[std::size_t(row)];
    const auto found = written_.find(row);
    if (found != written_.end())
        return found->second;
    Row& fresh = written_[row]; // references into the map survive later inserts
    const qint64 key = keys_[std::size_t(row)];
    // The entry is already in the map, so the setters the writer calls for this row find it. While
    // writing_ is set, reading another unwritten row gives an empty entry without running the
    // writer, so a writer must touch only the row it was given.
    if (key != kNoKey && writer_ && !writing_) {
        writing_ = true;
        writer_(row, key);
        writing_ = false;
        forgetFarRows(row);
    }
    return fresh;
}

// Keeps the rows written near the one just written (where the user looks); the others are written
// again from the data when they are next read.
void GridModel::forgetFarRows(int near) const
{
    if (written_.size() <= kWrittenRowsKept)
        return;
    // With 4096 rows kept the reach is 2048: after row 10000 is written, rows 7952 to 12048 stay
    // and keyed rows outside them go. The row just written is at distance 0, so the reference
    // rowAt is about to return stays valid. Rows with kNoKey are spared because the writer has no
    // key to write them from.
    const int reach = int(kWrittenRowsKept / 2);
    for (auto it = written_.begin(); it != written_.end();) {
        if (std::abs(it->first - near) > reach && keys_[std::size_t(it->first)] != kNoKey)
            it = written_.erase(it);
        else
            ++it;
    }
}

void GridModel::startStream(RowWriter writer)
{
    // Inside a bulk change beginBulk has already opened a reset, and Qt's begin and end calls must
    // not overlap, so the methods here that change rows or columns open their own only at depth 0.
    if (bulkDepth_ == 0)
        beginResetModel();
    rows_.clear();
    keys_.clear();
    written_.clear();
    streamed_ = true;
    writer_ = std::move(writer);
    if (bulkDepth_ == 0)
        endResetModel();
}

// Stores only the keys; rows are written when something reads them. With 100 rows present and 50
// keys added, views are told of rows 100 to 149. An empty list returns early, as it would announce
// a last row before the first.
void GridModel::appendKeys(const std::vector<qint64>& keys)
{
    if (!streamed_ || keys.empty())
        return;
    const int first = rowCount();
    if (bulkDepth_ == 0)
        beginInsertRows({}, first, first + int(keys.size()) - 1);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    if (bulkDepth_ == 0)
        endInsertRows();
}

// Changes made to keyed rows since they were written go with their entries. Rows without a key
// stay, because the map holds the only copy of their contents.
void GridModel::rewriteRows()
{
    if (!streamed_)
        return;
    for (auto it = written_.begin(); it != written_.end();) {
        if (keys_[std::size_t(it->first)] != kNoKey)
            it = written_.erase(it);
        else
            ++it;
    }
    // One signal over the whole grid, with no roles named, makes views read their visible cells
    // again, and those reads run the writer. A grid without rows or columns has no corner cells to
    // name.
    if (bulkDepth_ == 0 && rowCount() > 0 && !headers_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Reads keys_ directly, so unlike rowKey it does not cause the row to be written.
std::optional<qint64> GridModel::listedKey(int row) const
{
    if (!streamed_ || row < 0 || row >= rowCount() || keys_[std::size_t(row)] == kNoKey)
        return std::nullopt;
    return keys_[std::size_t(row)];
}

// Does what rowAt does on a first read, with the caller's function in place of writer_. A row
// already written is left as it is, and a call from within another write does nothing.
void GridModel::writeStreamedRow(int row, const std::function<void()>& write)
{
    if (!streamed_ || row < 0 || row >= rowCount() || written_.count(row) > 0 || writing_)
        return;
    written_[row];
    writing_ = true;
    write();
    writing_ = false;
    forgetFarRows(row);
}

// Sends no signal itself, so it has to run inside a reset, as setRowCount does. Resetting writer_
// releases whatever it captured, and shrink_to_fit asks for the key memory back, which clear alone
// would keep.
void GridModel::endStream()
{
    streamed_ = false;
    writer_ = {};
    keys_.clear();
    keys_.shrink_to_fit();
    written_.clear();
}

// Text that does not parse as a finite number, such as an empty cell or a word, is returned
// unchanged, so it does not turn into a 0.00 that nobody entered.
QString GridModel::formatted(const QString& text, ColumnKind kind)
{
    if (kind != ColumnKind::Decimal && kind != ColumnKind::Currency)
        return text;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !qIsFinite(value))
        return text;
    return twoDecimals(value, kind == ColumnKind::Currency ? QStringLiteral("￥") : QString());
}

QString GridModel::displayText(int row, int column) const { return formatted(text(row, column), columnKind(column)); }

// Asking for text, colours or the key goes through rowAt and may write a streamed row; alignment
// depends on the column alone and does not. An invalid colour becomes an empty QVariant, which
// leaves the view to its own palette.
QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !validCell(index.row(), index.column()))
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::EditRole:
        return text(row, column);
    case Qt::BackgroundRole: {
        const QColor color = background(row, column);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor color = foreground(row, column);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return int(columnAlignment(column));
    case KeyRole: {
        const std::optional<qint64> key = rowKey(row);
        return key ? QVariant(*key) : QVariant();
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !validCell(index.row(), index.column()))
        return false;
    const QString newText = value.toString();
    setText(index.row(), index.column(), newText);
    // Sent after setText, so a slot that reads the cell finds the new text, and sent even when the
    // text is unchanged. setText alone does not send it, which lets listeners tell edits from
    // changes made by code.
    Q_EMIT edited(index.row(), index.column(), newText);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < int(headers_.size())) {
        if (role == Qt::DisplayRole)
            return headers_.at(section);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (editable_.contains(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row > rowCount() || count <= 0)
        return false;
    if (bulkDepth_ == 0)
        beginInsertRows({}, row, row + count - 1);
    if (streamed_) {
        // Rows the window inserts have no stored row behind them: they are kept as written.
        keys_.insert(keys_.begin() + row, std::size_t(count), kNoKey);
        // The map is keyed by row number, so entries from the insertion point on must be
        // renumbered; a second map keeps a moved entry from colliding with one not moved yet.
        // Inserting 2 rows at 3 takes written row 5 to 7, leaves row 2 alone and adds empty rows 3
        // and 4.
        std::unordered_map<int, Row> moved;
        for (auto& [at, written] : written_)
            moved.emplace(at >= row ? at + count : at, std::move(written));
        for (int i = 0; i < count; ++i)
            moved.emplace(row + i, Row{});
        written_ = std::move(moved);
    } else {
        for (int i = 0; i < count; ++i)
            rows_.emplace(rows_.begin() + row);
    }
    if (bulkDepth_ == 0)
        endInsertRows();
    return true;
}

bool GridModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    if (bulkDepth_ == 0)
        beginRemoveRows({}, row, row + count - 1);
    if (streamed_) {
        keys_.erase(keys_.begin() + row, keys_.begin() + row + count);
        std::unordered_map<int, Row> kept;
        // Renumbers the map in step with keys_: removing rows 3 and 4 leaves row 2, drops both and
        // takes row 7 to 5.
        for (auto& [at, written] : written_) {
            if (at < row)
                kept.emplace(at, std::move(written));
            else if (at >= row + count)
                kept.emplace(at - count, std::move(written));
        }
        written_ = std::move(kept);
    } else {
        rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    }
    if (bulkDepth_ == 0)
        endRemoveRows();
    return true;
}

void GridModel::setHeaders(const QStringList& headers)
{
    // With the same number of columns only the captions change, so no reset is sent and views keep
    // their selection.
    if (headers.size() == headers_.size()) {
        headers_ = headers;
        if (bulkDepth_ == 0 && !headers_.isEmpty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(headers_.size()) - 1);
        return;
    }
    if (bulkDepth_ == 0)
        beginResetModel();
    headers_ = headers;
    // Both vectors stay as long as the header list, which the column setters rely on for their
    // range checks. Columns that remain keep their settings; new ones start as Text with no
    // alignment of their own.
    kinds_.resize(std::size_t(headers_.size()), ColumnKind::Text);
    alignments_.resize(std::size_t(headers_.size()), 0);
    if (bulkDepth_ == 0)
        endResetModel();
}

QString GridModel::headerText(int column) const
{
    return column >= 0 && column < int(headers_.size()) ? headers_.at(column) : QString();
}

void GridModel::setHeaderText(int column, const QString& text)
{
    if (column < 0 || column >= int(headers_.size()))
        return;
    headers_[column] = text;
    if (bulkDepth_ == 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

// The stored text is untouched, so only the display and alignment roles are announced. A call for
// a column that setHeaders has not made yet is ignored.
void GridModel::setColumnKind(int column, ColumnKind kind)
{
    if (column < 0 || column >= int(kinds_.size()))
        return;
    kinds_[std::size_t(column)] = kind;
    if (bulkDepth_ == 0 && rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole, Qt::TextAlignmentRole});
}

GridModel::ColumnKind GridModel::columnKind(int column) const
{
    return column >= 0 && column < int(kinds_.size()) ? kinds_[std::size_t(column)] : ColumnKind::Text;
}

void GridModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= int(alignments_.size()))
        return;
    alignments_[std::size_t(column)] = int(alignment);
    if (bulkDepth_ == 0 && rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

Qt::Alignment GridModel::columnAlignment(int column) const
{
    if (column >= 0 && column < int(alignments_.size()) && alignments_[std::size_t(column)] != 0)
        return Qt::Alignment(alignments_[std::size_t(column)]);
    return columnKind(column) == ColumnKind::Text ? Qt::AlignLeft | Qt::AlignVCenter
                                                  : Qt::AlignRight | Qt::AlignVCenter;
}

void GridModel::setEditableColumns(const QList<int>& columns) { editable_ = QSet<int>(columns.begin(), columns.end()); }

bool GridModel::isEditableColumn(int column) const { return editable_.contains(column); }

// Also leaves streaming, so later reads come from rows_ again. A negative count is taken as 0.
void GridModel::setRowCount(int rows)
{
    if (bulkDepth_ == 0)
        beginResetModel();
    endStream();
    rows_.clear();
    rows_.resize(std::size_t(std::max(rows, 0)));
    if (bulkDepth_ == 0)
        endResetModel();
}

void GridModel::clear() { setRowCount(0); }

QString GridModel::text(int row, int column) const
{
    if (!validCell(row, column))
        return {};
    return cellOf(rowAt(row).packed, column).toString();
}

// A cell of another length would shift the cells after it, so the row is unpacked, changed and
// packed again. An equal text returns early and spares both that work and the signal.
void GridModel::setText(int row, int column, const QString& text)
{
    if (!validCell(row, column))
        return;
    QString& packed = rowAt(row).packed;
    if (cellOf(packed, column) == text)
        return;
    QStringList cells = unpack(packed, columnCount());
    cells[column] = text;
    packed = pack(cells);
    cellChanged(row, column, {Qt::DisplayRole, Qt::EditRole});
}

// Packs the row once, where a setText for each cell would repack it every time. Texts beyond the
// header count are cut off, and missing ones read back as empty.
void GridModel::setRowTexts(int row, const QStringList& texts)
{
    if (row < 0 || row >= rowCount())
        return;
    rowAt(row).packed = pack(texts.size() > headers_.size() ? texts.first(headers_.size()) : texts);
    rowChanged(row, {Qt::DisplayRole, Qt::EditRole});
}

QStringList GridModel::rowTexts(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return unpack(rowAt(row).packed, columnCount());
}

void GridModel::setRowKey(int row, qint64 key)
{
    if (row < 0 || row >= rowCount())
        return;
    rowAt(row).key = key;
}

std::optional<qint64> GridModel::rowKey(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    const qint64 key = rowAt(row).key;
    return key == kNoKey ? std::nullopt : std::optional<qint64>(key);
}

// Compares the key held in each row, so on a streamed list the search writes the rows it passes;
// maxRows bounds that work. With 100 rows and a maxRows of 20, only rows 0 to 19 are tried.
int GridModel::findKey(qint64 key, int maxRows) const
{
    const int rows = std::min(rowCount(), maxRows);
    for (int row = 0; row < rows; ++row)
        if (rowAt(row).key == key)
            return row;
    return -1;
}

// Finds the cell's entry or adds one with no colour set, creating the row's Colors on first use.
// The reference points into a vector, so it must be used before another cell's entry is added.
GridModel::CellColors& GridModel::cellColors(Row& row, int column)
{
    if (!row.colors)
        row.colors = std::make_unique<Colors>();
    auto& cells = row.colors->cells;
    const auto found =
        std::find_if(cells.begin(), cells.end(), [column](const CellColors& c) { return c.column == column; });
    if (found != cells.end())
        return *found;
    cells.push_back(CellColors{column, 0, 0, false, false});
    return cells.back();
}

void GridModel::setBackground(int row, int column, const QColor& color)
{
    if (!validCell(row, column))
        return;
    CellColors& cell = cellColors(rowAt(row), column);
    // The flag tells whether a colour is set, since 0 is itself a valid QRgb, transparent black.
    // After clearing, background() falls through to the row's colour.
    cell.hasBackground = color.isValid();
    cell.background = color.isValid() ? color.rgba() : 0;
    cellChanged(row, column, {Qt::BackgroundRole});
}

void GridModel::setForeground(int row, int column, const QColor& color)
{
    if (!validCell(row, column))
        return;
    CellColors& cell = cellColors(rowAt(row), column);
    cell.hasForeground = color.isValid();
    cell.foreground = color.isValid() ? color.rgba() : 0;
    cellChanged(row, column, {Qt::ForegroundRole});
}

void GridModel::setRowBackground(int row, const QColor& color)
{
    if (row < 0 || row >= rowCount())
        return;
    Row& r = rowAt(row);
    if (!r.colors)
        r.colors = std::make_unique<Colors>();
    r.colors->hasRowBackground = color.isValid();
    r.colors->rowBackground = color.isValid() ? color.rgba() : 0;
    // The row's colour covers what the cells had; a cell coloured later shows its own again.
    auto& cells = r.colors->cells;
    for (CellColors& cell : cells)
        cell.hasBackground = false;
    // Entries that still have a text colour stay; the rest hold nothing any more and would only
    // lengthen the search.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [](const CellColors& c) { return !c.hasBackground && !c.hasForeground; }),
                cells.end());
    rowChanged(row, {Qt::BackgroundRole});
}

QColor GridModel::background(int row, int column) const
{
    if (!validCell(row, column))
        return {};
    const Colors* colors = rowAt(row).colors.get();
    if (!colors)
        return {};
    // The cell's own colour wins over the row's. An entry that has only a text colour is passed
    // over here.
    for (const CellColors& cell : colors->cells) {
        if (cell.column == column && cell.hasBackground)
            return QColor::fromRgba(cell.background);
    }
    return colors->hasRowBackground ? QColor::fromRgba(colors->rowBackground) : QColor();
}

QColor GridModel::foreground(int row, int column) const
{
    if (!validCell(row, column))
        return {};
    const Colors* colors = rowAt(row).colors.get();
    if (!colors)
        return {};
    for (const CellColors& cell : colors->cells) {
        if (cell.column == column && cell.hasForeground)
            return QColor::fromRgba(cell.foreground);
    }
    return {};
}

void GridModel::cellChanged(int row, int column, const QList<int>& roles)
{
    // A streamed row being written as the view reads it is news to nobody.
    if (bulkDepth_ == 0 && !writing_)
        Q_EMIT dataChanged(index(row, column), index(row, column), roles);
}

void GridModel::rowChanged(int row, const QList<int>& roles)
{
    // Without headers the last column would be -1 and the index invalid, so nothing is sent.
    if (bulkDepth_ == 0 && !writing_ && !headers_.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), roles);
}

void GridModel::beginBulk()
{
    if (bulkDepth_++ == 0)
        beginResetModel();
}

void GridModel::endBulk()
{
    // Only the outermost pair closes the reset: with two begins the depth goes 2, 1, 0 and the
    // signal comes at 0. A call without a matching beginBulk is ignored.
    if (bulkDepth_ > 0 && --bulkDepth_ == 0)
        endResetModel();
}

} // namespace qinghe
