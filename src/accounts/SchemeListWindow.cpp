/*
 * Shows the permission schemes as a list and carries out adding, changing and deleting them. The
 * rows are a snapshot of the scheme store: each command reads its scheme back from the chosen row,
 * and work on the store goes through a SchemeStatements made for that one use. Adding and changing
 * both end in openEditor, whose signal refills the list. For a delete, confirmDelete refuses or
 * asks, removeRecord writes, and recordDeleted refills and picks a row again.
 */
#include "accounts/SchemeListWindow.h"

#include "accounts/SchemeEditWindow.h"
#include "accounts/SchemeListModel.h"
#include "data/UserStore.h"
#include "shell/Program.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/DeleteQuestion.h"
#include "ui/Prompts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

const QString kManagingSchemeRefused =
    QStringLiteral("只有超级用户才能增加、修改或删除允许【用户管理】或【权限管理】的权限方案！");

SchemeStatements schemeStatements(Program& program)
{
    // The callback holds program by reference, so the returned object must not outlive it; callers
    // here use it within one function.
    return SchemeStatements(
        program.stores(), [&program] { return program.shop().reopenSchemes(); }, program.loginContext.userName);
}

// The cast relies on the grid still holding the very model that is handed to the base class in the
// same initializer list.
SchemeListWindow::SchemeListWindow(Program& program, QWidget* parent)
    : RecordWindow(program, new SchemeListModel, QStringLiteral("列表框1"), parent), program_(program),
      model_(static_cast<SchemeListModel*>(grid()->gridModel()))
{
    setObjectName(QStringLiteral("SchemeListWindow"));
    setWindowTitle(QStringLiteral("权限分类"));
    resize(247, 293);
    Messages said;
    said.deleteFailed = {QStringLiteral("记录删除失败!")};
    said.noRowToChange = {QStringLiteral("请选择一个要修改的记录!")};
    said.noRowToDelete = {QStringLiteral("请选择一个要删除的项目!")};
    setMessages(said);

    // A list box: one column of names, no header and no lines.
    grid()->setHeaderRow(false);
    grid()->setShowGrid(false);
    grid()->setColumns({QString()});
    auto* addButton = namedButton(QStringLiteral("按钮_增加方案"), QStringLiteral("增加"), this);
    auto* modifyButton = namedButton(QStringLiteral("按钮_修改方案"), QStringLiteral("修改"), this);
    auto* deleteButton = namedButton(QStringLiteral("按钮_删除"), QStringLiteral("删除"), this);
    auto* closeButton = namedButton(QStringLiteral("按钮_退出"), QStringLiteral("关闭(Esc)"), this);
    // The third place is null because this window has only add, modify and delete buttons.
    useButtons(addButton, modifyButton, nullptr, deleteButton);
    // Esc closes the dialog as 关闭(Esc) does.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {addButton, modifyButton, deleteButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(grid(), 1);
    layout->addLayout(buttons);

    fillList();
}

void SchemeListWindow::fillList()
{
    // Each row carries its record's key: two legacy schemes of one name are two rows.
    const std::vector<SchemeEntry> schemes = schemeStatements(program_).entries();
    // The callback borrows the local vector by reference, so it has to run before fillList
    // returns.
    showList([&] {
        DataGrid::Fill fill(*grid());
        grid()->clearRows();
        // appendRow answers with a grid row, while the model counts its own rows, so the number is
        // converted before writing.
        for (const SchemeEntry& scheme : schemes)
            model_->writeScheme(grid()->toModelRow(grid()->appendRow()), scheme);
    });
}

void SchemeListWindow::listChosen() { fillList(); }

SchemeEntry SchemeListWindow::schemeOf(int shopRow) const { return model_->scheme(grid()->toModelRow(shopRow)); }

void SchemeListWindow::startAdding() { openEditor({EditMode::New, {}}); }

void SchemeListWindow::startChanging()
{
    // What the editor receives is the scheme as the row held it at the last fill, not a fresh read
    // of the store.
    const SchemeEntry scheme = schemeOf(grid()->currentShopRow());
    // The comparison ignores blanks around the name, so a stored built-in name with a trailing
    // blank is refused as well.
    if (isSuperScheme(scheme.name)) {
        prompts().inform(this, QStringLiteral("系统默认权限，不能修改！"));
        return;
    }
    openEditor({EditMode::Modify, scheme});
}

void SchemeListWindow::openEditor(const SchemeEditRequest& request)
{
    // exec blocks until the editor closes, which keeps both the editor on the stack and the
    // borrowed request alive. The list can refill while the editor is still open.
    SchemeEditWindow editor(program_, request, this);
    connect(&editor, &SchemeEditWindow::schemesChanged, this, &SchemeListWindow::fillList);
    editor.exec();
}

// The two refusals come before any question, so the user is never asked to confirm a delete that
// would then be turned down.
bool SchemeListWindow::confirmDelete(int shopRow)
{
    const QString name = schemeOf(shopRow).name;
    if (isSuperScheme(name)) {
        prompts().inform(this, QStringLiteral("超级用户为默认权限,不能删除!"));
        return false;
    }
    SchemeStatements statements = schemeStatements(program_);
    if (!statements.mayRemove(name)) {
        prompts().inform(this, kManagingSchemeRefused);
        return false;
    }
    // Accounts holding the scheme would lose every right: the question says how many.
    if (const int holders = statements.holders(name); holders > 0)
        return prompts().ask(this,
                             QStringLiteral("有 %1 个账户正在使用【%2】，删除后这些账户将不能使用任何功能，"
                                            "直到给它们另选权限。确定要删除吗？")
                                 .arg(holders)
                                 .arg(name),
                             QStringLiteral("信息："), Prompts::Icon::Question);
    // With no holders the ordinary delete question is enough; exactly one of the two questions is
    // asked.
    return askToDeleteRecord(prompts(), this, name);
}

// Every scheme of the name goes.
RecordWindow::Outcome SchemeListWindow::removeRecord(qint64 key)
{
    // The key only leads back to the row; the delete itself goes by the name read from it. The row
    // must therefore still be in the list at this point.
    return outcomeOf(schemeStatements(program_).remove(schemeOf(grid()->findKeyRow(key)).name));
}

void SchemeListWindow::recordDeleted(int, qint64)
{
    // One delete can take several rows with it, so the whole list is read again instead of
    // dropping the single row passed in.
    fillList();
    if (grid()->dataRowCount() > 0)
        grid()->setCurrentShopRow(grid()->toShopRow(0));
}

} // namespace qinghe
