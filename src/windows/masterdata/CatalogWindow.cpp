/*
 * Runs a two-level catalogue dialog in which each add or delete goes to the statements object
 * first and the affected lists are then read again, so the grids never hold an edit of their own.
 * The category grid drives the model grid: its current row decides what is listed on the right and
 * which category the model buttons act on. After a category change the categories are refilled
 * with signals blocked, and choosing a row then brings the model list up to date, so the two steps
 * belong together in that order. Two look functions supply the texts, object names, tables and key
 * behaviour by which the appliance and part catalogues differ.
 */
#include "masterdata/CatalogWindow.h"

#include "ui/Controls.h"

#include "ui/DataGrid.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qinghe {

namespace {

const QString kErrorTitle = QStringLiteral("错误");

// Qt reports the main Return key and the keypad Enter as different keys; both count here.
bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// A box whose whole text a left click selects, ready to be typed over.
class WholeTextBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class handles the click first, so its own cursor work cannot undo the
        // selection. Dragging over part of the text also ends in a left release and so selects
        // everything.
        QLineEdit::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton)
            selectAll();
    }
};

// Leaves both flags of CatalogLook at false: Enter adds a category as soon as it is pressed, and
// the model box is a plain line edit.
CatalogLook applianceLook()
{
    CatalogLook look;
    look.objectName = QStringLiteral("ApplianceCatalogWindow");
    look.title = QStringLiteral("家电信息");
    look.size = QSize(443, 325);
    look.categoryHeader = QStringLiteral("家电名称");
    look.duplicateMessage = QStringLiteral("重复数据！添加失败！");
    look.addCategoryButton = QStringLiteral("超级按钮_增加类别");
    look.newModelButton = QStringLiteral("按钮_元件新增");
    // Filled by position: category table, model table, then the name list of each in the same
    // order.
    look.tables = {QStringLiteral("家电"), QStringLiteral("家电型号"), NameList::Appliances, NameList::ApplianceModels};
    return look;
}

CatalogLook partLook()
{
    CatalogLook look;
    look.objectName = QStringLiteral("PartCatalogWindow");
    look.title = QStringLiteral("配件信息");
    look.size = QSize(443, 328);
    look.categoryHeader = QStringLiteral("配件名称");
    look.duplicateMessage = QStringLiteral("数据重复！添加失败！");
    look.addCategoryButton = QStringLiteral("超级按钮_配件增加类别");
    look.newModelButton = QStringLiteral("按钮_元件新增1");
    look.addCategoryOnEnterRelease = true;
    look.selectModelTextOnClick = true;
    look.tables = {QStringLiteral("配件"), QStringLiteral("型号"), NameList::PartNames, NameList::PartModels};
    return look;
}

} // namespace

ApplianceCatalogWindow::ApplianceCatalogWindow(Session& session, QWidget* parent)
    : CatalogWindow(session, parent, applianceLook())
{
}

PartCatalogWindow::PartCatalogWindow(Session& session, QWidget* parent) : CatalogWindow(session, parent, partLook()) {}

// look_ is a copy because the derived constructors pass a temporary, which is gone once
// construction ends, while eventFilter and addCategory still read the look later.
CatalogWindow::CatalogWindow(Session& session, QWidget* parent, const CatalogLook& look)
    : QDialog(parent), session_(session), look_(look),
      statements_(std::make_unique<CatalogStatements>(session.database(), look.tables))
{
    setObjectName(look_.objectName);
    setWindowTitle(look_.title);
    resize(look_.size);
    buildControls();
    categories_->setColumns({look_.categoryHeader});
    models_->setColumns({QStringLiteral("型号")}, {300});
    fillCategories();
    // Row 0 is the header, so 1 is the first category. In an empty catalogue there is no such row:
    // none becomes current and the model list stays empty.
    chooseCategory(1);
    categories_->setFocus();
}

CatalogWindow::~CatalogWindow() = default;

