/*
 * Shows messages as modal boxes and file choices as Qt file dialogs, each built for one call and
 * gone when it returns. Both message methods go through showBox(), which blocks until the box is
 * closed and returns the button chosen. The file methods block the same way and turn a cancelled
 * choice into an empty string.
 */
#include "ui/MessagePrompts.h"

#include "ui/WaitCursor.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace qinghe {

namespace {

QMessageBox::Icon boxIcon(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Error:
        return QMessageBox::Critical;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int showBox(QWidget* parent, const QString& text, const QString& title, Prompts::Icon icon,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(boxIcon(icon), title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Messages quote what was typed or stored: shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    // Ok is looked up without a check, so buttons must include it; both callers do.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // button() gives null for a button the box lacks, so Cancel is relabelled only when it was
    // asked for.
    if (buttons & QMessageBox::Cancel)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Ok);
    // A named local lives until exec() has returned; a temporary would be gone before the box
    // opens.
    const NormalCursor arrow;
    return box.exec();
}

} // namespace

void MessagePrompts::inform(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    showBox(parent, text, title, icon, QMessageBox::Ok);
}

bool MessagePrompts::ask(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    // Closing the box or pressing Esc counts as Cancel and gives false.
    return showBox(parent, text, title, icon, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

QString MessagePrompts::qtFilter(const QString& filter)
{
    const int bar = filter.indexOf(QLatin1Char('|'));
    return bar < 0 ? filter : filter.left(bar);
}

QString MessagePrompts::openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, title, folder, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

QString MessagePrompts::saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, title, folder, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString f = qtFilter(filter);
    // For "备份文件(*.bfd)" the text after "*." is "bfd)", and cutting at the bracket leaves "bfd",
    // which the dialog adds to a name typed without an extension. A filter with no "*." sets no
    // suffix.
    const int star = f.indexOf(QStringLiteral("*."));
    if (star >= 0)
        dialog.setDefaultSuffix(f.mid(star + 2).section(QLatin1Char(')'), 0, 0));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

} // namespace qinghe
