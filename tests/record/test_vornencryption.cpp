#include "sxexceptions.h"
#include "vornencryption.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Salt a1b2c3d4e5f60718, vector 0f1e2d3c4b5a69788796a5b4c3d2e1f0, pass phrase "Clé€2026", whose
// Windows-1252 bytes are 43 6c e9 80 32 30 32 36. The expected values come from the openssl command line:
//   key:  printf salt+pass | openssl dgst -md5                       -> 020f9e0556d33a6f3a72ca502e9069f3
//   full blocks: head -c <16k> plain | openssl enc -aes-128-cbc -nopad -K <key> -iv <vector>
//   last r bytes: tail -c <r> plain | openssl enc -aes-128-cfb -K <key> -iv <last cipher block or vector>
// (the first block of CFB-128 is the plain text XOR-ed with the encryption of its vector, which is the
// partial-block rule).
const QByteArray kSalt = QByteArray::fromHex("a1b2c3d4e5f60718");
const QByteArray kIV = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
const QString kPass = QString::fromUtf8("Clé€2026");

QByteArray Plain(int n)
{
    QByteArray r(n, '\0');
    for (int i = 0; i < n; ++i)
        r[i] = char((i * 37 + 11) % 256);
    return r;
}

// Hands out the salt, then the vector.
TRandomBytes FixedSource()
{
    auto bytes = std::make_shared<QByteArray>(kSalt + kIV);
    return [bytes](unsigned char* buffer, int count) {
        ASSERT_LE(count, bytes->size());
        std::memcpy(buffer, bytes->constData(), count);
        bytes->remove(0, count);
    };
}

QByteArray Encrypt(const QByteArray& plain, const QString& pass, const TRandomBytes& random)
{
    QByteArray in = plain;
    QByteArray out;
    QBuffer src(&in), dst(&out);
    src.open(QIODevice::ReadOnly);
    dst.open(QIODevice::WriteOnly);
    EncryptStream(src, dst, pass, random);
    return out;
}

QByteArray Decrypt(const QByteArray& cipher, const QString& pass)
{
    QByteArray in = cipher;
    QByteArray out;
    QBuffer src(&in), dst(&out);
    src.open(QIODevice::ReadOnly);
    dst.open(QIODevice::WriteOnly);
    DecryptStream(src, dst, pass);
    return out;
}

// Reports a size without holding the bytes.
class HugeDevice : public QIODevice
{
public:
    HugeDevice() { open(QIODevice::ReadOnly); }
    qint64 size() const override { return qint64(1) << 32; }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char*, qint64) override { return 0; }
    qint64 writeData(const char*, qint64) override { return -1; }
};
} // namespace

TEST(VornEncryption, KnownAnswersBothDirections)
{
    struct Case {
        int length;
        const char* cipherHex;
    };
    const Case cases[] = {
        {0, ""},
        {5, "79509fb761"},
        {16, "da3a7199319c1e97bf2e5c7f6c744b7e"},
        {32, "da3a7199319c1e97bf2e5c7f6c744b7e1933ff43a881698c6707e6a425b17c6b"},
        {37, "da3a7199319c1e97bf2e5c7f6c744b7e1933ff43a881698c6707e6a425b17c6bdb18e2bb4f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray expected = kSalt + kIV + QByteArray::fromHex(c.cipherHex);
        const QByteArray written = Encrypt(Plain(c.length), kPass, FixedSource());
        EXPECT_EQ(written.size(), 24 + c.length);
        EXPECT_EQ(written.toHex(), expected.toHex());
        EXPECT_EQ(Decrypt(expected, kPass).toHex(), Plain(c.length).toHex());
    }
}

TEST(VornEncryption, ChainingCarriesAcrossChunks)
{
    // 8213 bytes: more than one 8192-byte chunk, ending in a 5-byte partial block; built with the same
    // openssl commands as above, then: sha256sum
    const QByteArray plain = Plain(8213);
    const QByteArray written = Encrypt(plain, kPass, FixedSource());
    ASSERT_EQ(written.size(), 24 + 8213);
    EXPECT_EQ(QCryptographicHash::hash(written.mid(24), QCryptographicHash::Sha256).toHex(),
              "6a6555fddb21876d9e375e4637447277c16e6fdde8568c6768f68becca06f74a");
    EXPECT_EQ(written.right(21).toHex(), "c339b6bf3711b2ba1994126bb723173e07592759ad");
    EXPECT_EQ(Decrypt(written, kPass), plain);
}

TEST(VornEncryption, FreshSaltAndVectorEveryCall)
{
    const QByteArray plain = Plain(37);
    const QByteArray first = Encrypt(plain, kPass, CryptoRandomBytes);
    const QByteArray second = Encrypt(plain, kPass, CryptoRandomBytes);
    EXPECT_NE(first.left(24), second.left(24));
    EXPECT_NE(first.mid(24), second.mid(24));
    EXPECT_EQ(Decrypt(first, kPass), plain);
    EXPECT_EQ(Decrypt(second, kPass), plain);
}

TEST(VornEncryption, WrongPassPhraseGivesOtherBytesWithoutFailing)
{
    const QByteArray plain = QByteArray("<?xml version=\"1.0\"?><serialspirometryrecords/>");
    const QByteArray written = Encrypt(plain, kPass, CryptoRandomBytes);
    for (const QString& wrong : {QString("Cle2026"), QString(), QString::fromUtf8("Clé€2027")}) {
        const QByteArray got = Decrypt(written, wrong);
        EXPECT_EQ(got.size(), plain.size());
        EXPECT_NE(got, plain);
    }
}

TEST(VornEncryption, SizeLimits)
{
    EXPECT_THROW(Decrypt(QByteArray(23, 'x'), kPass), EReadError);
    EXPECT_EQ(Decrypt(QByteArray(24, 'x'), kPass), QByteArray());

    HugeDevice huge;
    QByteArray out;
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    EXPECT_THROW(EncryptStream(huge, dst, kPass), ERangeError);
    EXPECT_TRUE(out.isEmpty());
}

TEST(VornEncryption, StreamsAreRewoundFirst)
{
    QByteArray in = Plain(37);
    QByteArray out;
    QBuffer src(&in), dst(&out);
    src.open(QIODevice::ReadOnly);
    dst.open(QIODevice::WriteOnly);
    src.seek(10);
    EncryptStream(src, dst, kPass, FixedSource());
    EXPECT_EQ(out.size(), 24 + 37);
    EXPECT_EQ(Decrypt(out, kPass), Plain(37));
}