void CatalogWindow::buildControls()
{
    categories_ = named(new DataGrid(this), QStringLiteral("配件表格"));
    categories_->setMinimumSize(110, 180);
    models_ = named(new DataGrid(this), QStringLiteral("列_配件型号"));
    models_->setMinimumSize(240, 180);
    categoryBox_ = named(new QLineEdit(this), QStringLiteral("编_类别"));
    categoryBox_->setMaxLength(50);
    modelBox_ =
        named(look_.selectModelTextOnClick ? new WholeTextBox(this) : new QLineEdit(this), QStringLiteral("编_型号"));
    addCategoryButton_ = namedButton(look_.addCategoryButton, QStringLiteral("增加类别"), this);
    deleteCategoryButton_ = namedButton(QStringLiteral("超级按钮2"), QStringLiteral("删除类别"), this);
    newModelButton_ = namedButton(look_.newModelButton, QStringLiteral("新建"), this);
    deleteModelButton_ = namedButton(QStringLiteral("按钮_元件删除"), QStringLiteral("删除"), this);
    closeButton_ = namedButton(QStringLiteral("按钮_关闭"), QStringLiteral("关闭(Esc)"), this);
    // The filter sees Enter before the box does. Left alone, the key would travel on to QDialog,
    // which answers it by clicking its default button.
    for (QLineEdit* box : {categoryBox_, modelBox_})
        box->installEventFilter(this);

    auto* lists = new QHBoxLayout;
    lists->addWidget(categories_, 2);
    lists->addWidget(models_, 5);
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("类别"), this), 0, 0);
    boxes->addWidget(categoryBox_, 0, 1);
    boxes->addWidget(addCategoryButton_, 0, 2);
    boxes->addWidget(deleteCategoryButton_, 0, 3);
    boxes->addWidget(new QLabel(QStringLiteral("配件型号"), this), 1, 0);
    boxes->addWidget(modelBox_, 1, 1);
    boxes->addWidget(newModelButton_, 1, 2);
    boxes->addWidget(deleteModelButton_, 1, 3);
    boxes->addWidget(closeButton_, 1, 4);
    boxes->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(boxes);

    // Covers moves made by the user. Code that moves the current row blocks this signal and calls
    // showModels itself.
    connect(categories_, &DataGrid::currentRowChanged, this, &CatalogWindow::showModels);
    connect(addCategoryButton_, &QPushButton::clicked, this, &CatalogWindow::addCategory);
    connect(deleteCategoryButton_, &QPushButton::clicked, this, &CatalogWindow::deleteCategory);
    connect(newModelButton_, &QPushButton::clicked, this, &CatalogWindow::addModel);
    connect(deleteModelButton_, &QPushButton::clicked, this, &CatalogWindow::deleteModel);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Enter adds a category or a model depending on the box it was typed in, at most once a stroke,
