/*
 * Fixes the exact text and errors of the number and date formatting, along with the rounding and
 * checked arithmetic. Tables of format, value and expected text carry most of the cases, and a
 * failure prints the format at fault. Two rounding rules stand side by side: Round sends halves to
 * the even neighbour, while the text functions send them away from zero. The results must stay the
 * same whatever the C locale says.
 */
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmath.h"
#include "sxstrings.h"

#include <clocale>
#include <gtest/gtest.h>

TEST(Rounding, HalvesGoToEvenAndTruncGoesToZero)
{
    EXPECT_EQ(Round(2.5L), 2);
    EXPECT_EQ(Round(3.5L), 4);
    EXPECT_EQ(Round(10.5L), 10);
    EXPECT_EQ(Round(13.5L), 14);
    EXPECT_EQ(Round(-2.5L), -2);
    EXPECT_EQ(Round(2.6L), 3);
    EXPECT_EQ(Trunc(-2.7L), -2);
    EXPECT_EQ(Trunc(2.7L), 2);
    // 1e30 is far beyond a 64-bit integer, so this raises an error instead of giving a meaningless
    // number.
    EXPECT_THROW(Round(1e30L), EInvalidOp);
}

TEST(CheckedMath, RaiseTheNamedErrors)
{
    EXPECT_THROW(CheckedAdd(2147483647, 1), EIntOverflow);
    // 65536 times 65536 is 2 to the power 32, which wraps to 0 in 32 bits; unchecked, the overflow
    // would look like a valid result.
    EXPECT_THROW(CheckedMul(65536, 65536), EIntOverflow);
    EXPECT_THROW(CheckedDiv(1, 0), EDivByZero);
    EXPECT_THROW(CheckedFDiv(1, 0), EZeroDivide);
    // Zero divided by zero has no defined value and gets its own error, apart from a nonzero
    // number divided by zero.
    EXPECT_THROW(CheckedFDiv(0, 0), EInvalidOp);
    EXPECT_THROW(CheckedToInt32(1LL << 40), ERangeError);
    // The largest finite single is about 3.4e38, so -1e39 does not fit, while 3.4e38 below just
    // does.
    EXPECT_THROW(CheckedToSingle(-1e39L), EOverflow);
    EXPECT_EQ(CheckedToSingle(3.4e38L), 3.4e38f);
    EXPECT_EQ(CheckedAdd(2, 3), 5);
    try {
        CheckedAdd(2147483647, 1);
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), "EIntOverflow");
        EXPECT_EQ(e.Message(), "Integer overflow");
    }
}

// The value is a long double, and the suffix of the literal matters: 1.005 is first rounded to a
// double, slightly below the half, and gives 1.00, while 1.005L counts as a half and gives 1.01.
struct FormatCase {
    const char* format;
    long double value;
    const char* expected;
};

TEST(Format, FloatsRoundHalvesAwayFromZero)
{
    // With "g" the precision counts significant digits: 12345 needs five, so at four it turns to
    // 1.235E4. Small values stay plain down to 0.00001234 and use an exponent below that. A bare
    // "%f" gives two decimals, and a negative value that rounds to zero loses its minus sign.
    const FormatCase cases[] = {{"%.0f", 412.5L, "413"},
                                {"%.0f", 2.5L, "3"},
                                {"%.0f", -2.5L, "-3"},
                                {"%.1f", 0.25L, "0.3"},
                                {"%.2f", 1.005, "1.00"},
                                {"%.2f", 1.005L, "1.01"},
                                {"%.2f", 0.125L, "0.13"},
                                {"%1.4f", 3.14159265L, "3.1416"},
                                {"%.4f", 0.0L, "0.0000"},
                                {"%f", 1.0L, "1.00"},
                                {"%8.2f", 3.14159L, "    3.14"},
                                {"%-8.2f|", 3.14159L, "3.14    |"},
                                {"%.3f", -0.0004L, "0.000"},
                                {"%.4g", 0.000001234L, "1.234E-6"},
                                {"%.4g", 0.00001234L, "0.00001234"},
                                {"%.4g", 1234.5L, "1235"},
                                {"%.4g", 12345.0L, "1.235E4"},
                                {"%.4g", 0.5L, "0.5"},
                                {"%g", 0.1L, "0.1"},
                                {"%.6g", 0.85L, "0.85"},
                                {"%e", 1234.5L, "1.23450000000000E+003"},
                                {"%.3e", 0.001234L, "1.23E-003"},
                                {"%.2n", 1234567.891L, "1,234,567.89"},
                                // A lone "%" ending the format is a per-cent sign.
                                {"%.0f%", 45.4L, "45%"},
                                {"%.0f%", -4.5L, "-5%"}};
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(QString::fromLatin1(c.format), {c.value}), QString::fromLatin1(c.expected))
            << c.format;
}

TEST(Format, IntegersStringsAndErrors)
{
    EXPECT_EQ(Format("%d", {42}), "42");
    EXPECT_EQ(Format("%.4d-%.2d-%.2dT%.2d", {2008, 5, 7, 9}), "2008-05-07T09");
    // The precision of "%d" is a least number of digits and does not count the sign, so -7 becomes
    // -007.
    EXPECT_EQ(Format("%.3d", {-7}), "-007");
    EXPECT_EQ(Format("%5d|%-5d|", {12, 34}), "   12|34   |");
    EXPECT_EQ(Format("%s and %s", {"a", QString("b")}), "a and b");
    EXPECT_EQ(Format("%.2s", {"abc"}), "ab");
    EXPECT_EQ(Format("%x", {255}), "FF");
    EXPECT_EQ(Format("100%%", {}), "100%");
    EXPECT_EQ(Format("%.0d", {0}), "0");
    // A lone per-cent sign is accepted only at the very end of the format; here text follows it,
    // so it is read as a broken specifier.
    EXPECT_THROW(Format("%.0f% of", {1.5}), EConvertError);
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    // Arguments are not converted between kinds: a float for "%d" and an integer for "%f" both
    // throw.
    EXPECT_THROW(Format("%d", {1.5}), EConvertError);
    EXPECT_THROW(Format("%f", {1}), EConvertError);
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
}

