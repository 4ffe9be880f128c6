/*
 * Checks PEF averages grouped by the time elapsed since waking, first for single curves and then
 * for a whole set of curves split by kind of day. The smallest tests cover the two helpers that
 * turn a waking and a later time into a period or a number of minutes. Single-curve tests push
 * items in through Feed. The set tests build days with AddDays or by hand, and those needing
 * statistics run them through Calculate, whose steps depend on each other in order. Expected
 * values are worked out by hand from a few round readings, so changing a reading or an offset
 * means recalculating them.
 */
#include "shiftdays.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

const TDateTime Day0 = EncodeDate(2021, 3, 1);

// A period is the elapsed time divided by two hours and rounded down: 1:59:59.999 is still period
// 0 and 2:00:00.000 is already period 1. The second waking has odd seconds and milliseconds, so
// waking plus two hours is not an exact fraction of a day, yet the boundary must still fall in
// period 1.
TEST(FromWaking, PeriodsAreWholeTwoHoursAfterWaking)
{
    struct Case {
        int h, n, s, ms;
        int period;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},  {1, 59, 0, 0, 0}, {1, 59, 59, 999, 0}, {2, 0, 0, 0, 1},
        {3, 59, 0, 0, 1}, {4, 0, 0, 0, 2},  {23, 59, 0, 0, 11},
    };
    for (TDateTime waking : {At(Day0, 7, 0), At(EncodeDate(2044, 2, 29), 22, 17, 3, 1)})
        for (const Case& c : cases)
            EXPECT_EQ(PeriodFromWaking(waking, waking + EncodeTime(c.h, c.n, c.s, c.ms)), c.period)
                << c.h << ":" << c.n << ":" << c.s << "." << c.ms;
    // From 07:00 to 09:00 the next day is 26 hours, which gives period 13. The number keeps
    // growing past 24 hours and does not wrap back to period 1.
    EXPECT_EQ(PeriodFromWaking(At(Day0, 7, 0), At(Day0 + 1, 9, 0)), 13);
}

TEST(FromWaking, MinutesToWorkRoundHalvesToEven)
{
    // The time is given in seconds and milliseconds so that it can sit exactly on half a minute or
    // one millisecond beside it.
    struct Case {
        int s, ms;
        int minutes;
    };
    // Exact halves go to the even minute: 30 s is 0.5 and gives 0, 90 s is 1.5 and gives 2, 150 s
    // is 2.5 and gives 2, 210 s is 3.5 and gives 4. One millisecond more than 30 s is past the
    // half and gives 1.
    const Case cases[] = {
        {30, 0, 0}, {30, 1, 1}, {90, 0, 2}, {150, 0, 2}, {149, 999, 2}, {210, 0, 4}, {29, 999, 0}, {0, 0, 0},
    };
    const TDateTime waking = At(Day0, 6, 0);
    for (const Case& c : cases) {
        // Dates count in days, so the milliseconds are divided by those in a day. The 1000.0 keeps
        // the sum in floating point, as an integer division would give 0.
        const TDateTime later = waking + (c.s * 1000.0 + c.ms) / MSecsPerDay;
        EXPECT_EQ(MinutesBetween(waking, later), c.minutes) << c.s << "." << c.ms;
        // With the arguments swapped the result is the same positive count, so callers cannot tell
        // from it which time came first.
        EXPECT_EQ(MinutesBetween(later, waking), c.minutes) << c.s << "." << c.ms;
    }
}

// Feeds the items to one curve as one day.
void Feed(TAveragePefByHourFromWakingReadOnly& curve, const TShiftDays& days)
{
    // The index of the pseudo day goes in with each item, and GetPeriodDays later gives it back as
    // the day of a reading. Finalise has to come after the last item, because means and areas need
    // the complete counts.
    const TPseudoDayListReadOnly& list = days.Days();
    for (int d = 0; d < list.GetCount(); ++d) {
        const TSpirometryListReadOnly& items = *list.GetPseudoDay(d)->GetItems();
        for (int i = 0; i < items.GetCount(); ++i)
            curve.AddItem(*items.GetTimelineItem(i), d);
    }
    curve.Finalise();
}

