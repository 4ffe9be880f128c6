/*
 * Checks the set that keeps one two-hour curve each for rest days, work days and the day,
 * afternoon and night shifts, and that tests whether readings at work drop significantly below
 * those at rest. Events, waking times and readings are added first and then finalised; next the
 * rest readings fill a one-way analysis of variance, and only then are the slots compared. The
 * comparison exists in two versions with separate results, and Calculate runs either of them in
 * the right order. Comparison counts add up until Reset, so a set used again has to be cleared
 * first.
 */
#include "shiftdays.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

const TDateTime Day0 = EncodeDate(2020, 1, 6);

TEST(HourlyByShift, ModalHoursCountHalfPastAsTheNextHour)
{
    struct Case {
        int h, n, s, ms;
        int hour;
    };
    // From minute 30 on the next hour is counted. 23:45 therefore gives 24 and not 0, which keeps
    // late evening apart from midnight.
    const Case cases[] = {
        {7, 29, 0, 0, 7},      {7, 30, 0, 0, 8}, {23, 45, 0, 0, 24}, {10, 30, 0, 0, 11},
        {10, 29, 59, 999, 10}, {0, 0, 0, 0, 0},  {0, 30, 0, 0, 1},   {12, 0, 0, 0, 12},
    };
    for (TDateTime date : {EncodeDate(2007, 3, 1), EncodeDate(2023, 12, 31)})
        for (const Case& c : cases)
            EXPECT_EQ(ModalHourOfTime(At(date, c.h, c.n, c.s, c.ms)), c.hour) << c.h << ":" << c.n;
}

TEST(HourlyByShift, EventsCountTheirHourUnderTheKindsOfTheirDay)
{
    TAveragePefByHourByShiftContainer container;
    TAveragePefByHourByShift& set = *container.GetEditable();
    // An event on a shift day counts twice, under its shift and under work as a whole; one on a
    // rest day counts under rest only.
    set.AddEvent(dtRest, etWakeUp, At(Day0, 7, 29));
    set.AddEvent(dtDay, etStartWork, At(Day0, 7, 30));
    set.AddEvent(dtAfternoon, etEndWork, At(Day0, 23, 45));
    set.AddEvent(dtNight, etGoToBed, At(Day0, 10, 30));
    // A day worked with no shift stated counts nowhere, nor do other kinds.
    set.AddEvent(dtWork, etStartWork, At(Day0, 9, 0));
    set.AddEvent(dtNoData, etWakeUp, At(Day0, 9, 0));
    set.AddEvent(dtRest, etMedication, At(Day0, 9, 0));
    set.Finalise();

    const TModeWorkTimesByShift& work = set.GetModeWorkTimes();
    const TModeWakingTimesByShift& waking = set.GetModeWakingTimes();
    struct Expected {
        const TIntegerMaxMinModeTotalReadOnly* accumulator;
        int count, mode;
    };
    // Index 0 holds the event that opens the period, waking or starting work, and index 1 the one
    // that closes it, going to bed or ending work. An empty accumulator has mode 0, the same as
    // hour 0, so the count has to be checked with it.
    const Expected expected[] = {
        {waking.GetRest(0), 1, 7},          {work.GetDayShift(0), 1, 8},   {work.GetWork(0), 1, 8},
        {work.GetAfternoonShift(1), 1, 24}, {work.GetWork(1), 1, 24},      {waking.GetNightShift(1), 1, 11},
        {waking.GetWork(1), 1, 11},         {work.GetRest(0), 0, 0},       {waking.GetWork(0), 0, 0},
        {work.GetNightShift(0), 0, 0},      {waking.GetDayShift(0), 0, 0}, {work.GetRest(1), 0, 0},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(expected[i].accumulator->GetCount(), expected[i].count) << i;
        EXPECT_EQ(expected[i].accumulator->GetMode(), expected[i].mode) << i;
    }
    EXPECT_THROW(work.GetRest(2), ERangeError);
    EXPECT_THROW(waking.GetWork(-1), ERangeError);

    // The latest waking is kept also when its time is 0, which counts no hour.
    EXPECT_DOUBLE_EQ(set.GetLatestWakingTime(), At(Day0, 9, 0));
    set.AddEvent(dtRest, etWakeUp, 0);
    EXPECT_EQ(set.GetLatestWakingTime(), 0);
    EXPECT_EQ(waking.GetRest(0)->GetCount(), 1);

    set.Reset();
    EXPECT_EQ(work.GetDayShift(0)->GetCount(), 0);
    EXPECT_EQ(waking.GetRest(0)->GetCount(), 0);
}

