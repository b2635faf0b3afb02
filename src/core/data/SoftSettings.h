#pragma once

#include "data/IniFile.h"

namespace qinghe {

// The shop's settings file (see ShopFolder): the shop's identity, its pictures and the purchase-price switch.
// GB18030 as the shop's Windows machines wrote it, or UTF-8 when a Linux editor saved it so.
class SoftSettings {
public:
    explicit SoftSettings(const QString& programDir);

    QString softwareName() const;          // 信息/软件名称, default "青禾家电维修管理系统"
    QString shopName() const;              // 信息/使用者
    QString phone() const;                 // 信息/电话
    QString address() const;               // 信息/地址
    QString loginPicture() const;          // 信息/登录图片
    QString windowPicture() const;         // 信息/窗口图片
    QString backgroundPicture() const;     // 信息/背景图片
    QString slogan() const;                // 信息/公司宣言, default "竭诚为您服务"
    QString showPurchasePriceText() const; // 设置/显示进货价, default "真"
    bool showPurchasePrice() const { return showPurchasePriceText() == QStringLiteral("真"); }
    // 设置/保修天数: the shop's warranty on a repair, in days from collection; 0 for none. Default 90,
    // also for a value that is not a whole number from 0 up.
    int warrantyDays() const;
    static constexpr int kDefaultWarrantyDays = 90;
    static QString warrantyDaysKey() { return QStringLiteral("保修天数"); }

    // For the settings window; false when the file could not be written (see file().errorText()).
    bool setValue(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one rewrite of the file, so a failed save changes nothing
    // (see file().errorText()).
    bool setValues(const QString& section, const std::vector<IniFile::Entry>& entries);

    static QString infoSection() { return QStringLiteral("信息"); }
    static QString settingsSection() { return QStringLiteral("设置"); }

    IniFile& file() { return file_; }

private:
    IniFile file_;
};

} // namespace qinghe
