/*
 * Runs the parts stock window: it lists parts, stores, changes and deletes them, restocks them and
 * hands a picked part to the window that opened it. Every list takes its row writer from writer(),
 * which also notes in listedUpTo_ the last column shown, so that returnToRow() can rewrite a
 * single row in the same shape. The constructor either shows the alarm list and stops, or loads
 * the normal list and the choices of the combo boxes. Afterwards the display filter's position
 * decides whether reloadPartList() may replace the list.
 */
#include "masterdata/PartStockWindow.h"

#include "data/NameLists.h"
#include "data/SchemaNames.h"
#include "data/TextForms.h"
#include "masterdata/PartPick.h"
#include "masterdata/PartStockRules.h"
#include "masterdata/RestockWindow.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/RecordFrame.h"
#include "ui/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace qinghe {

namespace {

constexpr int kPartsFlag = 11; // 配件管理

} // namespace

// `pickTarget` is borrowed, not owned, and may be null. When given, it must stay valid for as long
// as parts can be picked here.
PartStockWindow::PartStockWindow(Session& session, ListRequest request, PartPickTarget* pickTarget, QWidget* parent)
    : RecordWindow(session, new PartListModel, QStringLiteral("配件表格"), parent), session_(session),
      pickTarget_(pickTarget), statements_(session.database()), model_(static_cast<PartListModel*>(grid()->gridModel()))
{
    setObjectName(QStringLiteral("PartStockWindow"));
    setWindowTitle(QStringLiteral("配件管理"));
    resize(734, 520);
    // Another row ends a change as it ends an add.
    setFlow({.rowChangeEndsChange = true});
    setMessages(recordMessages(QStringLiteral("配件资料")));
    buildControls();
    // Without the parts right the window serves for picking only; gridMenuRequested() then keeps
    // the restock entry disabled.
    pickOnlyWithoutRight(kPartsFlag);
    require(name_, QStringLiteral("请输入名称！"));
    require(modelBox_, QStringLiteral("请输入型号"));
    require(quantity_, QStringLiteral("请输入数量"), RequiredFields::Kind::WholeNumber);
    require(salePrice_, QStringLiteral("请输入销售价"), RequiredFields::Kind::Decimal);
    require(purchasePrice_, QStringLiteral("请输入进货价"), RequiredFields::Kind::Decimal);
    require(alarmLevel_, QStringLiteral("请输入警戒线"), RequiredFields::Kind::WholeNumber);
    require(operator_, QStringLiteral("请选择操作员"));

    if (!session_.showPurchasePrice)
        purchasePriceCaption_->hide();
    // A hidden purchase price gets width 0 instead of being left out, so the column positions
    // still match PartListModel::Column.
    grid()->setColumns(PartListModel::headers(),
                       {70, 90, 90, 55, 55, session_.showPurchasePrice ? 70 : 0, 70, 90, 70, 60});

    // Stands before the early return below so that the alarm list is covered too.
    followServerChanges(schema::Parts::table);
    // A request with a statement shows that list alone: the normal list is not loaded, and the
    // supplier, name and operator boxes get no choices.
    if (request.runsStatement()) {
        showAlarmList(request.listStatement);
        return;
    }
    relist();
    ShopDatabase& db = session_.database();
    setListItems(supplier_, nameList(db, NameList::Suppliers));
    setListItems(name_, nameList(db, NameList::PartNames));
    setListItems(operator_, nameList(db, NameList::Employees));
}

