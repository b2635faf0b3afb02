#pragma once

#include "data/RowStream.h"
#include "ui/GridModel.h"
#include "ui/GridWidths.h"

#include <QMap>
#include <QTableView>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QTimer;

namespace qinghe {

class Prompts;

// The shop's grid. Rows are counted the shop's way: row 0 is the header, data rows start at 1
// (a grid made with setHeaderRow(false) counts its data rows from 0). Whole rows are selected,
// one at a time; only the columns named editable can be edited.
//
// Filling many rows: hold a DataGrid::Fill for the whole loop, so the view is told once at the end
// instead of once per row.
//
// Column widths: a column starts at its declared width, or wider where that cannot show its header
// or its typical value (setTypicalTexts) at the running font. The last visible column takes the spare
// width of the view. Widths the user drags or fits (double-click on a header divider) are kept in the
// user's settings under "window objectName.grid objectName", with the header's state (GridWidths), and
// come back when a grid of the same names sets the same columns. A column of width 0 stays hidden
// whatever was kept or dragged.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    using ColumnKind = GridModel::ColumnKind;

    // Batches the changes made while it lives into one model reset. Nested fills are counted.
    class Fill {
    public:
        explicit Fill(DataGrid& grid);
        ~Fill();
        Fill(const Fill&) = delete;
        Fill& operator=(const Fill&) = delete;

    private:
        GridModel* model_;
    };

    // A list of one kind brings its own model (its columns named, its records' keys in GridModel::KeyRole);
    // without one the grid holds plain rows of text. The grid takes the model over.
    explicit DataGrid(QWidget* parent = nullptr, GridModel* model = nullptr);
    ~DataGrid() override;

    GridModel* gridModel() const { return model_; }

    // Shop row ↔ model row, in this one place.
    void setHeaderRow(bool present);
    bool hasHeaderRow() const { return headerRow_; }
    int toModelRow(int shopRow) const { return headerRow_ ? shopRow - 1 : shopRow; }
    int toShopRow(int modelRow) const { return headerRow_ ? modelRow + 1 : modelRow; }
    // What currentShopRow() answers when no data row is current: 0 (the header) or, without a
    // header row, -1.
    int noRow() const { return headerRow_ ? 0 : -1; }

    // Columns: header texts and widths (0 hides the column, a negative width keeps the default).
    // Name the grid and its window before, so the user's widths can be found.
    void setColumns(const QStringList& headers, const QList<int>& widths = {});
    // Typical values by column ("0571-88886666", "未扣"): the column starts wide enough to show one.
    void setTypicalTexts(const QMap<int, QString>& texts);
    // The width the column's rows on screen need to show in full, as a double-click on its divider measures.
    using QTableView::sizeHintForColumn;
    int columnCount() const { return model_->columnCount(); }
    QString headerText(int column) const { return model_->headerText(column); }
    void setHeaderText(int column, const QString& text) { model_->setHeaderText(column, text); }
    void setWidth(int column, int width);
    void setColumnKind(int column, ColumnKind kind) { model_->setColumnKind(column, kind); }
    void setColumnAlignment(int column, Qt::Alignment alignment) { model_->setColumnAlignment(column, alignment); }
    void setEditableColumns(const QList<int>& columns);
    // Every row this high; the view never measures rows.
    void setUniformRowHeight(int pixels);

    // Rows, counted the shop's way: rowCount() includes the header row.
    int rowCount() const { return toShopRow(dataRowCount()); }
    int dataRowCount() const { return model_->rowCount(); }
    // 1 leaves only the header; more adds empty rows after emptying the grid.
    void setRowCount(int shopRows);
    void clearRows();
    // Inserts an empty row that becomes `shopRow` (1 = directly under the header).
    void insertRow(int shopRow);
    // Adds an empty row at the bottom and gives its shop row.
    int appendRow();
    void removeRow(int shopRow);
    bool isDataRow(int shopRow) const;

    // Cells. Row 0 of a grid with a header row is the header itself.
    QString text(int shopRow, int column) const;
    void setText(int shopRow, int column, const QString& text);
    void setRow(int shopRow, const QStringList& texts);
    QStringList row(int shopRow) const { return model_->rowTexts(toModelRow(shopRow)); }
    QString displayText(int shopRow, int column) const { return model_->displayText(toModelRow(shopRow), column); }
    void setBackground(int shopRow, int column, const QColor& color);
    void setForeground(int shopRow, int column, const QColor& color);
    void setRowBackground(int shopRow, const QColor& color);
    QColor background(int shopRow, int column) const { return model_->background(toModelRow(shopRow), column); }
    QColor foreground(int shopRow, int column) const { return model_->foreground(toModelRow(shopRow), column); }

    // The record a row holds (GridModel::KeyRole): windows ask for it, never parse a cell's text back.
    void setKey(int shopRow, qint64 key) { model_->setRowKey(toModelRow(shopRow), key); }
    std::optional<qint64> key(int shopRow) const { return model_->rowKey(toModelRow(shopRow)); }
    // The current row's record; nothing when no data row is current or it holds none.
    std::optional<qint64> currentKey() const;
    // The first data row holding the record, among the first `maxRows`; noRow() when none.
    int findKeyRow(qint64 key, int maxRows = 1000) const;

    // The current row: noRow() when none (or, with a header row, 0 like the header).
    int currentShopRow() const;
    int currentColumn() const;
    bool hasCurrentDataRow() const { return currentShopRow() != noRow(); }
    // A data row selects it (keeping the current column); anything else clears the selection.
    void setCurrentShopRow(int shopRow);
    // The first data row whose cell in `column` reads `text`, among the first `maxRows` rows (a long
    // streamed list is not read to its end for it); noRow() when none.
    int findShopRow(int column, const QString& text, int maxRows = 1000) const;
    void setCurrentCell(int shopRow, int column);

