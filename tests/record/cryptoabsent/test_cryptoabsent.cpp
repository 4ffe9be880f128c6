/*
 * Calls encryption, decryption and the random byte source where the crypto library cannot be
 * loaded, and checks that each raises an exception of the same type with a text that names the
 * library. The calls sit in a table of lambdas that share one signature, so one loop can give each
 * a new source and destination and compare the destination afterwards.
 */
#include "sxexceptions.h"
#include "vornencryption.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeinfo>

// Without its library every call raises a plain Exception naming it, and the destination keeps its bytes.
TEST(VornEncryptionWithoutLibrary, RaisesNamingTheLibraryAndWritesNothing)
{
    const TRandomBytes zeros = [](unsigned char* buffer, int count) { std::fill_n(buffer, count, 0); };
    const QByteArray old = QByteArrayLiteral("old contents of the destination, 32+ bytes");
    const struct {
        const char* name;
        std::function<void(QIODevice& source, QIODevice& destination)> call;
    } cases[] = {
        {"EncryptStream",
         [&](QIODevice& s, QIODevice& d) { EncryptStream(s, d, QStringLiteral("p"), zeros); }},
        {"DecryptStream", [](QIODevice& s, QIODevice& d) { DecryptStream(s, d, QStringLiteral("p")); }},
        {"CryptoRandomBytes",
         [](QIODevice&, QIODevice&) {
             unsigned char bytes[8];
             CryptoRandomBytes(bytes, sizeof bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second attempt shows that a failed load is not remembered as a success: the call
        // must fail again in the same way.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QByteArray in(64, 'x');
            QByteArray out = old;
            QBuffer source(&in), destination(&out);
            source.open(QIODevice::ReadOnly);
            // Opening for reading and writing keeps the old bytes, so any difference found later
            // was made by the call.
            destination.open(QIODevice::ReadWrite);
            try {
                c.call(source, destination);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                // The handler would also catch derived classes, so the exact type is compared.
                EXPECT_EQ(typeid(e), typeid(Exception));
                EXPECT_TRUE(e.Message().startsWith(
                    QStringLiteral("Encryption library libsx-absent-crypto.so.0 cannot be loaded: ")))
                    << e.what();
            }
            EXPECT_EQ(out, old);
        }
    }
}