TEST(HourlyByShift, WakingTimesOfDayByShiftKind)
{
    TAveragePefByHourByShiftContainer container;
    TAveragePefByHourByShift& set = *container.GetEditable();
    set.AddWakingTimeOfDay(dtRest, etWakeUp, At(Day0, 6, 0));
    set.AddWakingTimeOfDay(dtNight, etWakeUp, At(Day0 + 1, 12, 0));
    // A day worked with no shift stated counts in the whole record but not under work. The whole
    // record is thus (0.25 + 0.5 + 0.375) / 3 = 0.375, while work has only the night shift's 0.5.
    set.AddWakingTimeOfDay(dtWork, etWakeUp, At(Day0 + 2, 9, 0));
    // Neither of these two counts: the first is no waking, the second has no time. The day shift
    // stays empty.
    set.AddWakingTimeOfDay(dtDay, etGoToBed, At(Day0 + 3, 22, 0));
    set.AddWakingTimeOfDay(dtDay, etWakeUp, 0);
    set.Finalise();
    const TMeanExtendedByShiftReadOnly& times = *set.GetWakingTimesOfDay();
    struct Expected {
        const TExtendedMaxMinMeanTotalSDReadOnly* statistics;
        int count;
        double mean;
    };
    const Expected expected[] = {
        {times.GetWholeRecord(), 3, 0.375}, {times.GetRest(), 1, 0.25},  {times.GetNightShift(), 1, 0.5},
        {times.GetWork(), 1, 0.5},          {times.GetDayShift(), 0, 0}, {times.GetAfternoonShift(), 0, 0},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(expected[i].statistics->GetCount(), expected[i].count) << i;
        EXPECT_NEAR(double(expected[i].statistics->GetMean()), expected[i].mean, 1e-12) << i;
    }
    set.Reset();
    EXPECT_EQ(times.GetWholeRecord()->GetCount(), 0);
}

TEST(HourlyByShift, ReadingsGoToTheCurvesOfTheirDay)
{
    TAveragePefByHourByShiftContainer container;
    TAveragePefByHourByShift& set = *container.GetEditable();
    set.AddReading(0, dtRest, dkRest, At(Day0, 7, 0), 400);
    set.AddReading(1, dtDay, dkWork, At(Day0, 7, 0), 410);
    set.AddReading(2, dtAfternoon, dkWork, At(Day0, 7, 0), 420);
    set.AddReading(3, dtNight, dkWork, At(Day0, 7, 0), 430);
    // Unlike the events, readings of a dtWork day do enter the work curve, though no shift curve:
    // 410 + 420 + 430 + 440 = 1700 from four readings.
    set.AddReading(4, dtWork, dkWork, At(Day0, 7, 0), 440);
    set.AddReading(5, dtRest, dkRest, 0, 450);
    const int slot = SlotOfTime(At(Day0, 7, 0));
    struct Expected {
        const TAveragePefByHourReadOnly* curve;
        int count;
        Extended total;
    };
    const Expected expected[] = {
        {set.GetRest(), 1, 400},       {set.GetDayShift(), 1, 410}, {set.GetAfternoonShift(), 1, 420},
        {set.GetNightShift(), 1, 430}, {set.GetWork(), 4, 1700},
    };
    // Count and total are kept up as readings are added, so they can be read here without
    // Finalise.
    for (const Expected& e : expected) {
        EXPECT_EQ(e.curve->GetSlotStatistics(slot)->GetCount(), e.count);
        EXPECT_EQ(e.curve->GetSlotStatistics(slot)->GetTotal(), e.total);
    }
}

