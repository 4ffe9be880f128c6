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

} // namespace Brevo1Testing
