#pragma once
// The enciphered stream: 8 bytes of salt, 16 bytes of initialisation vector, then the ciphertext of the
// whole source, exactly as long as the source. Key = MD5(salt + pass phrase bytes); AES-128 in CBC mode;
// a last partial block is XOR-ed with the AES encryption of the last chaining value. There is no padding
// and no check value: a wrong pass phrase gives wrong bytes, which the reader of the document rejects.

#include <QString>

#include <functional>

class QIODevice;

// Fills count bytes at buffer with fresh random bytes.
using TRandomBytes = std::function<void(unsigned char* buffer, int count)>;

// The default source of salts and initialisation vectors: OpenSSL's cryptographic generator.
void CryptoRandomBytes(unsigned char* buffer, int count);

// Pass phrases enter the key as 8-bit Windows-1252 bytes; characters that code page lacks become '?'.
// Both calls move the streams to their start; the source must be random-access.
// A source of 2^32 bytes or more raises ERangeError.
void EncryptStream(QIODevice& source, QIODevice& destination, const QString& passPhrase,
                   const TRandomBytes& randomBytes = CryptoRandomBytes);
// A source shorter than the 24 bytes of salt and vector raises EReadError.
void DecryptStream(QIODevice& source, QIODevice& destination, const QString& passPhrase);
