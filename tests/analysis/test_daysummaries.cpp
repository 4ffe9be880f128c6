/*
 * Checks the summaries of single days, and the shift statistics built on them, against figures
 * worked out by hand. A helper feeds events and readings day by day into a summary list, in the
 * order Prepare, AddEvent and AddValue, FinishDay, Finalise. Stretches of sleep or work still open
 * when a day is finished pass into the next day, so the days have to be finished in sequence. The
 * shift tests take such summaries, or a list of periods, and check which statistic each kind and
 * type of day reaches.
 */
#include "uaverageeverythingbyday.h"
#include "ushiftdata.h"
#include "uspirometrytimeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Day 0 of the tests. A TDateTime counts whole days with the time as a fraction, so the helpers
// reach other days by plain addition.
const TDateTime Monday = EncodeDate(2007, 1, 1);

TDateTime At(int day, int h, int n = 0)
{
    return Monday + day + EncodeTime(h, n, 0, 0);
}

TDateTime DayStart(int day)
{
    return Monday + day;
}

// One millisecond before the next midnight, about 1.2e-8 of a day. A stretch closed here is that
// much short of whole hours, which is why its length is compared within 1e-6 and not 1e-9.
TDateTime DayEnd(int day)
{
    return Monday + day + 1 - 1.0 / MSecsPerDay;
}

// The exposure is read for etStartWork alone; other kinds leave it at 0.
struct Event {
    int day;
    TEventType kind;
    int h, n;
    int exposure = 0;
};

// Day summaries of n pseudo days of one calendar date each, fed with the events in order.
class Summaries
{
public:
    // Events are picked out by their day, so the list may mix days, but within one day they must
    // stand in order of time. Days beyond the end of the readings get none.
    Summaries(int n, const std::vector<Event>& events,
              const std::vector<std::vector<Extended>>& readings = {})
    {
        TAverageEverythingByDayList* list = container.GetEditable();
        list->Prepare(n);
        for (int day = 0; day < n; ++day) {
            int itemIndex = 0;
            for (const Event& e : events) {
                if (e.day != day)
                    continue;
                auto item = TSpirometryContainer::FactoryCreate(e.kind);
                item->SetDateTime(At(e.day, e.h, e.n));
                if (e.kind == etStartWork)
                    item->GetStartWork()->SetWorkExposureIndex(e.exposure);
                // The index restarts at 0 each day and counts events alone, which gives the
                // StartItemIndex and EndItemIndex the tests expect. The last argument marks the
                // first day, where a waking without a bed counts from midnight.
                list->AddEvent(day, *item->GetReadOnly(), itemIndex++, day == 0);
                items.push_back(std::move(item));
            }
            if (day < int(readings.size()))
                for (Extended v : readings[day])
                    list->AddValue(day, v);
            // An open stretch is closed at the first time and carried on from the second, so this
            // must run after the day's events and before those of the next day.
            list->FinishDay(day, DayEnd(day), DayStart(day + 1));
        }
        // The statistics over the days as a whole need every day finished first.
        list->Finalise();
    }
    const TAverageEverythingByDay* Day(int i) const { return container.GetReadOnly()->GetItem(i); }

    TAverageEverythingByDayListContainer container;
    std::vector<std::unique_ptr<TSpirometryContainer>> items;
};

constexpr TDateTime Hour = 1.0 / 24;

// Day 0 has 00:00 to 07:00 and 23:00 to its end, 7 + 1 = 8 hours; day 1 has 7 + 2 = 9 hours.
TEST(DaySummaries, SleepAcrossMidnightCountsOnBothDays)
{
    Summaries s(2, {{0, etWakeUp, 7, 0}, {0, etGoToBed, 23, 0}, {1, etWakeUp, 7, 0}, {1, etGoToBed, 22, 0}});
    const TSleepingLengthListReadOnly* day0 = s.Day(0)->GetSleepingLengths();
    // Midnight to the first waking of the record, then 23:00 to the day's end.
    ASSERT_EQ(day0->GetCount(), 2);
    EXPECT_EQ(day0->GetItem(0)->Start, DayStart(0));
    EXPECT_EQ(day0->GetItem(0)->End, At(0, 7));
    // An index of -1 says that the stretch began at midnight and not with an item of this day.
    EXPECT_EQ(day0->GetItem(0)->StartItemIndex, -1);
    EXPECT_EQ(day0->GetItem(0)->EndItemIndex, 0);
    EXPECT_EQ(day0->GetItem(1)->Start, At(0, 23));
    EXPECT_EQ(day0->GetItem(1)->End, DayEnd(0));
    EXPECT_EQ(day0->GetItem(1)->StartItemIndex, 1);
    EXPECT_NEAR(day0->GetTotalLength(), 8 * Hour, 1e-6);

    const TSleepingLengthListReadOnly* day1 = s.Day(1)->GetSleepingLengths();
    ASSERT_EQ(day1->GetCount(), 2);
    EXPECT_EQ(day1->GetItem(0)->Start, DayStart(1));
    EXPECT_EQ(day1->GetItem(0)->End, At(1, 7));
    EXPECT_EQ(day1->GetItem(0)->StartItemIndex, -1);
    EXPECT_EQ(day1->GetItem(0)->EndItemIndex, 0);
    // The last day's open sleep is closed at its end and carried nowhere.
    EXPECT_EQ(day1->GetItem(1)->End, DayEnd(1));
    EXPECT_NEAR(day1->GetTotalLength(), 9 * Hour, 1e-6);
    // After the last day is finished, -1 shows that no sleep is left open.
    EXPECT_EQ(s.Day(1)->GetOpenSleeping(), -1);
}

