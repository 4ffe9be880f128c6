/*
 * Converts values to and from the texts used in the record files' XML, with a pair of functions
 * for each kind of value. Floats and date-times have a quick route for the common forms and a
 * general route on library helpers for the rest. A quick route that cannot settle its input hands
 * it over unchanged, so both must agree wherever they overlap. Nothing is kept between calls apart
 * from constants, and input that cannot be converted is reported by an exception.
 */
#include "xmlvalues.h"

#include "sxexceptions.h"
#include "sxformat.h"
#include "sxstrings.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace
{

// Entry i is 10^i, up to 10^27. With a 64-bit significand each entry is exact, because 10^27 is
// 5^27 times a power of two and 5^27 is below 2^63; ShortDecimal relies on that.
constexpr std::array<long double, 28> PowersOfTen = [] {
    std::array<long double, 28> p{};
    long double v = 1;
    for (long double& e : p) {
        e = v;
        v *= 10;
    }
    return p;
}();

// The six digits of a magnitude whose seventh digit and beyond are clear of a half, where rounding
// the exact value and the formatter's rule agree; false for the rest.
bool SixDigitsDirectly(long double magnitude, QString& digits, int& exponent)
{
    // The limits keep the table index in range: the smallest magnitude has exponent -20, or -21 if
    // the logarithm comes out low, so shift is at most 26. Written as a negation so that NaN is
    // turned away too.
    if (!(magnitude >= 1e-20L && magnitude < 1e20L))
        return false;
    int e = int(std::floor(std::log10(magnitude)));
    long double scaled = 0;
    // log10 may land on the wrong side of a power of ten, so the exponent can be corrected once
    // and the scaling repeated. For 0.85, e is -1, shift is 6 and scaled is 850000.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int shift = 5 - e;
        scaled =
            shift >= 0 ? magnitude * PowersOfTen[size_t(shift)] : magnitude / PowersOfTen[size_t(-shift)];
        if (scaled < 100000)
            --e;
        else if (scaled >= 1000000)
            ++e;
        else
            break;
    }
    if (!(scaled >= 100000 && scaled < 1000000))
        return false;
    const long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;
    // Scaling can be off in the last bits, so a fraction this near a half might round either way;
    // the formatter decides those.
    if (std::fabs(fraction - 0.5L) < 1e-6L)
        return false;
    const qint64 six = qint64(whole) + (fraction > 0.5L ? 1 : 0);
    // 999999.7 rounds to 1000000, a seventh digit that would need a higher exponent, so this case
    // is left to the formatter as well.
    if (six >= 1000000)
        return false;
    digits = QString::number(six);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    exponent = e;
    return true;
}

// Significant digits (trailing zeros dropped) and the decimal exponent of the first digit, after
// rounding to 6 digits with the formatter's rule.
void SixDigits(long double magnitude, QString& digits, int& exponent)
{
    if (SixDigitsDirectly(magnitude, digits, exponent))
        return;
    // The formatter's text is taken apart again: 1.23450E+3 gives the digits 12345 and the
    // exponent 3. toInt accepts the plus sign.
    const QString s = FloatToStrF(magnitude, TFloatFormat::ffExponent, 6, 0); // "d.dddddE+x"
    const int e = s.indexOf(QLatin1Char('E'));
    digits = s.left(e);
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    exponent = s.mid(e + 1).toInt();
}

} // namespace

QString XmlFloatToText(long double value)
{
    if (!std::isfinite(value))
        throw EInvalidOp(SxMessages::InvalidOp);
    // Zero has no first significant digit to take an exponent from. Negative zero compares equal
    // and so loses its sign here.
    if (value == 0)
        return QStringLiteral("0");
    QString digits;
    int exp = 0;
    SixDigits(std::fabs(value), digits, exp);
    QString r = value < 0 ? QStringLiteral("-") : QString();
    // exp belongs to the rounded digits, so 0.0099999996 has become 1 with exponent -2 and is
    // written .01. 123456789 has exponent 8 and becomes 1.23457E8.
    if (exp < -2 || exp >= 8) {
        r += digits.at(0);
        if (digits.size() > 1)
            r += QLatin1Char('.') + digits.mid(1);
        return r + QLatin1Char('E') + QString::number(exp);
    }
    // 0.05 has the digit 5 and exponent -2, so one zero goes between the point and the digit.
    if (exp < 0)
        return r + QLatin1Char('.') + QString(-exp - 1, QLatin1Char('0')) + digits;
    const int intDigits = exp + 1;
    // Puts back dropped zeros that stand before the point: 1200 arrives as 12 with exponent 3 and
    // needs four integer digits. 1234.5 arrives as 12345 with exponent 3 and is split after the
    // fourth digit below.
    if (digits.size() <= intDigits)
        return r + digits + QString(intDigits - digits.size(), QLatin1Char('0'));
    return r + digits.left(intDigits) + QLatin1Char('.') + digits.mid(intDigits);
}

