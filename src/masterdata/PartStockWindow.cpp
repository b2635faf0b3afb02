/*
 * Shows the parts stock in a grid with an entry form, where parts can be searched, added, changed,
 * deleted, restocked or picked. The constructor builds the widgets, then the editor and the
 * required-field rules, and at last loads the alarm list or the normal list. Selecting a row reads
 * the part from the database into the boxes; saving goes back from the boxes through typedPart to
 * the statements object, as an update or an insert depending on the editor's state. Restocking
 * passes its data through shared fields of the program object.
 */
#include "masterdata/PartStockWindow.h"

#include "ui/Controls.h"

#include "data/NameLists.h"
#include "data/TextForms.h"
#include "data/UserStore.h"
#include "masterdata/PartPick.h"
#include "masterdata/PartStockRules.h"
#include "masterdata/RestockWindow.h"
#include "shell/Program.h"
#include "ui/DataGrid.h"
#include "ui/DeleteQuestion.h"
#include "ui/GridFill.h"
#include "ui/Prompts.h"
#include "ui/RecordFrame.h"
#include "ui/SearchBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

namespace qinghe {

namespace {

// Part numbers go to the database without this prefix and appear on screen with it: the cell shows
// "PJ-12" and the statements get "12".
const QString kCodePrefix = QStringLiteral("PJ-");
const QString kSuccessTitle = QStringLiteral("成功");
const QString kErrorTitle = QStringLiteral("错误");

// Flags are counted from 1 while flagLabels() is counted from 0, so flag 11 has its label at index
// 10.
constexpr int kPartsFlag = 11; // 配件管理

// The order must match the setColumns call and the texts built in fillRow. returnToRow uses the
// bare numbers 0, 4 and 8 for Code, Quantity and StockValue, so they must follow any reordering.
enum Column { Code, Name, Model, AlarmLevel, Quantity, PurchasePrice, SalePrice, Supplier, StockValue, Operator };

} // namespace

PartStockWindow::PartStockWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), statements_(std::make_unique<PartStockStatements>(program.database()))
{
    setObjectName(QStringLiteral("PartStockWindow"));
    setWindowTitle(QStringLiteral("配件管理"));
    resize(734, 520);
    buildControls();
    pickOnly_ = PickOnly(program_.permissionFlags[kPartsFlag], PermissionStore::flagLabels()[kPartsFlag - 1]);
    form_->showPickOnly(pickOnly_);
    // The editor is given the form's button and hint, so the form must be built first. It must
    // exist before a row can be selected, because currentRowChanged calls it.
    editor_ = std::make_unique<RecordEditor>(RecordEditor::Look{
        form_->newButton(), form_->hint(), &program_.editMode, QStringLiteral("配件添加"), QStringLiteral("配件修改")});
    // The supplier is absent from these rules, so a part can be saved without one.
    required_.add(name_, QStringLiteral("请输入名称！"))
        .add(model_, QStringLiteral("请输入型号"))
        .add(quantity_, QStringLiteral("请输入数量"), RequiredFields::Kind::WholeNumber)
        .add(salePrice_, QStringLiteral("请输入销售价"), RequiredFields::Kind::Decimal)
        .add(purchasePrice_, QStringLiteral("请输入进货价"), RequiredFields::Kind::Decimal)
        .add(alarmLevel_, QStringLiteral("请输入警戒线"), RequiredFields::Kind::WholeNumber)
        .add(operator_, QStringLiteral("请选择操作员"));

    if (!program_.showPurchasePrice)
        purchasePriceCaption_->hide();
    // A width of 0 takes the purchase price out of sight but keeps its column, so the Column
    // indexes are the same with and without it.
    grid_->setColumns({QStringLiteral("配件编号"), QStringLiteral("名称"), QStringLiteral("型号"),
                       QStringLiteral("警戒线"), QStringLiteral("数量"), QStringLiteral("进货价"),
                       QStringLiteral("销售价"), QStringLiteral("进货商"), QStringLiteral("小计"),
                       QStringLiteral("操作员")},
                      {70, 90, 90, 55, 55, program_.showPurchasePrice ? 70 : 0, 70, 90, 70, 60});
    grid_->setColumnKind(PurchasePrice, DataGrid::ColumnKind::Currency);
    grid_->setColumnKind(SalePrice, DataGrid::ColumnKind::Currency);
    grid_->setColumnKind(AlarmLevel, DataGrid::ColumnKind::Number);
    grid_->setColumnKind(Quantity, DataGrid::ColumnKind::Number);
    grid_->setColumnKind(StockValue, DataGrid::ColumnKind::Number);

    // The alarm reminder asks for its list; the repair window's part pick always gets the normal list,
    // whatever list the repair window itself was opened with.
    if (program_.listMode == ListMode::AlarmList && !dynamic_cast<PartPickTarget*>(parent))
        showAlarmList();
    else
        showNormalList();
}

