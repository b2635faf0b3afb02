#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QRgb>
#include <QSet>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace qinghe {

// The rows behind a DataGrid, in the model's own numbering (row 0 = first data row).
//
// A row is one packed string (each cell a length prefix and its characters) plus a pointer that is
// set only when the row carries colours, so a row of fourteen short cells costs a few hundred bytes.
// Rows sit in a deque: inserting directly under the header (the reverse fill) is a push at the front.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Text: as stored. Number: right-aligned. Decimal: right-aligned, two decimals shown.
    // Currency: right-aligned, "￥" and two decimals shown. The stored text stays the plain number.
    enum class ColumnKind { Text, Number, Decimal, Currency };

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

    // Between beginBulk() and the matching endBulk() changes send no per-row signals; the views
    // see one reset at the end. Nested pairs are counted.
    void beginBulk();
    void endBulk();

Q_SIGNALS:
    // An edit through setData (the view's editor) ended on this cell.
    void edited(int row, int column, const QString& text);

private:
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
    };

    bool validCell(int row, int column) const;
    CellColors& cellColors(Row& row, int column);
    void cellChanged(int row, int column, const QList<int>& roles);
    void rowChanged(int row, const QList<int>& roles);

    std::deque<Row> rows_;
    QStringList headers_;
    std::vector<ColumnKind> kinds_;
    std::vector<int> alignments_; // 0 = from the kind
    QSet<int> editable_;
    int bulkDepth_ = 0;
};

} // namespace qinghe
