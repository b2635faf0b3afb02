/*
 * Shows the shop's permission schemes in a list box and starts adding, changing or deleting them.
 * fillList() puts a scheme's name and record key into an item, and chosen() reads them back when
 * 修改 or 删除 is pressed. Adding and changing run in a modal SchemeEditWindow, whose schemesChanged
 * signal fills the list again. Deleting is done here, by name, after the refusals and a question.
 * The statements object is not kept between calls but built through schemeStatements() when
 * needed.
 */
#include "accounts/SchemeListWindow.h"

#include "accounts/SchemeEditWindow.h"
#include "data/UserStore.h"
#include "ui/Controls.h"
#include "ui/DeleteQuestion.h"
#include "ui/GridModel.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

const QString kManagingSchemeRefused =
    QStringLiteral("只有超级用户才能增加、修改或删除允许【用户管理】或【权限管理】的权限方案！");

// The callback holds a reference to the session, so the returned object must not outlive it.
SchemeStatements schemeStatements(Session& session)
{
    return SchemeStatements(
        session.stores(), [&session] { return session.shop().reopenSchemes(); }, session.loginContext.userName);
}

SchemeListWindow::SchemeListWindow(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("SchemeListWindow"));
    setWindowTitle(QStringLiteral("权限分类"));
    resize(247, 293);

    list_ = named(new QListWidget(this), QStringLiteral("列表框1"));
    auto* addButton = namedButton(QStringLiteral("按钮_增加方案"), QStringLiteral("增加"), this);
    auto* modifyButton = namedButton(QStringLiteral("按钮_修改方案"), QStringLiteral("修改"), this);
    auto* deleteButton = namedButton(QStringLiteral("按钮_删除"), QStringLiteral("删除"), this);
    auto* closeButton = namedButton(QStringLiteral("按钮_退出"), QStringLiteral("关闭(Esc)"), this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {addButton, modifyButton, deleteButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(addButton, &QPushButton::clicked, this, &SchemeListWindow::addScheme);
    connect(modifyButton, &QPushButton::clicked, this, &SchemeListWindow::modifyScheme);
    connect(deleteButton, &QPushButton::clicked, this, &SchemeListWindow::deleteScheme);
    // Esc closes the dialog as 关闭(Esc) does.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    fillList();
}

void SchemeListWindow::fillList()
{
    list_->clear();
    // Each entry carries its record's key: two legacy schemes of one name are two entries.
    for (const SchemeEntry& entry : schemeStatements(session_).entries()) {
        // Given list_ as its parent, the item appends itself to the list and is owned by it, so
        // clear() deletes it.
        auto* item = new QListWidgetItem(entry.name, list_);
        item->setData(GridModel::KeyRole, entry.key);
    }
}

std::optional<SchemeEntry> SchemeListWindow::chosen() const
{
    // Goes by the selection, not the current row. Filling the list again drops the selection, so
    // this gives nothing until an item is picked.
    const QList<QListWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    return SchemeEntry{items.first()->data(GridModel::KeyRole).toLongLong(), items.first()->text()};
}

void SchemeListWindow::addScheme() { openEditor({EditMode::New, {}}); }

void SchemeListWindow::modifyScheme()
{
    const std::optional<SchemeEntry> entry = chosen();
    if (!entry) {
        session_.prompts().inform(this, QStringLiteral("请选择一个要修改的记录!"));
        return;
    }
    // Checked before the editor opens, so the form never comes up for 超级用户.
    if (isSuperScheme(entry->name)) {
        session_.prompts().inform(this, QStringLiteral("系统默认权限，不能修改！"));
        return;
    }
    openEditor({EditMode::Modify, *entry});
}

void SchemeListWindow::openEditor(const SchemeEditRequest& request)
{
    // The editor lives on the stack and exec() blocks until it closes, so the request and the
    // connection need to last only for this call.
    SchemeEditWindow editor(session_, request, this);
    connect(&editor, &SchemeEditWindow::schemesChanged, this, &SchemeListWindow::fillList);
    editor.exec();
}

void SchemeListWindow::deleteScheme()
{
    const std::optional<SchemeEntry> entry = chosen();
    if (!entry) {
        session_.prompts().inform(this, QStringLiteral("请选择一个要删除的项目!"));
        return;
    }
    const QString* name = &entry->name;
    if (isSuperScheme(*name)) {
        session_.prompts().inform(this, QStringLiteral("超级用户为默认权限,不能删除!"));
        return;
    }
    SchemeStatements statements = schemeStatements(session_);
    // Comes before the question, so a user who may not delete the scheme is not asked to confirm
    // it.
    if (!statements.mayRemove(*name)) {
        session_.prompts().inform(this, kManagingSchemeRefused);
        return;
    }
    // Accounts holding the scheme would lose every right: the question says how many.
    if (const int holders = statements.holders(*name); holders > 0) {
        if (!session_.prompts().ask(this,
                                    QStringLiteral("有 %1 个账户正在使用【%2】，删除后这些账户将不能使用任何功能，"
                                                   "直到给它们另选权限。确定要删除吗？")
                                        .arg(holders)
                                        .arg(*name),
                                    QStringLiteral("信息："), Prompts::Icon::Question))
            return;
    } else if (!askToDeleteRecord(session_.prompts(), this, *name)) {
        return;
    }
    // The record key plays no part here: the name alone goes to remove(), so two items of one name
    // leave together.
    if (!statements.remove(*name)) {
        session_.prompts().inform(this, QStringLiteral("记录删除失败!"));
        return;
    }
    fillList();
    // Filling the list dropped the selection. The first row is chosen so that the next button
    // press has an item to act on; an empty list has no row to choose.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

} // namespace qinghe
