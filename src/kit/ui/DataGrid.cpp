#include "ui/DataGrid.h"

#include "data/RecordCursor.h"
#include "ui/Controls.h"
#include "ui/GridCsv.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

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
        if (model && line && model->columnKind(index.column()) != GridModel::ColumnKind::Text)
            line->setValidator(numberValidator(NumberKind::Decimal, line));
        return editor;
    }
};

} // namespace

DataGrid::Fill::Fill(DataGrid& grid) : model_(grid.gridModel()) { model_->beginBulk(); }

DataGrid::Fill::~Fill() { model_->endBulk(); }

DataGrid::DataGrid(QWidget* parent, GridModel* model)
    : QTableView(parent), model_(model ? model : new GridModel), saveTimer_(new QTimer(this)),
      sliceTimer_(new QTimer(this))
{
    model_->setParent(this);
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control, as in the rest of a form; the arrows move between rows. (An
    // open cell editor still moves to the next cell on Tab.)
    setTabKeyNavigation(false);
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
    // Fitting a column (double-click on a divider) measures the rows on screen, never all of them.
    rows->setResizeContentsPrecision(0);
    columns->setResizeContentsPrecision(0);
    // Only drags and fits reach here as the user's; the grid's own sizing runs under applyingWidths_.
    connect(columns, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { userResized(column, width); });
    // A drag sends many sizes: keep the last one once the user has let go.
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(500);
    connect(saveTimer_, &QTimer::timeout, this, &DataGrid::saveWidths);
    sliceTimer_->setSingleShot(true);
    connect(sliceTimer_, &QTimer::timeout, this, [this] {
        using namespace std::chrono_literals;
        readSlice(30ms);
    });

    connect(model_, &GridModel::edited, this,
            [this](int row, int column, const QString& text) { Q_EMIT cellEdited(toShopRow(row), column, text); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowDoubleClicked(toShopRow(index.row()));
    });
    // A reset (a new fill, an emptied grid) drops the current row without the selection model saying so.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { hadCurrentBeforeReset_ = currentIndex().isValid(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (hadCurrentBeforeReset_ && !currentIndex().isValid()) {
            hadCurrentBeforeReset_ = false;
            Q_EMIT currentRowChanged(noRow());
            Q_EMIT currentCellChanged(noRow(), -1);
        }
    });
}

DataGrid::~DataGrid()
{
    // A list read on another thread ends here, before anything it could call goes.
    stopListing();
    source_.reset();
    if (widthsChanged_)
        saveWidths();
}

void DataGrid::setHeaderRow(bool present)
{
    headerRow_ = present;
    horizontalHeader()->setVisible(present);
}

void DataGrid::setColumns(const QStringList& headers, const QList<int>& widths)
{
    QScopedValueRollback guard(applyingWidths_, true);
    if (widthsChanged_)
        saveWidths();
    model_->setHeaders(headers);
    widthHeaders_ = headers;
    widthKey_ = widthKey();
    const QList<int> kept = GridWidths::restore(*horizontalHeader(), widthKey_, headers);
    widths_.assign(std::size_t(headers.size()), ColumnWidth{});
    for (int column = 0; column < int(headers.size()); ++column) {
        widths_[column].declared = column < widths.size() ? widths.at(column) : -1;
        widths_[column].user = kept.at(column);
    }
    applyWidths();
}

void DataGrid::setTypicalTexts(const QMap<int, QString>& texts)
{
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (it.key() >= 0 && it.key() < int(widths_.size()))
            widths_[it.key()].typical = it.value();
    }
    applyWidths();
}

void DataGrid::setWidth(int column, int width)
{
    if (column < 0 || column >= int(widths_.size()))
        return;
    widths_[column].declared = width;
    QScopedValueRollback guard(applyingWidths_, true);
    applyWidth(column);
    fillLastColumn();
}

int DataGrid::startWidth(int column) const
{
    const ColumnWidth& width = widths_[column];
    if (width.user > 0)
        return std::max(width.user, horizontalHeader()->minimumSectionSize());
    const int declared = width.declared > 0 ? width.declared : horizontalHeader()->defaultSectionSize();
    return std::max({declared, horizontalHeader()->sectionSizeHint(column), typicalWidth(column)});
}

