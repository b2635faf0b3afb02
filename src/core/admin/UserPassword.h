#pragma once

#include <QString>

namespace qinghe {

// The way back in when an account's password is lost: sets it (as its hash) in the installation's
// account store, the other fields unchanged. The name is trimmed as sign-in trims it; with two accounts
// of one name, the first (the one that signs in) gets the password.
enum class SetPasswordOutcome { Set, UnknownAccount, Failed };
SetPasswordOutcome setUserPassword(const QString& programDir, const QString& userName, const QString& password,
                                   QString* error);

} // namespace qinghe
