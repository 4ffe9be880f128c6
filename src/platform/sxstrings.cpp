/*
 * Trims, folds, compares, searches and converts text by fixed rules that do not depend on the
 * user's locale. The Try functions do the parsing and report failure by returning false; the StrTo
 * functions wrap them and either raise EConvertError or return a default. Narrower conversions go
 * through the wider ones and then test the range. Positions are turned from 1-based to Qt's
 * 0-based at the edge of each function that takes them.
 */
#include "sxstrings.h"
#include "sxexceptions.h"
#include "sxformat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

QString Trim(const QString& s)
{
    int b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    // The test against b stops a text of blanks only at b == e, which yields an empty string.
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString TrimLeft(const QString& s)
{
    int b = 0;
    while (b < s.size() && s.at(b).unicode() <= 0x20)
        ++b;
    return s.mid(b);
}

QString TrimRight(const QString& s)
{
    int e = s.size();
    while (e > 0 && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.left(e);
}

QString UpperCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return r;
}

QString LowerCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

// The first differing code unit decides; if one text is the start of the other, the shorter sorts
// first, so "ab" against "abc" gives -1.
int CompareStr(const QString& a, const QString& b)
{
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i)
        if (a.at(i) != b.at(i))
            return a.at(i).unicode() - b.at(i).unicode();
    return a.size() - b.size();
}

// Folds to capitals, which matters for characters between "Z" and "a": "_" (95) sorts after "a"
// (folded to 65), while CompareStr puts it before "a" (97).
int CompareText(const QString& a, const QString& b)
{
    auto fold = [](QChar c) -> int {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') ? u - 32 : u;
    };
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const int d = fold(a.at(i)) - fold(b.at(i));
        if (d != 0)
            return d;
    }
    return a.size() - b.size();
}

bool SameText(const QString& a, const QString& b)
{
    // Folding one code unit at a time cannot change a length, so texts of different sizes are
    // ruled out without comparing them.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(const QString& a, const QString& b)
{
    const int r = QString::compare(a.toCaseFolded(), b.toCaseFolded(), Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool AnsiSameText(const QString& a, const QString& b)
{
    return AnsiCompareText(a, b) == 0;
}

int Pos(const QString& sub, const QString& s)
{
    return PosEx(sub, s, 1);
}

// Returns 0 for an empty sub or an offset outside the text. For "b" in "abcb" with offset 3,
// indexOf starts at 2, finds 3, and the result is 4.
int PosEx(const QString& sub, const QString& s, int offset)
{
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    const qsizetype i = s.indexOf(sub, offset - 1, Qt::CaseSensitive);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

QString Copy(const QString& s, int index, int count)
{
    // The count is not reduced when the index is raised: index 0 and count 3 on "abcdef" give
    // "abc".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}

QString StringOfChar(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

// Inner quotes are doubled before the outer ones are added, so it's becomes 'it''s'.
QString QuotedStr(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(qint64 value, int digits)
{
    QString r = QString::number(static_cast<quint64>(value), 16).toUpper();
    if (value < 0)
        r = QString::number(static_cast<quint32>(value), 16).toUpper();
    // Digits is a minimum width: 10 with 4 digits gives "000A", and a longer number is not cut.
    while (r.size() < digits)
        r.prepend(QLatin1Char('0'));
    return r;
}

// Skips leading spaces, takes one sign, then needs digits up to the end: " 12" and "+12" give 12,
// while "12 ", "- 1" and an empty text fail. The value is written only on success.
bool TryStrToInt64(const QString& s, qint64& value)
{
    int i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    bool neg = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        neg = s.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= s.size())
        return false;
    quint64 acc = 0;
    const quint64 limit =
        neg ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; i < s.size(); ++i) {
        const ushort c = s.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
        acc = acc * 10 + (c - '0');
        if (acc > limit)
            return false;
    }
    // The negation is done unsigned because the magnitude of the lowest qint64 is one more than a
    // positive qint64 can hold.
    value = neg ? static_cast<qint64>(0 - acc) : static_cast<qint64>(acc);
    return true;
}

bool TryStrToInt(const QString& s, qint32& value)
{
    qint64 v;
    // The parse comes first in the condition, as v has no value to test until it succeeds.
    if (!TryStrToInt64(s, v) || v < std::numeric_limits<qint32>::min() ||
        v > std::numeric_limits<qint32>::max())
        return false;
    value = static_cast<qint32>(v);
    return true;
}

qint32 StrToInt(const QString& s)
{
    qint32 v;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

qint64 StrToInt64(const QString& s)
{
    qint64 v;
    if (!TryStrToInt64(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

// The default also stands in for a number outside 32 bits, such as "3000000000".
qint32 StrToIntDef(const QString& s, qint32 def)
{
    qint32 v;
    return TryStrToInt(s, v) ? v : def;
}

// Checks the whole text against the grammar before converting, so "5." and ".5" pass while ".",
// "1e" and "1 2" fail. The value is left untouched on failure.
bool TryStrToFloat(const QString& s, long double& value)
{
    const QString t = Trim(s);
    // sign? digits* ["." digits*] [("e"|"E") sign? digits+], at least one digit in the mantissa
    int i = 0;
    const int n = t.size();
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    int mantissaDigits = 0;
    // isDigit also accepts digits of other scripts, so the limit of 128 keeps this to 0-9.
    while (i < n && t.at(i).isDigit() && t.at(i).unicode() < 128) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9') {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            ++i;
        int expDigits = 0;
        while (i < n && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    // from_chars, unlike strtold, ignores the C locale's decimal separator.
    QByteArray bytes = t.toLatin1();
    const char* begin = bytes.constData();
    // from_chars accepts a leading minus but not a plus.
    if (*begin == '+')
        ++begin;
    long double v = 0;
    const auto res = std::from_chars(begin, bytes.constData() + bytes.size(), v, std::chars_format::general);
    // Refuses a number too large for long double, such as "1e99999", and a conversion that stops
    // before the end.
    if (res.ec != std::errc() || res.ptr != bytes.constData() + bytes.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool TryStrToFloat(const QString& s, double& value)
{
    long double v;
    // The range is tested before narrowing, since a long double may hold values that a double
    // cannot.
    if (!TryStrToFloat(s, v) || std::fabs(v) > std::numeric_limits<double>::max())
        return false;
    value = static_cast<double>(v);
    return true;
}

long double StrToFloat(const QString& s)
{
    long double v;
    if (!TryStrToFloat(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

long double StrToFloatDef(const QString& s, long double def)
{
    long double v;
    return TryStrToFloat(s, v) ? v : def;
}

QString FloatToStr(long double value)
{
    return FloatToStrGeneral(value, 15, 0);
}

QString BoolToStr(bool value, bool useTexts)
{
    if (useTexts)
        return value ? QStringLiteral("True") : QStringLiteral("False");
    // The numeric form of true is "-1", which TryStrToBool reads back as true because it is not
    // zero.
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const QString& s, bool& value)
{
    long double number;
    // Numbers are tried first, so "0.0" is false and "2" is true.
    if (TryStrToFloat(s, number)) {
        value = number != 0;
        return true;
    }
    if (SameText(s, QStringLiteral("True")) || SameText(s, QStringLiteral("False"))) {
        value = SameText(s, QStringLiteral("True"));
        return true;
    }
    return false;
}

bool StrToBool(const QString& s)
{
    bool value;
    if (!TryStrToBool(s, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    return value;
}

QString ShownText(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString shown = text;
    // Pairs are replaced before single CRs; the other way round, CR LF would turn into two line
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}