// What the view itself needs to show the typical value unelided: the style's cell size plus the grid line.
int DataGrid::typicalWidth(int column) const
{
    const QString& text = widths_[column].typical;
    if (text.isEmpty())
        return 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = model_->columnAlignment(column);
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + (showGrid() ? 1 : 0);
}

void DataGrid::applyWidths()
{
    QScopedValueRollback guard(applyingWidths_, true);
    for (int column = 0; column < int(widths_.size()); ++column)
        applyWidth(column);
    fillLastColumn();
}

void DataGrid::applyWidth(int column)
{
    if (widths_[column].declared == 0) {
        hideColumn(column);
        return;
    }
    showColumn(column);
    setColumnWidth(column, startWidth(column));
}

int DataGrid::lastVisibleColumn() const
{
    int last = int(widths_.size()) - 1;
    while (last >= 0 && horizontalHeader()->isSectionHidden(last))
        --last;
    return last;
}

void DataGrid::fillLastColumn()
{
    QHeaderView* header = horizontalHeader();
    const int last = lastVisibleColumn();
    if (last < 0)
        return;
    const int others = header->length() - header->sectionSize(last);
    const int width = std::max(startWidth(last), viewport()->width() - others);
    if (width != header->sectionSize(last)) {
        QScopedValueRollback guard(applyingWidths_, true);
        header->resizeSection(last, width);
    }
}

void DataGrid::userResized(int column, int width)
{
    // A column the window hides keeps no width of its own (Qt sends none for it anyway).
    if (applyingWidths_ || column < 0 || column >= int(widths_.size()) || widths_[column].declared == 0)
        return;
    if (width > 0) {
        widths_[column].user = width;
        widthsChanged_ = true;
        saveTimer_->start();
    }
    fillLastColumn();
}

void DataGrid::saveWidths()
{
    saveTimer_->stop();
    widthsChanged_ = false;
    if (widthKey_.isEmpty())
        return;
    // A hidden column keeps what was kept for it: another user may see it.
    QList<int> userColumns;
    for (int column = 0; column < int(widths_.size()); ++column)
        if (widths_[column].user > 0)
            userColumns.append(column);
    // The state holds every column as the user left it but the last visible one, which is kept at
    // its own width: the spare width it took is the view's of the moment.
    QHeaderView* header = horizontalHeader();
    QScopedValueRollback guard(applyingWidths_, true);
    const int last = lastVisibleColumn();
    const int stretched = last >= 0 ? header->sectionSize(last) : 0;
    if (last >= 0)
        header->resizeSection(last, startWidth(last));
    GridWidths::save(*header, widthKey_, widthHeaders_, userColumns);
    if (last >= 0)
        header->resizeSection(last, stretched);
}

QString DataGrid::widthKey() const
{
    const QWidget* top = window();
    if (top == this || top->objectName().isEmpty() || objectName().isEmpty())
        return {};
    return top->objectName() + QLatin1Char('.') + objectName();
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (failureNote_)
        failureNote_->setGeometry(viewport()->rect());
    fillLastColumn();
}

void DataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Widths that were measured belong to the font they were measured at.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        applyWidths();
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
    rows->setMinimumSectionSize(std::min(pixels, rows->minimumSectionSize()));
    rows->setDefaultSectionSize(pixels);
}

void DataGrid::showFailure(const QString& note)
{
    setRowCount(toShopRow(0));
    if (!failureNote_) {
        failureNote_ = new QLabel(viewport());
        failureNote_->setObjectName(QStringLiteral("failureNote"));
        failureNote_->setAlignment(Qt::AlignCenter);
        failureNote_->setStyleSheet(QStringLiteral("color: #b00000;"));
    }
    failureNote_->setText(note);
    failureNote_->setGeometry(viewport()->rect());
    failureNote_->show();
}

QString DataGrid::failureNote() const
{
    return failureNote_ && !failureNote_->isHidden() ? failureNote_->text() : QString();
}

