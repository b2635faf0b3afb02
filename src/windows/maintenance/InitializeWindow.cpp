/*
 * Empties the ticked groups of tables and compacts the shop's database. A fixed list of names lays
 * out the checkboxes, and each name doubles as the object name by which the emptying finds a
 * group's box again. Compaction runs under WorkProgress in one of two ways: by address on a server
 * while the database stays open, or on the local file while the session holds it closed. Both ways
 * end in the same success or failure message, and a local database that does not open again also
 * closes the window.
 */
#include "maintenance/InitializeWindow.h"

#include "data/Compaction.h"
#include "data/ServerCompaction.h"
#include "maintenance/ClearingGroups.h"
#include "ui/Controls.h"
#include "ui/Prompts.h"
#include "ui/Session.h"
#include "ui/WaitCursor.h"
#include "ui/WorkProgress.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qinghe {

namespace {

// The boxes as the window shows them; clearingGroups() gives the order they are emptied in.
const char* const kBoxOrder[] = {"业务管理", "客户管理", "员工管理", "配件管理", "收入管理", "家电", "基础", "配件"};
// The eight names fill grid rows 0 and 1. The two radio buttons sit in row 2, so a ninth name (8 /
// 4 = 2, 8 % 4 = 0) would need them moved down.
constexpr int kBoxesPerRow = 4;

} // namespace

