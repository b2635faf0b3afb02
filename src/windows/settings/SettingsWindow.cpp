#include "settings/SettingsWindow.h"

#include "data/Gb18030.h"
#include "data/IniFile.h"
#include "data/SoftSettings.h"
#include "ui/Controls.h"
#include "ui/Prompts.h"
#include "ui/Session.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace qinghe {

namespace {

const QString kDefaultSoftwareName = QStringLiteral("青禾家电维修管理系统");

QLineEdit* settingsBox(const QString& objectName, QWidget* parent)
{
    auto* box = named(new QLineEdit(parent), objectName);
    box->setStyleSheet(QStringLiteral("background-color: #ECECEC;"));
    return box;
}

// The settings file hands out at most kMaxValueBytes - 1 bytes of a value, counted in the file's encoding (GB18030, or
// UTF-8 for a file an editor saved so): a value whose larger form is longer is refused here, so no value the
// shop saved is ever cut when it is read.
bool fitsTheFile(const QString& value)
{
    return std::max(toGb18030(value).size(), value.toUtf8().size()) <= IniFile::kMaxValueBytes - 1;
}

} // namespace

SettingsWindow::SettingsWindow(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QStringLiteral("软件信息设置"));
    // Wide enough to read a picture's full path at our font.
    resize(430, 310);

    tabs_ = named(new QTabWidget(this), QStringLiteral("高级选择夹1"));
    tabs_->addTab(buildInfoPage(), QStringLiteral("软件信息"));
    tabs_->addTab(buildOtherPage(), QStringLiteral("其他设置"));
    // Esc closes the window as 关闭(Esc) does: QDialog rejects on Esc.
    closeButton_ = namedButton(QStringLiteral("按钮3"), QStringLiteral("关闭(Esc)"), this);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tabs_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(closeButton_);
    layout->addLayout(bottom);

    load();
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
        const int left = std::exchange(currentPage_, page);
        leavePage(left);
    });
}

QStringList SettingsWindow::pageValues(int page) const
{
    if (page == 1)
        return {showPrices_->isChecked() ? QStringLiteral("真") : QStringLiteral("假"),
                QString::number(warrantyDays_->value())};
    QStringList values;
    for (const QLineEdit* box :
         {softwareName_, shopName_, phone_, address_, loginPicture_, windowPicture_, backgroundPicture_})
        values << box->text();
    return values;
}

void SettingsWindow::leavePage(int page)
{
    // The edits stay in the page's boxes when the user declines; closing asks about them again.
    if (!pageEdited(page) ||
        !session_.prompts().ask(this, tabs_->tabText(page) + QStringLiteral("的修改还没有保存，现在保存吗？"),
                                QStringLiteral("信息："), Prompts::Icon::Question))
        return;
    if (!(page == 0 ? saveInfo() : saveOther()))
        tabs_->setCurrentIndex(page);
}

void SettingsWindow::reject()
{
    if ((pageEdited(0) || pageEdited(1)) &&
        !session_.prompts().ask(this, QStringLiteral("有修改还没有保存，确定放弃这些修改并关闭吗？"),
                                QStringLiteral("信息："), Prompts::Icon::Question))
        return;
    QDialog::reject();
}

QWidget* SettingsWindow::buildInfoPage()
{
    auto* page = new QWidget(this);
    softwareName_ = settingsBox(QStringLiteral("编_软件名称"), page);
    shopName_ = settingsBox(QStringLiteral("编_使用者"), page);
    phone_ = settingsBox(QStringLiteral("编_联系电话"), page);
    address_ = settingsBox(QStringLiteral("编_地址"), page);
    loginPicture_ = settingsBox(QStringLiteral("编_登录图片"), page);
    windowPicture_ = settingsBox(QStringLiteral("编_窗口图片"), page);
    backgroundPicture_ = settingsBox(QStringLiteral("编_背景"), page);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    const std::pair<const char*, QLineEdit*> texts[] = {
        {"软件名称:", softwareName_}, {"使 用 者:", shopName_}, {"联系电话:", phone_}, {"地    址:", address_}};
    int row = 0;
    for (const auto& [caption, box] : texts) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
        grid->addWidget(box, row, 1, 1, 2);
        ++row;
    }
    const std::tuple<const char*, QLineEdit*, const char*> pictures[] = {
        {"1图片(360×120)", loginPicture_, "按钮4"},
        {"2图片(435×88)", windowPicture_, "按钮6"},
        {"背景(900×550)", backgroundPicture_, "按钮7"}};
    for (const auto& [caption, box, buttonName] : pictures) {
        QPushButton* change = namedButton(QString::fromUtf8(buttonName), QStringLiteral("更换"), page);
        change->setMaximumWidth(56);
        connect(change, &QPushButton::clicked, this, [this, box = box] { choosePicture(box); });
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(change, row, 2);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    QPushButton* defaults = namedButton(QStringLiteral("按钮2"), QStringLiteral("默认"), page);
    QPushButton* save = namedButton(QStringLiteral("按钮1"), QStringLiteral("保存"), page);
    connect(defaults, &QPushButton::clicked, this, &SettingsWindow::fillDefaults);
    connect(save, &QPushButton::clicked, this, &SettingsWindow::saveInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(defaults);
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

QWidget* SettingsWindow::buildOtherPage()
{
    auto* page = new QWidget(this);
    showPrices_ = radioButton(QStringLiteral("进货价"), QStringLiteral("显示"), page);
    hidePrices_ = radioButton(QStringLiteral("进货价1"), QStringLiteral("不显示"), page);
    QPushButton* save = namedButton(QStringLiteral("按钮5"), QStringLiteral("保存"), page);
    connect(save, &QPushButton::clicked, this, &SettingsWindow::saveOther);
    // The shop's warranty on a repair, from the day the customer collects the appliance.
    warrantyDays_ = named(new QSpinBox(page), QStringLiteral("编_保修天数"));
    warrantyDays_->setRange(0, 3650);
    warrantyDays_->setSuffix(QStringLiteral(" 天"));
    warrantyDays_->setSpecialValueText(QStringLiteral("不保修"));

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("显示进货价:"), page));
    choice->addWidget(showPrices_);
    choice->addWidget(hidePrices_);
    choice->addStretch(1);
    auto* warranty = new QHBoxLayout;
    warranty->addWidget(new QLabel(QStringLiteral("保修天数:"), page));
    warranty->addWidget(warrantyDays_);
    warranty->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choice);
    layout->addLayout(warranty);
    layout->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

