/*
 * Converts between Windows-1252 bytes and UTF-16 through one 32-entry table, indexed when decoding
 * and searched by value when encoding, so a changed entry alters both directions and the
 * representability test together.
 */
#include "sxcp1252.h"

namespace {
const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ToByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // U+0152 sits at index 12 and gives 0x8C; U+0080 is in no entry and ends at -1, although
    // U+0081 maps to itself.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}
} // namespace

QChar Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

QString Cp1252ToUnicode(const QByteArray& bytes)
{
    QString r;
    r.reserve(bytes.size());
    for (char b : bytes)
        r += Cp1252ToUnicode(static_cast<unsigned char>(b));
    return r;
}

QByteArray UnicodeToCp1252(const QString& text)
{
    QByteArray r;
    r.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair counts as one character and gives a single '?'; an unpaired surrogate
        // goes on to ToByte, whose -1 also gives one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            r += '?';
            ++i;
            continue;
        }
        const int b = ToByte(c);
        r += b < 0 ? '?' : static_cast<char>(b);
    }
    return r;
}

bool IsCp1252Representable(QChar c) { return ToByte(c) >= 0; }