// Resets the shared list mode, so the next stock window opens with the normal list unless its
// opener asks for the alarm list again.
PartStockWindow::~PartStockWindow() { program_.listMode = ListMode::Default; }

void PartStockWindow::buildControls()
{
    displayFilter_ = new QComboBox(this);
    displayFilter_->setObjectName(QStringLiteral("组合框_配件显示"));
    // This is the sole entry, so index 0 means the normal list and -1 the alarm list;
    // reloadPartList tests exactly that.
    displayFilter_->addItem(QStringLiteral("全部"));
    // searchClicked relies on the order of the three fields: position 0 is the part number, 1 the
    // name and 2 the model.
    search_ = new SearchBar({QStringLiteral("组_配件查找"), QStringLiteral("编_配件查找"),
                             QStringLiteral("按_配件查找"), QStringLiteral("配件_页数")},
                            {QStringLiteral("配件编号"), QStringLiteral("名称"), QStringLiteral("型号")}, this);
    search_->setCodeField(Code, kCodePrefix);
    total_ = new QLineEdit(this);
    total_->setObjectName(QStringLiteral("合计"));
    total_->setReadOnly(true);
    total_->setStyleSheet(QStringLiteral("background-color: #ECECEC;"));
    total_->setMaximumWidth(110);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("显示条件"), this));
    top->addWidget(displayFilter_);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("查找"), this));
    top->addWidget(search_->fieldList());
    top->addWidget(search_->textBox(), 1);
    top->addWidget(search_->button());
    top->addWidget(search_->countLabel());
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("合计"), this));
    top->addWidget(total_);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("配件表格"));
    grid_->setMinimumSize(723, 200);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu_ = new QMenu(QStringLiteral("配件"), this);
    restockAction_ = gridMenu_->addAction(QStringLiteral("续货"));
    grid_->enableCsvExport(QStringLiteral("配件管理"), [this]() -> Prompts& { return program_.prompts(); });
    gridMenu_->addSeparator();
    gridMenu_->addAction(grid_->csvExportAction());

    form_ = new RecordFrame(this);
    partNumber_ = new QLineEdit(form_);
    partNumber_->setObjectName(QStringLiteral("编_配件编号"));
    partNumber_->setReadOnly(true);
    partNumber_->setStyleSheet(QStringLiteral("background-color: #80E000;"));
    name_ = editableCombo(QStringLiteral("组_名称"), form_);
    model_ = editableCombo(QStringLiteral("组_型号"), form_);
    alarmLevel_ = numberBox(QStringLiteral("编_警戒线"), NumberKind::Integer, form_, 15);
    quantity_ = numberBox(QStringLiteral("编_数量"), NumberKind::Integer, form_, 11);
    purchasePrice_ = numberBox(QStringLiteral("编_进货价"), NumberKind::Decimal, form_, 255);
    salePrice_ = numberBox(QStringLiteral("编_销售价"), NumberKind::Decimal, form_, 18);
    supplier_ = editableCombo(QStringLiteral("组_进货商"), form_);
    operator_ = editableCombo(QStringLiteral("组_操作员"), form_);
    purchasePriceCaption_ = new QLabel(QStringLiteral("进 货 价"), form_);
    purchasePriceCaption_->setObjectName(QStringLiteral("标签10"));

    form_->place(0, 0, QStringLiteral("配件编号"), partNumber_);
    form_->place(0, 1, QStringLiteral("名    称"), name_);
    form_->place(0, 2, QStringLiteral("型    号"), model_);
    form_->place(1, 0, QStringLiteral("警 戒 线"), alarmLevel_);
    form_->place(1, 1, QStringLiteral("数    量"), quantity_);
    form_->place(1, 2, purchasePriceCaption_, purchasePrice_);
    form_->place(2, 0, QStringLiteral("销 售 价"), salePrice_);
    form_->place(2, 1, QStringLiteral("进 货 商"), supplier_);
    form_->place(2, 2, QStringLiteral("操 作 员"), operator_);
    form_->finish(RecordFrame::HintPlace::BesideButtons, top, grid_);

    // activated fires for a choice by the user and not for setCurrentIndex, so code that sets the
    // filter to 0 has to call reloadPartList itself.
    connect(displayFilter_, &QComboBox::activated, this, &PartStockWindow::reloadPartList);
    connect(search_, &SearchBar::searchRequested, this, &PartStockWindow::searchClicked);
    connect(grid_, &DataGrid::currentRowChanged, this, &PartStockWindow::currentRowChanged);
    connect(grid_, &DataGrid::rowDoubleClicked, this, &PartStockWindow::pickPart);
    connect(grid_, &QWidget::customContextMenuRequested, this, &PartStockWindow::gridMenuRequested);
    connect(restockAction_, &QAction::triggered, this, &PartStockWindow::restockChosen);
    connect(name_, &QComboBox::activated, this, &PartStockWindow::partNameChosen);
    form_->onButtons(this, &PartStockWindow::newClicked, &PartStockWindow::changeClicked, &PartStockWindow::saveClicked,
                     &PartStockWindow::deleteClicked);
}

