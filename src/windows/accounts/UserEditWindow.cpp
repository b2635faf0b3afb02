/*
 * Edits one account in a form, either a new one or the one named in the request. The constructor
 * fills the form and fixes the mode in modifying_, which saveClicked() later uses to choose
 * between saveNew() and saveChange(). The input is checked before UserAccounts is asked to store
 * anything, and the outcome it returns decides what follows: Done emits saved() and closes the
 * dialog, while the other outcomes show a message and leave the form as typed.
 */
#include "accounts/UserEditWindow.h"

#include "data/PasswordRule.h"
#include "ui/Controls.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qinghe {

namespace {

constexpr int kMaxLength = 20;

} // namespace

UserEditWindow::UserEditWindow(Session& session, UserEditRequest request, QWidget* parent)
    : QDialog(parent), session_(session), accounts_(session.stores(), session.loginContext.userName)
{
    setObjectName(QStringLiteral("UserEditWindow"));
    setWindowTitle(QStringLiteral("注册用户"));
    resize(309, 151);

    name_ = named(new QLineEdit(this), QStringLiteral("编辑框_用户名"));
    name_->setMaxLength(kMaxLength);
    // No length cap on the boxes: a cut-off paste would store a password nobody types. The password
    // rule refuses a long one with a message instead.
    password_ = named(new QLineEdit(this), QStringLiteral("编辑框_密码"));
    password_->setEchoMode(QLineEdit::Password);
    // Typed twice: a typo in one box is caught before it can lock the account.
    confirm_ = named(new QLineEdit(this), QStringLiteral("编辑框_确认密码"));
    confirm_->setEchoMode(QLineEdit::Password);
    passwordHint_ = named(new QLabel(this), QStringLiteral("标签_密码说明"));
    passwordHint_->setWordWrap(true);
    // Editable only so that a modify can show the account's scheme before one is picked; typing is refused.
    scheme_ = editableCombo(QStringLiteral("组合框_权限"), this);
    // An editable combo box completes typed text from its list by default, which makes no sense
    // where typing is refused.
    scheme_->setCompleter(nullptr);
    saveButton_ = namedButton(QStringLiteral("按钮1"), QStringLiteral("注册(Ent)"), this);
    // Enter saves, in both modes: it is the same button.
    saveButton_->setDefault(true);
    closeButton_ = namedButton(QStringLiteral("按钮2"), QStringLiteral("关闭(Esc)"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), name_);
    form->addRow(QStringLiteral("密  码"), password_);
    form->addRow(QStringLiteral("确认密码"), confirm_);
    form->addRow(QStringLiteral("权  限"), scheme_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(passwordHint_);
    layout->addStretch();
    layout->addLayout(buttons);

    setListItems(scheme_, accounts_.schemeNames());
    modifying_ = request.editMode == EditMode::Modify;
    if (modifying_) {
        const QString& name = request.passedValues.name;
        if (name == UserAccounts::kAdminName)
            name_->setEnabled(false);
        // Kept apart from the box, whose text may be changed: saveChange() needs the old name to
        // say which account is meant.
        editedUserName_ = name;
        name_->setText(name);
        // Sets the shown text without moving the current index, so a scheme that is not in the
        // list can still be shown.
        scheme_->setEditText(request.passedValues.scheme);
        setWindowTitle(QStringLiteral("修改用户"));
        saveButton_->setText(QStringLiteral("修改"));
    }
    passwordHint_->setText(modifying_ ? QStringLiteral("两个密码框都留空则不修改密码。")
                                      : QStringLiteral("密码请输入两次，最多%1个字符。").arg(PasswordRule::kMaxLength));
    (name_->isEnabled() ? name_ : password_)->setFocus();

    // textEdited comes from the user's typing and not from setEditText(), so putting the text back
    // in schemeTyped() does not call it again.
    connect(scheme_->lineEdit(), &QLineEdit::textEdited, this, &UserEditWindow::schemeTyped);
    connect(saveButton_, &QPushButton::clicked, this, &UserEditWindow::saveClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Undoes the typing by restoring the text of the picked item. With index 2 the third item's text
// comes back; with index -1 nothing is picked and the box is emptied, so a save then asks for a
// scheme.
void UserEditWindow::schemeTyped()
{
    session_.prompts().inform(this, QStringLiteral("不能手动修改！请选择一个！"));
    const int picked = scheme_->currentIndex();
    scheme_->setEditText(picked >= 0 ? scheme_->itemText(picked) : QString());
}

void UserEditWindow::saveClicked()
{
    Prompts& prompts = session_.prompts();
    // Blanks alone are no name: stored trimmed, they would make an account of an empty name.
    if (name_->text().trimmed().isEmpty()) {
        prompts.inform(this, QStringLiteral("请输入用户名!"));
        return;
    }
    // A change may leave both boxes empty: the account keeps its password.
    const bool keepPassword = modifying_ && password_->text().isEmpty() && confirm_->text().isEmpty();
    if (!keepPassword) {
        // An empty first box gets here too, on a new account or on a change where only 确认密码 was
        // filled, and is then judged by the rule like other input.
        if (const auto problem = PasswordRule::check(password_->text()); problem != PasswordRule::Problem::None) {
            prompts.inform(this, PasswordRule::message(problem));
            password_->setFocus();
            return;
        }
        if (confirm_->text() != password_->text()) {
            prompts.inform(this, QStringLiteral("两次输入的密码不一致，请重新输入!"));
            // The first box keeps its text, so only the repeat has to be typed again.
            confirm_->clear();
            confirm_->setFocus();
            return;
        }
    }
    // For an editable box currentText() is the text shown, so a change goes through with the
    // account's present scheme even when none was picked from the list.
    if (scheme_->currentText().isEmpty()) {
        prompts.inform(this, QStringLiteral("请选择一个权限"));
        return;
    }
    // The name passed on has no outer blanks: " abc " becomes "abc".
    const QString name = name_->text().trimmed();
    if (modifying_)
        saveChange(name, keepPassword ? std::nullopt : std::optional<QString>(password_->text()));
    else
        saveNew(name);
}

void UserEditWindow::saveNew(const QString& name)
{
    const UserAccounts::Outcome outcome = accounts_.registerAccount(name, password_->text(), scheme_->currentText());
    switch (outcome) {
    case UserAccounts::Outcome::Done:
        // Emitted before accept(), so the account list is filled again before the dialog closes.
        Q_EMIT saved();
        accept();
        return;
    case UserAccounts::Outcome::NameTaken:
    case UserAccounts::Outcome::NotAllowed:
        session_.prompts().inform(this, UserAccounts::refusal(outcome));
        return;
    default:
        session_.prompts().inform(this, QStringLiteral("注册失败！"), QStringLiteral("失败..."));
        return;
    }
}

void UserEditWindow::saveChange(const QString& name, const std::optional<QString>& password)
{
    const UserAccounts::Outcome outcome =
        accounts_.modifyAccount(editedUserName_, name, password, scheme_->currentText());
    switch (outcome) {
    case UserAccounts::Outcome::Done:
        Q_EMIT saved();
        accept();
        return;
    case UserAccounts::Outcome::NameTaken:
    case UserAccounts::Outcome::NotAllowed:
        session_.prompts().inform(this, UserAccounts::refusal(outcome));
        return;
    // Has a case here and not in saveNew(): a change can take 超级用户 away from an account, a new
    // account cannot.
    case UserAccounts::Outcome::LastSuperUser:
        session_.prompts().inform(this, QStringLiteral("至少要保留一个超级用户账户，不能改为其他权限！"));
        return;
    default:
        // The editor stays open with what was typed.
        session_.prompts().inform(this, QStringLiteral("修改失败！"));
        return;
    }
}

} // namespace qinghe
