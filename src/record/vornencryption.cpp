/*
 * Enciphers and deciphers whole streams with AES-128, calling libcrypto through a table of
 * functions looked up at run time. EncryptStream and DecryptStream follow one path: salt and
 * initialisation vector come first in the enciphered stream, DeriveKey turns salt and pass phrase
 * into the key, and Transform handles the remaining bytes in either direction. The table is a
 * static filled on the first call of Crypto(), and the library is reached through it alone.
 * Failures are thrown as exceptions, so the destination may already hold part of the output when
 * one arrives.
 */
#include "vornencryption.h"

#include "sxcp1252.h"
#include "sxexceptions.h"

#include <QByteArray>
#include <QIODevice>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <memory>
#include <type_traits>

namespace
{
// libcrypto is opened on first use: most runs never encipher, and linking it would cost every start.
struct TCrypto {
    decltype(&::EVP_Digest) Digest = nullptr;
    decltype(&::EVP_md5) Md5 = nullptr;
    decltype(&::EVP_aes_128_cbc) Aes128Cbc = nullptr;
    decltype(&::EVP_aes_128_ecb) Aes128Ecb = nullptr;
    decltype(&::EVP_CIPHER_CTX_new) CtxNew = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) CtxFree = nullptr;
    decltype(&::EVP_CIPHER_CTX_set_padding) CtxSetPadding = nullptr;
    decltype(&::EVP_CipherInit_ex) CipherInit = nullptr;
    decltype(&::EVP_CipherUpdate) CipherUpdate = nullptr;
    decltype(&::RAND_bytes) RandBytes = nullptr;
    QString error;
};