namespace
{
// Digits at text[from, from + count), all of them ASCII.
bool Digits(const QString& text, int from, int count, int& value)
{
    // The range must lie inside the text, so callers check the length first. value is changed even
    // when the result is false.
    value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}
// A decimal of at most 19 digits is an integer below 2^64 over a power of ten below 5^28, both exact
// in the 64-bit significand, so one division gives the correctly rounded value the general
// conversion gives.
std::optional<long double> ShortDecimal(const char* text, qsizetype n)
{
    // The exactness argument above needs a 64-bit significand; elsewhere the caller goes on to
    // from_chars.
    if constexpr (std::numeric_limits<long double>::digits != 64 ||
                  std::numeric_limits<long double>::radix != 2) {
        return std::nullopt;
    } else {
        const bool negative = text[0] == '-';
        quint64 mantissa = 0;
        int digits = 0, fraction = 0;
        bool point = false;
        for (qsizetype i = negative ? 1 : 0; i < n; ++i) {
            if (text[i] == '.') {
                point = true;
                continue;
            }
            // Leading zeros count as digits too. At most 19 digits keep mantissa below 10^19,
            // which fits in 64 bits, and keep fraction inside the table.
            if (++digits > 19)
                return std::nullopt;
            mantissa = mantissa * 10 + quint64(text[i] - '0');
            if (point)
                ++fraction;
        }
        // -12.5 gives mantissa 125 and fraction 1, hence 125 / 10, with the sign put on last.
        const long double v = static_cast<long double>(mantissa) / PowersOfTen[size_t(fraction)];
        return negative ? -v : v;
    }
}
} // namespace

long double XmlTextToFloat(const QString& text)
{
    // A plain decimal, the form the writer gives, goes to the conversion the general path ends in.
    constexpr qsizetype PlainLength = 32;
    const qsizetype n = text.size();
    if (n > 0 && n < PlainLength) {
        char plain[PlainLength];
        int digits = 0;
        bool point = false;
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c >= u'0' && c <= u'9')
                ++digits;
            else if (c == u'.' && !point)
                point = true;
            else if (!(c == u'-' && i == 0))
                break;
            plain[i] = char(c);
        }
        // The loop stops early at a comma, a blank, an exponent or a second point. Such a text,
        // and one without a digit such as a lone minus, takes the general route.
        if (i == n && digits > 0) {
            if (const std::optional<long double> exact = ShortDecimal(plain, n))
                return *exact;
            // Reached when ShortDecimal declines, for instance with 20 digits. plain has no
            // terminating zero; from_chars works from the end pointer, and res.ptr shows whether
            // it used the whole text.
            long double v = 0;
            const auto res = std::from_chars(plain, plain + n, v, std::chars_format::general);
            if (res.ec != std::errc() || res.ptr != plain + n || !std::isfinite(v) || std::fabs(v) > DBL_MAX)
                throw EConvertError(QStringLiteral("Cannot convert value to float"));
            return v;
        }
    }
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    long double v = 0;
    // A long double may hold values that a double cannot, so the range needs its own test after a
    // successful conversion.
    if (!TryStrToFloat(t, v) || std::fabs(v) > DBL_MAX)
        throw EConvertError(QStringLiteral("Cannot convert value to float"));
    return v;
}

QString XmlIntegerToText(qint64 value)
{
    return IntToStr(value);
}

qint32 XmlTextToInteger(const QString& text)
{
    return StrToInt(text);
}

namespace
{
// Fills count places from the right and moves out behind them: 7 with count 3 gives 007. value
// must not be negative or have more than count digits, as the higher ones would be lost; the range
// checks in XmlDateTimeToText see to that.
void AppendDigits(char*& out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    out += count;
}
} // namespace

