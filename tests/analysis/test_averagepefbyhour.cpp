/*
 * Checks the curve that sorts readings into twelve two-hour slots of the clock, the work curve
 * that adds comparison results to it, and the area differences between two curves. Readings go in
 * one at a time with a day number, and Finalise then works out which slots are in use, the means
 * of the others and the areas, so the tests call it before they read those. Most curves are built
 * by Fill from a map of slot to values. TAreaDifferences takes two finalised curves and subtracts
 * the work areas from the rest areas, step by step.
 */
#include "uaveragepefbyhour.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{

// Dates years apart, because a time of day is the fraction left in a day count: the slot limits
// must hold to the millisecond whatever the size of the whole part.
const TDateTime Dates[] = {EncodeDate(2007, 1, 1), EncodeDate(2014, 6, 15), EncodeDate(2023, 12, 31)};

TDateTime Clock(TDateTime date, int h, int n, int s = 0, int ms = 0)
{
    return date + EncodeTime(h, n, s, ms);
}

// The middle of slot k: 01:30 + 2k hours.
TDateTime SlotMiddle(int k, TDateTime date = Dates[0])
{
    // Slot 0 gives 01:30 and slot 11 gives 23:30. The middle is an hour from either limit, so
    // rounding cannot move a reading to a neighbouring slot.
    return Clock(date, (1 + 2 * k) % 24, 30);
}

// Slot -> values; each value is one reading on its own day.
void Fill(TAveragePefByHourReadOnly& curve, const std::map<int, std::vector<Extended>>& bySlot)
{
    // Clears what an earlier Fill left, so that a test can fill the same curve twice.
    curve.Reset();
    // Runs on across the slots rather than starting again in each. The time stamps all carry the
    // same date, so only this number tells the days apart.
    int day = 0;
    for (const auto& [slot, values] : bySlot)
        for (Extended v : values)
            curve.AddReading(day++, SlotMiddle(slot), v);
    curve.Finalise();
}

TEST(SlotAverages, ReadingsFallInTheirTwoHourSlot)
{
    struct Case {
        int h, n, s, ms;
        int slot;
    };
    // A slot leaves out its start and takes in its end: 02:30:00.000 is still slot 0 and one
    // millisecond later is slot 1. Slot 11 runs over midnight, from just after 22:30 to 00:30,
    // which is why 00:00 and 00:30 both belong to it.
    const Case cases[] = {
        {0, 30, 0, 0, 11}, {2, 30, 0, 0, 0},   {0, 0, 0, 0, 11},   {0, 30, 0, 1, 0},      {2, 30, 0, 1, 1},
        {12, 0, 0, 0, 5},  {22, 30, 0, 0, 10}, {22, 30, 0, 1, 11}, {23, 59, 59, 999, 11}, {10, 30, 0, 0, 4},
    };
    for (TDateTime date : Dates)
        for (const Case& c : cases)
            EXPECT_EQ(SlotOfTime(Clock(date, c.h, c.n, c.s, c.ms)), c.slot)
                << date << " " << c.h << ":" << c.n << ":" << c.s << "." << c.ms;
    // Start times are fractions of a day: 1/48 is 00:30, and slot 11 starts 22 hours later, at
    // 22:30.
    EXPECT_DOUBLE_EQ(SlotStartTime(0), 1.0 / 48);
    EXPECT_DOUBLE_EQ(SlotStartTime(11), 11.0 / 12 + 1.0 / 48);
}