// Fills the grid from program_.listStatement, which must be set before the window is built.
// fillRow stops at the stock value, so the operator column stays blank.
void PartStockWindow::showAlarmList()
{
    // The alarm list leaves the display filter unchosen, so choosing "全部" brings the normal list,
    // and a restock from here stays on the same list and part.
    displayFilter_->setCurrentIndex(-1);
    {
        const QSignalBlocker quiet(grid_);
        streamGrid(*grid_, program_.database(), program_.listStatement,
                   [this](int row, const RecordCursor& part) { fillRow(row, part, StockValue); });
    }
    // The total is taken over the same statement as the rows, so it covers the alarm list and not
    // the whole stock.
    const std::optional<double> value = statements_->stockValueOf(program_.listStatement);
    total_->setText(value ? numberText(*value) : unreadFigureText());
}

void PartStockWindow::showNormalList()
{
    // The index must be 0 before the reload, which returns at once for any other value.
    displayFilter_->setCurrentIndex(0);
    reloadPartList();
    ShopDatabase& db = program_.database();
    setListItems(supplier_, nameList(db, NameList::Suppliers));
    setListItems(name_, nameList(db, NameList::PartNames));
    setListItems(operator_, nameList(db, NameList::Employees));
}

void PartStockWindow::reloadPartList()
{
    // While the alarm list is shown the index is -1, so a restock made there leaves its rows in
    // place and returnToRow refreshes the one row.
    if (displayFilter_->currentIndex() != 0)
        return;
    total_->setText(statements_->stockValueTotal().value_or(unreadFigureText()));
    PageLoad page = statements_->firstPage();
    search_->countLabel()->setText(page.countLabel());
    // A reload is not a choice of the user: it leaves the editing state (an add in progress) alone.
    const QSignalBlocker quiet(grid_);
    program_.database().pageRowCount = refillGrid(
        *grid_, page.rows, [this](int row, const RecordCursor& part) { fillRow(row, part, Operator); }, 100);
}