// One waking is followed through a day shift, then another through a night shift stored as two
// pseudo days. A waking stays in force across the pseudo-day boundary until going to bed ends it,
// so what counts is the order of events and not the calendar date.
TEST(FromWaking, OnlyReadingsAfterAWakingArePlaced)
{
    TShiftDays days;
    // Before the first waking of the record, and after going to bed: nowhere, and no minutes.
    days.Add(dtDay, {Reading(At(Day0, 5, 0), 300), Start(At(Day0, 5, 30)), Wake(At(Day0, 6, 0)),
                     Reading(At(Day0, 7, 59), 400), Reading(At(Day0, 8, 0), 410), Start(At(Day0, 8, 0)),
                     End(At(Day0, 16, 0, 30)), Bed(At(Day0, 20, 0)), Reading(At(Day0, 21, 0), 500),
                     End(At(Day0, 21, 30))});
    // A night shift: the reading after midnight counts from the waking before the shift.
    days.Add(dtNight, {Wake(At(Day0 + 1, 14, 0)), Start(At(Day0 + 1, 21, 0))});
    days.Add(dtNight, {Reading(At(Day0 + 2, 2, 30), 600), End(At(Day0 + 2, 6, 0)), Bed(At(Day0 + 2, 8, 0))});
    TAveragePefByHourFromWakingContainer container;
    TAveragePefByHourFromWakingReadOnly& curve = *container.GetReadOnly();
    Feed(curve, days);

    // The count is the highest period with a reading plus one. The reading at 02:30 comes 12.5
    // hours after waking at 14:00, which is period 6, so there are seven periods, including the
    // empty ones 2 to 5.
    ASSERT_EQ(curve.GetPeriodCount(), 7);
    // After waking at 06:00 the reading at 07:59 falls in period 0 and the one at 08:00 in period
    // 1. The readings at 05:00 and 21:00 are counted nowhere.
    const std::array<int, 7> counts = {1, 1, 0, 0, 0, 0, 1};
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(curve.GetPeriodValueCount(p), counts[p]) << p;
    EXPECT_EQ(curve.GetSlotStatistics()->GetItem(0)->GetTotal(), 400);
    EXPECT_EQ(curve.GetSlotStatistics()->GetItem(6)->GetTotal(), 600);
    // The value is the index of the pseudo day, 2 for the third one added, although the waking it
    // counts from belongs to index 1.
    EXPECT_EQ(curve.GetPeriodDays(6)->GetValue(0), 2);
    EXPECT_THROW(curve.GetPeriodDays(7), ERangeError);
    // 120 minutes, 600 and a half (to even: 600), 540 to the night shift's start and 960 to its end.
    EXPECT_EQ(curve.GetStartWorkFromWaking()->GetCount(), 2);
    // Waking at 06:00 to the start at 08:00 is 120 minutes, and waking at 14:00 to the start at
    // 21:00 is 420. The start at 05:30 comes before any waking and adds nothing.
    EXPECT_EQ(curve.GetStartWorkFromWaking()->GetTotal(), 120 + 420);
    EXPECT_EQ(curve.GetEndWorkFromWaking()->GetCount(), 2);
    EXPECT_EQ(curve.GetEndWorkFromWaking()->GetTotal(), 600 + 960);
    EXPECT_EQ(curve.GetWakingTime(), 0);
}