TEST(HourlyByShift, AnovaWindowsExcludeHalfPastMidnight)
{
    struct Case {
        int h, n, s, ms;
        int slot;
        bool in;
    };
    // The windows follow the slots, start left out and end taken in, except at the end of slot 11.
    // SlotOfTime puts 00:30:00.000 in slot 11, but here it is in neither window 11 nor window 0. A
    // rest slot can therefore be in use and still give the analysis no reading.
    const Case cases[] = {
        {0, 30, 0, 0, 0, false},  {0, 30, 0, 1, 0, true},   {2, 30, 0, 0, 0, true},
        {2, 30, 0, 0, 1, false},  {0, 30, 0, 0, 11, false}, {0, 29, 59, 999, 11, true},
        {0, 0, 0, 0, 11, true},   {23, 0, 0, 0, 11, true},  {22, 30, 0, 0, 11, false},
        {22, 30, 0, 0, 10, true}, {12, 0, 0, 0, 5, true},   {12, 0, 0, 0, 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInAnovaWindow(c.slot, At(Day0, c.h, c.n, c.s, c.ms)), c.in)
            << c.slot << " " << c.h << ":" << c.n << ":" << c.s << "." << c.ms;
}

// Five rest days and five day-shift days with readings in slots 3 to 6 (07:30, 09:30, 11:30, 13:30);
// the rest days wake at 07:00 (hour 7, in slot 3), the work days at 05:00.
const std::array<Single, 5> Offsets = {-10, 0, 10, -5, 5};
// Entry k belongs to slot 3 + k and goes with entry k of the drops, so the order of the two must
// match.
const std::array<int, 4> ReadingHours = {7, 9, 11, 13};

void AddRestDays(TShiftDays& days)
{
    // The offsets add up to 0 and are the same in the four slots, so each slot has mean 500 and
    // the same spread, and the results can be worked out by hand.
    for (int d = 0; d < 5; ++d) {
        const TDateTime date = Day0 + d;
        days.Add(dtRest,
                 {Wake(At(date, 7, 0)), Reading(At(date, 7, 30), 500 + Offsets[d]),
                  Reading(At(date, 9, 30), 500 + Offsets[d]), Reading(At(date, 11, 30), 500 + Offsets[d]),
                  Reading(At(date, 13, 30), 500 + Offsets[d]), Bed(At(date, 23, 0))});
    }
}

// Takes the five days after the rest days, so both kinds can go into one TShiftDays without
// sharing a date. The readings use the rest days' offsets less the drop of their slot: with a drop
// of 50 the slot mean is 450 and the spread is unchanged.
void AddWorkDays(TShiftDays& days, const std::array<Single, 4>& drops)
{
    for (int d = 0; d < 5; ++d) {
        const TDateTime date = Day0 + 5 + d;
        std::vector<TDayItem> items = {Wake(At(date, 5, 0)), Start(At(date, 6, 0))};
        for (int k = 0; k < 4; ++k)
            items.push_back(Reading(At(date, ReadingHours[k], 30), 500 + Offsets[d] - drops[k]));
        // Names the six items one by one, two events and four readings, so a change to the number
        // of reading hours has to be made here as well.
        days.Add(dtDay, {items[0], items[1], items[2], items[3], items[4], items[5], End(At(date, 14, 0)),
                         Bed(At(date, 22, 0))});
    }
}

void Calculate(TAveragePefByHourByShift& set, const TShiftDays& days, bool second)
{
    // Needed when a set is calculated twice, as in the hand calculation below: otherwise the days
    // would be added to those already there.
    set.Reset();
    days.Accumulate(&set, nullptr);
    set.Finalise();
    // The analysis reads the days again rather than the curves, but which slots form groups
    // depends on the finalised rest curve. The comparison then needs the error of the analysis, so
    // neither step can move up.
    if (second) {
        set.FillAnovaV2(days.Days());
        set.CalculateTimepointsV2();
    } else {
        set.FillAnova(days.Days());
        set.CalculateTimepoints();
    }
}

TEST(HourlyByShift, RequiredDropIsTheHandCalculation)
{
    TShiftDays days;
    AddRestDays(days);
    AddWorkDays(days, {0, 0, 0, 0});
    TAveragePefByHourByShiftContainer container;
    TAveragePefByHourByShift& set = *container.GetEditable();
    Calculate(set, days, false);

    // Four groups of five values 490..510: each holds 250 of squares about its mean.
    const TOneWayAnovaReadOnly& anova = *set.GetOneWayAnova();
    // The degrees of freedom are 20 readings less 4 groups, and the mean square is 4 * 250 / 16 =
    // 62.5.
    ASSERT_EQ(anova.GetGroups()->GetCount(), 4);
    EXPECT_EQ(anova.GetDFWithin(), 16);
    EXPECT_NEAR(double(anova.GetMSWithin()), 62.5, 1e-9);

    // The 95 % confidence is shared among four comparisons: the fourth root of 0.95 is about
    // 0.9873 for each.
    const Extended confidence = std::pow(0.95L, 0.25L);
    // The chance is doubled because the function takes a two-sided one, while only a drop below
    // rest is looked for.
    const Extended t = InverseStudentT(2 * (1 - confidence), 16);
    EXPECT_NEAR(double(t), 2.46, 0.02);
    // About 0.632 * 2.46 * 7.906 = 12.3, with five readings on either side of each comparison.
    const Extended expected = std::sqrt(1.0L / 5 + 1.0L / 5) * t * std::sqrt(62.5L);
    // The work days are all day shifts, so the two curves hold the same readings and must agree.
    for (const TAverageWorkPefByHourReadOnly* curve : {set.GetWork(), set.GetDayShift()}) {
        EXPECT_NEAR(double(curve->GetComparisonConfidence()), double(confidence), 1e-12);
        EXPECT_NEAR(double(curve->GetTStatistic()), double(t), 1e-12);
        EXPECT_NEAR(double(curve->GetRequiredDrop()), double(expected), 1e-6);
    }

    // The second version keeps a required drop for each slot. Here every compared slot has five
    // readings on both sides, so the four agree with the first version; slot 2 has none and keeps
    // the -1 that means not compared.
    Calculate(set, days, true);
    for (int slot = 3; slot <= 6; ++slot)
        EXPECT_NEAR(set.GetWork()->GetRequiredDropV2(slot), double(expected), 1e-4) << slot;
    EXPECT_EQ(set.GetWork()->GetRequiredDropV2(2), -1);
}

TEST(HourlyByShift, TimepointAnswersOfBothVersions)
{
    struct Case {
        std::array<Single, 4> drops; // slots 3 to 6
        // 0 when no slot drops, 1 when the only drop is in slot 3, which holds the rest days'
        // modal waking hour 7, and 2 as soon as another slot drops.
        quint8 location;
        // Counts every slot that drops, the waking one too. In the first case it is 1 although the
        // first version's overall answer is no; the second version makes no exception for waking.
        int count;
        T3S any, anyV2;
    };
    // The required drop is about 12.3.
    const Case cases[] = {
        {{50, 0, 0, 0}, 1, 1, T3SNo, T3SYes},   // only at the rest days' modal waking hour
        {{50, 50, 0, 0}, 2, 2, T3SYes, T3SYes}, // the first at waking, a second after it
        {{0, 50, 0, 50}, 2, 2, T3SYes, T3SYes}, {{0, 0, 50, 0}, 2, 1, T3SYes, T3SYes},
        {{10, 10, 10, 10}, 0, 0, T3SNo, T3SNo}, // not enough
        {{0, 0, 0, 0}, 0, 0, T3SNo, T3SNo},
    };
    for (const Case& c : cases) {
        TShiftDays days;
        AddRestDays(days);
        AddWorkDays(days, c.drops);
        TAveragePefByHourByShiftContainer first, second;
        Calculate(*first.GetEditable(), days, false);
        Calculate(*second.GetEditable(), days, true);
        const std::string label = std::to_string(c.drops[0]) + " " + std::to_string(c.drops[1]) + " " +
                                  std::to_string(c.drops[2]) + " " + std::to_string(c.drops[3]);
        for (const TAverageWorkPefByHourReadOnly* curve :
             {first.GetReadOnly()->GetWork(), first.GetReadOnly()->GetDayShift()}) {
            EXPECT_EQ(curve->GetDropLocation(), c.location) << label;
            EXPECT_EQ(curve->GetSignificantDropCount(), c.count) << label;
            EXPECT_EQ(curve->GetComparisonCount(), 4) << label;
            EXPECT_EQ(curve->GetAnySignificantDrop(), c.any) << label;
            for (int slot = 0; slot < SlotCount; ++slot) {
                // 20 merely separates the small drops used here, 0 and 10, from those of 50, as
                // the required 12.3 does. Slots outside 3 to 6 have no readings, so they are never
                // compared and stay not sure.
                const T3S expected =
                    slot < 3 || slot > 6 ? T3SNotSure : (c.drops[slot - 3] > 20 ? T3SYes : T3SNo);
                EXPECT_EQ(curve->GetSignificantDrop(slot), expected) << label << " slot " << slot;
            }
        }
        const TAverageWorkPefByHourReadOnly& work = *second.GetReadOnly()->GetWork();
        EXPECT_EQ(work.GetAnySignificantDropV2(), c.anyV2) << label;
        EXPECT_EQ(work.GetSignificantDropCountV2(), c.count) << label;
        EXPECT_EQ(work.GetComparisonCountV2(), 4) << label;
        // Shifts without readings compare nothing.
        for (const TAverageWorkPefByHourReadOnly* curve :
             {first.GetReadOnly()->GetNightShift(), second.GetReadOnly()->GetAfternoonShift()}) {
            // No comparison gives not sure and not no: a no is an answer that needs at least one
            // compared slot.
            EXPECT_EQ(curve->GetAnySignificantDrop(), T3SNotSure) << label;
            EXPECT_EQ(curve->GetAnySignificantDropV2(), T3SNotSure) << label;
            EXPECT_EQ(curve->GetComparisonCount(), 0) << label;
        }
    }
}

TEST(HourlyByShift, ComparisonsAccumulateUntilReset)
{
    TShiftDays days;
    AddRestDays(days);
    AddWorkDays(days, {0, 50, 0, 0});
    TAveragePefByHourByShiftContainer container;
    TAveragePefByHourByShift& set = *container.GetEditable();
    Calculate(set, days, false);
    // The second run over the same curves adds its four comparisons to the first four, but the
    // number of drops stays 1.
    set.CalculateTimepoints();
    EXPECT_EQ(set.GetWork()->GetComparisonCount(), 8);
    EXPECT_EQ(set.GetWork()->GetSignificantDropCount(), 1);
    EXPECT_EQ(set.GetWork()->GetAnySignificantDrop(), T3SYes);
    set.Reset();
    EXPECT_EQ(set.GetWork()->GetComparisonCount(), 0);
    EXPECT_EQ(set.GetWork()->GetAnySignificantDrop(), T3SNotSure);
    EXPECT_EQ(set.GetWork()->GetSignificantDrop(4), T3SNotSure);
}

TEST(HourlyByShift, WithoutRestDaysOrWithAnEmptyGroupNothingIsCompared)
{
    TShiftDays onlyWork;
    AddWorkDays(onlyWork, {50, 50, 50, 50});

    // Slot 11 of the rest curve holds three readings at 00:30, which no window of the analysis takes.
    TShiftDays emptyGroup;
    AddRestDays(emptyGroup);
    // Day0 + 20 is clear of the rest and work days. Three readings are needed to put slot 11 in
    // use, as a slot with fewer would form no group.
    for (int d = 0; d < 3; ++d)
        emptyGroup.Add(dtRest, {Reading(At(Day0 + 20 + d, 0, 30), 500)});
    AddWorkDays(emptyGroup, {50, 50, 50, 50});

    for (const TShiftDays* days : {&onlyWork, &emptyGroup}) {
        for (bool second : {false, true}) {
            TAveragePefByHourByShiftContainer container;
            TAveragePefByHourByShift& set = *container.GetEditable();
            Calculate(set, *days, second);
            // One empty group gives up the whole analysis, not just that slot: slots 3 to 6 have
            // full groups and drops of 50, yet nothing is compared.
            EXPECT_EQ(set.GetOneWayAnova()->GetGroups()->GetCount(), 0);
            const TAverageWorkPefByHourReadOnly& work = *set.GetWork();
            EXPECT_EQ(work.GetAnySignificantDrop(), T3SNotSure);
            EXPECT_EQ(work.GetAnySignificantDropV2(), T3SNotSure);
            EXPECT_EQ(work.GetComparisonCount(), 0);
            for (int slot = 0; slot < SlotCount; ++slot) {
                EXPECT_EQ(work.GetSignificantDrop(slot), T3SNotSure);
                EXPECT_EQ(work.GetSignificantDropV2(slot), T3SNotSure);
            }
        }
    }
}

TEST(HourlyByShift, AnovaTakesEveryRestReadingInTheWindowsWhateverItsValue)
{
    TShiftDays days;
    AddRestDays(days);
    // A reading of 0 is left out of the curve but not out of the analysis.
    days.Add(dtRest, {Reading(At(Day0 + 30, 7, 40), 0)});
    // Work-day readings never enter it.
    AddWorkDays(days, {0, 0, 0, 0});
    TAveragePefByHourByShiftContainer container;
    TAveragePefByHourByShift& set = *container.GetEditable();
    Calculate(set, days, false);
    EXPECT_EQ(set.GetRest()->GetSlotStatistics(3)->GetCount(), 5);
    const TExtendedMaxMinMeanTotalSDListReadOnly& groups = *set.GetOneWayAnova()->GetGroups();
    ASSERT_EQ(groups.GetCount(), 4);
    // Groups follow the slots in use, so group 0 is slot 3 and group 3 is slot 6. The reading of 0
    // makes six in group 0 and 6 + 5 + 5 + 5 = 21 in all, while the curve above keeps five.
    EXPECT_EQ(groups.GetItem(0)->GetCount(), 6);
    EXPECT_EQ(groups.GetItem(0)->GetMin(), 0);
    EXPECT_EQ(groups.GetItem(3)->GetCount(), 5);
    EXPECT_EQ(set.GetOneWayAnova()->GetTotalCount(), 21);
    // The index of the last group filled, not the number of groups.
    EXPECT_EQ(set.GetCurrentGroup(), 3);
}

TEST(HourlyByShift, AssignCopiesTheCurvesAndResults)
{
    TShiftDays days;
    AddRestDays(days);
    AddWorkDays(days, {0, 50, 0, 0});
    TAveragePefByHourByShiftContainer source, copy;
    Calculate(*source.GetEditable(), days, false);
    // Calculate does not work out the area differences, so they are filled here to give Assign
    // something to copy.
    source.GetEditable()->GetWorkAreaDifferences().Calculate(*source.GetReadOnly()->GetWork(),
                                                             *source.GetReadOnly()->GetRest());
    copy.GetEditable()->Assign(*source.GetReadOnly());
    const TAveragePefByHourByShiftReadOnly& c = *copy.GetReadOnly();
    EXPECT_EQ(c.GetWork()->GetAnySignificantDrop(), T3SYes);
    EXPECT_EQ(c.GetRest()->GetSlotStatistics(4)->GetCount(), 5);
    EXPECT_EQ(c.GetOneWayAnova()->GetGroups()->GetCount(), 4);
    EXPECT_EQ(c.GetModeWakingTimes().GetRest(0)->GetMode(), 7);
    EXPECT_EQ(c.GetModeWorkTimes().GetDayShift(1)->GetCount(), 5);
    EXPECT_FLOAT_EQ(c.GetWorkAreaDifferences().GetTotal(),
                    source.GetReadOnly()->GetWorkAreaDifferences().GetTotal());
    // The last of the five work days is Day0 + 9, and its waking at 05:00 was the last one added.
    // The ten wakings below are five from rest days and five from work days.
    EXPECT_DOUBLE_EQ(c.GetLatestWakingTime(), At(Day0 + 9, 5, 0));
    EXPECT_EQ(c.GetWakingTimesOfDay()->GetWholeRecord()->GetCount(), 10);
}

} // namespace

