/*
 * Pins the wording the date helpers give to time spans, days and ranges, and the bounds and
 * rounding they apply. The tests call plain functions on day counts, where 1.0 is one day and the
 * fraction is the time of day. They share no state, so their order does not matter.
 */
#include "dates.h"

#include <gtest/gtest.h>

namespace {
QString AllParts(TDateTime d) { return TimeSpanToWords(d, true, true, true, true, true, true, true); }
} // namespace

TEST(Dates, TimeSpanToWords)
{
    EXPECT_EQ(AllParts(2), "2 days");
    EXPECT_EQ(AllParts(400), "1 year, 1 month and 4 days");
    EXPECT_EQ(TimeSpanToWords(1.5 / 24, false, false, true, true, true, false, false), "1 hour and 30 minutes");
    // A unit that is switched off is dropped, not carried into the next one: 1.5 hours without the
    // hours gives 30 minutes, not 90.
    EXPECT_EQ(TimeSpanToWords(1.5 / 24, false, false, false, false, true, false, false), "30 minutes");
    EXPECT_EQ(AllParts(0), "");
    EXPECT_EQ(AllParts(1 + 1.0 / 24 + 1.0 / 1440 + 1.0 / 86400), "1 day, 1 hour, 1 minute and 1 second");
    // The span is 1.5 ms, which is rounded up to 2.
    EXPECT_EQ(AllParts(0.5 / 86400000 * 3), "2 milliseconds");
    EXPECT_EQ(TimeSpanToWords(2, false, false, false, true, true, true, true), "");
}

TEST(Dates, DateRangeToWords)
{
    const TDateTime may1 = EncodeDate(2008, 5, 1), may5 = EncodeDate(2008, 5, 5);
    EXPECT_EQ(DateRangeToWords(may1, may5, true, false, "mmmm", "yyyy"), "1st to the 5th of May");
    EXPECT_EQ(DateRangeToWords(EncodeDate(2008, 4, 30), EncodeDate(2008, 5, 2), false, false, "mmmm", "yyyy"),
              "30th April to the 2nd of May");
    EXPECT_EQ(DateToWords(may5, true, false, "mmmm", "yyyy"), "5th May");
    EXPECT_EQ(DateToWords(may5, true, true, "mmmm", "yyyy"), "5th May 2008");
    EXPECT_EQ(DateRangeToWords(may5, EncodeDate(2009, 5, 7), false, false, "mmmm", "yyyy"),
              "5th 2008 to the 7th 2009");
    EXPECT_EQ(DateRangeToWords(may1, may5, true, true, "mmmm", "yyyy"), "1st to the 5th of May 2008");
}

TEST(Dates, OrdinalSuffixes)
{
    const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                 {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                                 {22, "22nd"}, {23, "23rd"}, {111, "111th"}, {101, "101st"}};
    // The last two digits decide: 11 and 111 take "th", while 21 and 101 take "st".
    for (auto [n, text] : cases)
        EXPECT_EQ(DayWithOrdinalSuffix(n), QString::fromLatin1(text));
}

TEST(Dates, RangesAndValidity)
{
    // Both ends belong to an interval, so touching at 2 counts as an overlap.
    EXPECT_TRUE(IntervalsOverlap(1, 2, 2, 3));
    EXPECT_TRUE(IntervalsOverlap(1, 10, 3, 4));
    EXPECT_TRUE(IntervalsOverlap(3, 4, 1, 10));
    EXPECT_FALSE(IntervalsOverlap(1, 2, 2.5, 3));
    EXPECT_TRUE(IsInRange(1, 1, 1));
    EXPECT_FALSE(IsValidYear(99));
    EXPECT_TRUE(IsValidYear(9999));
    EXPECT_FALSE(IsValidHour(24));
    EXPECT_TRUE(IsValidSecond(59));
    EXPECT_FALSE(IsValidMonth(0));
    EXPECT_FALSE(IsValidDay(32));
}

TEST(Dates, HourRounding)
{
    // 23.75 hours rounds to 24 and does not wrap to 0.
    EXPECT_EQ(HourOfDayRounded(EncodeTime(23, 45, 0, 0)), 24);
    // Exact halves go to the even hour: 10.5 gives 10, 13.5 gives 14.
    EXPECT_EQ(HourOfDayRounded(EncodeTime(10, 30, 0, 0)), 10);
    EXPECT_EQ(HourOfDayRounded(EncodeTime(13, 30, 0, 0)), 14);
    EXPECT_EQ(HourOfDayRounded(-1.25), 6);
    EXPECT_EQ(HourNumber(2 + EncodeTime(10, 30, 0, 0)), 58);
    // 2 * 24 + 13.5 = 61.5, which rounds to the even 62.
    EXPECT_EQ(HourNumber(2 + EncodeTime(13, 30, 0, 0)), 62);
}
