/*
 * Checks the conversions between values and their XML text: floats, dates with times, booleans,
 * integers and the answer types T3S and T4S. Tables of single cases fix the exact texts and the
 * error messages. Where the conversion has a shorter way for common input, thousands of
 * pseudo-random values are also compared with a slower general calculation, using fixed seeds.
 * Other tests write a value, read it back and write it again, or repeat a conversion under a
 * locale with a decimal comma.
 */
#include "sxdatetime.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "xmlvalues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{

// Joins class name and message, so one comparison checks both. The result is empty when nothing
// was thrown.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return QString();
}

} // namespace

TEST(XmlValues, FloatsAreWrittenInTheSixDigitForm)
{
    // Texts keep 6 significant digits, without trailing zeros and without a zero before the point.
    // The exponent form is used below 0.01 in magnitude and from 1E8 up, and the choice is made
    // after rounding: 99999999 rounds to 100000000 and so becomes "1E8". Negative zero loses its
    // sign.
    const struct {
        long double value;
        const char* text;
    } rows[] = {
        {450, "450"},
        {3.25L, "3.25"},
        {3.25f, "3.25"}, // a single widened keeps 6 digits
        {0.85L, ".85"},
        {0.85f, ".85"},
        {0, "0"},
        {-0.0L, "0"},
        {0.001L, "1E-3"},
        {0.01L, ".01"},
        {0.0123456789L, ".0123457"},
        {0.00999999L, "9.99999E-3"},
        {0.0099999996L, ".01"}, // decided after rounding to 6 digits
        {-0.5L, "-.5"},
        {-0.001L, "-1E-3"}, // below 0.01 is a magnitude
        {-5, "-5"},
        {1.5e-7L, "1.5E-7"},
        {1e-300L, "1E-300"},
        {123.4565L, "123.457"}, // halves away from zero
        {2.5L, "2.5"},
        {1234567, "1234570"},
        {12345678, "12345700"},
        {99999999, "1E8"},
        {123456789, "1.23457E8"},
        {2147483647, "2.14748E9"},
        {-123456789, "-1.23457E8"},
        {100, "100"},
        {1.0L / 3, ".333333"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(XmlFloatToText(r.value), r.text) << r.text;
    // XML text has no form for these values, so writing them raises an error instead of giving a
    // word the reader would refuse.
    EXPECT_THROW(XmlFloatToText(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(XmlFloatToText(std::numeric_limits<double>::infinity()), EInvalidOp);
}

TEST(XmlValues, FloatTextsAreReadAsDecimalsOnly)
{
    // A comma is accepted as the decimal sign, also before an exponent, and blanks around the
    // number are ignored.
    const struct {
        const char* text;
        double value;
    } rows[] = {
        {".85", 0.85},
        {"0.85", 0.85},
        {"3,25", 3.25},
        {"1E-3", 0.001},
        {"1e-3", 0.001},
        {"-.5", -0.5},
        {"450", 450},
        {" 42 ", 42},
        {"+7", 7},
        {"1.23457E8", 123457000},
        {"1,5E3", 1500},
        {"0", 0},
        {"2.14748E9", 2.14748e9},
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(static_cast<double>(XmlTextToFloat(r.text)), r.value) << r.text;
    // Words such as "nan" and hexadecimal forms are refused although C library conversions take
    // them. "1E400" is refused too, even where a long double could hold it, and so is a text with
    // both comma and point.
    for (const char* bad : {"", " ", "abc", "nan", "NaN", "inf", "-inf", "infinity", "0x10", "1,234.5",
                            "1E5000", "1E400", "1.5.2", "E3", "12abc", "--1", "1e"})
        EXPECT_EQ(ErrorOf([&] { XmlTextToFloat(bad); }), "EConvertError: Cannot convert value to float")
            << bad;
}

// Plain decimals take a shorter way than other texts; both must give the same long double.
TEST(XmlValues, PlainDecimalsReadAsTheGeneralConversion)
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937_64 random(2024);
    const auto check = [](const std::string& text) {
        long double general = 0;
        ASSERT_TRUE(TryStrToFloat(QString::fromStdString(text), general)) << text;
        const long double plain = XmlTextToFloat(QString::fromStdString(text));
        // Comparing bytes also tells -0 from 0, which == does not. Only 10 bytes are compared
        // because the x87 long double has 80 bits; the rest of its storage is padding with no
        // defined content.
        EXPECT_EQ(std::memcmp(&plain, &general, 10), 0) << text;
    };
    // These texts include a missing digit before or after the point, 28 decimals, and
    // 18446744073709551615, the largest unsigned 64-bit integer.
    for (const char* text :
         {"0", "-0", "0.1", ".1", "5.", "-.5", "9999999999999999999", "18446744073709551615",
          "0.0000000000000000000000000001", "1234567890.123456789", "0.3", "2.675"})
        check(text);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int digits = 1 + int(random() % 22);
        // The point may come before any digit. When this equals the number of digits, the loop
        // never reaches it and the text is a whole number.
        const int point = int(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += char('0' + random() % 10);
        }
        check(text);
    }
}

// The six-digit form built from the formatter's exponent form, as the writer did before it took a
// shorter way for values clear of a half in their seventh digit.
QString SixDigitReference(long double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // Formats the magnitude and adds the sign later. The digits before "E", without their point,
    // are the significant digits, and the number after it is the decimal exponent of the first
    // one.
    const QString s = FloatToStrF(std::fabs(value), TFloatFormat::ffExponent, 6, 0);
    const int e = int(s.indexOf(QLatin1Char('E')));
    QString digits = s.left(e);
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const int exp = s.mid(e + 1).toInt();
    QString r = value < 0 ? QStringLiteral("-") : QString();
    // 123456789 has digits 123457 and exponent 8, which gives "1.23457E8". A single digit gets no
    // point, as in "1E-3".
    if (exp < -2 || exp >= 8)
        return r + digits.at(0) + (digits.size() > 1 ? QLatin1Char('.') + digits.mid(1) : QString()) +
               QLatin1Char('E') + QString::number(exp);
    // Only exponents -1 and -2 get here. 0.85 needs no zero after the point, and 0.0123 needs one,
    // giving ".0123".
    if (exp < 0)
        return r + QLatin1Char('.') + QString(-exp - 1, QLatin1Char('0')) + digits;
    // The digits end before the decimal point does, so zeros fill the gap: 1234567 has digits
    // 123457 and exponent 6, and one zero makes it 1234570.
    if (digits.size() <= exp + 1)
        return r + digits + QString(exp + 1 - digits.size(), QLatin1Char('0'));
    // Exponent 2 puts three digits before the point, so 123457 becomes "123.457".
    return r + digits.left(exp + 1) + QLatin1Char('.') + digits.mid(exp + 1);
}

TEST(XmlValues, FloatsAreWrittenAsTheFormattersSixDigits)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    // Many of these lie at or near a half in the seventh digit, or carry into a new decade when
    // rounded, which is where a shorter way could go wrong.
    for (long double v :
         {1.0L, 9.999995L, 999999.5L, 0.0999995L, 123456.5L, 1234565.0L, 99999950.0L, 1e-20L,
          9.99999999999e19L, 1e20L, 2.5e-3L, 0.01L, 100000000.0L, 0.125L, 3.0099999904632568L})
        for (long double s : {v, -v})
            EXPECT_EQ(XmlFloatToText(s), SixDigitReference(s)) << double(s);
    for (int i = 0; i < 20000; ++i) {
        // Gives exponents from -22 to 21, so both the plain and the exponent form occur.
        const int decade = int(random() % 44) - 22;
        const long double v = (1 + 9 * unit(random)) * std::pow(10.0L, decade);
        // Values of meters: singles, and texts of six digits read back.
        for (long double s :
             {v, static_cast<long double>(static_cast<float>(v)), XmlTextToFloat(SixDigitReference(v))})
            EXPECT_EQ(XmlFloatToText(s), SixDigitReference(s)) << double(s);
    }
}

TEST(XmlValues, DateTimesAreWrittenAsTheirFormat)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 5000; ++i) {
        // The first part is a day number in steps of a hundredth, so it can bring a time of day
        // itself. Every third value has no further time added, and some of those are whole days,
        // which are written as a date only.
        const TDateTime t =
            double(random() % 3000000) / 100 + (i % 3 == 0 ? 0.0 : double(random() % 86400000) / 86400000);
        const TDecodedDateTime d = DecodeDateTime(t);
        const QString expected = d.Hour == 0 && d.Minute == 0 && d.Second == 0 && d.MSec == 0
                                     ? Format(QStringLiteral("%.4d-%.2d-%.2d"), {d.Year, d.Month, d.Day})
                                     : Format(QStringLiteral("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ"),
                                              {d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.MSec});
        EXPECT_EQ(XmlDateTimeToText(t), expected) << t;
    }
}

