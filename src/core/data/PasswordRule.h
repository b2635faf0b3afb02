#pragma once

#include <QString>

namespace qinghe {

// The one rule for a password that is set: in the account editor, by `init` and by `passwd`. Sign-in
// takes whatever is typed and compares it, so a password the rule lets through can always be typed
// again, and one it refuses is never stored.
namespace PasswordRule {

// Characters, not bytes: 64 of them fit a secret file's limit even in Chinese.
constexpr int kMaxLength = 64;

enum class Problem { None, Empty, TooLong, ControlCharacter };

Problem check(const QString& password);
// What the shop is told about a problem (empty for None).
QString message(Problem problem);

} // namespace PasswordRule

} // namespace qinghe