void PartStockWindow::buildControls()
{
    makeDisplayFilter(QStringLiteral("组合框_配件显示"), {QStringLiteral("全部")});
    // The order of these three search items is what search() counts on: 0 number, 1 name, 2 model.
    makeSearchBar({QStringLiteral("组_配件查找"), QStringLiteral("编_配件查找"), QStringLiteral("按_配件查找"),
                   QStringLiteral("配件_页数")},
                  {QStringLiteral("配件编号"), QStringLiteral("名称"), QStringLiteral("型号")})
        ->setCodeField(PartListModel::Code, PartListModel::kCodePrefix);
    total_ = named(new QLineEdit(this), QStringLiteral("合计"));
    total_->setReadOnly(true);
    total_->setStyleSheet(QStringLiteral("background-color: #ECECEC;"));
    total_->setMaximumWidth(110);
    QHBoxLayout* top = makeTopBar();
    top->addWidget(new QLabel(QStringLiteral("合计"), this));
    top->addWidget(total_);

    grid()->setMinimumSize(723, 200);
    // Only with this policy does the grid emit customContextMenuRequested, which opens the menu
    // built below.
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu_ = new QMenu(QStringLiteral("配件"), this);
    restockAction_ = gridMenu_->addAction(QStringLiteral("续货"));
    grid()->enableCsvExport(QStringLiteral("配件管理"), [this]() -> Prompts& { return session_.prompts(); });
    gridMenu_->addSeparator();
    // The export action is fetched after enableCsvExport() has set it up, so these calls must keep
    // their order.
    gridMenu_->addAction(grid()->csvExportAction());

    RecordFrame* form = makeFrame();
    partNumber_ = makeNumberBox(QStringLiteral("编_配件编号"), PartListModel::kCodePrefix, form);
    name_ = editableCombo(QStringLiteral("组_名称"), form);
    modelBox_ = editableCombo(QStringLiteral("组_型号"), form);
    alarmLevel_ = numberBox(QStringLiteral("编_警戒线"), NumberKind::Integer, form, 15);
    quantity_ = numberBox(QStringLiteral("编_数量"), NumberKind::Integer, form, 11);
    purchasePrice_ = numberBox(QStringLiteral("编_进货价"), NumberKind::Decimal, form, 255);
    salePrice_ = numberBox(QStringLiteral("编_销售价"), NumberKind::Decimal, form, 18);
    supplier_ = editableCombo(QStringLiteral("组_进货商"), form);
    operator_ = editableCombo(QStringLiteral("组_操作员"), form);
    // This caption is kept in a member, unlike the others, because the constructor may have to
    // hide it.
    purchasePriceCaption_ = named(new QLabel(QStringLiteral("进 货 价"), form), QStringLiteral("标签10"));

    form->place(0, 0, QStringLiteral("配件编号"), partNumber_);
    form->place(0, 1, QStringLiteral("名    称"), name_);
    form->place(0, 2, QStringLiteral("型    号"), modelBox_);
    form->place(1, 0, QStringLiteral("警 戒 线"), alarmLevel_);
    form->place(1, 1, QStringLiteral("数    量"), quantity_);
    form->place(1, 2, purchasePriceCaption_, purchasePrice_);
    form->place(2, 0, QStringLiteral("销 售 价"), salePrice_);
    form->place(2, 1, QStringLiteral("进 货 商"), supplier_);
    form->place(2, 2, QStringLiteral("操 作 员"), operator_);
    form->finish(RecordFrame::HintPlace::BesideButtons, top, grid());

    connect(grid(), &DataGrid::rowDoubleClicked, this, &PartStockWindow::pickPart);
    connect(grid(), &QWidget::customContextMenuRequested, this, &PartStockWindow::gridMenuRequested);
    connect(restockAction_, &QAction::triggered, this, &PartStockWindow::restockChosen);
    // activated is emitted for a choice by the user, not when showRecord() sets the text, so
    // stepping through parts does not reload the model list each time.
    connect(name_, &QComboBox::activated, this, &PartStockWindow::partNameChosen);
}

// listedUpTo_ changes as soon as a writer is made, not when it writes its first row. Call this
// only for a list that is about to be shown, or returnToRow() will blank or fill the wrong
// columns. The returned function keeps its own copy of `lastColumn`.
RowWriter PartStockWindow::writer(PartListModel::Column lastColumn)
{
    listedUpTo_ = lastColumn;
    return [this, lastColumn](int row, const RecordCursor& part) {
        model_->writePart(grid()->toModelRow(row), part, lastColumn);
    };
}

// The alarm list leaves the display filter unchosen, so choosing "全部" brings the normal list, and a
// restock from here stays on the same list and part. Its total is the stock value of the parts it lists.
void PartStockWindow::showAlarmList(const ListStatement& statement)
{
    // The -1 also makes reloadPartList() return at once, so a reload after a restock does not
    // replace this list.
    displayFilter()->setCurrentIndex(-1);
    showList([&] { streamGrid(*grid(), session_.database(), statement, writer(PartListModel::StockValue)); });
    const std::optional<double> value = statements_.stockValueOf(statement);
    // A total that could not be read gets its own text instead of a 0, which would look like stock
    // without value.
    total_->setText(value ? numberText(*value) : unreadFigureText());
}

