/*
 * Turns accounts into rows of three texts plus a row key, and rows back into accounts.
 */
#include "accounts/UserListModel.h"

namespace qinghe {

namespace {

const QString kPasswordMask = QStringLiteral("******");

} // namespace

UserListModel::UserListModel(QObject* parent) : GridModel(parent) { setHeaders(headers()); }

QStringList UserListModel::headers()
{
    return {QStringLiteral("用户名"), QStringLiteral("密码"), QStringLiteral("权限")};
}

void UserListModel::writeAccount(int row, const UserAccount& account)
{
    setRowTexts(row, {account.name, kPasswordMask, account.scheme});
    setRowKey(row, account.key);
}

// The password mask is not read back. A row without a key gives an account with key 0.
UserAccount UserListModel::account(int row) const
{
    return {text(row, Name), text(row, Scheme), rowKey(row).value_or(0)};
}

} // namespace qinghe