// Builds the ten cell texts in Column order and then blanks those after lastColumn. The alarm list
// passes StockValue (8), which blanks 9; a search passes Supplier (7), which blanks 8 and 9; the
// normal list passes Operator (9) and blanks nothing.
void PartStockWindow::fillRow(int shopRow, const RecordCursor& rows, int lastColumn)
{
    const auto read = [&rows](const char* column) { return rows.readText(QString::fromUtf8(column)); };
    QStringList texts{kCodePrefix + read("配件编号"),
                      read("名称"),
                      read("型号"),
                      read("警戒线"),
                      read("数量"),
                      read("进货价"),
                      read("销售价"),
                      read("进货商")};
    // Worked out from the numeric readings and not from the texts above: a price of 12.5 and a
    // quantity of 4 give 50.
    texts << numberText(rows.readDouble(QStringLiteral("进货价")) * rows.readDouble(QStringLiteral("数量")))
          << read("操作员");
    // The cells are emptied and not dropped, so a row has ten texts whichever list it belongs to.
    for (int column = lastColumn + 1; column < texts.size(); ++column)
        texts[column].clear();
    grid_->setRow(shopRow, texts);
}

// Called by the restock dialog after reloadPartList. It rewrites the row's quantity and stock
// value from the database, makes the row current and shows its part in the boxes. If the part is
// no longer stored, the cells keep their old texts.
void PartStockWindow::returnToRow(int shopRow)
{
    // Lists a reload leaves alone (the alarm list, a search) still show the part's stock as stored.
    if (grid_->isDataRow(shopRow)) {
        const RecordCursor stored = statements_->part(stripCodePrefix(grid_->text(shopRow, 0)));
        if (!stored.isEOF()) {
            grid_->setText(shopRow, 4, stored.readText(QStringLiteral("数量")));
            // Rows found by a search have this cell blank, and it must stay so. Elsewhere it is
            // recalculated: 12.5 with a new quantity of 10 gives 125.
            if (!grid_->text(shopRow, 8).isEmpty())
                grid_->setText(shopRow, 8,
                               numberText(stored.readDouble(QStringLiteral("进货价")) *
                                          stored.readDouble(QStringLiteral("数量"))));
        }
    }
    {
        const QSignalBlocker quiet(grid_);
        grid_->setCurrentCell(shopRow, PurchasePrice);
    }
    // Run the row handling even when the grid was already there, so the boxes show the new stock.
    currentRowChanged(grid_->currentShopRow());
}

// The part number is left to the callers. With false the operator stays filled in as well.
// setEditText empties the typed text and leaves the list to choose from.
void PartStockWindow::clearPartBoxes(bool withOperator)
{
    for (QLineEdit* box : {quantity_, salePrice_, purchasePrice_, alarmLevel_})
        box->clear();
    for (QComboBox* combo : {name_, supplier_, model_})
        combo->setEditText(QString());
    if (withOperator)
        operator_->setEditText(QString());
}

// Runs when the grid's current row changes, and is called directly by returnToRow and
// changeClicked. The part is read from the database and not copied from the cells, so the boxes
// are filled even where a list leaves columns blank, such as the operator after a search.
void PartStockWindow::currentRowChanged(int shopRow)
{
    // Another row ends an add or a change without saving.
    editor_->browse();
    if (grid_->isDataRow(shopRow)) {
        const QString number = stripCodePrefix(grid_->text(shopRow, Code));
        const RecordCursor part = statements_->part(number);
        const auto read = [&part](const char* column) { return part.readText(QString::fromUtf8(column)); };
        partNumber_->setText(kCodePrefix + number);
        name_->setEditText(read("名称"));
        model_->setEditText(read("型号"));
        alarmLevel_->setText(read("警戒线"));
        quantity_->setText(read("数量"));
        purchasePrice_->setText(read("进货价"));
        salePrice_->setText(read("销售价"));
        supplier_->setEditText(read("进货商"));
        operator_->setEditText(read("操作员"));
        return;
    }
    clearPartBoxes(false);
    partNumber_->clear();
    // For a combo box clear() removes the list items as well as the text, so no models of an
    // earlier name remain to be chosen.
    model_->clear();
}