TEST(SlotAverages, SlotsKeepTheirStatisticsAndEachDayOnce)
{
    TAveragePefByHourContainer container;
    // Despite its name this type has the methods that add, finalise and reset, so the tests fill
    // the curve through it.
    TAveragePefByHourReadOnly& curve = *container.GetReadOnly();
    // Slot 3 runs from 06:30 to 08:30, so the last reading falls on its closing limit and still
    // counts. The mean is (400 + 420 + 440) / 3 = 420, and day 3, which has two readings, is
    // listed once.
    curve.AddReading(3, Clock(Dates[1], 7, 0), 400);
    curve.AddReading(3, Clock(Dates[1], 8, 0), 420);
    curve.AddReading(5, Clock(Dates[1], 8, 30), 440);
    curve.Finalise();
    EXPECT_EQ(curve.GetSlotStatistics(3)->GetCount(), 3);
    EXPECT_DOUBLE_EQ(double(curve.GetSlotStatistics(3)->GetMean()), 420);
    ASSERT_EQ(curve.GetSlotDays(3)->GetCount(), 2);
    EXPECT_EQ(curve.GetSlotDays(3)->GetValue(0), 3);
    EXPECT_EQ(curve.GetSlotDays(3)->GetValue(1), 5);
    // Three readings are enough to put a slot in use; the next test shows that two are not.
    EXPECT_EQ(curve.GetUsedSlotCount(), 1);

    curve.Reset();
    EXPECT_EQ(curve.GetSlotStatistics(3)->GetCount(), 0);
    EXPECT_EQ(curve.GetSlotDays(3)->GetCount(), 0);
    EXPECT_EQ(curve.GetUsedSlotCount(), 0);
}

TEST(SlotAverages, MeansOfSlotsOutOfUseAreInterpolatedAroundTheClock)
{
    TAveragePefByHourContainer container;
    TAveragePefByHourReadOnly& curve = *container.GetReadOnly();
    // Slot 4 has only two readings: not in use.
    Fill(curve, {{2, {400, 400, 400}}, {4, {1000, 1000}}, {6, {480, 470, 490}}});
    // From slot 2 to slot 6 the mean climbs 80 in four steps, 20 a slot. From 6 on past midnight
    // to 2 it falls 80 in eight steps, 10 a slot, so slot 11 is 480 - 5 * 10 = 430. The two
    // readings of 1000 in slot 4 have no effect on its mean of 440.
    const std::map<int, Single> expected = {
        {2, 400}, {3, 420}, {4, 440}, {5, 460}, {6, 480}, {9, 450}, {0, 420}, {11, 430}, {1, 410},
    };
    for (const auto& [slot, mean] : expected)
        EXPECT_FLOAT_EQ(curve.GetSlotMean(slot), mean) << slot;
    EXPECT_FALSE(curve.IsSlotInUse(4));
    EXPECT_EQ(curve.GetFirstUsedSlot(), 2);
    EXPECT_EQ(curve.GetLastUsedSlot(), 6);
    EXPECT_EQ(curve.GetUsedSlotCount(), 2);
    // Areas are a + b between neighbouring means; over the range in use, 2 to 6.
    EXPECT_FLOAT_EQ(curve.GetSlotArea(2), 820);
    // The step from slot 11 leads back to slot 0: 430 + 420. It has an area although it lies
    // outside the range in use, and so is not in the total.
    EXPECT_FLOAT_EQ(curve.GetSlotArea(11), 850);
    EXPECT_FLOAT_EQ(curve.GetTotalArea(), 820 + 860 + 900 + 940);
    EXPECT_EQ(curve.GetAreaSteps(), 4);
    // Four steps of two hours each make the 8 hours.
    EXPECT_FLOAT_EQ(curve.GetMeanAreaPerHour(), 3520.0f / 8);
    EXPECT_EQ(curve.GetSlotArea(12), 0);
    // Finalising again gives the same curve.
    curve.Finalise();
    EXPECT_FLOAT_EQ(curve.GetTotalArea(), 3520);
    EXPECT_EQ(curve.GetLastUsedSlot(), 6);
}

