/*
 * Makes random salts, derives password hashes from login digests and compares them. A log-on is
 * checked by hashing the offered digest with the account's stored salt and iterations and giving
 * both hashes to SameHash.
 */
#include "serixserverpasswords.h"

#include "sxexceptions.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace
{
constexpr int HashLength = 32;
constexpr int SaltLength = 16;
} // namespace

QByteArray NewPasswordSalt()
{
    QByteArray salt(SaltLength, '\0');
    // Failure throws, since a salt left as zeros would be the same for everyone.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltLength) != 1)
        throw Exception(QStringLiteral("No random bytes for a salt."));
    return salt;
}

QByteArray HashLoginDigest(const QByteArray& digest, const QByteArray& salt, int iterations)
{
    QByteArray hash(HashLength, '\0');
    if (PKCS5_PBKDF2_HMAC(digest.constData(), int(digest.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), HashLength,
                          reinterpret_cast<unsigned char*>(hash.data())) != 1)
        throw Exception(QStringLiteral("The password could not be hashed."));
    return hash;
}

bool SameHash(const QByteArray& a, const QByteArray& b)
{
    // Sizes come first because CRYPTO_memcmp reads equally many bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