void SettingsWindow::load()
{
    const SoftSettings settings(session_.folder().root());
    softwareName_->setText(settings.softwareName());
    shopName_->setText(settings.shopName());
    phone_->setText(settings.phone());
    address_->setText(settings.address());
    loginPicture_->setText(settings.loginPicture());
    windowPicture_->setText(settings.windowPicture());
    backgroundPicture_->setText(settings.backgroundPicture());
    // The switch as this sign-in uses it, not as the file may have been edited since.
    (session_.showPurchasePrice ? showPrices_ : hidePrices_)->setChecked(true);
    warrantyDays_->setValue(settings.warrantyDays());
    markSaved(0);
    markSaved(1);
}

void SettingsWindow::choosePicture(QLineEdit* box)
{
    // The picture is neither tested nor loaded here: an unreadable one simply shows nothing later.
    const QString folder = box->text().isEmpty() ? session_.folder().root() : QFileInfo(box->text()).absolutePath();
    const QString chosen = session_.prompts().openFile(this, QStringLiteral("选择图片"), folder, kPictureFilter);
    if (!chosen.isEmpty())
        box->setText(chosen);
}

void SettingsWindow::fillDefaults()
{
    softwareName_->setText(kDefaultSoftwareName);
    for (QLineEdit* box : {shopName_, phone_, address_, loginPicture_, windowPicture_, backgroundPicture_})
        box->clear();
}

bool SettingsWindow::saveInfo()
{
    if (softwareName_->text().trimmed().isEmpty()) {
        session_.prompts().inform(this, QStringLiteral("请输入软件名称！"));
        softwareName_->setFocus();
        return false;
    }
    const std::pair<QString, QLineEdit*> boxes[] = {{QStringLiteral("软件名称"), softwareName_},
                                                    {QStringLiteral("使用者"), shopName_},
                                                    {QStringLiteral("电话"), phone_},
                                                    {QStringLiteral("地址"), address_},
                                                    {QStringLiteral("登录图片"), loginPicture_},
                                                    {QStringLiteral("窗口图片"), windowPicture_},
                                                    {QStringLiteral("背景图片"), backgroundPicture_}};
    std::vector<IniFile::Entry> entries;
    for (qsizetype i = 0; i < std::ssize(boxes); ++i) {
        const auto& [key, box] = boxes[i];
        const QString value = box->text();
        // A value the file held beyond what a read hands out (edited by hand) and left as it was shown
        // is not written back: rewriting it would cut it, and it must not stop the other keys' save.
        if (value == savedValues_[0].value(i) && !fitsTheFile(value))
            continue;
        if (!fitsTheFile(value)) {
            session_.prompts().inform(this, QStringLiteral("软件信息保存失败！\n内容太长：") + key,
                                      QStringLiteral("信息："), Prompts::Icon::Error);
            box->setFocus();
            return false;
        }
        entries.push_back({key, value});
    }
    // The seven keys in one rewrite of the file, each as typed: all of them are saved or none.
    SoftSettings settings(session_.folder().root());
    const bool written = settings.setValues(SoftSettings::infoSection(), entries);
    if (!written) {
        session_.prompts().inform(this, QStringLiteral("软件信息保存失败！\n") + settings.file().errorText(),
                                  QStringLiteral("信息："), Prompts::Icon::Error);
        return false;
    }
    markSaved(0);
    session_.prompts().inform(this, QStringLiteral("软件信息保存成功"));
    Q_EMIT saved();
    return true;
}

bool SettingsWindow::saveOther()
{
    const bool show = showPrices_->isChecked();
    SoftSettings settings(session_.folder().root());
    // Both keys in one rewrite of the file: a failed save changes neither.
    if (!settings.setValues(SoftSettings::settingsSection(),
                            {{QStringLiteral("显示进货价"), show ? QStringLiteral("真") : QStringLiteral("假")},
                             {SoftSettings::warrantyDaysKey(), QString::number(warrantyDays_->value())}})) {
        session_.prompts().inform(this, QStringLiteral("其他信息保存失败！\n") + settings.file().errorText(),
                                  QStringLiteral("信息："), Prompts::Icon::Error);
        return false;
    }
    markSaved(1);
    session_.prompts().inform(this, QStringLiteral("其他信息保存成功!"));
    session_.showPurchasePrice = show;
    return true;
}

} // namespace qinghe
