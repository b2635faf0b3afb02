#pragma once

#include "data/RecordStore.h"

#include <array>

namespace qinghe {

// Accounts (the accounts file of ShopFolder, alias "user"): 用户名, 密码 (a password hash), 权限 (the scheme's name).
namespace UserStore {
inline const QString kAlias = QStringLiteral("user");
inline const QString kName = QStringLiteral("用户名");
inline const QString kPassword = QStringLiteral("密码");
inline const QString kScheme = QStringLiteral("权限");
std::vector<RecordStore::Field> fields();
} // namespace UserStore

// Permission schemes (the schemes file of ShopFolder, alias "qx"): 权限方案 then 15 flags, true meaning forbidden.
namespace PermissionStore {
inline const QString kAlias = QStringLiteral("qx");
inline const QString kScheme = QStringLiteral("权限方案");
inline const QString kSuperScheme = QStringLiteral("超级用户");
constexpr int kFlagCount = 15;
// Field names of flags 1..15 (index 0 is flag 1); flag 14 is stored as 配件信息.
const std::array<QString, kFlagCount>& flagNames();
// What the scheme editor shows for each flag (flag 14 reads 配件资料).
const std::array<QString, kFlagCount>& flagLabels();
std::vector<RecordStore::Field> fields();
} // namespace PermissionStore

} // namespace qinghe