    // Where a list of any length comes from: the keys of its rows in order, a slice at a time, and
    // each row written from its key when it is first shown.
    class RowSource {
    public:
        virtual ~RowSource() = default;
        // Appends the next keys, at most `max`, stopping early once `budget` has passed; false on failure.
        virtual bool readKeys(std::vector<qint64>& keys, std::size_t max, std::chrono::nanoseconds budget) = 0;
        virtual bool atEnd() const = 0;
        virtual void writeRow(int shopRow, qint64 key) = 0;
        // A source whose keys are found on another thread (a search) keeps `arrived`, which it may
        // call from any thread whenever keys or its end have come, and says true: the grid asks for
        // them then, and not in between. Its readKeys waits (up to `budget`) only for the end.
        virtual bool findsElsewhere(std::function<void()> arrived)
        {
            (void)arrived;
            return false;
        }
        // For going through every row at once (an export), a source that says it has them gives the
        // list's records in its order, each row's key in the first column, a batch at a time (null
        // when they cannot be read).
        virtual bool hasRecords() const { return false; }
        virtual std::unique_ptr<RowStream> records() { return nullptr; }
        // Writes the row from its record, on which the cursor stands.
        virtual void writeRecord(int shopRow, const RecordCursor& record)
        {
            (void)shopRow;
            (void)record;
        }
    };

    // Lists a source of any length. What can be read in a moment (every row of a short list, the
    // first screens of a long one) is listed before this returns; the rest arrives while the event
    // loop runs. `finished` hears how many rows the list holds once the source is read to its end.
    // Emptying or refilling the grid ends the list.
    void showStream(std::unique_ptr<RowSource> source, std::function<void(qint64 rows)> finished = {});
    // True while a list of any length is still being read: its rows keep arriving while the event
    // loop runs, and listingFinished follows.
    bool isListing() const { return listing_; }
    // Empties the grid to its header and says across it that its rows could not be read, so a
    // failure never looks like an empty list. Filling the grid again takes the note away.
    void showFailure(const QString& note);
    static QString listFailedNote() { return QStringLiteral("数据读取失败，列表无法显示"); }
    // The note showFailure() put up; empty while the grid shows rows.
    QString failureNote() const;
    bool isStreamed() const { return model_->isStreamed(); }
    // Whether the user is editing a cell (its editor open).
    bool isEditingCell() const { return state() == EditingState; }
    // Writes every row of a streamed list anew from its source when it is next shown.
    void rewriteRows() { model_->rewriteRows(); }
    // Reads a list still being read to its end now, so every row it lists is in the grid (written
    // when asked for). False when the list could not be read; the grid then shows its failure note.
    bool readListToEnd();
    // Goes through every row of the list in order, each written before `visit` hears it (and reads
    // it); `visit` stops the walk by answering false. A streamed list is read to its end first and
    // its rows written from its records a batch at a time (one statement over the whole list), not
    // one stored row at a time. False when the list could not be read or `visit` stopped it.
    bool visitRows(const std::function<bool(int shopRow)>& visit);

    // Offers "导出到CSV文件…" in the grid's context menu (see GridCsv.h); the file is named `title`.csv.
    // `prompts` gives the program's prompts when the user asks. A window that shows a context menu of
    // its own adds csvExportAction() to it.
    void enableCsvExport(const QString& title, std::function<Prompts&()> prompts);
    QAction* csvExportAction() const { return csvExport_; }

Q_SIGNALS:
    // A list of any length has been read to its end; `rows` is how many it lists. A list stopped by
    // an error shows its failure note instead and `finished` is not called.
    void listingFinished(qint64 rows);
    // The current row (or cell) changed, by the user or by the program; noRow() when none.
    void currentRowChanged(int shopRow);
    void currentCellChanged(int shopRow, int column);
    // A data row was double-clicked.
    void rowDoubleClicked(int shopRow);
    // An edit of an editable cell ended; the text is the plain text now stored.
    void cellEdited(int shopRow, int column, const QString& text);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct ColumnWidth {
        int declared = -1; // as the window set it: 0 hidden, negative the default
        int user = 0;      // dragged or fitted by the user, 0 when not
        QString typical;
    };

    void readSlice(std::chrono::nanoseconds budget);
    void stopListing();
    // Writes the rows of a streamed list from the source's records as `visit` reaches them.
    bool visitRecords(RowStream& records, const std::function<bool(int shopRow)>& visit);
    int startWidth(int column) const;
    int typicalWidth(int column) const;
    void applyWidths();
    void applyWidth(int column);
    int lastVisibleColumn() const;
    void fillLastColumn();
    void userResized(int column, int width);
    void saveWidths();
    QString widthKey() const;

    GridModel* model_;
    bool headerRow_ = true;
    bool hadCurrentBeforeReset_ = false;
    bool listing_ = false;
    bool findsElsewhere_ = false; // the list's keys come from another thread
    quint64 listNumber_ = 0;      // which list word from another thread is about
    QLabel* failureNote_ = nullptr;
    std::unique_ptr<RowSource> source_;
    std::function<void(qint64)> finished_;
    std::vector<ColumnWidth> widths_;
    // Where the user's widths are kept, as found when the columns were set: a header renamed or a
    // window being closed later does not move them.
    QString widthKey_;
    QStringList widthHeaders_;
    bool applyingWidths_ = false;
    bool widthsChanged_ = false;
    QTimer* saveTimer_;
    QTimer* sliceTimer_;
    QAction* csvExport_ = nullptr;
};

} // namespace qinghe