void DataGrid::setRowCount(int shopRows)
{
    if (failureNote_)
        failureNote_->hide();
    stopListing();
    model_->setRowCount(std::max(toModelRow(shopRows), 0));
    source_.reset();
}

void DataGrid::clearRows()
{
    if (failureNote_)
        failureNote_->hide();
    stopListing();
    model_->clear();
    source_.reset();
}

void DataGrid::showStream(std::unique_ptr<RowSource> source, std::function<void(qint64 rows)> finished)
{
    if (failureNote_)
        failureNote_->hide();
    stopListing();
    source_ = std::move(source);
    finished_ = std::move(finished);
    RowSource* writer = source_.get();
    model_->startStream([this, writer](int row, qint64 key) { writer->writeRow(toShopRow(row), key); });
    listing_ = true;
    // Word from another thread reaches the grid through its event loop, and only while the list it
    // is about is still listed.
    const quint64 list = ++listNumber_;
    findsElsewhere_ = source_->findsElsewhere([this, list] {
        QMetaObject::invokeMethod(
            this,
            [this, list] {
                if (list == listNumber_ && listing_)
                    readSlice(std::chrono::nanoseconds(0));
            },
            Qt::QueuedConnection);
    });
    if (findsElsewhere_)
        viewport()->setCursor(Qt::BusyCursor);
    using namespace std::chrono_literals;
    readSlice(100ms);
}

// A list is read in slices so that the window answers the user while a long one is still coming:
// the first slice is long enough for any short list and the first screens of a long one, the others
// short enough not to be felt between two clicks.
void DataGrid::readSlice(std::chrono::nanoseconds budget)
{
    if (!listing_ || !source_ || !model_->isStreamed()) {
        stopListing();
        if (!model_->isStreamed())
            source_.reset();
        return;
    }
    std::vector<qint64> keys;
    const bool read = source_->readKeys(keys, std::numeric_limits<std::size_t>::max(), budget);
    model_->appendKeys(keys);
    if (read && !source_->atEnd()) {
        if (!findsElsewhere_)
            sliceTimer_->start(0);
        return;
    }
    const auto finished = std::exchange(finished_, {});
    stopListing();
    if (!read) {
        // Rows up to a damaged page are no list of what the statement selects.
        showFailure(listFailedNote());
        return;
    }
    const qint64 rows = model_->rowCount();
    if (finished)
        finished(rows);
    Q_EMIT listingFinished(rows);
}

bool DataGrid::readListToEnd()
{
    using namespace std::chrono_literals;
    while (listing_)
        readSlice(1h);
    sliceTimer_->stop();
    return failureNote().isEmpty();
}

bool DataGrid::visitRows(const std::function<bool(int shopRow)>& visit)
{
    if (!readListToEnd())
        return false;
    if (isStreamed() && source_ && source_->hasRecords()) {
        const std::unique_ptr<RowStream> records = source_->records();
        return records && visitRecords(*records, visit);
    }
    const int rows = dataRowCount();
    for (int row = 0; row < rows; ++row)
        if (!visit(toShopRow(row)))
            return false;
    return true;
}