// On day 0 the sleep is taken to run from 00:00 to 06:00. Day 1 is not the first day and day 0
// ended with no open sleep, so its waking closes nothing.
TEST(DaySummaries, WakingWithoutABedCountsFromMidnightOnTheFirstDayOnly)
{
    Summaries s(2, {{0, etWakeUp, 6, 0}, {1, etWakeUp, 6, 0}});
    EXPECT_EQ(s.Day(0)->GetSleepingLengths()->GetCount(), 1);
    EXPECT_NEAR(s.Day(0)->GetSleepingLengths()->GetTotalLength(), 6 * Hour, 1e-9);
    EXPECT_EQ(s.Day(1)->GetSleepingLengths()->GetCount(), 0);
}

TEST(DaySummaries, WorkStretchesAcrossMidnightAndUnclosedStretches)
{
    // The exposures 1, 2 and 3 differ so that each stretch can be traced to the Start Work it came
    // from.
    Summaries s(3, {{0, etStartWork, 8, 0, 1},
                    {0, etEndWork, 16, 0},
                    // Start Work twice: the first stays open-ended with End 0 and counts nothing.
                    {1, etStartWork, 6, 0, 2},
                    {1, etStartWork, 22, 0, 3},
                    {2, etEndWork, 6, 0}});
    const TWorkExposureLengthListReadOnly* day0 = s.Day(0)->GetWorkExposureLengths();
    ASSERT_EQ(day0->GetCount(), 1);
    EXPECT_EQ(day0->GetItem(0)->WorkExposureIndex, 1);
    EXPECT_EQ(day0->GetItem(0)->StartItemIndex, 0);
    EXPECT_EQ(day0->GetItem(0)->EndItemIndex, 1);
    EXPECT_NEAR(day0->GetTotalLength(), 8 * Hour, 1e-9);

    const TWorkExposureLengthListReadOnly* day1 = s.Day(1)->GetWorkExposureLengths();
    ASSERT_EQ(day1->GetCount(), 2);
    EXPECT_EQ(day1->GetItem(0)->End, 0);
    // The second start is the one still open at the day's end: 22:00 to midnight gives the 2
    // hours.
    EXPECT_EQ(day1->GetItem(1)->End, DayEnd(1));
    EXPECT_NEAR(day1->GetTotalLength(), 2 * Hour, 1e-6);

    const TWorkExposureLengthListReadOnly* day2 = s.Day(2)->GetWorkExposureLengths();
    ASSERT_EQ(day2->GetCount(), 1);
    // The exposure travels with the carried stretch, although the Start Work itself belongs to the
    // day before.
    EXPECT_EQ(day2->GetItem(0)->WorkExposureIndex, 3);
    EXPECT_EQ(day2->GetItem(0)->Start, DayStart(2));
    EXPECT_EQ(day2->GetItem(0)->End, At(2, 6));
    EXPECT_EQ(day2->GetItem(0)->StartItemIndex, -1);
    EXPECT_EQ(day2->GetItem(0)->EndItemIndex, 0);
    EXPECT_NEAR(day2->GetTotalLength(), 6 * Hour, 1e-9);

    // An End Work with nothing open changes nothing; likewise a Go To Bed twice leaves End 0.
    Summaries beds(1, {{0, etEndWork, 9, 0}, {0, etGoToBed, 21, 0}, {0, etGoToBed, 23, 0}});
    EXPECT_EQ(beds.Day(0)->GetWorkExposureLengths()->GetCount(), 0);
    EXPECT_EQ(beds.Day(0)->GetSleepingLengths()->GetItem(0)->End, 0);
    // The second bed counts from 23:00 to the day's end. The first, with End 0, must be left out,
    // or End minus Start would give a huge negative length.
    EXPECT_NEAR(beds.Day(0)->GetSleepingLengths()->GetTotalLength(), 1 * Hour, 1e-6);
}