// A period needs enough readings to be in use: here three are enough and one is not. Unused
// periods between used ones get a mean by interpolation and their own readings are ignored, so the
// single 1000 in period 1 leaves no trace.
TEST(FromWaking, MeansInterpolateWithoutWrapAndGiveTheAreas)
{
    TShiftDays days;
    // Periods 0 and 2 in use, 1 and 3 with one reading each.
    days.Add(dtRest, {Wake(At(Day0, 6, 0)), Reading(At(Day0, 6, 30), 400), Reading(At(Day0, 8, 30), 1000),
                      Reading(At(Day0, 10, 30), 500), Reading(At(Day0, 12, 30), 1000)});
    for (int d = 1; d < 3; ++d)
        days.Add(dtRest, {Wake(At(Day0 + d, 6, 0)), Reading(At(Day0 + d, 6, 30), 400),
                          Reading(At(Day0 + d, 10, 30), 500), Bed(At(Day0 + d, 22, 0))});
    TAveragePefByHourFromWakingContainer container;
    TAveragePefByHourFromWakingReadOnly& curve = *container.GetReadOnly();
    Feed(curve, days);

    // Period 1 lies midway between 400 and 500 and so gets 450. Period 3 could only be filled by
    // wrapping round to period 0, which this curve does not do, so it stays 0. Periods outside the
    // range, such as -1 or 5, also give 0 instead of throwing as GetPeriodDays does.
    const std::array<double, 6> means = {400, 450, 500, 0, 0, 0}; // 3 has nothing in use after it
    for (int p = -1; p < 6; ++p)
        EXPECT_NEAR(double(curve.GetPeriodMean(p)), p < 0 ? 0 : means[p], 1e-9) << p;
    // Each area is the trapezium to the next period, two hours wide: (400 + 450) / 2 * 2 = 850 and
    // (450 + 500) / 2 * 2 = 950. The last used period has no next one and holds 0, and the list
    // ends there although a reading exists in period 3.
    ASSERT_EQ(curve.GetPeriodAreas()->GetCount(), 3);
    EXPECT_EQ(curve.GetPeriodAreas()->GetValue(0), 850);
    EXPECT_EQ(curve.GetPeriodAreas()->GetValue(1), 950);
    EXPECT_EQ(curve.GetPeriodAreas()->GetValue(2), 0);
    EXPECT_EQ(curve.GetFirstUsedPeriod(), 0);
    EXPECT_EQ(curve.GetLastUsedPeriod(), 2);
    EXPECT_EQ(curve.GetUsedPeriodCount(), 2);
    EXPECT_FLOAT_EQ(curve.GetTotalArea(), 1800);
    EXPECT_EQ(curve.GetAreaSteps(), 2);
    // 1800 over two steps of two hours each is 1800 / 4 = 450.
    EXPECT_FLOAT_EQ(curve.GetMeanAreaPerHour(), 450);

    // Finalising again gives the same areas.
    curve.Finalise();
    EXPECT_EQ(curve.GetPeriodAreas()->GetCount(), 3);
    EXPECT_FLOAT_EQ(curve.GetTotalArea(), 1800);

    curve.Reset();
    EXPECT_EQ(curve.GetPeriodCount(), 0);
    // -1 means that no period is in use, as 0 is a valid period.
    EXPECT_EQ(curve.GetFirstUsedPeriod(), -1);
    EXPECT_EQ(curve.GetPeriodAreas()->GetCount(), 0);
}

// Five rest days waking at 07:00 and five day-shift days waking at 05:00, each with readings half an
// hour into periods 0 to 3.
const std::array<Single, 5> Offsets = {-10, 0, 10, -5, 5};

// The offsets add up to 0, so each period has a mean of 500 on rest days and 500 minus its drop on
// work days. Their squares add up to 250, which over 4 degrees of freedom is a variance of 62.5,
// the same in every period. Work days wake two hours earlier, but their readings are also two
// hours earlier, so both kinds fill periods 0 to 3. Start and end of work come 60 and 540 minutes
// after waking.
void AddDays(TShiftDays& days, const std::array<Single, 4>& drops)
{
    for (int d = 0; d < 5; ++d) {
        const TDateTime date = Day0 + d;
        const Single v = 500 + Offsets[d];
        days.Add(dtRest, {Wake(At(date, 7, 0)), Reading(At(date, 7, 30), v), Reading(At(date, 9, 30), v),
                          Reading(At(date, 11, 30), v), Reading(At(date, 13, 30), v), Bed(At(date, 23, 0))});
    }
    for (int d = 0; d < 5; ++d) {
        const TDateTime date = Day0 + 5 + d;
        const Single v = 500 + Offsets[d];
        days.Add(dtDay,
                 {Wake(At(date, 5, 0)), Reading(At(date, 5, 30), v - drops[0]), Start(At(date, 6, 0)),
                  Reading(At(date, 7, 30), v - drops[1]), Reading(At(date, 9, 30), v - drops[2]),
                  Reading(At(date, 11, 30), v - drops[3]), End(At(date, 14, 0)), Bed(At(date, 22, 0))});
    }
}