void PartStockWindow::partNameChosen()
{
    setListItems(model_, nameList(program_.database(), NameList::PartModels, name_->currentText()));
}

// The button works as a toggle: the first press starts an add with a fresh number, and a press
// while adding cancels it and empties the form except for the operator.
void PartStockWindow::newClicked()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    if (editor_->state() == RecordEditor::State::Adding) {
        editor_->browse();
        clearPartBoxes(false);
        partNumber_->clear();
        return;
    }
    editor_->startAdding();
    partNumber_->setText(kCodePrefix + statements_->nextPartNumber());
    clearPartBoxes(false);
}

void PartStockWindow::changeClicked()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    if (!grid_->hasCurrentDataRow())
        return;
    // The boxes hold a new part while adding: show the row's part again, or the save would change
    // a part that does not exist.
    if (editor_->state() == RecordEditor::State::Adding)
        currentRowChanged(grid_->currentShopRow());
    // Must follow the call above, because currentRowChanged puts the editor back into browsing.
    editor_->startChanging();
}

// Both kinds of save take their values from here. The number loses its prefix, "PJ-7" becoming
// "7". A number text that does not parse becomes 0, which is why saveClicked checks the required
// fields first.
PartValues PartStockWindow::typedPart() const
{
    PartValues part;
    part.number = stripCodePrefix(partNumber_->text());
    part.name = name_->currentText();
    part.model = model_->currentText();
    part.alarmLevel = parseWholeNumber(alarmLevel_->text()).value_or(0);
    part.quantity = parseWholeNumber(quantity_->text()).value_or(0);
    part.purchasePrice = parseDecimalNumber(purchasePrice_->text()).value_or(0);
    part.salePrice = parseDecimalNumber(salePrice_->text()).value_or(0);
    part.supplier = supplier_->currentText();
    part.operatorName = operator_->currentText();
    return part;
}

// Pressed while browsing, it does nothing and says nothing. Once the checks are passed the editor
// is either changing or adding, so the else branch means adding.
void PartStockWindow::saveClicked()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    if (!editor_->isEditing() || !required_.check(program_.prompts(), this))
        return;
    if (editor_->state() == RecordEditor::State::Changing)
        saveChange();
    else
        saveNew();
}

void PartStockWindow::saveChange()
{
    if (!statements_->updatePart(typedPart())) {
        program_.prompts().inform(this, QStringLiteral("配件资料修改失败！"), kErrorTitle, Prompts::Icon::Error);
        editor_->browse();
        return;
    }
    editor_->browse();
    program_.prompts().inform(this, QStringLiteral("配件资料修改成功！"), kSuccessTitle);
    // Also brings the user from the alarm list to the normal list. Without index 0 the reload
    // would return without refreshing anything.
    displayFilter_->setCurrentIndex(0);
    reloadPartList();
}

// Has three ways out. A duplicate keeps the add open with the boxes as typed, so they can be
// corrected; a failed insert ends the add and clears the boxes; a success goes on adding with the
// next number.
void PartStockWindow::saveNew()
{
    const PartValues part = typedPart();
    // Name and model are tested as a pair, so the same name may be stored with another model.
    if (statements_->nameAndModelTaken(part.name, part.model)) {
        program_.prompts().inform(this, QStringLiteral("数据重复！"));
        return;
    }
    // The part and its expense are committed before anything tells the user they are stored.
    if (!statements_->addPart(part, QDate::currentDate())) {
        program_.prompts().inform(this, QStringLiteral("配件资料添加失败！"), kErrorTitle, Prompts::Icon::Error);
        editor_->browse();
        clearPartBoxes(true);
        return;
    }
    // Stay in adding mode with the next number, ready for the next part.
    clearPartBoxes(true);
    // clearPartBoxes leaves the number alone, so it has to be renewed here; otherwise the next
    // save would carry the number just stored.
    partNumber_->setText(kCodePrefix + statements_->nextPartNumber());
    program_.prompts().inform(this, QStringLiteral("配件资料添加成功！"), kSuccessTitle);
    displayFilter_->setCurrentIndex(0);
    reloadPartList();
}