TEST(SlotAverages, OneSlotInUseGivesNoOtherMeansAndNoTotals)
{
    TAveragePefByHourContainer container;
    TAveragePefByHourReadOnly& curve = *container.GetReadOnly();
    // Interpolation needs two slots in use. The single reading in slot 6 does not make it the
    // second.
    Fill(curve, {{5, {500, 500, 500}}, {6, {400}}});
    EXPECT_FLOAT_EQ(curve.GetSlotMean(5), 500);
    for (int k = 0; k < SlotCount; ++k) {
        if (k != 5) {
            EXPECT_EQ(curve.GetSlotMean(k), 0) << k;
        }
        // A step to a slot whose mean is 0 has no area.
        EXPECT_EQ(curve.GetSlotArea(k), 0) << k;
    }
    EXPECT_EQ(curve.GetFirstUsedSlot(), 5);
    EXPECT_EQ(curve.GetLastUsedSlot(), 5);
    EXPECT_EQ(curve.GetTotalArea(), 0);
    EXPECT_EQ(curve.GetAreaSteps(), 0);
    // With no steps there are no hours to divide by, and the result is 0.
    EXPECT_EQ(curve.GetMeanAreaPerHour(), 0);

    // With no slot in use both ends of the range are -1, which no real slot can be.
    Fill(curve, {});
    EXPECT_EQ(curve.GetFirstUsedSlot(), -1);
    EXPECT_EQ(curve.GetLastUsedSlot(), -1);
}

TEST(SlotAverages, FirstAndLastSlotsInUseCoverTheWholeClock)
{
    TAveragePefByHourContainer container;
    TAveragePefByHourReadOnly& curve = *container.GetReadOnly();
    Fill(curve, {{0, {400, 400, 400}}, {11, {510, 510, 510}}});
    EXPECT_EQ(curve.GetFirstUsedSlot(), 0);
    // When slots 0 and 11 are both in use the range is closed round the clock: the last slot is
    // given as 12, so that the step from 11 back to 0 is counted too.
    EXPECT_EQ(curve.GetLastUsedSlot(), 12);
    EXPECT_EQ(curve.GetAreaSteps(), 12);
    Extended means = 0;
    for (int k = 0; k < SlotCount; ++k)
        means += curve.GetSlotMean(k);
    EXPECT_FLOAT_EQ(curve.GetSlotMean(1), 410);
    // Round the closed clock each mean is the end of one step and the start of the next, so it
    // enters the total twice.
    EXPECT_FLOAT_EQ(curve.GetTotalArea(), Single(2 * means));
    EXPECT_FLOAT_EQ(curve.GetMeanAreaPerHour(), curve.GetTotalArea() / 24);
}

TEST(SlotAverages, IndexesOutsideTheSlotsAreRangeErrors)
{
    TAveragePefByHourContainer container;
    const TAveragePefByHourReadOnly& curve = *container.GetReadOnly();
    EXPECT_THROW(curve.GetSlotStatistics(12), ERangeError);
    EXPECT_THROW(curve.GetSlotDays(-1), ERangeError);
    EXPECT_THROW(curve.GetSlotMean(12), ERangeError);
    EXPECT_THROW(curve.GetSlotArea(13), ERangeError);
    // Areas take one index more than the means do, because 12 can be the last slot of a range; its
    // area is 0.
    EXPECT_NO_THROW(curve.GetSlotArea(12));
    TAverageWorkPefByHourContainer work;
    EXPECT_THROW(work.GetReadOnly()->GetSignificantDrop(12), ERangeError);
    EXPECT_THROW(work.GetEditable()->SetRequiredDropV2(-1, 0), ERangeError);
}