void PartStockWindow::reloadPartList()
{
    // Position 0 is "全部". In any other state, such as the alarm list's -1, both the list and the
    // total stay as they are.
    if (displayFilter()->currentIndex() != 0)
        return;
    total_->setText(statements_.stockValueTotal().value_or(unreadFigureText()));
    PageLoad page = statements_.firstPage();
    searchBar()->countLabel()->setText(page.countLabel());
    showList([&] {
        // The number returned by refillGrid() is kept in the session's database object, which is
        // shared beyond this window.
        session_.database().pageRowCount = refillGrid(*grid(), page.rows, writer(PartListModel::Operator), 100);
    });
}

void PartStockWindow::listChosen() { reloadPartList(); }

// Search results leave 小计 and 操作员 empty; 合计 keeps the total of the whole stock.
void PartStockWindow::search(const QString& value)
{
    using Field = PartStockStatements::SearchField;
    const int chosen = searchBar()->field();
    // Anything but 1 or 2 searches by part number, including -1 when no field is chosen.
    const Field field = chosen == 1 ? Field::Name : chosen == 2 ? Field::Model : Field::PartNumber;
    listFound(PartStockStatements::search(field, value), writer(PartListModel::Supplier));
}

// The key is read from the grid after any reload, so the part fetched is the one now standing in
// that row, even if another part stood there before. A row without a key is not rewritten.
void PartStockWindow::returnToRow(int shopRow)
{
    // Lists a reload leaves alone (the alarm list, a search) still show the part's stock as stored.
    if (const std::optional<qint64> key = grid()->key(shopRow)) {
        const RecordCursor stored = statements_.part(QString::number(*key));
        // If the part is no longer stored, the row keeps its old texts. After a search listedUpTo_
        // is Supplier, so 小计 and 操作员 stay empty here as well.
        if (!stored.isEOF())
            model_->writePart(grid()->toModelRow(shopRow), stored, listedUpTo_);
    }
    // The row's part is shown again even when the grid was already there, so the boxes show the new stock.
    chooseRow(shopRow, PartListModel::PurchasePrice);
}

// Reads the part from the database, so the boxes can show newer figures than the grid row. When
// the part is gone they keep their contents and the caller gets false.
bool PartStockWindow::showRecord(qint64 key)
{
    const RecordCursor part = statements_.part(QString::number(key));
    if (part.isEOF())
        return false;
    const auto read = [&part](const char* column) { return part.readText(QString::fromUtf8(column)); };
    partNumber_->setText(PartListModel::kCodePrefix + read("配件编号"));
    // Setting the text instead of choosing an item also shows a name that is not in the list.
    name_->setEditText(read("名称"));
    modelBox_->setEditText(read("型号"));
    alarmLevel_->setText(read("警戒线"));
    quantity_->setText(read("数量"));
    purchasePrice_->setText(read("进货价"));
    salePrice_->setText(read("销售价"));
    supplier_->setEditText(read("进货商"));
    operator_->setEditText(read("操作员"));
    return true;
}

// The operator stays from one new part to the next, until a part is stored.
void PartStockWindow::clearForm(Clearing clearing)
{
    for (QLineEdit* box : {quantity_, salePrice_, purchasePrice_, alarmLevel_})
        box->clear();
    // Only the typed text goes; the items offered in the lists stay.
    for (QComboBox* combo : {name_, supplier_, modelBox_})
        combo->setEditText(QString());
    if (clearing == Clearing::NextRecord)
        operator_->setEditText(QString());
    // clear() removes the items as well, since the models on offer belonged to the part name
    // chosen before.
    if (clearing == Clearing::NoRecord)
        modelBox_->clear();
}

void PartStockWindow::partNameChosen()
{
    // Offers the models that go with the chosen name, replacing those loaded for the previous one.
    setListItems(modelBox_, nameList(session_.database(), NameList::PartModels, name_->currentText()));
}

QString PartStockWindow::nextNumber() { return statements_.nextPartNumber(); }