QString XmlDateTimeToText(TDateTime value)
{
    const TDecodedDateTime d = DecodeDateTime(value);
    // The fields as zero-padded digits, as the formats below write them.
    if (d.Year >= 0 && d.Year <= 9999 && d.Month >= 0 && d.Month <= 99 && d.Day >= 0 && d.Day <= 99 &&
        d.Hour >= 0 && d.Hour <= 99 && d.Minute >= 0 && d.Minute <= 99 && d.Second >= 0 && d.Second <= 99 &&
        d.MSec >= 0 && d.MSec <= 999) {
        // Holds exactly the longer form: 10 characters of date, T, 12 of time and Z. There is no
        // terminator, so the length is passed to fromLatin1.
        char text[24];
        char* out = text;
        AppendDigits(out, d.Year, 4);
        *out++ = '-';
        AppendDigits(out, d.Month, 2);
        *out++ = '-';
        AppendDigits(out, d.Day, 2);
        // Midnight is left out because XmlTextToDateTime gives midnight for a bare date.
        if (!(d.Hour == 0 && d.Minute == 0 && d.Second == 0 && d.MSec == 0)) {
            *out++ = 'T';
            AppendDigits(out, d.Hour, 2);
            *out++ = ':';
            AppendDigits(out, d.Minute, 2);
            *out++ = ':';
            AppendDigits(out, d.Second, 2);
            *out++ = '.';
            AppendDigits(out, d.MSec, 3);
            *out++ = 'Z';
        }
        return QString::fromLatin1(text, out - text);
    }
    // Fields outside the fixed widths, such as a year above 9999, get the same two forms through
    // Format.
    if (d.Hour == 0 && d.Minute == 0 && d.Second == 0 && d.MSec == 0)
        return Format(QStringLiteral("%.4d-%.2d-%.2d"), {d.Year, d.Month, d.Day});
    return Format(QStringLiteral("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ"),
                  {d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.MSec});
}

namespace
{
// By position, as the header says.
TDateTime TextToDateTimeByPosition(const QString& text)
{
    // Copy counts from 1 and Digits from 0, so these positions are one above those in
    // XmlTextToDateTime. The characters between the fields are not looked at.
    const int year = StrToInt(Copy(text, 1, 4));
    const int month = StrToInt(Copy(text, 6, 2));
    const int day = StrToInt(Copy(text, 9, 2));
    int hour = 0, minute = 0, second = 0, msec = 0;
    // A 17-character text such as yyyy-mm-ddT04:05Z yields hour 4 and minute 5; second and
    // millisecond lie past its end and become 0.
    if (text.size() > 16) {
        hour = StrToInt(Copy(text, 12, 2));
        minute = StrToInt(Copy(text, 15, 2));
        second = StrToIntDef(Copy(text, 18, 2), 0);
        msec = StrToIntDef(Copy(text, 21, 3), 0);
    }
    return EncodeDateTime(year, month, day, hour, minute, second, msec);
}
} // namespace

TDateTime XmlTextToDateTime(const QString& text)
{
    // The two forms the writer gives, with every field in digits.
    const qsizetype n = text.size();
    int year, month, day, hour = 0, minute = 0, second = 0, msec = 0;
    // The length is tested first so that Digits stays inside the text. Letters in the
    // milliseconds, for example, send the whole text to TextToDateTimeByPosition, which reads it
    // afresh with its own defaults.
    if ((n == 10 || n == 24) && Digits(text, 0, 4, year) && Digits(text, 5, 2, month) &&
        Digits(text, 8, 2, day) &&
        (n == 10 || (Digits(text, 11, 2, hour) && Digits(text, 14, 2, minute) &&
                     Digits(text, 17, 2, second) && Digits(text, 20, 3, msec))))
        return EncodeDateTime(year, month, day, hour, minute, second, msec);
    return TextToDateTimeByPosition(text);
}

QString XmlBoolToText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool XmlTextToBool(const QString& text)
{
    // An empty text becomes the null character, which matches neither list and so reaches the
    // throw.
    const QChar c = text.isEmpty() ? QChar() : UpperCase(text.left(1)).at(0);
    if (c == QLatin1Char('1') || c == QLatin1Char('T') || c == QLatin1Char('Y'))
        return true;
    if (c == QLatin1Char('0') || c == QLatin1Char('F') || c == QLatin1Char('N'))
        return false;
    throw EConvertError(QStringLiteral("Cannot convert value to bool"));
}

namespace
{
// Writing and reading share these texts, so changing one would make files that hold the old
// wording unreadable.
const QString kNotSure = QStringLiteral("Not Sure");
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");
const QString kVarious = QStringLiteral("Various");
} // namespace

QString XmlT3SToText(T3S value)
{
    return T3SToText(value, kNotSure, kYes, kNo);
}
T3S XmlTextToT3S(const QString& text)
{
    // "Various" is not among the texts passed here, so a four-state answer of that kind cannot be
    // read as a three-state one.
    return TextToT3S(text, kNotSure, kYes, kNo);
}
QString XmlT4SToText(T4S value)
{
    return T4SToText(value, kNotSure, kYes, kNo, kVarious);
}
T4S XmlTextToT4S(const QString& text)
{
    return TextToT4S(text, kNotSure, kYes, kNo, kVarious);
}
