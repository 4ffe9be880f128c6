/*
 * Pins down date values as a count of days with the time as a fraction: encoding, decoding, month
 * steps, weekdays and conversion to milliseconds and QDate. Several tests encode a date, pass it
 * through one function and compare the decoded parts. The recurring concern is that most times of
 * day have no exact binary fraction, so times are compared after rounding to whole milliseconds.
 */
#include "sxdatetime.h"
#include "sxexceptions.h"

#include <QDate>

#include <cmath>
#include <gtest/gtest.h>

TEST(DateTime, EncodeKnownDates)
{
    // Day 0 is 30 December 1899; earlier dates are negative.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2008, 5, 5), 39573.0);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
    EXPECT_EQ(EncodeDate(3000, 1, 1), 401769.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
}

TEST(DateTime, EncodeRefusesImpossibleValues)
{
    // 1900 is divisible by 100 but not by 400, so it has no 29 February. The last two entries lie
    // just outside the years 1 to 9999.
    const int bad[][3] = {{2007, 2, 29}, {1900, 2, 29}, {2008, 13, 1}, {2008, 0, 1}, {2008, 4, 31}, {0, 1, 1}, {10000, 1, 1}};
    for (auto& b : bad)
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError) << b[0] << "-" << b[1] << "-" << b[2];
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    try {
        EncodeDate(2007, 2, 29);
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), "EConvertError");
        EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
}

TEST(DateTime, DecodeRoundsWholeValueToTheMillisecond)
{
    // 0.4 ms before midnight rounds up to midnight, and the carry has to reach the date: 5 May
    // becomes 6 May at 00:00.
    const TDateTime justBeforeMidnight = EncodeDate(2008, 5, 5) + (86399999.6 / 86400000.0);
    const TDecodedDateTime d = DecodeDateTime(justBeforeMidnight);
    EXPECT_EQ(d.Year, 2008);
    EXPECT_EQ(d.Month, 5);
    EXPECT_EQ(d.Day, 6);
    EXPECT_EQ(d.Hour, 0);
    EXPECT_EQ(d.Minute, 0);
    EXPECT_EQ(d.MSec, 0);

    const TDecodedDateTime e = DecodeDateTime(EncodeDateTime(2026, 12, 19, 13, 45, 7, 123));
    EXPECT_EQ(e.Hour, 13);
    EXPECT_EQ(e.Minute, 45);
    EXPECT_EQ(e.Second, 7);
    EXPECT_EQ(e.MSec, 123);
    // A negative value's time is its fraction taken as an absolute value.
    const TDecodedDateTime n = DecodeDateTime(-1.25);
    // -1.25 is day -1, 29 December, with 0.25 of a day counted forwards: 06:00.
    EXPECT_EQ(n.Year, 1899);
    EXPECT_EQ(n.Month, 12);
    EXPECT_EQ(n.Day, 29);
    EXPECT_EQ(n.Hour, 6);
}

TEST(DateTime, RoundTripEveryDayOf400Years)
{
    // Whole days are exact in a double, so adding 1 over and over gathers no error and equality
    // holds.
    for (TDateTime v = EncodeDate(1800, 1, 1); v < EncodeDate(2200, 1, 1); v += 1) {
        int y, m, d;
        DecodeDate(v, y, m, d);
        ASSERT_EQ(EncodeDate(y, m, d), v);
    }
}

TEST(DateTime, DayOfWeekIsSundayOne)
{
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 19)), 7); // a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 20)), 1);
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
    EXPECT_EQ(DayOfWeek(EncodeDate(2008, 5, 5)), 2);
}

TEST(DateTime, IncMonthClampsTheDay)
{
    struct Case {
        int y, m, d, by, ey, em, ed;
    } cases[] = {{2008, 1, 31, 1, 2008, 2, 29}, {2007, 1, 31, 1, 2007, 2, 28}, {2008, 3, 31, -1, 2008, 2, 29},
                 {2008, 12, 15, 1, 2009, 1, 15}, {2008, 1, 15, -13, 2006, 12, 15}, {2008, 2, 29, 12, 2009, 2, 28}};
    for (const Case& c : cases) {
        int y, m, d;
        DecodeDate(IncMonth(EncodeDate(c.y, c.m, c.d), c.by), y, m, d);
        // Packs each date into one number, such as 20080229, so a single check covers year, month
        // and day.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.ey * 10000 + c.em * 100 + c.ed) << c.y << "-" << c.m << "-" << c.d;
    }
    const TDateTime withTime = EncodeDate(2008, 1, 31) + EncodeTime(10, 30, 0, 0);
    EXPECT_EQ(TimeOfDayMSecs(IncMonth(withTime, 1)), HoursMinutesToMSecs(10, 30));
}

TEST(DateTime, ElevenAndTwentyThreeCompareEqualAsMilliseconds)
{
    int rawMismatches = 0;
    for (int year : {2008, 2026}) {
        for (TDateTime day = EncodeDate(year, 1, 1); day < EncodeDate(year + 1, 1, 1); day += 1) {
            for (int hour : {11, 23}) {
                const TDateTime t = day + EncodeTime(hour, 0, 0, 0);
                ASSERT_EQ(TimeOfDayMSecs(t), HoursMinutesToMSecs(hour));
                // Taking the day off a large value leaves a fraction with fewer correct bits than
                // EncodeTime gives, so the two can differ although both mean the same hour.
                if (t - std::trunc(t) != EncodeTime(hour, 0, 0, 0))
                    ++rawMismatches;
            }
        }
    }
    // Compared as raw fractions of a day, some of these dates would miss the bound.
    EXPECT_GT(rawMismatches, 0);
}

TEST(DateTime, MillisecondHelpersRoundTrip)
{
    const TDateTime t = EncodeDateTime(2008, 5, 5, 6, 30, 0, 0);
    EXPECT_EQ(MSecsToDateTime(DateTimeToMSecs(t)), t);
    // 0.0625 of a day is 90 minutes, or 5,400,000 ms.
    EXPECT_EQ(DurationMSecs(t, t + 0.0625), 90 * 60000);
    EXPECT_EQ(DayNumber(t), 39573);
    EXPECT_EQ(MSecsToDateTime(DateTimeToMSecs(-1.25)), -1.25);
    // In milliseconds the value runs evenly: day -1 plus six hours, -64,800,000, and not -1.25
    // times a day.
    EXPECT_EQ(DateTimeToMSecs(-1.25), -86400000 + 6 * 3600000);
}

TEST(DateTime, DatesOfThePickersDropTheTime)
{
    EXPECT_EQ(DateTimeToQDate(0), QDate(1899, 12, 30));
    EXPECT_EQ(DateTimeToQDate(EncodeDate(3000, 1, 1) + 0.75), QDate(3000, 1, 1));
    // The value is about 9 microseconds short of midnight, so rounding to the millisecond moves it
    // to 1 March.
    EXPECT_EQ(DateTimeToQDate(EncodeDate(2024, 2, 29) + 0.9999999999), QDate(2024, 3, 1)); // rounds first
    EXPECT_EQ(QDateToDateTime(QDate(1970, 5, 6)), EncodeDate(1970, 5, 6));
}