PartValues PartStockWindow::typedPart(const QString& number) const
{
    PartValues part;
    part.number = number;
    part.name = name_->currentText();
    part.model = modelBox_->currentText();
    // Text that does not parse becomes 0, here and for the three figures below. The constructor
    // registers these boxes as required whole or decimal numbers.
    part.alarmLevel = parseWholeNumber(alarmLevel_->text()).value_or(0);
    part.quantity = parseWholeNumber(quantity_->text()).value_or(0);
    part.purchasePrice = parseDecimalNumber(purchasePrice_->text()).value_or(0);
    part.salePrice = parseDecimalNumber(salePrice_->text()).value_or(0);
    part.supplier = supplier_->currentText();
    part.operatorName = operator_->currentText();
    return part;
}

RecordWindow::Outcome PartStockWindow::addRecord()
{
    const PartValues part = typedPart(newNumber());
    // Name and model are checked as a pair, so the same name with a different model is accepted.
    if (statements_.nameAndModelTaken(part.name, part.model)) {
        prompts().inform(this, QStringLiteral("数据重复！"));
        return Outcome::Refused;
    }
    // The part and its expense are committed before anything tells the user they are stored.
    return outcomeOf(statements_.addPart(part, QDate::currentDate()));
}

// A change may give a part the name and model of another.
RecordWindow::Outcome PartStockWindow::changeRecord(qint64 key)
{
    return outcomeOf(statements_.updatePart(typedPart(QString::number(key))));
}

RecordWindow::Outcome PartStockWindow::removeRecord(qint64 key)
{
    // Refused goes with a message shown here, while Failed is returned without one. Leaving out a
    // default case lets the compiler warn when an outcome is added and not handled.
    switch (statements_.deletePart(QString::number(key))) {
    case PartStockStatements::DeleteOutcome::Deleted:
        return Outcome::Done;
    case PartStockStatements::DeleteOutcome::InUse:
        prompts().inform(this, QStringLiteral("该配件正在维修业务中使用，不能删除！"), QStringLiteral("错误"),
                         Prompts::Icon::Error);
        return Outcome::Refused;
    case PartStockStatements::DeleteOutcome::Failed:
        break;
    }
    return Outcome::Failed;
}

void PartStockWindow::gridMenuRequested(const QPoint& position)
{
    // The list can be exported whether or not a part is chosen; a restock needs one.
    restockAction_->setEnabled(grid()->hasCurrentDataRow() && !pickOnly().active());
    // For a scroll area such as the grid the position is relative to its viewport; mapping it from
    // the grid itself would shift the menu by the header and frame.
    gridMenu_->popup(grid()->viewport()->mapToGlobal(position));
}

void PartStockWindow::restockChosen()
{
    // The menu entry was enabled for the state at the time the menu opened, so write access and
    // the current row are checked again when it is triggered.
    if (refusesWrite() || !grid()->hasCurrentDataRow())
        return;
    // The row travels with the request into the dialog and comes back as `returnRow` in its
    // signal.
    const int row = grid()->currentShopRow();
    const std::optional<qint64> number = grid()->key(row);
    if (!number)
        return;
    // The cell holds the plain price even while the column is hidden.
    RestockWindow restock(session_, {{*number, model_->pick(grid()->toModelRow(row)).purchasePrice}, row}, this);
    // Runs while the dialog is still open, once for each successful restock. The reload has to
    // come first, because it refills the grid and would undo the row that returnToRow() selects
    // and rewrites.
    connect(&restock, &RestockWindow::restocked, this, [this](int returnRow) {
        reloadPartList();
        returnToRow(returnRow);
    });
    // exec() blocks until the dialog is closed, which keeps the local `restock` and the captured
    // window alive for the signal.
    restock.exec();
}

void PartStockWindow::pickPart()
{
    // A pick needs both a data row and a current cell.
    if (!grid()->hasCurrentDataRow() || grid()->currentColumn() < 0)
        return;
    // The part goes to the job detail that opened this window, or nowhere.
    if (!pickTarget_ || !pickTarget_->hasSelectedJob())
        return;
    // The result is not needed here, because the target itself tells the user about a part it did
    // not take.
    pickTarget_->receivePart(model_->pick(grid()->toModelRow(grid()->currentShopRow())));
}

} // namespace qinghe