// since auto-repeated events are swallowed without acting. In release mode the press only sets
// categoryEnterDown_ and the release adds.
bool CatalogWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    // Losing the focus between press and release cancels the stroke. The event itself still goes
    // on to the box.
    if (watched == categoryBox_ && event->type() == QEvent::FocusOut)
        categoryEnterDown_ = false;
    // The type test must come first: the cast to QKeyEvent is valid only for key events.
    if ((press || release) && isEnter(static_cast<QKeyEvent*>(event))) {
        const bool repeated = static_cast<QKeyEvent*>(event)->isAutoRepeat();
        if (watched == categoryBox_) {
            if (look_.addCategoryOnEnterRelease) {
                if (press && !repeated)
                    categoryEnterDown_ = true;
                // The flag is read and cleared before addCategory runs. If that opens a message
                // box and Enter closes it, the release that lands here finds false and adds
                // nothing.
                if (release && !repeated && std::exchange(categoryEnterDown_, false))
                    addCategory();
            } else if (press && !repeated) {
                addCategory();
            }
            // Swallowed even when nothing was added, so that no half of the stroke reaches the
            // dialog's default button.
            return true;
        }
        if (watched == modelBox_) {
            if (press && !repeated)
                addModel();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CatalogWindow::fillCategories()
{
    const QStringList names = statements_->categories();
    // Cutting the grid down and growing it again may move the current row; unblocked, each move
    // could list models in the middle of the refill.
    const QSignalBlocker quiet(categories_);
    DataGrid::Fill fill(*categories_);
    // Keeps the header row alone; the categories follow from row 1.
    categories_->setRowCount(1);
    for (const QString& name : names)
        categories_->setText(categories_->appendRow(), 0, name);
}

// Blocks the signal and calls showModels directly, so the models are listed once whether or not
// the row number changes. This matters after a delete: when row 3 is removed, the next category
// takes row 3, and the same number now needs other models.
void CatalogWindow::chooseCategory(int shopRow)
{
    {
        const QSignalBlocker quiet(categories_);
        categories_->setCurrentShopRow(shopRow);
    }
    showModels();
}

// Compares exactly, with case and blanks. 0 is the header row and means not found, which
// chooseCategory turns into no current category.
int CatalogWindow::rowOf(const QString& category) const
{
    for (int row = 1; row < categories_->rowCount(); ++row)
        if (categories_->text(row, 0) == category)
            return row;
    return 0;
}

void CatalogWindow::showModels()
{
    // Without a current category the list is empty, and the grid below is cut down to its header.
    const QStringList models = categories_->hasCurrentDataRow()
                                   ? statements_->models(categories_->text(categories_->currentShopRow(), 0))
                                   : QStringList();
    DataGrid::Fill fill(*models_);
    models_->setRowCount(1);
    for (const QString& model : models)
        models_->setText(models_->appendRow(), 0, model);
}

void CatalogWindow::addCategory()
{
    // Blanks alone are no name; a name with blanks around it is stored as typed.
    const QString name = categoryBox_->text();
    if (name.trimmed().isEmpty()) {
        session_.prompts().inform(this, QStringLiteral("请输入类别在添加！"));
        categoryBox_->setFocus();
        return;
    }
    // On a refusal the lists and the typed text stay as they are, so the name can be corrected.
    if (!statements_->addCategory(name)) {
        session_.prompts().inform(this, look_.duplicateMessage, kErrorTitle, Prompts::Icon::Error);
        return;
    }
    // The category that was current stays current; in an empty catalogue the new one becomes current.
    const QString current =
        categories_->hasCurrentDataRow() ? categories_->text(categories_->currentShopRow(), 0) : name;
    // The name had to be taken before this refill, which leaves no row current. It is looked up
    // again by name because the new category may have shifted the rows.
    fillCategories();
    chooseCategory(rowOf(current));
}

void CatalogWindow::deleteCategory()
{
    if (!categories_->hasCurrentDataRow()) {
        session_.prompts().inform(this, QStringLiteral("请选择一个要删除的记录！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    // Asked before anything is touched, because the category's models go with it; a no leaves
    // everything unchanged.
    if (!session_.prompts().ask(this, QStringLiteral("确认要删除吗？这样做将会删除属于这个类别的所有型号！"),
                                QStringLiteral("确认删除"), Prompts::Icon::Question))
        return;
    const int row = categories_->currentShopRow();
    if (!statements_->deleteCategory(categories_->text(row, 0))) {
        session_.prompts().inform(this, QStringLiteral("删除失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    // The category that moves into the deleted one's place becomes current, with its own models.
    fillCategories();
    // With four categories, deleting row 2 chooses row 2 again, and deleting row 4 gives min(4, 3)
    // = 3. Deleting the only one gives min(1, 0) = 0, so none is current and the model list
    // empties.
    chooseCategory(std::min(row, categories_->rowCount() - 1));
}

void CatalogWindow::addModel()
{
    if (!categories_->hasCurrentDataRow()) {
        session_.prompts().inform(this, QStringLiteral("请选择一个类别！"));
        return;
    }
    // As with categories, the trimmed text serves only for the check; the model is stored with its
    // blanks.
    const QString model = modelBox_->text();
    if (model.trimmed().isEmpty()) {
        session_.prompts().inform(this, QStringLiteral("请输入型号名称！"), kErrorTitle, Prompts::Icon::Error);
        modelBox_->setFocus();
        return;
    }
    if (!statements_->addModel(categories_->text(categories_->currentShopRow(), 0), model)) {
        session_.prompts().inform(this, QStringLiteral("增加失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    // Only the models changed, so the category grid keeps its rows and its current one.
    showModels();
}

void CatalogWindow::deleteModel()
{
    // A model is identified by its category's name together with its own, so both grids need a
    // current data row.
    if (!models_->hasCurrentDataRow() || !categories_->hasCurrentDataRow()) {
        session_.prompts().inform(this, QStringLiteral("请选择一个要删除记录！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    if (!statements_->deleteModel(categories_->text(categories_->currentShopRow(), 0),
                                  models_->text(models_->currentShopRow(), 0))) {
        session_.prompts().inform(this, QStringLiteral("删除失败！"), kErrorTitle, Prompts::Icon::Error);
        return;
    }
    showModels();
}

} // namespace qinghe
