#pragma once

#include <QString>

namespace qinghe {

// Account passwords are kept as Argon2id hashes in the standard "$argon2id$v=19$m=…" form.
// A stored value in any other form is a plain password from an older store.
namespace PasswordHash {
QString hash(const QString& password);
bool isHash(const QString& stored);
// Checks a typed password (untrimmed) against a stored hash or, for a plain stored value, byte for byte.
bool verify(const QString& typed, const QString& stored);
// A random password for a new installation's first account.
QString generate();
} // namespace PasswordHash

} // namespace qinghe