// Order matters here. Reset lets one set be used for several records in turn. Finalise follows the
// accumulation because it needs all readings, and the timepoints come after both analyses of
// variance, since the required drops are built from the variance within their groups.
void Calculate(TAveragePefByHourFromWakingByShift& set, const TShiftDays& days)
{
    set.Reset();
    days.Accumulate(nullptr, &set);
    set.Finalise();
    set.FillAnova(days.Days());
    set.FillAnovaV2(days.Days());
    set.CalculateAreaDifferences();
    set.CalculateTimepoints();
    set.CalculateTimepointsV2();
}

TEST(FromWaking, SetFollowsEveryWakingAndTheDaysOwnItems)
{
    TShiftDays days;
    AddDays(days, {0, 0, 0, 0});
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift& set = *container.GetEditable();
    Calculate(set, days);
    EXPECT_EQ(set.GetRest()->GetPeriodValueCount(0), 5);
    EXPECT_EQ(set.GetWork()->GetPeriodValueCount(0), 5);
    EXPECT_EQ(set.GetDayShift()->GetPeriodValueCount(3), 5);
    EXPECT_EQ(set.GetNightShift()->GetPeriodCount(), 0);
    EXPECT_EQ(set.GetWork()->GetStartWorkFromWaking()->GetMode(), 60);
    EXPECT_EQ(set.GetWork()->GetEndWorkFromWaking()->GetMode(), 540);
    EXPECT_EQ(set.GetRest()->GetStartWorkFromWaking()->GetCount(), 0);

    // A work-day reading on the morning after a rest day counts from that morning's waking, which a
    // rest day gives every curve.
    TShiftDays mixed;
    // The rest day holds a second waking, at 04:00 the next morning. The work-day reading at 06:30
    // is 2.5 hours after it and lands in period 1. Had the day-shift curve seen only its own day's
    // items, it would have no waking to count from. The rest curve stays empty, as the rest day
    // has no reading.
    mixed.Add(dtRest, {Wake(At(Day0, 7, 0)), Bed(At(Day0, 23, 0)), Wake(At(Day0 + 1, 4, 0))});
    mixed.Add(dtDay, {Reading(At(Day0 + 1, 6, 30), 400)});
    set.Reset();
    mixed.Accumulate(nullptr, &set);
    EXPECT_EQ(set.GetDayShift()->GetPeriodCount(), 2);
    EXPECT_EQ(set.GetDayShift()->GetPeriodValueCount(1), 1);
    EXPECT_EQ(set.GetRest()->GetPeriodCount(), 0);
}

