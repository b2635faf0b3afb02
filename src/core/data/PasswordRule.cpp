#include "data/PasswordRule.h"

#include <QList>

namespace qinghe::PasswordRule {

Problem check(const QString& password)
{
    if (password.isEmpty())
        return Problem::Empty;
    // Surrogate pairs count as one character, as the user sees them.
    if (password.toUcs4().size() > kMaxLength)
        return Problem::TooLong;
    // A line break or another control character cannot be typed into the sign-in box.
    for (const QChar c : password)
        if (c.category() == QChar::Other_Control)
            return Problem::ControlCharacter;
    return Problem::None;
}

QString message(Problem problem)
{
    switch (problem) {
    case Problem::None:
        break;
    case Problem::Empty:
        return QStringLiteral("请输入密码!");
    case Problem::TooLong:
        return QStringLiteral("密码不能超过%1个字符！").arg(kMaxLength);
    case Problem::ControlCharacter:
        return QStringLiteral("密码不能含有换行符或其他控制字符！");
    }
    return {};
}

} // namespace qinghe::PasswordRule