// Deletes in the database first and takes the row out of the grid only on success, so a refused or
// failed delete leaves the list as it was.
void PartStockWindow::deleteClicked()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    const std::optional<RowToDelete> chosen = askToDeleteCurrentRow(program_.prompts(), this, *grid_, Code);
    if (!chosen)
        return;
    switch (statements_->deletePart(stripCodePrefix(chosen->code))) {
    case PartStockStatements::DeleteOutcome::Deleted:
        break;
    case PartStockStatements::DeleteOutcome::InUse:
        program_.prompts().inform(this, QStringLiteral("该配件正在维修业务中使用，不能删除！"), kErrorTitle,
                                  Prompts::Icon::Error);
        return;
    case PartStockStatements::DeleteOutcome::Failed:
        program_.prompts().inform(this, QStringLiteral("配件资料删除失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    program_.prompts().inform(this, QStringLiteral("配件资料删除成功！"), kSuccessTitle);
    grid_->removeRow(chosen->row);
}

void PartStockWindow::searchClicked()
{
    const std::optional<QString> value = search_->searchValue(program_.prompts(), this);
    if (!value)
        return;
    using Field = PartStockStatements::SearchField;
    const int chosen = search_->field();
    const Field field = chosen == 1 ? Field::Name : chosen == 2 ? Field::Model : Field::PartNumber;
    const ListStatement statement = PartStockStatements::search(field, *value);
    const QSignalBlocker quiet(grid_);
    // Supplier is the last column filled, so found rows show neither stock value nor operator.
    streamGrid(
        *grid_, program_.database(), statement,
        [this](int row, const RecordCursor& part) { fillRow(row, part, Supplier); },
        [this](qint64 found) { search_->showFound(int(found)); });
}

void PartStockWindow::gridMenuRequested(const QPoint& position)
{
    // The list can be exported whether or not a part is chosen; a restock needs one.
    restockAction_->setEnabled(grid_->hasCurrentDataRow() && !pickOnly_.active());
    // A scroll area reports this position relative to its viewport, so the viewport and not the
    // grid has to map it.
    gridMenu_->popup(grid_->viewport()->mapToGlobal(position));
}

// Hands the part over through shared fields: its grid row in handOffNumber, the number without
// prefix in passedValues[0] and the purchase price text in passedValues[1]. They must be set
// before the dialog is constructed, since its title already reads the number.
void PartStockWindow::restockChosen()
{
    if (pickOnly_.refuses(program_.prompts(), this))
        return;
    if (!grid_->hasCurrentDataRow())
        return;
    const int row = grid_->currentShopRow();
    program_.handOffNumber = row;
    program_.passedValues[0] = stripCodePrefix(grid_->text(row, Code));
    // The cell holds the plain price even while the column is hidden.
    program_.passedValues[1] = grid_->text(row, PurchasePrice);
    RestockWindow restock(program_, *this);
    restock.exec();
}

// Hands the double-clicked part to the parent window if that accepts picks and has a job selected;
// otherwise nothing happens. pickOnly_ is not asked, since picking stays open to a user who may
// not edit.
void PartStockWindow::pickPart()
{
    if (!grid_->hasCurrentDataRow() || grid_->currentColumn() < 0)
        return;
    // The part goes to the job detail that opened this window, or nowhere.
    auto* target = dynamic_cast<PartPickTarget*>(parentWidget());
    if (!target || !target->hasSelectedJob())
        return;
    // The code goes over as shown, with its prefix, and the prices as cell texts.
    const int row = grid_->currentShopRow();
    target->receivePart(PartPick{grid_->text(row, Code), grid_->text(row, Name), grid_->text(row, Model),
                                 grid_->text(row, SalePrice), grid_->text(row, PurchasePrice)});
}

} // namespace qinghe