TCrypto LoadCrypto()
{
    TCrypto c;
    void* handle = dlopen(SX_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
    bool resolved = handle != nullptr;
    // Once a lookup fails, 'resolved' stays false and the later calls skip dlsym, so the dlerror
    // text read afterwards still belongs to the first failure.
    const auto resolve = [&](auto& function, const char* name) {
        if (resolved)
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        resolved = resolved && function;
    };
    resolve(c.Digest, "EVP_Digest");
    resolve(c.Md5, "EVP_md5");
    resolve(c.Aes128Cbc, "EVP_aes_128_cbc");
    resolve(c.Aes128Ecb, "EVP_aes_128_ecb");
    resolve(c.CtxNew, "EVP_CIPHER_CTX_new");
    resolve(c.CtxFree, "EVP_CIPHER_CTX_free");
    resolve(c.CtxSetPadding, "EVP_CIPHER_CTX_set_padding");
    resolve(c.CipherInit, "EVP_CipherInit_ex");
    resolve(c.CipherUpdate, "EVP_CipherUpdate");
    resolve(c.RandBytes, "RAND_bytes");
    if (!resolved) {
        // The reason is read and copied into the message before dlclose, which could replace it.
        // Resetting the table drops the pointers already found, since they would point into a
        // closed library.
        const char* reason = dlerror();
        c = TCrypto();
        c.error = QStringLiteral("Encryption library %1 cannot be loaded: %2")
                      .arg(QLatin1String(SX_LIBCRYPTO_SONAME),
                           reason ? QString::fromLocal8Bit(reason) : QStringLiteral("a function is missing"));
        if (handle)
            dlclose(handle);
    }
    return c; // a loaded library stays open for the life of the process
}

// Raises Exception when the library or one of its functions is missing.
const TCrypto& Crypto()
{
    // The language runs this initialisation once even when several threads arrive together. A
    // failed load is remembered too: later calls throw the same message without trying again.
    static const TCrypto crypto = LoadCrypto();
    if (!crypto.error.isEmpty())
        throw Exception(crypto.error);
    return crypto;
}

constexpr int kSaltSize = 8;
constexpr int kIVSize = 16;
constexpr int kBlockSize = 16;
constexpr int kChunkSize = 8192; // a multiple of the block size, so chaining carries across chunks
constexpr qint64 kLimit = qint64(1) << 32;

using Block = std::array<unsigned char, kBlockSize>;

// A context is created only after Crypto() has succeeded, so the call made here finds a loaded
// table and does not throw from a destructor.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { Crypto().CtxFree(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

[[noreturn]] void RaiseCipherError()
{
    throw Exception(QStringLiteral("Encryption library failure"));
}
[[noreturn]] void RaiseReadError()
{
    throw EReadError(QStringLiteral("Stream read error"));
}
[[noreturn]] void RaiseWriteError()
{
    throw EWriteError(QStringLiteral("Stream write error"));
}

// Wipes its bytes when it goes out of scope: keys and pass phrases do not linger in freed memory.
template <int N> struct Secret {
    std::array<unsigned char, N> bytes{};
    // A plain memset just before the end of an object's life may be dropped by the optimiser;
    // explicit_bzero is not.
    ~Secret() { explicit_bzero(bytes.data(), bytes.size()); }
};

struct SecretBytes {
    QByteArray bytes;
    explicit SecretBytes(QByteArray b) : bytes(std::move(b)) {}
    // The non-const data() detaches a shared buffer, so the array must be the sole owner of its
    // bytes for the wipe to reach them. The constructor moves its argument in for that purpose.
    ~SecretBytes()
    {
        if (!bytes.isEmpty())
            explicit_bzero(bytes.data(), size_t(bytes.size()));
    }
};

// MD5 yields 16 bytes, the size of an AES-128 key, so the digest serves as the key uncut and
// another size is refused. The salt stands before the pass phrase; changing that order would make
// existing streams undecipherable.
void DeriveKey(const unsigned char* salt, const QString& passPhrase, Secret<kBlockSize>& key)
{
    SecretBytes material(QByteArray(reinterpret_cast<const char*>(salt), kSaltSize) +
                         UnicodeToCp1252(passPhrase));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    const TCrypto& c = Crypto();
    if (c.Digest(material.bytes.constData(), material.bytes.size(), digest, &digestSize, c.Md5(), nullptr) !=
            1 ||
        digestSize != kBlockSize)
        RaiseCipherError();
    std::memcpy(key.bytes.data(), digest, kBlockSize);
    // The digest is the key itself, held in a plain array that no destructor wipes.
    explicit_bzero(digest, sizeof digest);
}

// Padding is switched off because the format has none. With it on, decryption would hold back the
// last block and the size check in Update would fail. The vector may be null for ECB, which does
// not use one.
CipherCtx NewContext(const EVP_CIPHER* cipher, const Secret<kBlockSize>& key, const unsigned char* iv,
                     bool encrypt)
{
    const TCrypto& c = Crypto();
    CipherCtx ctx(c.CtxNew());
    if (!ctx || c.CipherInit(ctx.get(), cipher, nullptr, key.bytes.data(), iv, encrypt ? 1 : 0) != 1 ||
        c.CtxSetPadding(ctx.get(), 0) != 1)
        RaiseCipherError();
    return ctx;
}

// The size must be a multiple of 16. Without padding the library then returns as many bytes as it
// took, so nothing is left in the context and no final call is needed.
void Update(EVP_CIPHER_CTX* ctx, const unsigned char* in, int size, unsigned char* out)
{
    int written = 0;
    if (Crypto().CipherUpdate(ctx, out, &written, in, size) != 1 || written != size)
        RaiseCipherError();
}

// A device may return fewer bytes than asked for, hence the loop. A result of 0 counts as an error
// like a negative one, because bytes are still missing and the loop would not end.
void ReadExactly(QIODevice& device, char* buffer, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = device.read(buffer + done, size - done);
        if (got <= 0)
            RaiseReadError();
        done += got;
    }
}

void WriteAll(QIODevice& device, const char* buffer, qint64 size)
{
    if (device.write(buffer, size) != size)
        RaiseWriteError();
}

// QIODevice refuses to seek on a sequential device, so a pipe or socket stops here.
void Rewind(QIODevice& device)
{
    if (!device.seek(0))
        throw EStreamError(QStringLiteral("Stream seek error"));
}

