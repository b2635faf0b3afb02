#include "shell/ExitWindow.h"

#include "shell/BackupActions.h"
#include "shell/Program.h"
#include "ui/WorkProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qinghe {

ExitWindow::ExitWindow(Program& program, QWidget* parent) : QDialog(parent), program_(program)
{
    setObjectName(QStringLiteral("ExitWindow"));
    setWindowTitle(QStringLiteral("退出？"));
    resize(342, 184);
    auto* advice = new QLabel(
        QStringLiteral(
            "感谢您使用青禾家电维修管理系统：\n    \n    提醒您，为了数据安全，建议每次退出时都选择备份退出。"
            "备份目录为你在主窗口菜单备份数据中选择的位置，如果没有选择，"
            "保存的目录将是默认位置里面。"),
        this);
    advice->setObjectName(QStringLiteral("标签2"));
    advice->setWordWrap(true);
    archive_ = new QLabel(this);
    archive_->setObjectName(QStringLiteral("标签3"));
    archive_->setTextFormat(Qt::PlainText); // a path the user chose
    archive_->setWordWrap(true);
    auto* backup = new QPushButton(QStringLiteral("备份后退出(Ent)"), this);
    backup->setObjectName(QStringLiteral("按钮1"));
    backup->setDefault(true);
    auto* leave = new QPushButton(QStringLiteral("不备份退出"), this);
    leave->setObjectName(QStringLiteral("按钮2"));
    auto* stay = new QPushButton(QStringLiteral("返回"), this);
    stay->setObjectName(QStringLiteral("按钮3"));
    stay->setAutoDefault(false);
    leave->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backup);
    buttons->addWidget(leave);
    buttons->addWidget(stay);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(advice);
    layout->addWidget(archive_);
    layout->addLayout(buttons);

    ensureBackupFolder(program_);
    archive_->setText(exitArchivePath(program_));

    connect(backup, &QPushButton::clicked, this, &ExitWindow::backupAndExit);
    // While the backup runs the decision is made: the event loop goes on under the progress window.
    connect(leave, &QPushButton::clicked, this, [this] {
        if (WorkProgress::underWay())
            return;
        choice_ = Choice::ExitWithoutBackup;
        accept();
    });
    connect(stay, &QPushButton::clicked, this, [this] {
        if (WorkProgress::underWay())
            return;
        choice_ = Choice::Return;
        reject();
    });
}

QString ExitWindow::archivePath() const { return archive_->text(); }

void ExitWindow::backupAndExit()
{
    if (WorkProgress::underWay())
        return;
    {
        // The buttons wait for the backup: the event loop goes on while it runs.
        const DisabledDuring paused({}, {findChild<QPushButton*>(QStringLiteral("按钮1")),
                                         findChild<QPushButton*>(QStringLiteral("按钮2")),
                                         findChild<QPushButton*>(QStringLiteral("按钮3"))});
        choice_ = Choice::BackupAndExit;
        exitBackup(program_, archive_->text(), this);
    }
    accept();
}

} // namespace qinghe
