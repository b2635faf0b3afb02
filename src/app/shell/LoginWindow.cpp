/*
 * Builds the sign-in form, opens the account stores and checks the typed name and password against
 * them. The constructor only lays out widgets, so openStoresAndList has to run before signIn can
 * find an account. What a sign-in leaves behind is program_.loginContext, which PreloadWindow
 * reads later. The stores stay open after a successful sign-in, because the scheme's permissions
 * are still to be read from them; only quit closes them.
 */
#include "shell/LoginWindow.h"

#include "data/PasswordHash.h"
#include "data/ServerSettings.h"
#include "data/SoftSettings.h"
#include "data/UserStore.h"
#include "shell/BuiltInPictures.h"
#include "shell/Program.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace qinghe {

LoginWindow::LoginWindow(Program& program) : program_(program)
{
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QStringLiteral("青禾家电维修管理系统"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(355, 245);

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("图片框2"));
    picture_->setFixedSize(360, 120);
    picture_->setScaledContents(true);
    picture_->setPixmap(builtInLoginPicture());
    auto* userCaption = new QLabel(QStringLiteral("用   户"), this);
    userCaption->setObjectName(QStringLiteral("标签1"));
    userName_ = new QComboBox(this);
    userName_->setObjectName(QStringLiteral("组合框_用户名"));
    userName_->setEditable(true);
    // Enter in an editable combo box normally adds the typed text to the list; NoInsert keeps a
    // mistyped name from appearing among the accounts.
    userName_->setInsertPolicy(QComboBox::NoInsert);
    auto* passwordCaption = new QLabel(QStringLiteral("密   码"), this);
    passwordCaption->setObjectName(QStringLiteral("标签2"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("编辑框_密码"));
    password_->setEchoMode(QLineEdit::Password);
    signInButton_ = new QPushButton(QStringLiteral("登录(Ent)"), this);
    signInButton_->setObjectName(QStringLiteral("按钮_登陆"));
    signInButton_->setDefault(true);
    quitButton_ = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    quitButton_->setObjectName(QStringLiteral("按钮_退出"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(picture_, 0, 0, 1, 4, Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(userCaption, 1, 1);
    layout->addWidget(userName_, 1, 2);
    layout->addWidget(passwordCaption, 2, 1);
    layout->addWidget(password_, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(signInButton_);
    buttons->addWidget(quitButton_);
    layout->addLayout(buttons, 3, 1, 1, 2);
    // The empty outer columns 0 and 3 take the spare width equally, which keeps the captions and
    // boxes centred.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(3, 1);

    connect(signInButton_, &QPushButton::clicked, this, &LoginWindow::signIn);
    connect(quitButton_, &QPushButton::clicked, this, &LoginWindow::quit);
    // Enter signs in from either box; Esc closes.
    connect(password_, &QLineEdit::returnPressed, this, &LoginWindow::signIn);
    // Only a QDialog hands Enter to its default button, and this is a plain QWidget, so both boxes
    // connect the key themselves. lineEdit() is null until setEditable(true) has run.
    connect(userName_->lineEdit(), &QLineEdit::returnPressed, this, &LoginWindow::signIn);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &LoginWindow::quit);

    const QPixmap configured = pictureFromFile(SoftSettings(program_.folder().root()).loginPicture());
    if (!configured.isNull())
        picture_->setPixmap(configured);
    // Cleared for each new login window, so that a session ended by logging off does not still
    // count as signed in.
    program_.loginContext.signedIn = 0;
}

bool LoginWindow::openStoresAndList()
{
    if (!program_.shop().openStores()) {
        program_.prompts().inform(this, program_.openFailureMessage(QStringLiteral("数据库文件丢失！")),
                                  QStringLiteral("错误信息"), Prompts::Icon::Error);
        // The close waits for the event loop, so the caller gets its false result back before the
        // window starts to go away.
        QTimer::singleShot(0, this, &QWidget::close);
        return false;
    }
    // A server shop names its server before anyone signs in, so a counter never signs in to the wrong shop.
    if (const auto& server = program_.shop().server())
        setWindowTitle(QStringLiteral("青禾家电维修管理系统 [服务器 %1]").arg(ServerSettings::caption(*server)));
    StoreRegistry& stores = program_.stores();
    RecordStore* users = stores.users();
    userName_->addItems(users->texts(UserStore::kName));
    // Filling an empty combo box selects its first item, which would offer somebody's account
    // name; the box starts blank instead.
    userName_->setCurrentIndex(-1);
    userName_->setEditText(QString());
    userName_->setFocus();
    return true;
}

void LoginWindow::signIn()
{
    Prompts& prompts = program_.prompts();
    const QString typedName = userName_->currentText();
    if (typedName.isEmpty()) {
        prompts.inform(this, QStringLiteral("请输入用户名!"));
        userName_->setFocus();
        return;
    }
    const QString typedPassword = password_->text();
    if (typedPassword.isEmpty()) {
        prompts.inform(this, QStringLiteral("请输入密码!"));
        password_->setFocus();
        return;
    }
    StoreRegistry& stores = program_.stores();
    RecordStore* users = stores.users();
    // Spaces around the name are dropped, so " admin " is looked up as "admin". The password is
    // compared exactly as typed.
    const QString name = typedName.trimmed();
    if (!users)
        return;
    users->firstRecord();
    if (!users->findRecord(UserStore::kName, name)) {
        prompts.inform(this, QStringLiteral("用户名错误!"));
        return;
    }
    // readField names no record: it reads the one findRecord has just stopped at, so nothing may
    // move the store's position in between.
    const QString stored = users->readField(UserStore::kPassword).toString();
    if (!PasswordHash::verify(typedPassword, stored)) {
        prompts.inform(this, QStringLiteral("密码错误!"));
        return;
    }
    const QString scheme = users->readField(UserStore::kScheme).toString();
    // A plain password from an older store is replaced by its hash once it has proved right.
    if (!PasswordHash::isHash(stored)) {
        const QString hashed = PasswordHash::hash(typedPassword);
        // The whole record is written back in the order name, password, scheme. An empty hash is
        // not stored: the old password then stays and the sign-in goes on.
        if (!hashed.isEmpty())
            users->modifyRecord({users->readField(UserStore::kName), hashed, scheme});
    }
    // An account whose scheme was deleted signs in with everything forbidden: it hears why.
    if (RecordStore* schemes = stores.store(PermissionStore::kAlias);
        schemes && !schemes->texts(PermissionStore::kScheme).contains(scheme)) {
        // This is a warning, not a refusal. When PreloadWindow::applyPermissions cannot find the
        // scheme either, it sets flags 1 to 15 to forbidden.
        prompts.inform(this,
                       QStringLiteral("您的权限方案【%1】已被删除，所有功能都不能使用。请联系管理员为您重新分配权限。")
                           .arg(scheme),
                       QStringLiteral("信息："), Prompts::Icon::Warning);
    }
    program_.loginContext.userName = name;
    program_.loginContext.schemeName = scheme;
    program_.loginContext.signedIn = 1;
    close();
}

void LoginWindow::quit()
{
    program_.shop().closeStores();
    close();
}

} // namespace qinghe