TEST(Format, FormatFloatPictures)
{
    // A second section after the semicolon is for negative values and replaces the minus sign, so
    // -1.25 gives (1.3). A "#" place drops a zero that "0" would print: 2.0 gives "2" with "0.##",
    // and 0.5 gives ".5" with "#.##".
    const FormatCase cases[] = {{"0", 2.5L, "3"},
                                {"0.00", 1.005, "1.00"},
                                {"0.0", 0.25L, "0.3"},
                                {"#,##0", 1234567.0L, "1,234,567"},
                                {"0.##", 1.5L, "1.5"},
                                {"0.##", 2.0L, "2"},
                                {"#.##", 0.5L, ".5"},
                                {"000", 7.0L, "007"},
                                {"0.0", -1.25L, "-1.3"},
                                {"0.0;(0.0)", -1.25L, "(1.3)"},
                                {"0.00E+00", 1234.0L, "1.23E+03"},
                                {"0 'ml'", 250.0L, "250 ml"},
                                {"0.0", -0.01L, "0.0"}};
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.expected))
            << c.format;
}

TEST(Format, FloatToStrAndStrToFloat)
{
    EXPECT_EQ(FloatToStr(0.1L), "0.1");
    EXPECT_EQ(FloatToStr(1e20L), "1E20");
    EXPECT_EQ(FloatToStr(-1.5L), "-1.5");
    // The change to an exponent lies between 0.00001, written out, and 0.000001, written 1E-6.
    EXPECT_EQ(FloatToStr(0.000001L), "1E-6");
    EXPECT_EQ(FloatToStr(0.00001), "0.00001");
    EXPECT_EQ(FloatToStr(0.0001L), "0.0001");
    EXPECT_EQ(StrToFloat(" 1.5E3 "), 1500.0L);
    EXPECT_EQ(StrToFloat(".85"), 0.85L);
    EXPECT_EQ(StrToFloat("-5"), -5.0L);
    // Several of these, such as nan, inf and 0x10, are accepted by the C library's own parser, so
    // handing the text straight to it would not do.
    for (const char* bad : {"nan", "inf", "0x10", "1,5", "", "1e", "--1", "1.2.3", "e5"})
        EXPECT_THROW(StrToFloat(QString::fromLatin1(bad)), EConvertError) << bad;
    try {
        StrToFloat("abc");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
    }
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_THROW(StrToInt("12.5"), EConvertError);
    // The number has only digits but does not fit in 32 bits, and is refused rather than cut down.
    EXPECT_THROW(StrToInt("99999999999"), EConvertError);
}

TEST(Format, DecimalCommaLocaleChangesNothing)
{
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "nl_NL.UTF-8"};
    const char* set = nullptr;
    // setlocale gives null for a locale that is not installed, so the loop stops at the first one
    // that took effect.
    for (const char* l : locales)
        if ((set = std::setlocale(LC_ALL, l)))
            break;
    if (!set)
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(Format("%.2f", {3.14159L}), "3.14");
    EXPECT_EQ(FloatToStr(0.5L), "0.5");
    EXPECT_EQ(StrToFloat("2.5"), 2.5L);
    EXPECT_EQ(FormatDateTime("d mmmm yyyy", EncodeDate(2008, 5, 5)), "5 May 2008");
    // The locale belongs to the whole process, so it is set back for the later tests. The checks
    // above are EXPECT and not ASSERT, so a failing one still reaches this line.
    std::setlocale(LC_ALL, "C");
}

TEST(FormatDateTime, TheFormatLanguage)
{
    const TDateTime t = EncodeDateTime(2008, 5, 5, 14, 7, 9, 45);
    // "mm" means the month, except after an hour, where it means minutes: "dd/mm" gives 05/05 but
    // "hh:mm" gives 14:07. An am/pm or a/p mark turns the hour to the twelve-hour clock, so half
    // past midnight prints as 12:30 am.
    struct Case {
        const char* format;
        TDateTime value;
        const char* expected;
    } cases[] = {{"d mmmm yyyy", EncodeDate(2008, 5, 5), "5 May 2008"},
                 {"h:nn am/pm", EncodeTime(0, 30, 0, 0), "12:30 am"},
                 {"h:nn am/pm", EncodeTime(12, 5, 0, 0), "12:05 pm"},
                 {"hh:nn AM/PM", EncodeTime(23, 5, 0, 0), "11:05 PM"},
                 {"h:nn a/p", EncodeTime(13, 0, 0, 0), "1:00 p"},
                 {"dd/mm/yyyy hh:nn:ss.zzz", t, "05/05/2008 14:07:09.045"},
                 {"hh:mm", t, "14:07"},
                 {"ddd dddd mmm yy", t, "Mon Monday May 08"},
                 {"'Day' d", t, "Day 5"},
                 {"\"at\" h", t, "at 14"},
                 {"ddddd", t, "05/05/2008"},
                 {"c", t, "05/05/2008 14:07:09"},
                 {"m/d/yy", t, "5/5/08"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.expected))
            << c.format;
    // A value at exactly midnight prints without its time; the next line has a time and prints it,
    // without the 45 ms.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2008, 5, 5)), "05/05/2008");
    EXPECT_EQ(DateTimeToStr(t), "05/05/2008 14:07:09");
}