// The day means are 420 and 510, whose mean is 465. Day 1 is left out and not taken as 0, which
// would pull the mean down to 310.
TEST(DaySummaries, ListStatisticsCoverTheDaysWithReadings)
{
    Summaries s(3, {}, {{400, 420, 440}, {}, {500, 520}});
    const TAverageEverythingByDayListReadOnly& list = *s.container.GetReadOnly();
    EXPECT_EQ(list.GetDayMeans()->GetCount(), 2);
    EXPECT_DOUBLE_EQ(double(list.GetDayMeans()->GetMean()), 465);
    EXPECT_DOUBLE_EQ(double(list.GetDayMaxima()->GetMax()), 520);
    EXPECT_DOUBLE_EQ(double(list.GetDayMinima()->GetMin()), 400);
    EXPECT_DOUBLE_EQ(double(list.GetReadingsPerDay()->GetMean()), 2.5);
    // Counts of 3 and 2 readings occur once each, so both are modes.
    EXPECT_EQ(list.GetReadingsPerDayMode()->GetCount(), 2);
    EXPECT_FALSE(s.Day(1)->HasReadings());
    EXPECT_DOUBLE_EQ(double(s.Day(2)->GetReadingStatistics()->GetMean()), 510);

    // Preparing the list again drops the earlier days and statistics; the reference taken above
    // still refers to the same list.
    s.container.GetEditable()->Prepare(1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetDayMeans()->GetCount(), 0);
}

// The one summary holds 6 hours of sleep (0.25 of a day) and 8 hours of work (1/3), and is added
// under several types to see which statistics take it.
TEST(ShiftData, ReadingsLengthsAndDiurnalVariationGoByKindAndType)
{
    Summaries s(1, {{0, etWakeUp, 6, 0}, {0, etStartWork, 8, 0}, {0, etEndWork, 16, 0}});
    TShiftData data;
    data.Reset();
    data.AddReading(dkWork, dtDay, 400);
    data.AddReading(dkRest, dtRest, 500);
    // Counts as work but for no particular shift: work ends with two readings, the day shift with
    // one.
    data.AddReading(dkWork, dtWork, 410);
    data.AddSleepingLength(*s.Day(0), dtDay);
    data.AddSleepingLength(*s.Day(0), dtRest);
    data.AddSleepingLength(*s.Day(0), dtWork);
    data.AddWorkingLength(*s.Day(0), dtNight);
    data.AddWorkingLength(*s.Day(0), dtWork);
    data.AddWorkingLength(*s.Day(0), dtRest);
    // The pair holds the variation by record mean, then by predicted value: 9 goes into one set of
    // statistics and 8 into the other.
    data.AddDiurnalVariation({9, 8}, dtAfternoon, dkWork);
    // A variation of 0 is still a value: the whole record has three entries, with the mean (9 + 0
    // + 3) / 3 = 4.
    data.AddDiurnalVariation({0, 0}, dtRest, dkRest);
    // A blank day reaches the whole record but neither work nor rest.
    data.AddDiurnalVariation({3, 2}, dtNoData, dkBlank);
    TPeriodListContainer periods;
    data.Finalise(*periods.GetReadOnly(), [](qint32) { return dtNoData; });

    EXPECT_EQ(data.GetWorkStatistics()->GetCount(), 2);
    EXPECT_EQ(data.GetDayShiftStatistics()->GetCount(), 1);
    EXPECT_EQ(data.GetRestStatistics()->GetCount(), 1);
    EXPECT_EQ(data.GetNightShiftStatistics()->GetCount(), 0);
    // Type 5 adds no sleeping or working length.
    EXPECT_EQ(data.GetWorkSleeping()->GetCount(), 1);
    EXPECT_NEAR(double(data.GetDayShiftSleeping()->GetMean()), 0.25, 1e-9);
    EXPECT_EQ(data.GetRestSleeping()->GetCount(), 1);
    EXPECT_EQ(data.GetWorkWorking()->GetCount(), 1);
    EXPECT_NEAR(double(data.GetNightShiftWorking()->GetMean()), 1.0 / 3, 1e-9);
    EXPECT_EQ(data.GetDayShiftWorking()->GetCount(), 0);

    const TMeanExtendedByShiftReadOnly& byMean = *data.GetDiurnalVariationByRecordMean();
    EXPECT_EQ(byMean.GetWholeRecord()->GetCount(), 3);
    EXPECT_EQ(byMean.GetWork()->GetCount(), 1);
    EXPECT_EQ(byMean.GetRest()->GetCount(), 1);
    EXPECT_EQ(byMean.GetAfternoonShift()->GetCount(), 1);
    EXPECT_DOUBLE_EQ(double(byMean.GetWholeRecord()->GetMean()), 4);
    EXPECT_DOUBLE_EQ(double(data.GetDiurnalVariationByPredicted()->GetAfternoonShift()->GetMean()), 8);
}