// CBC over the full blocks of the next 'size' source bytes, then the partial-block rule for the rest.
// 'chain' starts as the initialisation vector. The last chaining value is always a ciphertext block:
// the output when encrypting, the input when decrypting.
void Transform(QIODevice& source, QIODevice& destination, qint64 size, const Secret<kBlockSize>& key,
               const Block& iv, bool encrypt)
{
    const TCrypto& c = Crypto();
    Block chain = iv;
    CipherCtx cbc = NewContext(c.Aes128Cbc(), key, iv.data(), encrypt);
    QByteArray in(kChunkSize, Qt::Uninitialized);
    QByteArray out(kChunkSize, Qt::Uninitialized);
    auto* inBytes = reinterpret_cast<unsigned char*>(in.data());
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());

    // For a size of 8213 the full blocks take 8208 bytes, in chunks of 8192 and 16, and the rest
    // is 5 bytes.
    qint64 fullBytes = size - size % kBlockSize;
    while (fullBytes > 0) {
        const int n = int(std::min<qint64>(fullBytes, kChunkSize));
        ReadExactly(source, in.data(), n);
        Update(cbc.get(), inBytes, n, outBytes);
        const unsigned char* lastCipher = (encrypt ? outBytes : inBytes) + n - kBlockSize;
        std::memcpy(chain.data(), lastCipher, kBlockSize);
        WriteAll(destination, out.constData(), n);
        fullBytes -= n;
    }

    const int rest = int(size % kBlockSize);
    if (rest > 0) {
        // The block cipher encrypts here in both directions, because XOR with the same key stream
        // undoes itself. For a source under 16 bytes the loop above did not run and 'chain' is
        // still the initialisation vector.
        CipherCtx ecb = NewContext(c.Aes128Ecb(), key, nullptr, true);
        Block stream{};
        Update(ecb.get(), chain.data(), kBlockSize, stream.data());
        ReadExactly(source, in.data(), rest);
        for (int i = 0; i < rest; ++i)
            outBytes[i] = inBytes[i] ^ stream[i];
        WriteAll(destination, out.constData(), rest);
        explicit_bzero(stream.data(), stream.size());
    }
    // Which of the two buffers held plain text depends on the direction, so both are wiped.
    explicit_bzero(in.data(), size_t(in.size()));
    explicit_bzero(out.data(), size_t(out.size()));
}
} // namespace

void CryptoRandomBytes(unsigned char* buffer, int count)
{
    if (Crypto().RandBytes(buffer, count) != 1)
        throw Exception(QStringLiteral("No random bytes available"));
}

void EncryptStream(QIODevice& source, QIODevice& destination, const QString& passPhrase,
                   const TRandomBytes& randomBytes)
{
    Crypto(); // a missing library raises before anything is written
    Rewind(source);
    Rewind(destination);
    const qint64 size = source.size();
    // Tested before the first write, so a source that is too large leaves the destination's bytes
    // as they were.
    if (size >= kLimit)
        throw ERangeError(SxMessages::RangeError);

    unsigned char salt[kSaltSize];
    Block iv{};
    // Salt first, then vector: a caller that passes a repeatable generator gets the same stream
    // only while this order stays.
    randomBytes(salt, kSaltSize);
    randomBytes(iv.data(), kIVSize);
    WriteAll(destination, reinterpret_cast<const char*>(salt), kSaltSize);
    WriteAll(destination, reinterpret_cast<const char*>(iv.data()), kIVSize);

    Secret<kBlockSize> key;
    DeriveKey(salt, passPhrase, key);
    Transform(source, destination, size, key, iv, true);
}

void DecryptStream(QIODevice& source, QIODevice& destination, const QString& passPhrase)
{
    Crypto(); // a missing library raises before anything is written
    Rewind(source);
    Rewind(destination);
    const qint64 size = source.size();
    // Exactly 24 bytes is accepted and deciphers to an empty result.
    if (size < kSaltSize + kIVSize)
        RaiseReadError();

    unsigned char salt[kSaltSize];
    Block iv{};
    // The reading order mirrors the writing order in EncryptStream; the salt must be known before
    // the key can be derived.
    ReadExactly(source, reinterpret_cast<char*>(salt), kSaltSize);
    ReadExactly(source, reinterpret_cast<char*>(iv.data()), kIVSize);

    Secret<kBlockSize> key;
    DeriveKey(salt, passPhrase, key);
    Transform(source, destination, size - kSaltSize - kIVSize, key, iv, false);
}
