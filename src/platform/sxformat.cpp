/*
 * Turns numbers, argument lists and date-times into text. Number output starts in ToDecimal, which
 * yields a digit string and an exponent; RoundDigitsTo shortens it and the layout functions place
 * point, sign and exponent, so rounding is done on decimal digits. Format parses its specifiers
 * and hands each argument to these helpers, while FormatFloat chooses a section and lets
 * ApplyPicture lay it out. Dates are decoded once and then written by FormatInto, which calls
 * itself for the formats kept in the shared FormatSettings.
 */
#include "sxformat.h"
#include "sxexceptions.h"
#include "sxstrings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A value as 0.d1d2d3... x 10^Exponent with up to 18 significant digits, as the original's
// extended-precision decimal conversion produced them.
struct TFloatDecimal {
    // Set for values below zero, not for negative zero.
    bool Negative = false;
    std::string Digits; // no leading zeros; empty for zero
    // Left as it was when rounding clears the digits, so test Digits for empty before using it.
    int Exponent = 0;
};

// Raises EInvalidOp for NaN and infinity, so callers that want a text for those must test first.
TFloatDecimal ToDecimal(long double value)
{
    TFloatDecimal r;
    if (!std::isfinite(value))
        throw EInvalidOp(SxMessages::InvalidOp);
    r.Negative = std::signbit(value) && value != 0;
    if (value == 0)
        return r;
    char buf[64];
    // One digit before the point and 17 after it make the 18 significant digits.
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    // buf = "d.ddddddddddddddddde[+-]xx"
    std::string s(buf);
    const auto e = s.find('e');
    std::string mant = s.substr(0, e);
    // The separator is removed by position. 1234.5 becomes the digits 12345 with exponent 4, that
    // is 0.12345 x 10^4; the added 1 in the next line accounts for the point moving before the
    // first digit.
    mant.erase(1, 1);
    r.Exponent = std::stoi(s.substr(e + 1)) + 1;
    while (!mant.empty() && mant.back() == '0')
        mant.pop_back();
    r.Digits = mant;
    return r;
}

// Keeps `count` digits, rounding half up on the digit string (count may be <= 0).
void RoundDigitsTo(TFloatDecimal& d, int count)
{
    if (d.Digits.empty())
        return;
    // The value is below a tenth of the last kept place, so it rounds to zero: 0.06 to no decimals
    // has count -1.
    if (count < 0) {
        d.Digits.clear();
        return;
    }
    if (static_cast<int>(d.Digits.size()) <= count)
        return;
    // With count 0 the first digit alone decides: 0.6 to no decimals has digits 6 and exponent 0
    // and becomes 1 with exponent 1, while 0.4 becomes empty. The sign is kept apart, so halves
    // round away from zero.
    const bool up = d.Digits[count] >= '5';
    d.Digits.resize(count);
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.Digits[i] == '9') {
            d.Digits[i] = '0';
            --i;
        }
        // All kept digits were nines, or none were kept. 9.996 to three digits turns 999 into 000,
        // then 1000 with exponent 2, which is 10.
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            d.Exponent += 1;
        } else {
            d.Digits[i] += 1;
        }
    }
    // Trailing zeros are dropped again, so that an empty string stays the single form of zero and
    // FloatToStrGeneral prints no padding.
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
}

char DigitAt(const TFloatDecimal& d, int i) // i counts from 0 for the first significant digit
{
    // Positions outside the digits read as zero, on both sides. This supplies the zeros after the
    // point in 0.05 and the ones that fill up 1200.
    return (i >= 0 && i < static_cast<int>(d.Digits.size())) ? d.Digits[i] : '0';
}

// Integer and fraction digits of a value rounded to `decimals` places.
void FixedParts(long double value, int decimals, bool& negative, std::string& intPart, std::string& fracPart)
{
    TFloatDecimal d = ToDecimal(value);
    // The count of kept digits is the integer digits plus the decimals. For 1234.567 to two places
    // that is 4 + 2 = 6, giving 123457. Negative decimals round left of the point, so -1 turns
    // 1234 into 1230.
    RoundDigitsTo(d, d.Exponent + decimals);
    // A value that rounds to zero loses its sign: -0.004 to two places is 0.00.
    negative = d.Negative && !d.Digits.empty();
    intPart.clear();
    fracPart.clear();
    if (d.Exponent <= 0 || d.Digits.empty())
        intPart.assign(1, '0');
    else
        for (int i = 0; i < d.Exponent; ++i)
            intPart += DigitAt(d, i);
    // For 0.05 to two places the exponent is -1, so the positions read are -1 and 0, giving 0 and
    // 5.
    for (int i = 0; i < decimals; ++i)
        fracPart += d.Digits.empty() ? '0' : DigitAt(d, d.Exponent + i);
}