TEST(ShiftData, RestBeforeEachShiftPeriod)
{
    // Periods: day shifts first (no value), rest 2, day shifts, blank, night shifts, rest 3, afternoons.
    struct D {
        TDayKind kind;
        TDayType type;
    };
    const D days[] = {{dkWork, dtDay},     {dkRest, dtRest},      {dkRest, dtRest}, {dkWork, dtDay},
                      {dkBlank, dtNoData}, {dkWork, dtNight},     {dkRest, dtRest}, {dkRest, dtRest},
                      {dkRest, dtRest},    {dkWork, dtAfternoon}, {dkRest, dtRest}, {dkWork, dtWork}};
    const int n = int(std::size(days));
    TAverageEverythingByDayListContainer summaries;
    // The summaries stay empty; they are here because AddDay takes one for each day.
    summaries.GetEditable()->Prepare(n);
    TPeriodListContainer periods;
    periods.GetEditable()->Init(nullptr);
    for (int i = 0; i < n; ++i)
        periods.GetEditable()->AddDay(*summaries.GetReadOnly()->GetItem(i), i, days[i].kind);
    periods.GetEditable()->Finalise();

    TShiftData data;
    data.Reset();
    // Finalise does not work out the rest runs itself. The total of 5 comes from these two calls,
    // though the periods hold a third rest of one day.
    data.GetPeriodLengths().GetRestRunsEditable()->Add(2);
    data.GetPeriodLengths().GetRestRunsEditable()->Add(3);
    data.Finalise(*periods.GetReadOnly(), [&days](qint32 i) { return days[i].type; });
    const TPeriodLengthsByShift& lengths = data.GetPeriodLengths();
    EXPECT_EQ(lengths.GetRest()->GetTotal(), 5);
    EXPECT_EQ(lengths.GetRestBeforeDayShift()->GetCount(), 1);
    EXPECT_EQ(lengths.GetRestBeforeDayShift()->GetTotal(), 2);
    EXPECT_EQ(lengths.GetRestBeforeNightShift()->GetCount(), 1);
    // The blank before the night shifts gives a value of 0, so the count is 1. The day shift that
    // opens the record gives no value at all.
    EXPECT_EQ(lengths.GetRestBeforeNightShift()->GetTotal(), 0);
    EXPECT_EQ(lengths.GetRestBeforeAfternoonShift()->GetCount(), 1);
    EXPECT_EQ(lengths.GetRestBeforeAfternoonShift()->GetTotal(), 3);
}

TEST(AveragesByDayOfPeriod, EntryKAveragesTheDaysAtPositionKPlusOne)
{
    TAverageDayOfPeriodByShift averages;
    averages.Reset();
    // Fourth work day of its run, second day shift of its run.
    averages.AddDay(dkWork, 4, {9, 8}, 420, 2, dtDay);
    // The same day enters two lists at different positions: entry 3 of work and entry 0 of the
    // night shift.
    averages.AddDay(dkWork, 4, {7, 6}, 440, 1, dtNight);
    // A day without readings adds nothing.
    averages.AddDay(dkWork, 5, {0, 0}, 0, 3, dtDay);
    averages.AddDay(dkRest, 1, {2, 1}, 500, 1, dtRest);
    averages.Finalise();

    // The list is as long as the highest position with readings, here 4; the empty day at position
    // 5 does not lengthen it. Earlier entries exist with a day count of 0.
    ASSERT_EQ(averages.GetWork()->GetCount(), 4);
    EXPECT_EQ(averages.GetWork()->GetItem(0)->GetDayCount(), 0);
    const TAverageDayOfPeriodReadOnly* fourth = averages.GetWork()->GetItem(3);
    EXPECT_EQ(fourth->GetDayCount(), 2);
    EXPECT_DOUBLE_EQ(double(fourth->GetPefStatistics()->GetMean()), 430);
    EXPECT_DOUBLE_EQ(double(fourth->GetDiurnalVariationByRecordMean()->GetMean()), 8);
    EXPECT_DOUBLE_EQ(double(fourth->GetDiurnalVariationByPredicted()->GetMean()), 7);
    ASSERT_EQ(averages.GetDayShift()->GetCount(), 2);
    EXPECT_EQ(averages.GetDayShift()->GetItem(1)->GetDayCount(), 1);
    EXPECT_EQ(averages.GetNightShift()->GetCount(), 1);
    EXPECT_EQ(averages.GetRest()->GetCount(), 1);
    EXPECT_EQ(averages.GetAfternoonShift()->GetCount(), 0);

    averages.Reset();
    EXPECT_EQ(averages.GetWork()->GetCount(), 0);
}

} // namespace