// The extra rest day goes to bed ten minutes after waking and has a reading 2 h 35 min after
// waking, which would be period 1. The rest curve leaves it out and keeps 5 readings there, while
// the analysis takes it and has 6.
TEST(FromWaking, AnalysesOfVarianceKeepTheirWakingAndTheSecondHasNoPeriodZero)
{
    TShiftDays days;
    AddDays(days, {0, 0, 0, 0});
    // After going to bed the curves place nothing, but the analyses count from the last waking.
    days.Add(dtRest,
             {Wake(At(Day0 + 20, 7, 0)), Bed(At(Day0 + 20, 7, 10)), Reading(At(Day0 + 20, 9, 35), 0)});
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift& set = *container.GetEditable();
    Calculate(set, days);
    EXPECT_EQ(set.GetRest()->GetPeriodValueCount(1), 5);

    const TExtendedMaxMinMeanTotalSDListReadOnly& groups = *set.GetOneWayAnova()->GetGroups();
    ASSERT_EQ(groups.GetCount(), 4);
    EXPECT_EQ(groups.GetItem(1)->GetCount(), 6);
    EXPECT_EQ(groups.GetItem(0)->GetCount(), 5);
    // The second analysis starts at period 1, so its group 0 is period 1 and holds the 6 readings.
    // With 5 each for periods 2 and 3 that makes 16 in total.
    const TExtendedMaxMinMeanTotalSDListReadOnly& groupsV2 = *set.GetOneWayAnovaV2()->GetGroups();
    ASSERT_EQ(groupsV2.GetCount(), 3);
    EXPECT_EQ(groupsV2.GetItem(0)->GetCount(), 6);
    EXPECT_EQ(set.GetOneWayAnovaV2()->GetTotalCount(), 16);
}

TEST(FromWaking, RequiredDropIsTheHandCalculation)
{
    TShiftDays days;
    AddDays(days, {0, 0, 0, 0});
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift& set = *container.GetEditable();
    Calculate(set, days);
    // Four groups of five rest readings leave 20 - 4 = 16 degrees of freedom within groups, and
    // 62.5 is the variance built into AddDays.
    ASSERT_EQ(set.GetOneWayAnova()->GetDFWithin(), 16);
    ASSERT_NEAR(double(set.GetOneWayAnova()->GetMSWithin()), 62.5, 1e-9);
    // The 5 % risk is shared by four comparisons, so each has a one-sided probability of 1 -
    // 0.95^(1/4), doubled because the function is given a two-sided one. The factor 0.4 is 1/5 +
    // 1/5 for the two means of five readings. Since 0.4 * 62.5 = 25, the required drop is five
    // times t.
    const Extended t = InverseStudentT(2 * (1 - std::pow(0.95L, 0.25L)), 16);
    EXPECT_NEAR(double(set.GetWork()->GetRequiredDrop()), double(std::sqrt(0.4L) * t * std::sqrt(62.5L)),
                1e-6);

    // The second version compares periods 1 to 3 with its own analysis: 3 groups, 12 degrees of freedom.
    ASSERT_EQ(set.GetOneWayAnovaV2()->GetDFWithin(), 12);
    const Extended tV2 = InverseStudentT(2 * (1 - std::pow(0.95L, 1.0L / 3)), 12);
    EXPECT_NEAR(double(set.GetWork()->GetTStatisticV2()), double(tV2), 1e-12);
    const TExtendedListReadOnly& required = *set.GetWork()->GetRequiredDropsV2();
    ASSERT_EQ(required.GetCount(), 4);
    // Period 0 keeps its place in the list, so indexes still equal period numbers, and -1 marks
    // that it is not compared.
    EXPECT_EQ(required.GetValue(0), -1);
    for (int p = 1; p < 4; ++p)
        EXPECT_NEAR(double(required.GetValue(p)), double(std::sqrt(0.4L) * tV2 * std::sqrt(62.5L)), 1e-6)
            << p;
}

