/*
 * Lays out a dialog that shows a new shop's first password, lets the user copy it and names the
 * key file to keep. The constructor does all the work, and the copy button's handler holds its own
 * copy of the password.
 */
#include "shell/NewShopPasswordDialog.h"

#include "data/ShopFolder.h"

#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qinghe {

NewShopPasswordDialog::NewShopPasswordDialog(const QString& shopDir, const QString& password, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewShopPasswordDialog"));
    setWindowTitle(QStringLiteral("新店铺已建好"));

    auto* intro = new QLabel(QStringLiteral("新店铺已建在 %1。\n\n管理员账户 admin 的初始密码如下，只显示这一次。"
                                            "请把它记下或复制到稳妥的地方，登录后可在用户管理中修改。")
                                 .arg(QDir::toNativeSeparators(shopDir)),
                             this);
    intro->setObjectName(QStringLiteral("标签_说明"));
    intro->setWordWrap(true);

    auto* shown = new QLineEdit(password, this);
    shown->setObjectName(QStringLiteral("编辑框_密码"));
    shown->setReadOnly(true); // still selectable, so it can be copied by hand too
    shown->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measured after the fixed-width font is set, since the width depends on it; the extra 24
    // pixels leave room for the frame and margins.
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(password) + 24);

    auto* copy = new QPushButton(QStringLiteral("复制"), this);
    copy->setObjectName(QStringLiteral("按钮_复制"));
    copied_ = new QLabel(this);
    copied_->setObjectName(QStringLiteral("标签_已复制"));
    connect(copy, &QPushButton::clicked, this, [this, password] {
        QGuiApplication::clipboard()->setText(password);
        // The label stays empty until the first copy, so its text confirms that the button worked.
        copied_->setText(QStringLiteral("已复制到剪贴板。"));
    });

    auto* keys = new QLabel(QStringLiteral("数据文件和备份只能用本店铺的密钥打开，密钥在 %1。请另外保存一份 keys.ini，"
                                           "并与备份文件分开存放：没有它，备份无法恢复。")
                                .arg(QDir::toNativeSeparators(ShopFolder(shopDir).keysFile())),
                            this);
    keys->setObjectName(QStringLiteral("标签_密钥"));
    keys->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮_确定"));
    ok->setDefault(true);
    // Buttons in a dialog are auto-default, so a focused 复制 would take Enter for itself. With this
    // off, Enter goes to 确定 instead.
    copy->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(intro, 0, 0, 1, 2);
    layout->addWidget(shown, 1, 0);
    layout->addWidget(copy, 1, 1);
    layout->addWidget(copied_, 2, 0, 1, 2);
    layout->addWidget(keys, 3, 0, 1, 2);
    layout->addWidget(ok, 4, 1);
    // The height is asked for only after the layout is filled, because sizeHint() is worked out
    // from its contents.
    resize(460, sizeHint().height());
    // Selected from the start, so Ctrl+C copies it too.
    shown->setFocus();
    shown->selectAll();
}

} // namespace qinghe
