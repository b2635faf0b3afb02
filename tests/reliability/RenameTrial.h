#pragma once

#include "TrialCheck.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <random>

namespace qinghe::killtrial {

// The scheme rename trials: a child renames permission schemes held by accounts, over and over, and
// is killed at a random moment or ends itself just before its K-th step (QINGHE_EXIT_BEFORE_STEP).
// The reopened stores, after what the next start does, must hold every rename reported committed (and
// at most the one begun), each account on a scheme that exists, and no two schemes of one name.
inline const QString kRenameKind = QStringLiteral("rename");
// Steps of one rename of a held scheme: the scheme with its note, the accounts, the note's removal.
inline constexpr int kStepsPerRename = 3;

// Adds the schemes and the accounts holding them that the stream renames.
bool prepareRenameShop(const QString& dir, QString* error);
// The child's stream.
int renameStream(const QString& dir, std::mt19937_64& random, void (*say)(const QString&));
std::optional<ShopState> readSchemeState(const QString& dir, QString* error);
bool applyRename(ShopState& state, const QStringList& write, QString* error);

} // namespace qinghe::killtrial
