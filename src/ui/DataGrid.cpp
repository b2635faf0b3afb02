/*
 * Shows a GridModel in a table view and talks to the windows in shop rows, where row 0 is the
 * header while a header row is present. Shop rows are turned into model rows on the way in, and
 * rows in signals are turned back on the way out. Selection changes reach the windows through
 * currentChanged(), and the reset handlers send the signals that a model reset leaves out. Long
 * fills belong inside a Fill, whose scope holds back the per-row signals.
 */
#include "ui/DataGrid.h"

#include "ui/Controls.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace qinghe {

namespace {

// Number cells accept only what reads as a number while they are being edited.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto* model = qobject_cast<const GridModel*>(index.model());
        auto* line = qobject_cast<QLineEdit*>(editor);
        // The check needs a line edit and an index straight from a GridModel; with another model
        // the cast gives null and no validator is set. The line edit is the validator's parent, so
        // both are deleted together.
        if (model && line && model->columnKind(index.column()) != GridModel::ColumnKind::Text)
            line->setValidator(numberValidator(NumberKind::Decimal, line));
        return editor;
    }
};

} // namespace

// Opens a bulk change that the destructor closes, also on an early return or an exception. The
// grid must outlive the Fill.
DataGrid::Fill::Fill(DataGrid& grid) : model_(grid.gridModel()) { model_->beginBulk(); }

DataGrid::Fill::~Fill() { model_->endBulk(); }

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setSortingEnabled(false);

    // Fixed row heights: with a million rows the view must never measure them.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->hide();

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultSectionSize(80);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setStretchLastSection(false);

    // The model counts from its first data row, so the row is translated before the windows hear
    // of it.
    connect(model_, &GridModel::edited, this,
            [this](int row, int column, const QString& text) { Q_EMIT cellEdited(toShopRow(row), column, text); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowDoubleClicked(toShopRow(index.row()));
    });
    // A reset (a new fill, an emptied grid) drops the current row without the selection model saying so.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { hadCurrentBeforeReset_ = currentIndex().isValid(); });
    // setModel() connected the view's own reset earlier, so the current index is already dropped
    // when this runs. A grid that had no current row before the reset stays silent.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (hadCurrentBeforeReset_ && !currentIndex().isValid()) {
            hadCurrentBeforeReset_ = false;
            Q_EMIT currentRowChanged(noRow());
            Q_EMIT currentCellChanged(noRow(), -1);
        }
    });
}

// This changes the numbering too: shop row 0 is the header when there is one, otherwise the first
// data row. Shop rows kept from before a switch then point elsewhere.
void DataGrid::setHeaderRow(bool present)
{
    headerRow_ = present;
    horizontalHeader()->setVisible(present);
}

void DataGrid::setColumns(const QStringList& headers, const QList<int>& widths)
{
    // Headers come first because a section must exist before it can be hidden or sized. With three
    // headers and widths {60, 0}, column 0 gets 60 pixels, column 1 is hidden and column 2 gets
    // -1, the default width.
    model_->setHeaders(headers);
    for (int column = 0; column < int(headers.size()); ++column)
        setWidth(column, column < widths.size() ? widths.at(column) : -1);
}

void DataGrid::setWidth(int column, int width)
{
    if (width == 0) {
        hideColumn(column);
        return;
    }
    // A column hidden earlier by width 0 comes back with any other width.
    showColumn(column);
    setColumnWidth(column, width > 0 ? width : horizontalHeader()->defaultSectionSize());
}

void DataGrid::setEditableColumns(const QList<int>& columns)
{
    model_->setEditableColumns(columns);
    setEditTriggers(columns.isEmpty() ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void DataGrid::setUniformRowHeight(int pixels)
{
    QHeaderView* rows = verticalHeader();
    // The header never takes a default size below its minimum, so the minimum is lowered first.
    // For 20 pixels and a minimum of 25 it becomes 20; a minimum already smaller stays.
    rows->setMinimumSectionSize(std::min(pixels, rows->minimumSectionSize()));
    rows->setDefaultSectionSize(pixels);
}

// The count includes the header, so 1 leaves a grid with a header without data rows; the clamp
// keeps a count of 0 from going negative.
void DataGrid::setRowCount(int shopRows) { model_->setRowCount(std::max(toModelRow(shopRows), 0)); }

void DataGrid::insertRow(int shopRow) { model_->insertRows(toModelRow(shopRow), 1); }

// Returns the new row's shop number, ready to be passed to setText() or setRow().
int DataGrid::appendRow()
{
    model_->insertRows(model_->rowCount(), 1);
    return toShopRow(model_->rowCount() - 1);
}

void DataGrid::removeRow(int shopRow) { model_->removeRows(toModelRow(shopRow), 1); }

bool DataGrid::isDataRow(int shopRow) const
{
    const int row = toModelRow(shopRow);
    return row >= 0 && row < model_->rowCount();
}

QString DataGrid::text(int shopRow, int column) const
{
    if (headerRow_ && shopRow == 0)
        return model_->headerText(column);
    return model_->text(toModelRow(shopRow), column);
}

void DataGrid::setText(int shopRow, int column, const QString& text)
{
    if (headerRow_ && shopRow == 0)
        model_->setHeaderText(column, text);
    else
        model_->setText(toModelRow(shopRow), column, text);
}

void DataGrid::setRow(int shopRow, const QStringList& texts) { model_->setRowTexts(toModelRow(shopRow), texts); }

void DataGrid::setBackground(int shopRow, int column, const QColor& color)
{
    model_->setBackground(toModelRow(shopRow), column, color);
}

void DataGrid::setForeground(int shopRow, int column, const QColor& color)
{
    model_->setForeground(toModelRow(shopRow), column, color);
}

void DataGrid::setRowBackground(int shopRow, const QColor& color)
{
    model_->setRowBackground(toModelRow(shopRow), color);
}

int DataGrid::currentShopRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? toShopRow(current.row()) : noRow();
}

int DataGrid::currentColumn() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

// Keeps the current column; without a current cell, -1 becomes column 0.
void DataGrid::setCurrentShopRow(int shopRow) { setCurrentCell(shopRow, std::max(currentColumn(), 0)); }

void DataGrid::setCurrentCell(int shopRow, int column)
{
    // A target outside the data, such as noRow() or the header, means no current cell. Clearing
    // the selection leaves the current index in place, so that is reset separately.
    if (!isDataRow(shopRow) || column < 0 || column >= model_->columnCount()) {
        if (selectionModel()) {
            selectionModel()->clearSelection();
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
        return;
    }
    const QModelIndex index = model_->index(toModelRow(shopRow), column);
    setCurrentIndex(index);
    scrollTo(index);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    const int row = current.isValid() ? toShopRow(current.row()) : noRow();
    const int column = current.isValid() ? current.column() : -1;
    // Moving from column 0 to column 3 of one row sends only the cell signal; a move to another
    // row sends the row signal first, then the cell signal.
    if (current.row() != previous.row() || current.isValid() != previous.isValid())
        Q_EMIT currentRowChanged(row);
    Q_EMIT currentCellChanged(row, column);
}

} // namespace qinghe