TEST(SlotAverages, WorkCurveResetsAndCopiesItsTimepointResults)
{
    TAverageWorkPefByHourContainer container;
    const TAverageWorkPefByHourReadOnly& work = *container.GetReadOnly();
    for (int k = 0; k < SlotCount; ++k) {
        // A new work curve has compared nothing: the answers are not sure and the required drops
        // are -1, not 0, which would read as a real drop.
        EXPECT_EQ(work.GetSignificantDrop(k), T3SNotSure);
        EXPECT_EQ(work.GetRequiredDropV2(k), -1);
    }
    TAverageWorkPefByHour& editable = *container.GetEditable();
    Fill(editable, {{3, {400, 410, 420}}});
    editable.SetSignificantDrop(3, T3SYes);
    editable.SetRequiredDropV2(3, 25.5f);
    editable.SetComparisonCount(4);
    editable.SetTStatistic(2.3599L);
    editable.SetDropLocation(1);

    TAverageWorkPefByHourContainer copy;
    AssignCurve(*copy.GetEditable(), work);
    // Refers to the curve inside the copy, so the checks after the Reset below see the cleared
    // values through it.
    const TAverageWorkPefByHourReadOnly& c = *copy.GetReadOnly();
    EXPECT_EQ(c.GetSignificantDrop(3), T3SYes);
    EXPECT_EQ(c.GetRequiredDropV2(3), 25.5f);
    EXPECT_EQ(c.GetComparisonCount(), 4);
    EXPECT_EQ(c.GetTStatistic(), 2.3599L);
    EXPECT_EQ(c.GetDropLocation(), 1);
    EXPECT_EQ(c.GetSlotStatistics(3)->GetCount(), 3);
    EXPECT_EQ(c.GetSlotDays(3)->GetCount(), 3);
    EXPECT_EQ(c.GetFirstUsedSlot(), 3);

    copy.GetEditable()->Reset();
    EXPECT_EQ(c.GetSignificantDrop(3), T3SNotSure);
    EXPECT_EQ(c.GetRequiredDropV2(3), -1);
    EXPECT_EQ(c.GetComparisonCount(), 0);
    EXPECT_EQ(c.GetSlotStatistics(3)->GetCount(), 0);

    // A plain curve is no work curve.
    TAveragePefByHourContainer plain;
    EXPECT_THROW(copy.GetEditable()->Assign(*plain.GetReadOnly()), EInvalidCast);
}

// Gives each slot listed three equal readings, just enough to put it in use with that value as its
// mean. An empty list gives a curve with no slot in use.
std::map<int, std::vector<Extended>> Slots(std::initializer_list<int> bySlot, Extended value)
{
    std::map<int, std::vector<Extended>> result;
    for (int s : bySlot)
        result[s] = {value, value, value};
    return result;
}

TEST(AreaDifferences, DaytimeAndNightMethodsOverTheSlotsBothCurvesUse)
{
    TAveragePefByHourContainer work, rest;
    Fill(*work.GetReadOnly(), Slots({11, 0, 1, 2}, 400));
    Fill(*rest.GetReadOnly(), Slots({11, 0, 1, 2}, 450));

    TAreaDifferences differences;
    differences.CalculateNight(*work.GetReadOnly(), *rest.GetReadOnly());
    ASSERT_EQ(differences.GetCount(), 12);
    for (int k = 0; k < SlotCount; ++k) {
        // The night method takes the steps 11, 0 and 1. Step 2 leads to slot 3, which has no
        // readings, and stays out. Each step differs by (450 + 450) - (400 + 400) = 100, and 300
        // over 6 hours is 50.
        const bool used = k == 11 || k == 0 || k == 1;
        EXPECT_EQ(differences.GetUsed(k), used) << k;
        EXPECT_FLOAT_EQ(differences.GetDifference(k), used ? 100 : 0) << k;
    }
    EXPECT_EQ(differences.GetStepCount(), 3);
    EXPECT_FLOAT_EQ(differences.GetTotal(), 300);
    EXPECT_FLOAT_EQ(differences.GetMeanPerHour(), 50);

    // The daytime method goes by the range from first to last slot in use. With 0 and 11 in use
    // that is the whole clock, so the interpolated slots count as well: 12 steps of 100.
    differences.Calculate(*work.GetReadOnly(), *rest.GetReadOnly());
    for (int k = 0; k < SlotCount; ++k)
        EXPECT_TRUE(differences.GetUsed(k)) << k;
    EXPECT_EQ(differences.GetStepCount(), 12);
    EXPECT_FLOAT_EQ(differences.GetTotal(), 1200);
    EXPECT_FLOAT_EQ(differences.GetMeanPerHour(), 50);

    TAreaDifferences copy;
    copy.Assign(differences);
    EXPECT_EQ(copy.GetCount(), 12);
    EXPECT_FLOAT_EQ(copy.GetTotal(), 1200);
    EXPECT_EQ(copy.GetStepCount(), 12);
    copy.Clear();
    EXPECT_EQ(copy.GetCount(), 0);
}