InitializeWindow::InitializeWindow(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("InitializeWindow"));
    setWindowTitle(QStringLiteral("系统初始化"));
    resize(358, 166);

    auto* group = named(new QGroupBox(QStringLiteral("请选择要初始化的数据"), this), QStringLiteral("分组框1"));
    auto* grid = new QGridLayout(group);
    for (const char* name : kBoxOrder) {
        const QString objectName = QString::fromUtf8(name);
        // Each name in kBoxOrder must equal the box of a clearing group, because the caption is
        // taken from the group found.
        const auto found = std::find_if(clearingGroups().begin(), clearingGroups().end(),
                                        [&](const ClearingGroup& g) { return g.box == objectName; });
        auto* checkBox = named(new QCheckBox(found->caption, group), objectName);
        // The number of boxes made so far gives the place: the sixth box has at = 5 and goes to
        // row 5 / 4 = 1, column 5 % 4 = 1.
        const int at = int(boxes_.size());
        grid->addWidget(checkBox, at / kBoxesPerRow, at % kBoxesPerRow);
        boxes_.push_back(checkBox);
    }
    QRadioButton* all = radioButton(QStringLiteral("单选框1"), QStringLiteral("全选"), group);
    QRadioButton* none = radioButton(QStringLiteral("单选框2"), QStringLiteral("反选"), group);
    grid->addWidget(all, 2, 0);
    grid->addWidget(none, 2, 1);

    QPushButton* initializeButton = namedButton(QStringLiteral("初始化"), QStringLiteral("开始初始化"), this);
    QPushButton* compactButton = namedButton(QStringLiteral("压缩"), QStringLiteral("压缩数据库"), this);
    QPushButton* closeButton = namedButton(QStringLiteral("按钮2"), QStringLiteral("关闭(Esc)"), this);
    initializeButton->setToolTip(
        QStringLiteral("<font color=red>注意，此功能将删除您已选中数据库的数据，只有恢复数据才能还原数据。</font>"));
    compactButton->setToolTip(
        QStringLiteral("<font color=green>压缩数据库，清理垃圾，为了数据安全，清理前请备份数据。</font>"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(initializeButton);
    buttons->addWidget(compactButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Connected to clicked and not to toggled, so pressing a radio button that is already on
    // applies again after single boxes were changed by hand. The second button unticks every box,
    // whatever it held.
    connect(all, &QRadioButton::clicked, this, [this] { setAllChecked(true); });
    connect(none, &QRadioButton::clicked, this, [this] { setAllChecked(false); });
    connect(initializeButton, &QPushButton::clicked, this, &InitializeWindow::initialize);
    connect(compactButton, &QPushButton::clicked, this, &InitializeWindow::compact);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Looks a checkbox up by object name, which is the group's box name; null when no checkbox carries
// it.
QCheckBox* InitializeWindow::box(const QString& objectName) const
{
    for (QCheckBox* checkBox : boxes_)
        if (checkBox->objectName() == objectName)
            return checkBox;
    return nullptr;
}

void InitializeWindow::setAllChecked(bool checked)
{
    for (QCheckBox* checkBox : boxes_)
        checkBox->setChecked(checked);
}

void InitializeWindow::initialize()
{
    if (!session_.prompts().ask(this, QStringLiteral("确定初始化吗？这样做数据将完全清空，只有还原数据才能恢复。"),
                                QStringLiteral("确定初始化吗？"), Prompts::Icon::Question))
        return;
    for (const ClearingGroup& group : clearingGroups()) {
        QCheckBox* checkBox = box(group.box);
        if (!checkBox->isChecked())
            continue;
        // A group that could not be emptied does not stop the loop: it gets its mark and the next
        // ticked group is tried.
        const bool emptied = emptyGroup(session_.database(), group);
        checkBox->setText(checkBox->text() + (emptied ? QStringLiteral("√") : QStringLiteral("×")));
    }
}

void InitializeWindow::reportCompaction(bool compacted)
{
    if (compacted)
        session_.prompts().inform(this, QStringLiteral("压缩成功！"));
    else
        session_.prompts().inform(this, QStringLiteral("压缩失败！"), QStringLiteral("信息："), Prompts::Icon::Error);
}

void InitializeWindow::compact()
{
    // A second click while the compaction (or a backup) runs starts nothing.
    if (WorkProgress::underWay())
        return;
    // A named local, so the guard over the three buttons lasts through the question and the
    // compaction up to whichever return is taken.
    const DisabledDuring paused({}, {findChild<QPushButton*>(QStringLiteral("压缩")),
                                     findChild<QPushButton*>(QStringLiteral("初始化")),
                                     findChild<QPushButton*>(QStringLiteral("按钮2"))});
    if (!session_.prompts().ask(this, QStringLiteral("使用此功能前，建议先备份数据库，以免出错后无法挽回！！！"),
                                QStringLiteral("备份"), Prompts::Icon::None))
        return;
    ShopSession& session = session_.shop();
    // On a server the database stays open: the server compacts its tables while counters work.
    if (session.isServerShop()) {
        // Stays false when the session has no server address, so that case is reported as a failed
        // compaction.
        bool compacted = false;
        if (const std::optional<ServerAddress> server = session.server()) {
            // The wait cursor and the progress end with this block, before the result message
            // opens.
            const WaitCursor wait;
            WorkProgress progress(this, QStringLiteral("压缩数据库"), QStringLiteral("正在压缩数据库…"));
            compacted = progress.run([address = *server](const ProgressSink&) { return compactServerShop(address); });
        }
        reportCompaction(compacted);
        return;
    }
    // Reopening and compacting succeed or fail separately: the lambda reports the compaction
    // itself, and the value returned here only decides whether the window can stay open.
    const bool reopened = session.whileClosed(ShopSession::Closing::DatabaseOnly, [&] {
        bool compacted = false;
        // The keys are read here; the worker opens connections of its own on the closed file.
        if (const std::optional<InstallationKeys> keys = session.keys()) {
            const WaitCursor wait;
            WorkProgress progress(this, QStringLiteral("压缩数据库"), QStringLiteral("正在压缩数据库…"));
            // The file path and the key are copied into the task, so the worker does not reach
            // into the session while it runs.
            compacted = progress.run(
                [database = session.folder().databaseFile(), key = keys->database](const ProgressSink& sink) {
                    return compactDatabase(database, key, nullptr, CompactionStep::None, sink);
                });
        }
        reportCompaction(compacted);
    });
    if (reopened)
        return;
    // The main window sees the database closed when this window returns, and ends the program.
    session_.informDatabaseNotOpened();
    reject();
}

} // namespace qinghe
