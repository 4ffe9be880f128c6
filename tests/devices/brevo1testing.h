#pragma once
// Bytes written out by hand for the Brevo-1 tests, and London time for the meter's UTC clock.

#include <QByteArray>
#include <cstdlib>
#include <ctime>

namespace Brevo1Testing
{

inline const bool LondonTime = [] {
    setenv("TZ", "Europe/London", 1);
    tzset();
    return true;
}();

// "02 43 56" and the like.
inline QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline char Xor(const QByteArray& bytes)
{
    char x = 0;
    for (char b : bytes)
        x ^= b;
    return x;
}

// STX, the body, ETX and their XOR.
inline QByteArray Reply(const QByteArray& body)
{
    const QByteArray data = '\x02' + body + '\x03';
    return data + Xor(data);
}

// The frames the product sends, written out by hand.
inline const QByteArray DI = Hex("02 43 56 44 49 03 19");
inline const QByteArray RO = Hex("02 43 56 52 4F 03 09");
inline const QByteArray GT = Hex("02 43 56 47 54 03 07");
inline const QByteArray VM = Hex("02 43 56 56 4D 03 0F");
inline const QByteArray UT = Hex("02 43 56 55 54 30 30 31 30 30 30 30 30 30 30 30 30 30 30 30 03 24");
inline const QByteArray CM = Hex("02 43 56 43 4D 03 1A");
inline const QByteArray XR = Hex("02 43 56 58 52 03 1E");
inline const QByteArray ACK(1, '\x06');
inline const QByteArray Reject(1, '\x0F');

} // namespace Brevo1Testing
