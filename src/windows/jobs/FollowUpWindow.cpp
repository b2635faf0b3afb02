#include "jobs/FollowUpWindow.h"

#include "data/NameLists.h"
#include "jobs/FollowUpStatements.h"
#include "ui/Controls.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

FollowUpWindow::FollowUpWindow(Session& session, qint64 job, QWidget* parent)
    : QDialog(parent), session_(session), job_(job)
{
    setObjectName(QStringLiteral("FollowUpWindow"));
    setWindowTitle(QStringLiteral("客户回访"));
    resize(370, 140);
    move(50, 50);

    channel_ = editableCombo(QStringLiteral("组_回访形式"), this);
    channel_->addItems({QStringLiteral("电话"), QStringLiteral("邮件"), QStringLiteral("上门")});
    person_ = editableCombo(QStringLiteral("组_回访人"), this);
    result_ = editableCombo(QStringLiteral("组_回访结果"), this);
    result_->addItems(
        {QStringLiteral("一般"), QStringLiteral("满意"), QStringLiteral("很满意"), QStringLiteral("不满意")});
    remark_ = named(new QPlainTextEdit(this), QStringLiteral("编_备注"));
    remark_->setFixedSize(219, 64);
    remark_->setTabChangesFocus(true);
    remark_->installEventFilter(this);
    saveButton_ = named(new QPushButton(QStringLiteral("保存(Ent)"), this), QStringLiteral("按钮1"));
    saveButton_->setDefault(true);
    closeButton_ = namedButton(QStringLiteral("按钮2"), QStringLiteral("关闭(Esc)"), this);

    // The three lists and the buttons on the left, the note on the right.
    for (QComboBox* combo : {channel_, person_, result_})
        combo->setMinimumWidth(90);
    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(4);
    fields->addWidget(new QLabel(QStringLiteral("回访形式"), this), 0, 0);
    fields->addWidget(channel_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("回 访 人"), this), 1, 0);
    fields->addWidget(person_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("回访结果"), this), 2, 0);
    fields->addWidget(result_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton_);
    buttons->addWidget(closeButton_);
    fields->addLayout(buttons, 3, 0, 1, 2);
    auto* note = new QVBoxLayout;
    note->addWidget(new QLabel(QStringLiteral("备    注"), this));
    note->addWidget(remark_);
    note->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(fields, 1);
    layout->addLayout(note);

    connect(saveButton_, &QPushButton::clicked, this, &FollowUpWindow::save);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    person_->addItems(nameList(session_.database(), NameList::Employees));
    load();
}

void FollowUpWindow::load()
{
    // A job without a record shows four empty fields: the list's first item is not a stored value.
    const std::optional<FollowUpRecord> stored = FollowUpStatements(session_.database()).load(job_);
    // A record that could not be read is not shown empty to be saved over; the failure was said.
    if (!stored && session_.database().failure() != DataFailure::None)
        saveButton_->setEnabled(false);
    const FollowUpRecord record = stored.value_or(FollowUpRecord{});
    person_->setCurrentIndex(-1);
    person_->setEditText(record.person);
    result_->setCurrentIndex(-1);
    result_->setEditText(record.result);
    channel_->setCurrentIndex(-1);
    channel_->setEditText(record.channel);
    remark_->setPlainText(record.remark);
}

void FollowUpWindow::save()
{
    if (!saveButton_->isEnabled())
        return;
    // Blanks are no record either.
    if (person_->currentText().trimmed().isEmpty() || result_->currentText().trimmed().isEmpty() ||
        channel_->currentText().trimmed().isEmpty()) {
        session_.prompts().inform(this, QStringLiteral("请填写回访记录！"));
        return;
    }
    const FollowUpRecord record{channel_->currentText(), person_->currentText(), result_->currentText(),
                                remark_->toPlainText()};
    if (!FollowUpStatements(session_.database(), session_.loginContext.userName).save(job_, record)) {
        session_.prompts().inform(this, QStringLiteral("出错了~！"));
        return;
    }
    Q_EMIT saved(job_);
}

bool FollowUpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter saves from the note too; Shift+Enter starts a new line in it.
    if (watched == remark_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qinghe