TEST(AreaDifferences, RangesThatShareNoStepGiveNothing)
{
    struct Case {
        const char* name;
        std::initializer_list<int> work, rest;
    };
    // A step needs both its ends inside both ranges, so a single common slot, here 5, is not
    // enough. The list still holds its twelve entries, all unused.
    const Case cases[] = {
        {"no work slot", {}, {3, 4, 5}},
        {"one common slot", {3, 4, 5}, {5, 6, 7}},
        {"ranges apart", {1, 2, 3}, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        TAveragePefByHourContainer work, rest;
        Fill(*work.GetReadOnly(), Slots(c.work, 400));
        Fill(*rest.GetReadOnly(), Slots(c.rest, 450));
        TAreaDifferences differences;
        differences.Calculate(*work.GetReadOnly(), *rest.GetReadOnly());
        EXPECT_EQ(differences.GetCount(), 12) << c.name;
        EXPECT_EQ(differences.GetStepCount(), 0) << c.name;
        EXPECT_EQ(differences.GetTotal(), 0) << c.name;
        EXPECT_EQ(differences.GetMeanPerHour(), 0) << c.name;
        for (int k = 0; k < SlotCount; ++k)
            EXPECT_FALSE(differences.GetUsed(k)) << c.name << k;
    }
}

TEST(AreaDifferences, DaytimeMethodUsesTheCommonRange)
{
    TAveragePefByHourContainer work, rest;
    Fill(*work.GetReadOnly(), Slots({2, 3, 4, 5, 6}, 400));
    Fill(*rest.GetReadOnly(), {{3, {450, 450, 450}}, {6, {470, 470, 470}}, {8, {500, 500, 500}}});
    TAreaDifferences differences;
    differences.Calculate(*work.GetReadOnly(), *rest.GetReadOnly());
    // The work range is 2 to 6 and the rest range 3 to 8, so the common one is 3 to 6 with the
    // steps 3, 4 and 5. Their differences 106.67, 120 and 133.33 add up to 360, or 60 for each of
    // the 6 hours.
    EXPECT_EQ(differences.GetStepCount(), 3);
    // Rest means 3..6 are 450, 456.67, 463.33, 470: areas 906.67, 920, 933.33 against 800 each.
    EXPECT_NEAR(differences.GetDifference(3), 106.6667, 1e-3);
    EXPECT_NEAR(differences.GetDifference(5), 133.3333, 1e-3);
    EXPECT_FALSE(differences.GetUsed(2));
    EXPECT_FALSE(differences.GetUsed(6));
    EXPECT_NEAR(differences.GetTotal(), 360, 1e-3);
    EXPECT_NEAR(differences.GetMeanPerHour(), 60, 1e-3);
}

TEST(AveragePefByHour, DayListsHoldEachDayOnceInOrder)
{
    struct Case {
        std::vector<qint32> added;
        std::vector<qint32> kept;
    };
    // Days may come repeated and out of order; the list stays ascending and leaves out a day it
    // already has.
    const Case cases[] = {
        {{0, 0, 1, 1, 1, 4}, {0, 1, 4}},
        {{5, 2, 7, 2, 5, 6}, {2, 5, 6, 7}},
        {{3}, {3}},
    };
    for (const Case& c : cases) {
        TIntegerListContainer days;
        for (qint32 d : c.added)
            AddDayOnce(*days.GetEditable(), d);
        std::vector<qint32> kept;
        for (int i = 0; i < days.GetReadOnly()->GetCount(); ++i)
            kept.push_back(days.GetReadOnly()->GetValue(i));
        EXPECT_EQ(kept, c.kept);
    }
}

} // namespace
