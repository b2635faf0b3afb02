/*
 * Maintains lists of words by category: the left grid chooses the category, the right grid shows
 * its entries, and the text box holds the word to add or the new name for the chosen entry. A
 * change of category refills the entries through showEntries, and a successful add, rename or
 * delete calls it again, so the grid shows what the statements return. Those three actions first
 * ask pickOnly_, which can refuse them. When the request wants a pick, a double-click in the
 * category asked for sends the word out by signal and accepts the dialog.
 */
#include "masterdata/BasicInfoWindow.h"

#include "ui/Controls.h"

#include "data/UserStore.h"
#include "masterdata/BasicInfoStatements.h"
#include "ui/DataGrid.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

namespace {

// A grid row counted from 1, so the category meant is wordCategories()[3].
constexpr int kJobTitlesRow = 4;
constexpr int kBasicInfoFlag = 13; // 基础信息

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

} // namespace

BasicInfoWindow::BasicInfoWindow(Session& session, BasicInfoRequest request, QWidget* parent)
    : QDialog(parent), session_(session), request_(request),
      statements_(std::make_unique<BasicInfoStatements>(session.database()))
{
    setObjectName(QStringLiteral("BasicInfoWindow"));
    setWindowTitle(QStringLiteral("基本信息"));
    resize(419, 318);
    buildControls();
    // The flags are indexed by the number itself, the labels from one lower: flag 13 goes with
    // label 12.
    pickOnly_ = PickOnly(session_.permissionFlags[kBasicInfoFlag], PermissionStore::flagLabels()[kBasicInfoFlag - 1]);
    // Needs buildControls to have run: it makes the QVBoxLayout this cast relies on and the
    // buttons disabled next. Index 0 puts the notice above the two lists.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, pickOnly_.notice(this));
    pickOnly_.disable({addButton_, renameButton_, deleteButton_});

    categories_->setColumns({QStringLiteral("基本信息"), QString()}, {-1, 0});
    for (int column : {0, 1})
        categories_->setColumnAlignment(column, Qt::AlignCenter);
    {
        // The block ends this fill before a category row is chosen below.
        DataGrid::Fill fill(*categories_);
        for (const WordCategory& category : wordCategories())
            categories_->setText(categories_->appendRow(), 0, category.caption);
    }
    entries_->setColumns({wordCategories().front().itemsHeader});

    const int start = request_.handOffNumber;
    // The hand-off number is a category row counted from 1; a number outside the list, such as 0,
    // opens the first category instead. The row is chosen only now because the change leads to
    // showEntries, which needs the connection made in buildControls and the entries grid's column.
    categories_->setCurrentShopRow(start >= 1 && start <= int(wordCategories().size()) ? start : 1);
    content_->setFocus();
}

// Defaulted here, where BasicInfoStatements is a complete type, as unique_ptr needs to delete it.
BasicInfoWindow::~BasicInfoWindow() = default;

