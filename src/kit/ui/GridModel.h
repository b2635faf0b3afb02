#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QRgb>
#include <QSet>

#include <QStringList>
#include <limits>
#include <utility>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qinghe {

// The rows behind a DataGrid, in the model's own numbering (row 0 = first data row).
//
// A row is one packed string (each cell a length prefix and its characters) plus a pointer that is
// set only when the row carries colours, so a row of fourteen short cells costs a few hundred bytes.
// Rows sit in a deque: inserting directly under the header (the reverse fill) is a push at the front.
//
// A streamed list holds its rows as keys only (the stored rows' ids): a row is written by the
// list's writer when it is first read (shown, asked for its text), and the rows written longest ago
// are forgotten again beyond a few thousand, so memory stays bounded whatever the list's length.
// A forgotten row is written anew from the data when it is read again; a row inserted by the
// window has no key and is kept.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Text: as stored. Number: right-aligned. Decimal: right-aligned, two decimals shown.
    // Currency: right-aligned, "￥" and two decimals shown. The stored text stays the plain number.
    enum class ColumnKind { Text, Number, Decimal, Currency };

    // A row's record key (a job's number, a part's number, a ledger entry's id) as a qint64, for the
    // windows to ask which record a row holds; invalid for a row that holds none.
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // Columns. Changing their number resets the model; the rows keep their texts.
    void setHeaders(const QStringList& headers);
    QString headerText(int column) const;
    void setHeaderText(int column, const QString& text);
    void setColumnKind(int column, ColumnKind kind);
    ColumnKind columnKind(int column) const;
    // Overrides the alignment that the column's kind gives.
    void setColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int column) const;
    void setEditableColumns(const QList<int>& columns);
    bool isEditableColumn(int column) const;

    // Rows.
    void setRowCount(int rows); // empties every row, then gives `rows` empty ones
    void clear();
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    void setRowTexts(int row, const QStringList& texts);
    QStringList rowTexts(int row) const;

    // The record a row holds. A streamed row gets its key when it is written, so asking writes it.
    void setRowKey(int row, qint64 key);
    std::optional<qint64> rowKey(int row) const;
    // The first of the first `maxRows` rows that holds the record; -1 when none does.
    int findKey(qint64 key, int maxRows) const;

    // Colours; an invalid colour removes the cell's own colour.
    void setBackground(int row, int column, const QColor& color);
    void setForeground(int row, int column, const QColor& color);
    // Colours every cell of the row, covering colours the cells had before.
    void setRowBackground(int row, const QColor& color);
    QColor background(int row, int column) const;
    QColor foreground(int row, int column) const;

    // The text a cell shows for its column's kind ("12.5" in a currency column shows "￥12.50").
    QString displayText(int row, int column) const;
    static QString formatted(const QString& text, ColumnKind kind);

    // Streamed lists. startStream empties the grid; appendKeys adds rows at the bottom. Emptying or
    // resizing the grid (setRowCount, clear) ends the streamed list.
    using RowWriter = std::function<void(int row, qint64 key)>;
    void startStream(RowWriter writer);
    void appendKeys(const std::vector<qint64>& keys);
    bool isStreamed() const { return streamed_; }
    // Rows written now; for a grid that is not streamed, every row.
    std::size_t writtenRows() const { return streamed_ ? written_.size() : rows_.size(); }
    // Forgets every written row, so each is written anew from the data when next shown.
    void rewriteRows();
    // The stored row a streamed row lists (its id), nothing for a row the window inserted.
    std::optional<qint64> listedKey(int row) const;
    bool isWritten(int row) const { return !streamed_ || written_.count(row) > 0; }
    // Writes a streamed row not written yet through `write` (which sets its cells, as the writer
    // would from the stored row), telling no view: a list gone through at once (an export).
    void writeStreamedRow(int row, const std::function<void()>& write);

    // Between beginBulk() and the matching endBulk() changes send no per-row signals; the views
    // see one reset at the end. Nested pairs are counted.
    void beginBulk();
    void endBulk();

Q_SIGNALS:
    // An edit through setData (the view's editor) ended on this cell.
    void edited(int row, int column, const QString& text);

private:
    static constexpr qint64 kNoKey = std::numeric_limits<qint64>::min();

    struct CellColors {
        int column;
        QRgb background;
        QRgb foreground;
        bool hasBackground;
        bool hasForeground;
    };
    struct Colors {
        QRgb rowBackground = 0;
        bool hasRowBackground = false;
        std::vector<CellColors> cells;
    };
    struct Row {
        QString packed;
        std::unique_ptr<Colors> colors;
        qint64 key = kNoKey;
    };

    static constexpr std::size_t kWrittenRowsKept = 4096;

    bool validCell(int row, int column) const;
    // The row's storage; a streamed row not yet written is written first.
    const Row& rowAt(int row) const;
    Row& rowAt(int row) { return const_cast<Row&>(std::as_const(*this).rowAt(row)); }
    void forgetFarRows(int near) const;
    void endStream();
    CellColors& cellColors(Row& row, int column);
    void cellChanged(int row, int column, const QList<int>& roles);
    void rowChanged(int row, const QList<int>& roles);

    std::deque<Row> rows_;
    QStringList headers_;
    std::vector<ColumnKind> kinds_;
    std::vector<int> alignments_; // 0 = from the kind
    QSet<int> editable_;
    int bulkDepth_ = 0;

    bool streamed_ = false;
    RowWriter writer_;
    std::vector<qint64> keys_;
    mutable std::unordered_map<int, Row> written_;
    mutable bool writing_ = false;
};

} // namespace qinghe
