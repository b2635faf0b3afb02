#include "data/PasswordHash.h"

#include <sodium.h>

namespace qinghe::PasswordHash {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString hash(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {}; // out of memory: the caller must not store an empty value
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

bool verify(const QString& typed, const QString& stored)
{
    if (!sodiumReady())
        return false;
    const QByteArray typedBytes = typed.toUtf8();
    if (isHash(stored)) {
        const QByteArray hashText = stored.toLatin1();
        if (hashText.size() >= crypto_pwhash_STRBYTES)
            return false;
        return crypto_pwhash_str_verify(hashText.constData(), typedBytes.constData(), quint64(typedBytes.size())) == 0;
    }
    // A plain password from an older store: byte for byte, blanks and case included.
    const QByteArray storedBytes = stored.toUtf8();
    return typedBytes.size() == storedBytes.size() &&
           sodium_memcmp(typedBytes.constData(), storedBytes.constData(), size_t(typedBytes.size())) == 0;
}

QString generate()
{
    // No 0/O, 1/l/I: the first password is read off a screen and typed by hand.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr uint32_t size = sizeof(alphabet) - 1;
    if (!sodiumReady())
        return {};
    QString password;
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(size)]);
    return password;
}

} // namespace qinghe::PasswordHash
