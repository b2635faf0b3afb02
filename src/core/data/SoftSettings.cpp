/*
 * Gives named access to the shop's settings through a single IniFile: getters read a fixed section
 * and key when called, and the setters pass their values on to the same file. No value is kept
 * here.
 */
#include "data/SoftSettings.h"

#include "data/ShopFolder.h"

namespace qinghe {

// The shop edits its settings file by hand too, and Linux editors save UTF-8.
SoftSettings::SoftSettings(const QString& programDir)
    : file_(ShopFolder(programDir).softSettingsFile(), IniFile::Encodings::Gb18030OrUtf8)
{
}

QString SoftSettings::softwareName() const
{
    return file_.read(infoSection(), QStringLiteral("软件名称"), QStringLiteral("青禾家电维修管理系统"));
}

QString SoftSettings::shopName() const { return file_.read(infoSection(), QStringLiteral("使用者")); }

QString SoftSettings::phone() const { return file_.read(infoSection(), QStringLiteral("电话")); }

QString SoftSettings::address() const { return file_.read(infoSection(), QStringLiteral("地址")); }

QString SoftSettings::loginPicture() const { return file_.read(infoSection(), QStringLiteral("登录图片")); }

QString SoftSettings::windowPicture() const { return file_.read(infoSection(), QStringLiteral("窗口图片")); }

QString SoftSettings::backgroundPicture() const { return file_.read(infoSection(), QStringLiteral("背景图片")); }

QString SoftSettings::slogan() const
{
    return file_.read(infoSection(), QStringLiteral("公司宣言"), QStringLiteral("竭诚为您服务"));
}

QString SoftSettings::showPurchasePriceText() const
{
    // showPurchasePrice() compares this text as a whole with "真", so any other text counts as off.
    return file_.read(settingsSection(), QStringLiteral("显示进货价"), QStringLiteral("真"));
}

int SoftSettings::warrantyDays() const
{
    bool ok = false;
    const int days = file_.read(settingsSection(), warrantyDaysKey()).trimmed().toInt(&ok);
    // The ok flag is needed because toInt() gives 0 for unreadable text, and 0 is a valid setting.
    // So " 30 " gives 30 and "0" gives 0, while "-5", "1.5" and "abc" give 90.
    return ok && days >= 0 ? days : kDefaultWarrantyDays;
}

bool SoftSettings::setValue(const QString& section, const QString& key, const QString& value)
{
    return file_.write(section, key, value);
}

bool SoftSettings::setValues(const QString& section, const std::vector<IniFile::Entry>& entries)
{
    return file_.writeKeys(section, entries);
}

} // namespace qinghe