// Another set's curve as the rest curve: the drops are those below it.
TEST(HourlyByShift, CompareWithRestTakesTheRestCurveAndWakingHoursGiven)
{
    TShiftDays plain, dropped;
    AddRestDays(plain);
    AddWorkDays(plain, {0, 0, 0, 0});
    AddRestDays(dropped);
    AddWorkDays(dropped, {50, 50, 50, 50});
    TAveragePefByHourByShiftContainer high, low;
    Calculate(*high.GetEditable(), plain, false);
    Calculate(*low.GetEditable(), dropped, false);
    TAveragePefByHourByShift& set = *low.GetEditable();
    ASSERT_EQ(set.GetWork()->GetAnySignificantDrop(), T3SYes);

    // Against a rest curve as low as the work curve nothing drops.
    set.Reset();
    dropped.Accumulate(&set, nullptr);
    set.Finalise();
    set.FillAnova(dropped.Days());
    // All work days here are day shifts, so the day-shift curve is compared with its own equal and
    // every difference is 0. That is a definite no, since four slots were compared. The required
    // drop still comes from the analysis of this set's rest days.
    set.CompareWithRest(*set.GetDayShiftEditable(), *set.GetWork(), 0, 0);
    EXPECT_EQ(set.GetDayShift()->GetSignificantDropCount(), 0);
    EXPECT_EQ(set.GetDayShift()->GetAnySignificantDrop(), T3SNo);

    // Against the other set's work curve every slot drops.
    set.CompareWithRest(*set.GetDayShiftEditable(), *high.GetReadOnly()->GetWork(), 0, 0);
    EXPECT_EQ(set.GetDayShift()->GetSignificantDropCount(), 4);
    // Hour 0 was given for waking, and it lies in slot 11, which has no readings. None of the four
    // drops is at waking, so the location is 2.
    EXPECT_EQ(set.GetDayShift()->GetDropLocation(), 2);
    set.CompareWithRestV2(*set.GetNightShiftEditable(), *high.GetReadOnly()->GetWork());
    EXPECT_EQ(set.GetNightShift()->GetAnySignificantDropV2(), T3SNotSure); // no night readings
    // The second version counts apart from the first, so the work curve starts from zero here.
    set.CompareWithRestV2(*set.GetWorkEditable(), *high.GetReadOnly()->GetWork());
    EXPECT_EQ(set.GetWork()->GetSignificantDropCountV2(), 4);
}