TEST(XmlValues, FloatTextsIgnoreTheMachineLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text setlocale returns may be overwritten by the next call, so it is copied before the
    // locale is changed.
    const std::string saved = old ? old : "C";
    // A failed call leaves the locale as it was, so skipping here needs no restoring.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    EXPECT_EQ(XmlFloatToText(3.25L), "3.25");
    EXPECT_DOUBLE_EQ(static_cast<double>(XmlTextToFloat("3.25")), 3.25);
    // The locale belongs to the whole process; without this the tests that follow would run with a
    // decimal comma.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(XmlValues, WrittenFloatsReadBackToTheirSixDigits)
{
    for (long double v : {0.85L, 3.256L, -0.000123456L, 987654321.0L, 1e-9L, 455.4L, 12345.678L}) {
        const QString t = XmlFloatToText(v);
        // The value may lose digits on its first writing, but the text must then stay the same.
        EXPECT_EQ(XmlFloatToText(XmlTextToFloat(t)), t);
        // Rounding to 6 digits moves a value by at most half a unit in the sixth digit. Relative
        // to a leading digit of 1 that is 5e-6.
        EXPECT_NEAR(static_cast<double>(XmlTextToFloat(t) / v), 1.0, 5e-6) << t.toStdString();
    }
}

TEST(XmlValues, DateTimes)
{
    const TDateTime day = EncodeDate(2008, 3, 5);
    // A time of exactly midnight is left out, while a single millisecond brings back the full
    // form. Years are padded to four digits.
    const struct {
        TDateTime value;
        const char* text;
    } rows[] = {
        {day, "2008-03-05"},
        {day + EncodeTime(7, 30, 0, 0), "2008-03-05T07:30:00.000Z"},
        {day + EncodeTime(23, 59, 59, 123), "2008-03-05T23:59:59.123Z"},
        {day + EncodeTime(0, 0, 0, 1), "2008-03-05T00:00:00.001Z"},
        {day + 0.99999999999, "2008-03-06"}, // rounds to the next midnight, carrying into the date
        {EncodeDate(3000, 1, 1), "3000-01-01"},
        {EncodeDate(1899, 12, 30), "1899-12-30"},
        {EncodeDateTime(5, 6, 7, 1, 2, 3, 4), "0005-06-07T01:02:03.004Z"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(XmlDateTimeToText(r.value), r.text);
        // Compared in milliseconds, because a TDateTime is a floating number of days and may
        // differ in its last bits.
        EXPECT_EQ(DateTimeToMSecs(XmlTextToDateTime(r.text)), DateTimeToMSecs(r.value)) << r.text;
    }
}

TEST(XmlValues, DateTimeTextsAreReadByPosition)
{
    const TDateTime day = EncodeDate(2008, 3, 5);
    // The reader takes each part from fixed character positions. A text too short for the time, or
    // seconds and milliseconds that are not numbers, count as zero rather than as errors, and an
    // offset such as "+01:00" does not shift the time.
    const struct {
        const char* text;
        TDateTime value;
    } rows[] = {
        {"2008-03-05T07:30", day},                                   // 16 characters: midnight
        {"2008-03-05T07:30:", day + EncodeTime(7, 30, 0, 0)},        // 17: the time counts
        {"2008-03-05T07:30:xx.yyyZ", day + EncodeTime(7, 30, 0, 0)}, // seconds, ms not numbers
        {"2008-03-05T07:30:15", day + EncodeTime(7, 30, 15, 0)},
        {"2008-03-05T07:30:15.5Z", day + EncodeTime(7, 30, 15, 0)},          // "5Z" is not a number
        {"2008-03-05 07:30:15.250+01:00", day + EncodeTime(7, 30, 15, 250)}, // separators not tested
        {"2008/03/05", day},
        {"2008-03-05Z", day},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DateTimeToMSecs(XmlTextToDateTime(r.text)), DateTimeToMSecs(r.value)) << r.text;
    // Date parts must be numbers and form a real day, so 30 February is refused. Unlike the
    // seconds, an hour that is not a number raises, and so does any time part that is out of
    // range.
    for (const char* bad :
         {"", "2008", "2008-03", "20x8-03-05", "2008-13-05", "2008-02-30", "2008-03-05Txx:30:00.000Z",
          "2008-03-05T25:00:00.000Z", "2008-03-05T07:60:00.000Z", "2008-03-05T07:30:61.000Z"})
        EXPECT_THROW(XmlTextToDateTime(bad), EConvertError) << bad;
    EXPECT_EQ(ErrorOf([] { XmlTextToDateTime("20x8-03-05"); }),
              "EConvertError: '20x8' is not a valid integer value");
}

TEST(XmlValues, Booleans)
{
    EXPECT_EQ(XmlBoolToText(true), "true");
    EXPECT_EQ(XmlBoolToText(false), "false");
    // The first character decides, in either case: "10" counts as true and "nonsense" as false.
    for (const char* t : {"true", "True", "T", "t", "1", "yes", "Y", "10"})
        EXPECT_TRUE(XmlTextToBool(t)) << t;
    for (const char* t : {"false", "F", "f", "0", "no", "N", "nonsense"})
        EXPECT_FALSE(XmlTextToBool(t)) << t;
    // A leading blank is not skipped, so " true" fails on its first character, as an empty text
    // fails for having none.
    for (const char* t : {"", " true", "x", "-1", "2"})
        EXPECT_EQ(ErrorOf([&] { XmlTextToBool(t); }), "EConvertError: Cannot convert value to bool") << t;
}

TEST(XmlValues, Integers)
{
    EXPECT_EQ(XmlIntegerToText(-42), "-42");
    EXPECT_EQ(XmlIntegerToText(2147483647), "2147483647");
    EXPECT_EQ(XmlTextToInteger("-42"), -42);
    EXPECT_EQ(XmlTextToInteger(" 7"), 7);
    // Hexadecimal forms are refused, and 2147483648 is one more than a 32-bit integer holds. A
    // leading blank, as in the line above, is accepted.
    for (const char* bad : {"", "1.5", "0x10", "$10", "2147483648", "abc"})
        EXPECT_THROW(XmlTextToInteger(bad), EConvertError) << bad;
}

TEST(XmlValues, StateAnswers)
{
    const struct {
        int value;
        const char* text;
    } rows[] = {{0, "Not Sure"}, {1, "Yes"}, {2, "No"}};
    // Both types share these three answers and their numbers, so each row is checked for both.
    for (const auto& r : rows) {
        EXPECT_EQ(XmlT3SToText(static_cast<T3S>(r.value)), r.text);
        EXPECT_EQ(XmlTextToT3S(r.text), r.value);
        EXPECT_EQ(XmlT4SToText(static_cast<T4S>(r.value)), r.text);
        EXPECT_EQ(XmlTextToT4S(r.text), r.value);
    }
    EXPECT_EQ(XmlT4SToText(T4SVarious), "Various");
    EXPECT_EQ(XmlTextToT4S("Various"), T4SVarious);
    // Answers are matched exactly, including case and blanks. "Various" belongs to T4S only, so
    // the T3S reader refuses it.
    for (const char* bad : {"yes", "not sure", "", "Various", " Yes"})
        EXPECT_EQ(ErrorOf([&] { XmlTextToT3S(bad); }), "Exception: Error in T3S value") << bad;
    EXPECT_EQ(ErrorOf([] { XmlTextToT4S("yes"); }), "Exception: Error in T4S value");
    // The writer checks its range too: 3 lies outside the three answers of T3S and raises instead
    // of giving a text that can't be read back.
    EXPECT_EQ(ErrorOf([] { XmlT3SToText(static_cast<T3S>(3)); }), "Exception: Error in T3S value");
}