QString InsertThousands(const std::string& intPart)
{
    QString r;
    const int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        // Commas go where a multiple of three digits remains: 1234567 gets them before the 2 and
        // the 5. The input must be bare digits without a sign; an empty string stays empty.
        if (i > 0 && (n - i) % 3 == 0)
            r += QLatin1Char(',');
        r += QLatin1Char(intPart[i]);
    }
    return r;
}

QString FixedText(long double value, int decimals, bool thousands)
{
    bool neg;
    std::string ip, fp;
    FixedParts(value, decimals, neg, ip, fp);
    QString r = neg ? QStringLiteral("-") : QString();
    r += thousands ? InsertThousands(ip) : QString::fromLatin1(ip.c_str());
    if (decimals > 0)
        r += QLatin1Char('.') + QString::fromLatin1(fp.c_str());
    return r;
}

QString ExponentText(int exp, int minDigits, bool plusSign)
{
    // With plusSign set an exponent of zero is written with a plus, too.
    QString r = exp < 0 ? QStringLiteral("-") : (plusSign ? QStringLiteral("+") : QString());
    QString digits = QString::number(std::abs(exp));
    while (digits.size() < minDigits)
        digits.prepend(QLatin1Char('0'));
    return r + digits;
}

QString ScientificText(long double value, int precision, int expDigits)
{
    if (precision < 1)
        precision = 1;
    // ToDecimal delivers no more than 18 digits, so further places would be padding.
    if (precision > 18)
        precision = 18;
    TFloatDecimal d = ToDecimal(value);
    RoundDigitsTo(d, precision);
    QString r = d.Negative && !d.Digits.empty() ? QStringLiteral("-") : QString();
    r += QLatin1Char(DigitAt(d, 0));
    if (precision > 1) {
        r += QLatin1Char('.');
        for (int i = 1; i < precision; ++i)
            r += QLatin1Char(DigitAt(d, i));
    }
    // The stored form has its point before the first digit and the printed one after it, hence the
    // minus 1. With 15 digits and 4 exponent digits, 1234.5 gives 1.23450000000000E+0003.
    const int exp = d.Digits.empty() ? 0 : d.Exponent - 1;
    return r + QLatin1Char('E') + ExponentText(exp, expDigits, true);
}