TEST(FromWaking, TimepointAnswersOfBothVersions)
{
    struct Case {
        std::array<Single, 4> drops; // periods 0 to 3
        quint8 location;
        int count, countV2;
        T3S any, anyV2;
    };
    // Location 0 is no significant drop, 1 is a drop in the first used period alone, and 2 is a
    // drop in some later period, whether or not the first has one too. The first version answers
    // yes only for location 2, although it still counts the drop in period 0. A drop of 10 stays
    // below the required five times t, while 50 is well above it.
    const Case cases[] = {
        {{50, 0, 0, 0}, 1, 1, 0, T3SNo, T3SNo}, // only in the first period in use
        {{0, 50, 0, 0}, 2, 1, 1, T3SYes, T3SYes},  {{0, 0, 0, 50}, 2, 1, 1, T3SYes, T3SYes},
        {{50, 0, 50, 0}, 2, 2, 1, T3SYes, T3SYes}, {{10, 10, 10, 10}, 0, 0, 0, T3SNo, T3SNo},
    };
    for (const Case& c : cases) {
        TShiftDays days;
        AddDays(days, c.drops);
        TAveragePefByHourFromWakingByShiftContainer container;
        Calculate(*container.GetEditable(), days);
        const TAveragePefByHourFromWakingByShiftReadOnly& set = *container.GetReadOnly();
        const std::string label = std::to_string(c.drops[0]) + " " + std::to_string(c.drops[1]) + " " +
                                  std::to_string(c.drops[2]) + " " + std::to_string(c.drops[3]);
        // Every work day here is a day shift, so the curve for all work and the one for day shifts
        // must give the same answers.
        for (const TAverageWorkPefByHourFromWakingReadOnly* curve : {set.GetWork(), set.GetDayShift()}) {
            EXPECT_EQ(curve->GetDropLocation(), c.location) << label;
            EXPECT_EQ(curve->GetSignificantDropCount(), c.count) << label;
            EXPECT_EQ(curve->GetComparisonCount(), 4) << label;
            EXPECT_EQ(curve->GetAnySignificantDrop(), c.any) << label;
            EXPECT_EQ(curve->GetSignificantDropCountV2(), c.countV2) << label;
            EXPECT_EQ(curve->GetComparisonCountV2(), 3) << label;
            EXPECT_EQ(curve->GetAnySignificantDropV2(), c.anyV2) << label;
            const TT3SListReadOnly& drops = *curve->GetSignificantDrops();
            const TT3SListReadOnly& dropsV2 = *curve->GetSignificantDropsV2();
            ASSERT_EQ(drops.GetCount(), 4) << label;
            ASSERT_EQ(dropsV2.GetCount(), 4) << label;
            for (int p = 0; p < 4; ++p) {
                // 20 is just a divider between the drops of 10 and 50 used in the cases, not the
                // required drop. In the second version period 0 is present but undecided, as it
                // takes no part.
                const T3S expected = c.drops[p] > 20 ? T3SYes : T3SNo;
                EXPECT_EQ(drops.GetValue(p), expected) << label << " period " << p;
                EXPECT_EQ(dropsV2.GetValue(p), p == 0 ? T3SNotSure : expected) << label << " period " << p;
            }
        }
        // Without night-shift days there is nothing to compare. The answer is then not sure, which
        // is different from the no given after a comparison.
        EXPECT_EQ(set.GetNightShift()->GetAnySignificantDrop(), T3SNotSure) << label;
        EXPECT_EQ(set.GetNightShift()->GetSignificantDrops()->GetCount(), 0) << label;
    }
}

