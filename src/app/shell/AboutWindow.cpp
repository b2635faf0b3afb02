#include "shell/AboutWindow.h"

#include "shell/BuiltInPictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qinghe {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于青禾家电维修管理系统 Q3"));
    resize(400, 264);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setFixedSize(120, 240);
    picture->setPixmap(builtInAboutPicture());
    auto* text = new QLabel(QStringLiteral("青禾家电维修管理系统 Q3\n\n为家电维修店打造：业务登记、维修跟踪、配件库存、"
                                           "日常收支、客户回访与单据打印。\n\n数据全部加密保存在本机。"),
                            this);
    text->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 2, 1);
    layout->addWidget(text, 0, 1);
    layout->addWidget(ok, 1, 1, Qt::AlignRight | Qt::AlignBottom);
}

} // namespace qinghe
