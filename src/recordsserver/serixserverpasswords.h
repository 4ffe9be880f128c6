#pragma once
// Accounts keep a salted PBKDF2-HMAC-SHA256 hash of the login digest of their password, never the
// password or the digest.

#include <QByteArray>
#include <QString>

inline constexpr int DefaultPasswordIterations = 600000;

QByteArray NewPasswordSalt();
// The hash of the login digest (LoginPasswordDigest) of a password.
QByteArray HashLoginDigest(const QByteArray& digest, const QByteArray& salt, int iterations);
// Compares in constant time.
bool SameHash(const QByteArray& a, const QByteArray& b);