void BasicInfoWindow::buildControls()
{
    categories_ = named(new DataGrid(this), QStringLiteral("基本表格"));
    categories_->setFixedWidth(126);
    categories_->setMinimumHeight(214);
    entries_ = named(new DataGrid(this), QStringLiteral("基本表格1"));
    entries_->setMinimumSize(280, 214);
    content_ = named(new QLineEdit(this), QStringLiteral("编_内容"));
    content_->setMinimumWidth(234);
    content_->installEventFilter(this);
    addButton_ = namedButton(QStringLiteral("按钮_增加"), QStringLiteral("增加"), this);
    renameButton_ = namedButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), this);
    deleteButton_ = namedButton(QStringLiteral("按钮_删除"), QStringLiteral("删除"), this);
    closeButton_ = namedButton(QStringLiteral("按钮4"), QStringLiteral("关闭(Esc)"), this);

    auto* lists = new QHBoxLayout;
    lists->addWidget(categories_);
    lists->addWidget(entries_, 1);
    auto* text = new QHBoxLayout;
    text->addWidget(new QLabel(QStringLiteral("内  容"), this));
    text->addWidget(content_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {addButton_, renameButton_, deleteButton_, closeButton_})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    // Narrow margins: the two lists at their full widths fill the window's 419 pixels.
    layout->setContentsMargins(4, 4, 4, 4);
    lists->setSpacing(5);
    layout->addLayout(lists, 1);
    layout->addLayout(text);
    layout->addLayout(buttons);

    connect(categories_, &DataGrid::currentRowChanged, this, &BasicInfoWindow::showEntries);
    connect(entries_, &DataGrid::currentRowChanged, this, &BasicInfoWindow::entryChanged);
    connect(entries_, &DataGrid::rowDoubleClicked, this, &BasicInfoWindow::pickEntry);
    connect(addButton_, &QPushButton::clicked, this, &BasicInfoWindow::addClicked);
    connect(renameButton_, &QPushButton::clicked, this, &BasicInfoWindow::renameClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &BasicInfoWindow::deleteClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

bool BasicInfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter adds the text; Ctrl+Enter (Ctrl alone) renames the chosen entry to it.
    if (watched == content_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            // A held Enter acts once. The repeats are still consumed, because an Enter passed on
            // to a QDialog can press its default button.
            if (!key->isAutoRepeat()) {
                // Enter on the keypad carries KeypadModifier, which is masked out so that Ctrl
                // with either Enter key renames. The rest must be Ctrl exactly: Ctrl+Shift+Enter
                // adds.
                if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
                    renameClicked();
                else
                    addClicked();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Turns the grid row, counted from 1, into its category: row 4 gives index 3. A row outside the
// list gives null, which callers test before using it.
const WordCategory* BasicInfoWindow::currentCategory() const
{
    const int row = categories_->currentShopRow();
    if (row < 1 || row > int(wordCategories().size()))
        return nullptr;
    return &wordCategories()[std::size_t(row - 1)];
}

void BasicInfoWindow::showEntries()
{
    const WordCategory* category = currentCategory();
    if (!category)
        return;
    entries_->setHeaderText(0, category->itemsHeader);
    const QStringList words = statements_->entries(*category);
    DataGrid::Fill fill(*entries_);
    // Back to one row before appending, or the words would follow those of the category shown
    // before.
    entries_->setRowCount(1);
    for (const QString& word : words)
        entries_->setText(entries_->appendRow(), 0, word);
}

void BasicInfoWindow::entryChanged(int shopRow)
{
    // Only a job title is copied into the box, ready to be renamed.
    if (categories_->currentShopRow() == kJobTitlesRow && entries_->isDataRow(shopRow))
        content_->setText(entries_->text(shopRow, 0));
}

void BasicInfoWindow::addClicked()
{
    // Asked here although the button is disabled too, because Enter in the text box calls this
    // method without a click. The same holds for renaming with Ctrl+Enter.
    if (pickOnly_.refuses(session_.prompts(), this))
        return;
    const WordCategory* category = currentCategory();
    if (!category) {
        session_.prompts().inform(this, QStringLiteral("请选择基本信息!"));
        return;
    }
    // Blanks alone are no entry; a text with blanks around it is stored as typed.
    if (content_->text().trimmed().isEmpty()) {
        session_.prompts().inform(this, QStringLiteral("请输入需要增加的信息!"));
        content_->setFocus();
        return;
    }
    if (!statements_->add(*category, content_->text())) {
        session_.prompts().inform(this, QStringLiteral("增加失败!有重名!"));
        return;
    }
    showEntries();
}

void BasicInfoWindow::renameClicked()
{
    if (pickOnly_.refuses(session_.prompts(), this))
        return;
    if (!entries_->hasCurrentDataRow()) {
        session_.prompts().inform(this, QStringLiteral("请选择要修改的数据!"));
        return;
    }
    const WordCategory* category = currentCategory();
    if (!category) {
        session_.prompts().inform(this, QStringLiteral("请选择要基本信息!"));
        return;
    }
    if (content_->text().trimmed().isEmpty()) {
        session_.prompts().inform(this, QStringLiteral("请输入需要修改的信息!"));
        return;
    }
    // An entry is identified by its category and its text alone, so the old word is read from the
    // grid and handed over with the new one.
    const QString from = entries_->text(entries_->currentShopRow(), 0);
    switch (statements_->rename(*category, from, content_->text())) {
    case BasicInfoStatements::RenameOutcome::Renamed:
        showEntries();
        return;
    case BasicInfoStatements::RenameOutcome::Duplicate:
        session_.prompts().inform(this, QStringLiteral("修改失败!有重名!"));
        return;
    case BasicInfoStatements::RenameOutcome::Failed:
        session_.prompts().inform(this, QStringLiteral("修改失败!"));
        return;
    }
}

void BasicInfoWindow::deleteClicked()
{
    if (pickOnly_.refuses(session_.prompts(), this))
        return;
    if (!entries_->hasCurrentDataRow()) {
        session_.prompts().inform(this, QStringLiteral("请选择要删除的数据!"));
        return;
    }
    const WordCategory* category = currentCategory();
    if (!category) {
        session_.prompts().inform(this, QStringLiteral("请选择要基本信息!"));
        return;
    }
    // The chosen row's text names the entry to delete, and the grid is refilled only after the
    // delete succeeded.
    if (!statements_->remove(*category, entries_->text(entries_->currentShopRow(), 0))) {
        session_.prompts().inform(this, QStringLiteral("删除失败!"));
        return;
    }
    showEntries();
}

void BasicInfoWindow::pickEntry(int shopRow)
{
    if (!entries_->isDataRow(shopRow))
        return;
    // Only the words of the category asked for are picked: the fault picker's window shows the causes
    // too, and a cause double-clicked there has no window that asked for it.
    if (!request_.picks || categories_->currentShopRow() != request_.handOffNumber)
        return;
    // Sent before accept(), so a directly connected receiver has the word by the time the dialog
    // reports that it was accepted.
    Q_EMIT entryPicked(entries_->text(shopRow, 0));
    accept();
}

} // namespace qinghe