[[noreturn]] void FormatError(const QString& format)
{
    // Quotes the whole format string, not just the specifier that failed.
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Both day tables start with Sunday to match the decoded DayOfWeek, where 1 is Sunday.
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

// Writes the shortest form at the given precision: plain notation where the size allows, otherwise
// scientific without a plus sign.
QString FloatToStrGeneral(long double value, int precision, int expDigits)
{
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    TFloatDecimal d = ToDecimal(value);
    RoundDigitsTo(d, precision);
    if (d.Digits.empty())
        return QStringLiteral("0");
    QString r = d.Negative ? QStringLiteral("-") : QString();
    // At precision 15, 1e14 has exponent 15 and is written out in full, while 1e15 becomes 1E15.
    // At the small end 0.00001234 has exponent -4 and stays plain, and 0.000001234 becomes
    // 1.234E-6.
    if (d.Exponent > precision || d.Exponent < -4) {
        r += QLatin1Char(d.Digits[0]);
        if (d.Digits.size() > 1)
            r += QLatin1Char('.') + QString::fromLatin1(d.Digits.c_str() + 1);
        return r + QLatin1Char('E') + ExponentText(d.Exponent - 1, expDigits, false);
    }
    if (d.Exponent <= 0) {
        r += QStringLiteral("0.");
        r += QString(-d.Exponent, QLatin1Char('0'));
        r += QString::fromLatin1(d.Digits.c_str());
        return r;
    }
    // Digits that were stripped as trailing zeros come back here through DigitAt: 1200 is stored
    // as 12 with exponent 4.
    for (int i = 0; i < d.Exponent; ++i)
        r += QLatin1Char(DigitAt(d, i));
    if (static_cast<int>(d.Digits.size()) > d.Exponent)
        r += QLatin1Char('.') + QString::fromLatin1(d.Digits.c_str() + d.Exponent);
    return r;
}

// The meaning of digits depends on the format: the least number of exponent digits for ffGeneral
// and ffExponent, the decimals for ffFixed and ffNumber, which ignore precision.
QString FloatToStrF(long double value, TFloatFormat format, int precision, int digits)
{
    switch (format) {
    case TFloatFormat::ffGeneral:
        return FloatToStrGeneral(value, precision, digits);
    case TFloatFormat::ffExponent:
        return ScientificText(value, precision, digits);
    case TFloatFormat::ffFixed:
        return FixedText(value, digits, false);
    case TFloatFormat::ffNumber:
        return FixedText(value, digits, true);
    }
    return QString();
}

QString DefaultRealText(long double value)
{
    // Special values are handled first because ScientificText would raise for them.
    if (std::isnan(value))
        return QStringLiteral(" NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral(" -INF") : QStringLiteral(" +INF");
    const QString text = ScientificText(value, 15, 4);
    // The leading space takes the place of the minus sign, so positive and negative numbers line
    // up.
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

// Reads specifiers of the form %[index:][-][width][.precision]type. The argument kind must fit the
// type letter, or EConvertError is raised; nothing is converted between integer, float and string.
// Arguments left over at the end are ignored.
QString Format(const QString& format, std::initializer_list<TVarRec> args)
{
    const TVarRec* argv = args.begin();
    const int argc = static_cast<int>(args.size());
    int next = 0;
    QString out;
    const int n = format.size();
    int i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        // "%%", and a lone "%" that ends the format ("%.0f%"), are a per-cent sign.
        if (i == n || format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Reads a number at i, or for an asterisk takes it from the next integer argument, which
        // is used up before the value to print. Returns false when there is no number, so that a
        // missing one can be told from zero.
        auto readNumber = [&](int& value) -> bool {
            if (i < n && format.at(i) == QLatin1Char('*')) {
                ++i;
                if (next >= argc || argv[next].GetKind() != TVarRec::Kind::Integer)
                    FormatError(format);
                value = static_cast<int>(argv[next++].AsInteger());
                return true;
            }
            bool any = false;
            value = 0;
            while (i < n && format.at(i).unicode() >= '0' && format.at(i).unicode() <= '9') {
                value = value * 10 + (format.at(i).unicode() - '0');
                ++i;
                any = true;
            }
            return any;
        };
        int num = 0;
        bool haveNum = readNumber(num);
        // The number read was an argument index, counted from 0. It moves next for good: in "%1:s
        // %s" the second specifier prints argument 2.
        if (haveNum && i < n && format.at(i) == QLatin1Char(':')) {
            next = num;
            ++i;
            haveNum = false;
        }
        bool left = false;
        if (i < n && format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        // Without a colon the first number was already the width; otherwise the width is still to
        // be read, after the optional minus sign.
        if (!haveNum)
            haveNum = readNumber(width);
        else
            width = num;
        // -1 means that no precision was given, which lets each type choose its default. A point
        // without a number counts as precision 0.
        int prec = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            if (!readNumber(prec))
                prec = 0;
        }
        if (i >= n)
            FormatError(format);
        const QChar type = format.at(i).toLower();
        ++i;
        if (next >= argc)
            FormatError(format);
        const TVarRec& a = argv[next++];
        QString piece;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (a.GetKind() != TVarRec::Kind::Integer)
                FormatError(format);
            qint64 v = a.AsInteger();
            // Negative values are shown as unsigned 32-bit numbers, so -1 prints 4294967295.
            if (type == QLatin1Char('u') && v < 0)
                v = static_cast<qint64>(static_cast<quint32>(v));
            // Negating after the cast to unsigned also gives the right magnitude for the smallest
            // qint64, whose negation would overflow as a signed number.
            QString digits = QString::number(v < 0 ? -static_cast<quint64>(v) : static_cast<quint64>(v));
            // Precision is a minimum count of digits and the sign comes on top: -5 with %.3d gives
            // -005.
            while (prec > 0 && digits.size() < prec)
                digits.prepend(QLatin1Char('0'));
            piece = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case 'x': {
            if (a.GetKind() != TVarRec::Kind::Integer)
                FormatError(format);
            piece = IntToHexText(a.AsInteger(), prec);
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n': {
            if (a.GetKind() != TVarRec::Kind::Float)
                FormatError(format);
            const long double v = a.AsFloat();
            // These are written here because ToDecimal raises for them. The break leaves just the
            // switch, so the width still applies.
            if (!std::isfinite(v)) {
                piece = std::isnan(v) ? QStringLiteral("NAN") : (v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
                break;
            }
            if (type == QLatin1Char('e'))
                piece = ScientificText(v, prec < 0 ? 15 : prec, 3);
            else if (type == QLatin1Char('f'))
                piece = FixedText(v, prec < 0 ? 2 : prec, false);
            else if (type == QLatin1Char('n'))
                piece = FixedText(v, prec < 0 ? 2 : prec, true);
            else
                piece = FloatToStrGeneral(v, prec < 0 ? 15 : (prec == 0 ? 1 : prec), 0);
            break;
        }
        case 's': {
            if (a.GetKind() != TVarRec::Kind::String)
                FormatError(format);
            piece = a.AsString();
            // For strings the precision is a maximum length.
            if (prec >= 0 && piece.size() > prec)
                piece.truncate(prec);
            break;
        }
        default:
            FormatError(format);
        }
        // Width pads and does not cut: a longer piece is kept whole.
        if (piece.size() < width)
            piece = left ? piece.leftJustified(width, QLatin1Char(' ')) : piece.rightJustified(width, QLatin1Char(' '));
        out += piece;
    }
    return out;
}

QString IntToHexText(qint64 value, int digits)
{
    QString r = QString::number(static_cast<quint64>(value), 16).toUpper();
    // Negative values that fit 32 bits are shown with 8 digits, so -1 is FFFFFFFF; smaller ones
    // keep all 16.
    if (value < 0 && value >= -0x80000000LL)
        r = QString::number(static_cast<quint32>(value), 16).toUpper();
    while (r.size() < digits)
        r.prepend(QLatin1Char('0'));
    return r;
}

// ---- FormatFloat ----

namespace {
struct TPicture {
    QString Text;
};

// Splits a picture at semicolons outside quotes. The quotes stay in the text because ApplyPicture
// needs them to recognise literals. The result has at least one section, even for an empty format.
QStringList SplitSections(const QString& format)
{
    QStringList sections;
    QString cur;
    // A null character means outside quotes; otherwise it holds the mark that closes the literal,
    // so the other kind of quote may stand inside it.
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

// Works in two passes: the first counts placeholders and finds the span they cover, the second
// copies the literals and puts the finished number where the span starts. Digits are taken without
// their sign; a minus appears only through withSign.
QString ApplyPicture(const QString& pic, long double value, bool withSign)
{
    // Analyse the picture.
    int intZeros = 0, intHashes = 0, fracZeros = 0, fracHashes = 0;
    bool seenPoint = false, thousands = false, sci = false, expPlus = false;
    int expDigits = 0;
    int firstDigitPos = -1, lastDigitPos = -1;
    QChar quote;
    int sciPos = -1;
    for (int i = 0; i < pic.size(); ++i) {
        const QChar c = pic.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // Once the exponent part is found, later characters no longer count as placeholders,
        // though quotes are still followed.
        if (sci)
            continue;
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (firstDigitPos < 0)
                firstDigitPos = i;
            lastDigitPos = i;
            if (seenPoint)
                ++(c == QLatin1Char('0') ? fracZeros : fracHashes);
            else
                (c == QLatin1Char('0') ? intZeros : intHashes)++;
        } else if (c == QLatin1Char('.')) {
            if (!seenPoint) {
                seenPoint = true;
                // A point can open the span, so a picture such as ".00" works as well.
                if (firstDigitPos < 0)
                    firstDigitPos = i;
                lastDigitPos = i;
            }
        } else if (c == QLatin1Char(',')) {
            // One comma anywhere outside quotes turns on grouping for the whole integer part.
            thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < pic.size() &&
                   (pic.at(i + 1) == QLatin1Char('+') || pic.at(i + 1) == QLatin1Char('-'))) {
            sci = true;
            sciPos = i;
            expPlus = pic.at(i + 1) == QLatin1Char('+');
            int j = i + 2;
            // The zeros after the sign set the least number of exponent digits.
            while (j < pic.size() && pic.at(j) == QLatin1Char('0')) {
                ++expDigits;
                ++j;
            }
        }
    }
    const int decimals = fracZeros + fracHashes;
    QString number;
    // A section without placeholders, such as a quoted word, leaves number empty and prints its
    // literals alone.
    if (firstDigitPos >= 0) {
        if (sci) {
            const int sig = std::max(1, intZeros + intHashes) + decimals;
            TFloatDecimal d = ToDecimal(value);
            RoundDigitsTo(d, sig);
            const int intDigits = std::max(1, intZeros + intHashes);
            // The exponent is lowered by the integer digits shown. With "0.00E+00", 1234.5 keeps
            // 123 and gives 1.23E+03; with "00.0E+0" it gives 12.3E+2.
            int exp = d.Digits.empty() ? 0 : d.Exponent - intDigits;
            QString ip, fp;
            for (int k = 0; k < intDigits; ++k)
                ip += QLatin1Char(DigitAt(d, k));
            for (int k = 0; k < decimals; ++k)
                fp += QLatin1Char(DigitAt(d, intDigits + k));
            // Zeros at the end are removed down to the count of 0 placeholders, as a # shows no
            // padding.
            while (fp.size() > fracZeros && fp.endsWith(QLatin1Char('0')))
                fp.chop(1);
            number = ip + (fp.isEmpty() ? QString() : QLatin1Char('.') + fp);
            number += pic.at(sciPos) + ExponentText(exp, std::max(1, expDigits), expPlus);
        } else {
            bool neg;
            std::string ip, fp;
            FixedParts(value, decimals, neg, ip, fp);
            // Without a 0 before the point the lone zero is dropped, so 0.5 with "#.##" gives .5.
            if (ip == "0" && intZeros == 0)
                ip.clear();
            // "000" turns 7 into 007. This comes before the grouping, so added zeros are grouped
            // too.
            while (static_cast<int>(ip.size()) < intZeros)
                ip.insert(ip.begin(), '0');
            QString fs = QString::fromLatin1(fp.c_str());
            // With "#,##0.##" the digits 50 of 1234.5 shrink to 5 and the text is 1,234.5.
            while (fs.size() > fracZeros && fs.endsWith(QLatin1Char('0')))
                fs.chop(1);
            number = thousands ? InsertThousands(ip) : QString::fromLatin1(ip.c_str());
            if (!fs.isEmpty())
                number += QLatin1Char('.') + fs;
        }
    }
    // Lay out: literals before the first digit placeholder, the number, literals after.
    QString out;
    // The minus goes before leading literals too: -5 with "$0.00" gives -$5.00.
    if (withSign)
        out += QLatin1Char('-');
    bool numberWritten = false;
    quote = QChar();
    for (int i = 0; i < pic.size(); ++i) {
        const QChar c = pic.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool inNumber = firstDigitPos >= 0 && i >= firstDigitPos &&
                              (i <= lastDigitPos || (sci && i >= sciPos && i <= sciPos + 1 + expDigits));
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') ||
                                 c == QLatin1Char(',');
        // The number is written at the first position of the span and the rest of the span is
        // skipped, including unquoted characters between placeholders. Quoted text inside it was
        // handled above and is still printed.
        if (inNumber || (placeholder && i > firstDigitPos && i < lastDigitPos)) {
            if (!numberWritten) {
                out += number;
                numberWritten = true;
            }
            continue;
        }
        if (c == QLatin1Char(','))
            continue;
        out += c;
    }
    if (!numberWritten)
        out += number;
    return out;
}
} // namespace

QString FormatFloat(const QString& format, long double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    if (format.isEmpty())
        return FloatToStr(value);
    const QStringList sections = SplitSections(format);
    QString section = sections.at(0);
    bool sign = value < 0;
    long double v = value;
    // A negative section gets the magnitude and no automatic minus, so "0;(0)" turns -5 into (5).
    // If it is missing or empty, the first section is used with a minus in front.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        sign = false;
        v = -value;
    }
    // A value that rounds to zero in the chosen picture takes the zero section when there is one.
    {
        bool neg;
        std::string ip, fp;
        int decimals = 0;
        bool point = false;
        for (QChar c : section) {
            if (c == QLatin1Char('.'))
                point = true;
            else if (point && (c == QLatin1Char('0') || c == QLatin1Char('#')))
                ++decimals;
        }
        FixedParts(value, decimals, neg, ip, fp);
        // The value counts as zero when all its rounded digits are 0. Clearing the sign then makes
        // -0.001 with "0.00" print 0.00 without a minus.
        const bool isZero = QString::fromLatin1((ip + fp).c_str()).count(QLatin1Char('0')) == int(ip.size() + fp.size());
        if (isZero) {
            sign = false;
            v = 0;
            if (sections.size() > 2 && !sections.at(2).isEmpty())
                section = sections.at(2);
        }
    }
    // ApplyPicture receives the magnitude; the sign travels in its last argument.
    if (sign)
        v = -v;
    return ApplyPicture(section, v, sign);
}

// ---- date and time formatting ----

TFormatSettings& FormatSettings()
{
    // Created at the first call and shared by the whole process. A change through the returned
    // reference affects all later date formatting.
    static TFormatSettings settings;
    return settings;
}

// The name lookups count from 1 and wrap at the end of the table, so month 13 is January again.
// The argument must be at least 1, or the index would be negative.
QString ShortMonthName(int month) { return QString::fromLatin1(kShortMonths[(month - 1) % 12]); }
QString LongMonthName(int month) { return QString::fromLatin1(kLongMonths[(month - 1) % 12]); }
QString ShortDayName(int dow) { return QString::fromLatin1(kShortDays[(dow - 1) % 7]); }
QString LongDayName(int dow) { return QString::fromLatin1(kLongDays[(dow - 1) % 7]); }

namespace {

// Compares ASCII letters without regard to case; what must be given in lower case, since just the
// text side is folded.
bool StartsWithCI(const QString& s, int i, const char* what)
{
    const int len = static_cast<int>(std::strlen(what));
    if (i + len > s.size())
        return false;
    for (int k = 0; k < len; ++k) {
        ushort c = s.at(i + k).unicode();
        if (c >= 'A' && c <= 'Z')
            c += 32;
        if (c != static_cast<ushort>(what[k]))
            return false;
    }
    return true;
}

// Whether an am/pm marker follows position i in the format (outside quotes).
bool TwelveHourAhead(const QString& f, int i)
{
    QChar quote;
    // The scan runs forward from i, so a marker standing before the hour does not change it.
    for (; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (StartsWithCI(f, i, "am/pm") || StartsWithCI(f, i, "a/p") || StartsWithCI(f, i, "ampm"))
            return true;
    }
    return false;
}

// Walks the format once and appends to out. Letters are read as runs whose length picks the form,
// quoted text is copied, and other characters stand for themselves except the two separators.
void FormatInto(QString& out, const QString& f, const TDecodedDateTime& d, int depth)
{
    // The stored formats may name themselves, for instance a short date format that contains "c".
    // The limit ends such a chain after two nested levels.
    if (depth > 2)
        return;
    const TFormatSettings& fs = FormatSettings();
    // Tells whether an "m" means minutes or the month. It is set by an hour and survives
    // separators, spaces and quoted text, so "yyyy-mm-dd hh:mm" prints the month first and minutes
    // later. Each nested call starts with it cleared.
    bool lastWasHour = false;
    int i = 0;
    const int n = f.size();
    // Steps over the run of c (either case) at i and gives its length.
    auto takeRun = [&](QChar c) {
        int k = 0;
        while (i + k < n && f.at(i + k).toLower() == c)
            ++k;
        i += k;
        return k;
    };
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    auto oneOrTwo = [&](int k, int v) { return k == 1 ? QString::number(v) : two(v); };
    while (i < n) {
        const QChar c = f.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            // An unclosed quote makes the rest of the format literal; i then ends past n and the
            // loop stops.
            while (j < n && f.at(j) != c)
                out += f.at(j++);
            i = j + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            if (StartsWithCI(f, i, "am/pm")) {
                const bool pm = d.Hour >= 12;
                // The two letters are taken from the format itself, so "AM/PM" prints capitals and
                // "am/pm" small letters. "ampm" below uses the texts from the settings instead.
                const QString src = f.mid(i + (pm ? 3 : 0), 2);
                out += src;
                i += 5;
            } else if (StartsWithCI(f, i, "a/p")) {
                const bool pm = d.Hour >= 12;
                out += f.at(i + (pm ? 2 : 0));
                i += 3;
            } else if (StartsWithCI(f, i, "ampm")) {
                out += d.Hour >= 12 ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            lastWasHour = false;
            continue;
        }
        switch (lc.unicode()) {
        case 'c':
            ++i;
            FormatInto(out, fs.ShortDateFormat, d, depth + 1);
            // At exactly midnight the time is left out, so a pure date prints without 00:00:00.
            if (d.Hour != 0 || d.Minute != 0 || d.Second != 0 || d.MSec != 0) {
                out += QLatin1Char(' ');
                FormatInto(out, fs.LongTimeFormat, d, depth + 1);
            }
            lastWasHour = false;
            break;
        case 'd': {
            const int k = takeRun(QLatin1Char('d'));
            if (k == 1)
                out += QString::number(d.Day);
            else if (k == 2)
                out += two(d.Day);
            else if (k == 3)
                out += ShortDayName(d.DayOfWeek);
            else if (k == 4)
                out += LongDayName(d.DayOfWeek);
            else if (k == 5)
                FormatInto(out, fs.ShortDateFormat, d, depth + 1);
            else
                FormatInto(out, fs.LongDateFormat, d, depth + 1);
            lastWasHour = false;
            break;
        }
        case 'm': {
            const int k = takeRun(QLatin1Char('m'));
            // Minutes need an hour before them: "mm:ss" on its own prints the month. "n" gives
            // minutes in any position.
            if (lastWasHour) {
                out += oneOrTwo(k, d.Minute);
            } else if (k == 1) {
                out += QString::number(d.Month);
            } else if (k == 2) {
                out += two(d.Month);
            } else if (k == 3) {
                out += ShortMonthName(d.Month);
            } else {
                out += LongMonthName(d.Month);
            }
            lastWasHour = false;
            break;
        }
        case 'y': {
            const int k = takeRun(QLatin1Char('y'));
            // One or two letters give 05 for 2005; three or more give four digits.
            if (k <= 2)
                out += two(d.Year % 100);
            else
                out += QString::number(d.Year).rightJustified(4, QLatin1Char('0'));
            lastWasHour = false;
            break;
        }
        case 'h': {
            const int k = takeRun(QLatin1Char('h'));
            int h = d.Hour;
            // takeRun has already moved i past the hour, so the search covers the rest of this
            // format. Hour 0 then becomes 12 and 13 becomes 1.
            if (TwelveHourAhead(f, i)) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += oneOrTwo(k, h);
            lastWasHour = true;
            break;
        }
        case 'n': {
            const int k = takeRun(QLatin1Char('n'));
            out += oneOrTwo(k, d.Minute);
            lastWasHour = false;
            break;
        }
        case 's': {
            const int k = takeRun(QLatin1Char('s'));
            out += oneOrTwo(k, d.Second);
            lastWasHour = false;
            break;
        }
        case 'z': {
            const int k = takeRun(QLatin1Char('z'));
            // The run length is a minimum, limited to 3: 7 ms prints as 7 with "z" and 007 with
            // "zzz", while 123 ms prints in full with either.
            out += QString::number(d.MSec).rightJustified(std::min(k, 3), QLatin1Char('0'));
            lastWasHour = false;
            break;
        }
        case 't': {
            const int k = takeRun(QLatin1Char('t'));
            FormatInto(out, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, d, depth + 1);
            lastWasHour = false;
            break;
        }
        case '/':
            out += fs.DateSeparator;
            ++i;
            break;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            break;
        default:
            out += c;
            ++i;
            // A stray letter ends the link between an hour and a following "m", but punctuation
            // and spaces keep it.
            if (c.isLetter())
                lastWasHour = false;
            break;
        }
    }
}
} // namespace

QString FormatDateTime(const QString& format, TDateTime value)
{
    // All fields come from this one decoding, so a time that rounds up to midnight also shows the
    // next date. Values that cannot be decoded raise EConvertError here.
    const TDecodedDateTime d = DecodeDateTime(value);
    QString out;
    FormatInto(out, format.isEmpty() ? QStringLiteral("c") : format, d, 0);
    return out;
}

// The three shortcuts read FormatSettings at each call, so a changed setting takes effect at once.
QString DateTimeToStr(TDateTime value) { return FormatDateTime(QStringLiteral("c"), value); }
QString DateToStr(TDateTime value) { return FormatDateTime(FormatSettings().ShortDateFormat, value); }
QString TimeToStr(TDateTime value) { return FormatDateTime(FormatSettings().LongTimeFormat, value); }