TEST(FromWaking, AreaDifferencesOverThePeriodsBothUse)
{
    TShiftDays days;
    AddDays(days, {0, 20, 40, 0});
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift& set = *container.GetEditable();
    Calculate(set, days);
    const TAreaDifferences& work = set.GetWorkAreaDifferences();
    ASSERT_EQ(work.GetCount(), 4);
    // Each difference is the trapezium between the drops of two neighbouring periods, two hours
    // wide: 0 + 20 = 20, 20 + 40 = 60 and 40 + 0 = 40. Period 3 has no next period and is marked
    // as not used. The total of 120 over three steps, or six hours, gives a mean of 20 per hour.
    const std::array<float, 4> expected = {20, 60, 40, 0};
    for (int p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(work.GetDifference(p), expected[p]) << p;
        EXPECT_EQ(work.GetUsed(p), p < 3) << p;
    }
    EXPECT_FLOAT_EQ(work.GetTotal(), 120);
    EXPECT_EQ(work.GetStepCount(), 3);
    EXPECT_FLOAT_EQ(work.GetMeanPerHour(), 20);
    // No night-shift periods: empty and zero.
    EXPECT_EQ(set.GetNightShiftAreaDifferences().GetCount(), 0);
    EXPECT_EQ(set.GetNightShiftAreaDifferences().GetTotal(), 0);

    // Ranges that do not overlap share no step.
    TShiftDays apart;
    // The rest readings fall in periods 0 and 1, the work readings 6.5 and 8.5 hours after waking
    // in periods 3 and 4. With no step in common the mean per hour must be 0 and not a division by
    // zero.
    for (int d = 0; d < 3; ++d) {
        apart.Add(dtRest, {Wake(At(Day0 + d, 7, 0)), Reading(At(Day0 + d, 7, 30), 500),
                           Reading(At(Day0 + d, 9, 30), 500), Bed(At(Day0 + d, 23, 0))});
        apart.Add(dtDay, {Wake(At(Day0 + 5 + d, 5, 0)), Reading(At(Day0 + 5 + d, 11, 30), 500),
                          Reading(At(Day0 + 5 + d, 13, 30), 500), Bed(At(Day0 + 5 + d, 22, 0))});
    }
    Calculate(set, apart);
    EXPECT_EQ(set.GetWorkAreaDifferences().GetStepCount(), 0);
    EXPECT_EQ(set.GetWorkAreaDifferences().GetMeanPerHour(), 0);
}

// A single used period gives no step, so no area, and the analysis is left without groups. The
// work readings are some 200 lower, yet the answers stay not sure because the variance to judge
// them by is missing.
TEST(FromWaking, OnePeriodInUseComparesNothing)
{
    TShiftDays days;
    for (int d = 0; d < 4; ++d) {
        days.Add(dtRest,
                 {Wake(At(Day0 + d, 7, 0)), Reading(At(Day0 + d, 7, 30), 500 + d), Bed(At(Day0 + d, 23, 0))});
        days.Add(dtDay, {Wake(At(Day0 + 10 + d, 5, 0)), Reading(At(Day0 + 10 + d, 5, 30), 300),
                         Bed(At(Day0 + 10 + d, 22, 0))});
    }
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift& set = *container.GetEditable();
    Calculate(set, days);
    EXPECT_EQ(set.GetRest()->GetTotalArea(), 0);
    EXPECT_EQ(set.GetWorkAreaDifferences().GetTotal(), 0);
    EXPECT_EQ(set.GetOneWayAnova()->GetGroups()->GetCount(), 0);
    EXPECT_EQ(set.GetWork()->GetAnySignificantDrop(), T3SNotSure);
    EXPECT_EQ(set.GetWork()->GetAnySignificantDropV2(), T3SNotSure);
    EXPECT_EQ(set.GetWork()->GetSignificantDrops()->GetCount(), 0);
}

TEST(FromWaking, AssignCopiesCurvesAnalysesAndDifferences)
{
    TShiftDays days;
    AddDays(days, {0, 50, 0, 0});
    TAveragePefByHourFromWakingByShiftContainer source, copy;
    Calculate(*source.GetEditable(), days);
    // The copy is never calculated itself, so each value checked below must have come through
    // Assign, including the nested lists of drops, days and groups.
    copy.GetEditable()->Assign(*source.GetReadOnly());
    const TAveragePefByHourFromWakingByShiftReadOnly& c = *copy.GetReadOnly();
    EXPECT_EQ(c.GetWork()->GetAnySignificantDrop(), T3SYes);
    EXPECT_EQ(c.GetWork()->GetSignificantDrops()->GetValue(1), T3SYes);
    EXPECT_EQ(c.GetRest()->GetPeriodDays(2)->GetCount(), 5);
    EXPECT_EQ(c.GetOneWayAnovaV2()->GetGroups()->GetCount(), 3);
    EXPECT_FLOAT_EQ(c.GetWorkAreaDifferences().GetTotal(),
                    source.GetReadOnly()->GetWorkAreaDifferences().GetTotal());
    EXPECT_EQ(c.GetDayShift()->GetStartWorkFromWaking()->GetMode(), 60);
}

} // namespace
