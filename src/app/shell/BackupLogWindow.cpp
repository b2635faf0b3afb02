#include "shell/BackupLogWindow.h"

#include "archive/BackupLog.h"
#include "data/Gb18030.h"
#include "shell/BackupActions.h"
#include "shell/Program.h"
#include "ui/Prompts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

BackupLogWindow::BackupLogWindow(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BackupLogWindow"));
    setWindowTitle(QStringLiteral("备份日志"));
    resize(460, 360);

    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("编辑框_日志"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setPlainText(text);

    auto* close = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    close->setObjectName(QStringLiteral("按钮_关闭"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
}

QString BackupLogWindow::text() const { return view_->toPlainText(); }

QString BackupLogWindow::logText(const QByteArray& bytes)
{
    QString text = fromGb18030(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

void showBackupLog(Program& program, QWidget* parent)
{
    const QString path = backupLogFile(program);
    if (!QFileInfo(path).isFile()) {
        program.prompts().inform(parent,
                                 QStringLiteral("还没有备份日志。第一次备份数据后，这里会列出每次备份的时间和结果。"),
                                 QStringLiteral("备份日志"));
        return;
    }
    bool ok = true;
    const QByteArray bytes = readBackupLog(program.folder().root(), &ok);
    if (!ok) {
        program.prompts().inform(parent, QStringLiteral("备份日志无法读取！\n%1").arg(path), QStringLiteral("错误"),
                                 Prompts::Icon::Error);
        return;
    }
    BackupLogWindow window(BackupLogWindow::logText(bytes), parent);
    window.exec();
}

} // namespace qinghe