// The records come in the list's order, so each is normally the next row's. A row the window
// removed, or one added to the table since, has a record and no row here: it is passed over. A row
// whose record does not come where it was listed (deleted, or moved by a change since) is written
// from its key as the grid writes any row.
bool DataGrid::visitRecords(RowStream& records, const std::function<bool(int shopRow)>& visit)
{
    constexpr std::size_t kBatch = 2000;
    const int rows = dataRowCount();
    // Which row lists a key, for records that do not come where expected; made only when one comes.
    std::vector<std::pair<qint64, int>> rowOfKey; // sorted by key
    const auto rowOf = [&](qint64 key, int expected) {
        if (expected < rows && model_->listedKey(expected) == key)
            return expected;
        if (rowOfKey.empty()) {
            rowOfKey.reserve(std::size_t(rows));
            for (int row = 0; row < rows; ++row)
                if (const std::optional<qint64> listed = model_->listedKey(row))
                    rowOfKey.emplace_back(*listed, row);
            std::stable_sort(rowOfKey.begin(), rowOfKey.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        const auto at = std::lower_bound(rowOfKey.begin(), rowOfKey.end(), key,
                                         [](const auto& entry, qint64 k) { return entry.first < k; });
        return at != rowOfKey.end() && at->first == key ? at->second : -1;
    };

    RecordCursor batch;
    bool more = true;
    for (int row = 0; row < rows; ++row) {
        while (more && model_->listedKey(row) && !model_->isWritten(row)) {
            if (batch.isEOF()) {
                batch = records.readRecords(kBatch);
                if (batch.failed())
                    return false;
                more = batch.rowCount() > 0;
                continue;
            }
            const int recordRow = rowOf(batch.value(0).toLongLong(), row);
            if (recordRow > row) {
                // Records that go on in the rows' order from there: the rows before it have none here.
                // A record alone out of place (a row moved from far away) is passed over instead.
                batch.moveNext();
                const bool alone = !batch.isEOF() && rowOf(batch.value(0).toLongLong(), recordRow + 1) != recordRow + 1;
                batch.movePrev();
                if (!alone)
                    break;
            }
            if (recordRow == row)
                model_->writeStreamedRow(row, [&] { source_->writeRecord(toShopRow(row), batch); });
            batch.moveNext();
        }
        if (!visit(toShopRow(row)))
            return false;
    }
    return true;
}

void DataGrid::enableCsvExport(const QString& title, std::function<Prompts&()> prompts)
{
    if (!csvExport_) {
        csvExport_ = new QAction(QStringLiteral("导出到CSV文件…"), this);
        csvExport_->setObjectName(QStringLiteral("导出CSV"));
        addAction(csvExport_);
        // A window with a context menu of its own offers the action there.
        if (contextMenuPolicy() == Qt::DefaultContextMenu)
            setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    disconnect(csvExport_, &QAction::triggered, this, nullptr);
    connect(csvExport_, &QAction::triggered, this,
            [this, title, prompts = std::move(prompts)] { exportGridCsv(*this, prompts(), title, window()); });
}

// Ends a list still being read without telling anyone: the grid is about to show something else.
void DataGrid::stopListing()
{
    sliceTimer_->stop();
    listing_ = false;
    finished_ = {};
    ++listNumber_;
    if (findsElsewhere_)
        viewport()->unsetCursor();
    findsElsewhere_ = false;
}

void DataGrid::insertRow(int shopRow) { model_->insertRows(toModelRow(shopRow), 1); }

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

void DataGrid::setCurrentShopRow(int shopRow) { setCurrentCell(shopRow, std::max(currentColumn(), 0)); }

void DataGrid::setCurrentCell(int shopRow, int column)
{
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

int DataGrid::findShopRow(int column, const QString& text, int maxRows) const
{
    const int rows = std::min(dataRowCount(), maxRows);
    for (int row = 0; row < rows; ++row)
        if (model_->text(row, column) == text)
            return toShopRow(row);
    return noRow();
}

std::optional<qint64> DataGrid::currentKey() const
{
    return hasCurrentDataRow() ? key(currentShopRow()) : std::nullopt;
}

int DataGrid::findKeyRow(qint64 key, int maxRows) const
{
    const int row = model_->findKey(key, maxRows);
    return row < 0 ? noRow() : toShopRow(row);
}

void DataGrid::focusInEvent(QFocusEvent* event)
{
    // Focus arriving (Tab, a window opening) never chooses a row: Qt's view makes the first row
    // current without showing it selected, and a window would take that for the user's choice (an
    // add in progress cancelled, 删除 on a row nobody picked).
    const bool hadCurrent = currentIndex().isValid();
    const QSignalBlocker quiet(selectionModel());
    QTableView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    const int row = current.isValid() ? toShopRow(current.row()) : noRow();
    const int column = current.isValid() ? current.column() : -1;
    if (current.row() != previous.row() || current.isValid() != previous.isValid())
        Q_EMIT currentRowChanged(row);
    Q_EMIT currentCellChanged(row, column);
}

} // namespace qinghe
