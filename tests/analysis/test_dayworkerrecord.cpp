// Four weeks of a day worker, interpreted, then summarised, cut into periods and complexes and checked
// for outliers and dips as the score does it, against figures worked out by hand.

#include "interpretedrecord.h"
#include "scorerecords.h"
#include "uaveragepefbyhour.h"
#include "ucomplexes.h"
#include "uextremereadings.h"
#include "unumberfrequency.h"
#include "ushiftdata.h"

#include <gtest/gtest.h>

namespace
{

// Carries one record through the whole chain afresh for each test: interpretation gives the pseudo
// days, and Accumulate fills the collectors from them. The tests then just read the finished
// members.
class DayWorker : public ::testing::Test
{
protected:
    // The settings are fitted to the record before it is interpreted. Until Interpret has
    // succeeded the pseudo days are null, so the assertion must come before they are dereferenced;
    // when it fails, the test body is not run.
    void SetUp() override
    {
        DayWorkerDays(record);
        PlainSettings(*settings.GetInterpretation());
        interpreter.SetInterpretation(*settings.GetReadOnly(), record);
        interpreter.Interpret(record, nullptr);
        ASSERT_TRUE(interpreter.GetPseudoDays());
        Accumulate(*interpreter.GetPseudoDays());
    }

    // One pass over the days feeds all collectors, which are then finalised. Collectors that read
    // others come after them: the periods need the finished day summary, the complexes and shift
    // data need the finalised periods.
    void Accumulate(const TPseudoDayListReadOnly& days)
    {
        const int n = days.GetCount();
        TAverageEverythingByDayList* list = summaries.GetEditable();
        list->Prepare(n);
        xy.GetEditable()->Reset();
        shift.Reset();
        periods.GetEditable()->Init(nullptr, &days);
        rest.GetReadOnly()->Reset();
        work.GetReadOnly()->Reset();
        for (int i = 0; i < n; ++i) {
            const TPseudoDayReadOnly& day = *days.GetPseudoDay(i);
            for (int j = 0; j < day.GetItemCount(); ++j) {
                const TSpirometryItemReadOnly* item = day.ItemAt(j);
                // Null for items that hold no interpreted reading, which sends events to the
                // branch below.
                if (const TSpirometryInterpretedReadingReadOnly* reading = day.InterpretedReadingAt(j)) {
                    const Single v = reading->GetValue();
                    list->AddValue(i, v);
                    xy.GetEditable()->Add(reading->GetDateTime(), v);
                    shift.AddReading(day.GetDayKind(), day.GetDayType(), v);
                    digits.GetUnits()->AddUnitsDigit(DigitPreferenceValue(v, rtPEF));
                    digits.GetTens()->AddTensDigit(DigitPreferenceValue(v, rtPEF));
                    (day.GetDayKind() == dkRest ? *rest.GetReadOnly() : *work.GetReadOnly())
                        .AddReading(i, reading->GetDateTime(), v);
                } else if (item->IsEvent()) {
                    // The index j counts readings as well as events, so the summary's item indexes
                    // refer to positions in the pseudo day.
                    list->AddEvent(i, *item, j, i == 0);
                }
            }
            // Closes the day's open sleep and work. The calls below read those lengths, so they
            // cannot move above it.
            list->FinishDay(i, days);
            const TAverageEverythingByDay& summary = *summaries.GetReadOnly()->GetItem(i);
            shift.AddSleepingLength(summary, day.GetDayType());
            shift.AddWorkingLength(summary, day.GetDayType());
            periods.GetEditable()->AddDay(summary, i, day.GetDayKind());
        }
        // The score adds the lengths of the runs of one kind as they end.
        for (int p = 0; p < periods.GetCount(); ++p) {
            // The periods are cut while days are added and can be read here before Finalise. The
            // lengths must be in place before the shift data is finalised.
            const TOnePeriod* period = periods.GetReadOnly()->GetItem(p);
            TPeriodLengthsByShift& lengths = shift.GetPeriodLengths();
            (period->GetDayKind() == dkRest ? lengths.GetRestRunsEditable() : lengths.GetWorkRunsEditable())
                ->Add(period->GetDayCount());
        }
        list->Finalise();
        xy.GetEditable()->Finalise();
        digits.GetUnits()->Finalise();
        digits.GetTens()->Finalise();
        rest.GetReadOnly()->Finalise();
        work.GetReadOnly()->Finalise();
        // Has to precede Build and the shift's Finalise, which both read the list of periods.
        periods.GetEditable()->Finalise();
        complexes.GetEditable()->Build(nullptr, *periods.GetReadOnly());
        shift.Finalise(*periods.GetReadOnly());
    }

    // Both means are filled by shift.Finalise, so this is usable once Accumulate has run.
    Extended RestMinusWork() const
    {
        return shift.GetRestStatistics()->GetMean() - shift.GetWorkStatistics()->GetMean();
    }

    TTestRecord record;
    TInterpretationContainer settings;
    TInterpreter interpreter;
    TAverageEverythingByDayListContainer summaries;
    TXYAnalysisContainer xy;
    TShiftData shift;
    TNumberFrequencies digits;
    TPeriodListContainer periods;
    TComplexListContainer complexes;
    // Takes the readings of days of kind dkRest; the other curve takes those of every other kind.
    TAveragePefByHourContainer rest;
    TAveragePefByHourContainer work;
};

// Four weeks of five work days and two rest days give 8 periods. Each complex spans three
// neighbouring periods, so there are 8 - 2 = 6, starting in turn with work and with rest.
TEST_F(DayWorker, PeriodsAndComplexScores)
{
    const TPeriodListReadOnly& p = *periods.GetReadOnly();
    ASSERT_EQ(p.GetCount(), 8);
    EXPECT_EQ(p.GetItem(1)->GetFirstDay()->GetStartTime(), EncodeDate(2007, 1, 6));
    EXPECT_EQ(p.GetItem(1)->GetLastDay()->GetDayType(), dtRest);
    EXPECT_EQ(p.GetItem(2)->GetDay(4)->GetDayType(), dtDay);
    // The last period is a weekend with days 0 and 1, so index 2 is out of range.
    EXPECT_THROW(p.GetItem(7)->GetDay(2), EListError);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p.GetItem(i)->GetDayKind(), i % 2 == 0 ? dkWork : dkRest) << i;
        EXPECT_EQ(p.GetItem(i)->GetDayCount(), i % 2 == 0 ? 5 : 2) << i;
    }
    const TComplexListReadOnly& c = *complexes.GetReadOnly();
    ASSERT_EQ(c.GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.GetItem(i)->IsWorkRestWork(), i % 2 == 0) << i;
        EXPECT_EQ(c.GetItem(i)->GetComplexScore(), 4) << i;
    }
    EXPECT_NEAR(double(c.GetItem(0)->GetFunctionTotal(3)), 7.125, 1e-9);
    EXPECT_NEAR(double(c.GetItem(1)->GetFunctionTotal(3)), 5.739, 1e-9);
    // With six equal scores of 4, the mean over them and the highest mean of three in a row must
    // both be 4.
    EXPECT_EQ(c.MeanComplexScore(0, 5, false), 4);
    EXPECT_EQ(c.HighestThreeConsecutive(false), 4);
}

// The 80 readings at work average 420 and the 32 at rest 500, so the mean is (33600 + 16000) / 112
// = 442.857. The limits lie 1.96 standard deviations away: 442.857 ± 76.41 gives 366.45 and
// 519.26.
TEST_F(DayWorker, RestMinusWorkAndOutliers)
{
    EXPECT_DOUBLE_EQ(double(RestMinusWork()), 80);
    const TXYAnalysisReadOnly& r = *xy.GetReadOnly();
    EXPECT_EQ(r.GetCount(), 112);
    EXPECT_NEAR(double(r.GetMeanY()), 442.857, 1e-3);
    EXPECT_NEAR(double(r.GetSDY()), 38.983, 1e-3);
    EXPECT_NEAR(double(r.GetSEY()), 3.6836, 1e-4);
    EXPECT_NEAR(double(r.GetLowerLimitY()), 366.45, 1e-2);
    EXPECT_NEAR(double(r.GetUpperLimitY()), 519.26, 1e-2);

    TSerixExtremeReadings extremes;
    extremes.SetBounds(Single(r.GetLowerLimitY()), Single(r.GetUpperLimitY()));
    const TPseudoDayListReadOnly& days = *interpreter.GetPseudoDays();
    for (int i = 0; i < days.GetCount(); ++i)
        for (int j = 0; j < days.GetPseudoDay(i)->GetItemCount(); ++j)
            if (const auto* reading = days.GetPseudoDay(i)->InterpretedReadingAt(j))
                extremes.AddIfOutlying(*reading);
    // Each of the 8 rest days has one reading of 520, just above 519.26; no reading falls below
    // the lower limit.
    ASSERT_EQ(extremes.GetCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(extremes.GetReading(i)->GetValue(), 520) << i;
    EXPECT_EQ(extremes.GetSummaryText(), "There are 8 outlying readings.");
    // The readings of 520 at 17:00 on the weekends; after the last one the search starts over.
    EXPECT_EQ(extremes.IndexOfNextAfter(At(EncodeDate(2007, 1, 13), "17:00")), 3);
    EXPECT_EQ(extremes.IndexOfNextAfter(At(EncodeDate(2007, 1, 27), "18:00")), 7);
    EXPECT_EQ(extremes.IndexOfNextAfter(At(EncodeDate(2007, 1, 28), "18:00")), 0);
}

// The threshold is 1.96 × 36.803 + 80 = 152.13. A window of four days holds two rest days at most,
// so its mean stays between 420 and 460, and no dip comes near that.
TEST_F(DayWorker, NoSuspectPatterns)
{
    EXPECT_NEAR(double(summaries.GetReadOnly()->GetDayMeans()->GetSD()), 36.803, 1e-3);
    TSerixSuspectPatternAnalysis analysis;
    analysis.Calculate(nullptr, *interpreter.GetPseudoDays(), *summaries.GetReadOnly(), *xy.GetReadOnly(),
                       RestMinusWork());
    EXPECT_NEAR(analysis.GetThreshold(), 152.13, 1e-2);
    // 28 days give 28 - 4 + 1 = 25 windows of four days.
    EXPECT_EQ(analysis.GetPoints()->GetCount(), 25);
    EXPECT_EQ(analysis.GetSimplifiedPoints()->GetCount(), 0);
    EXPECT_EQ(analysis.GetPatternStartDays()->GetCount(), 0);
}

TEST_F(DayWorker, DigitsSleepWorkAndRestBeforeShifts)
{
    EXPECT_FLOAT_EQ(digits.GetUnits()->GetFrequency(0), 1);
    // Frequencies are shares of the 112 readings. The four counts 36, 48, 20 and 8 add up to 112,
    // so no other tens digit occurs.
    EXPECT_FLOAT_EQ(digits.GetTens()->GetFrequency(0), 36.0f / 112);
    EXPECT_FLOAT_EQ(digits.GetTens()->GetFrequency(2), 48.0f / 112);
    EXPECT_FLOAT_EQ(digits.GetTens()->GetFrequency(4), 20.0f / 112);
    EXPECT_FLOAT_EQ(digits.GetTens()->GetFrequency(8), 8.0f / 112);

    // Eight hours of work a day; sleep from 23:00 to 07:00 split at midnight.
    EXPECT_EQ(shift.GetDayShiftWorking()->GetCount(), 20);
    EXPECT_NEAR(double(shift.GetDayShiftWorking()->GetMean()), 8.0 / 24, 1e-9);
    EXPECT_EQ(shift.GetRestSleeping()->GetCount(), 8);
    EXPECT_NEAR(double(shift.GetRestSleeping()->GetMean()), 8.0 / 24, 1e-6);

    const TPeriodLengthsByShift& lengths = shift.GetPeriodLengths();
    EXPECT_EQ(lengths.GetRest()->GetTotal(), 8);
    // Three, not four: the first work week has no rest before it, and the last weekend has no
    // shift after it.
    EXPECT_EQ(lengths.GetRestBeforeDayShift()->GetCount(), 3);
    EXPECT_DOUBLE_EQ(double(lengths.GetRestBeforeDayShift()->GetMean()), 2);
    EXPECT_EQ(lengths.GetRestBeforeNightShift()->GetCount(), 0);
}

TEST_F(DayWorker, AreaDifferencesPerHourEqualRestMinusWork)
{
    TAreaDifferences differences;
    // Work goes first and rest second; the result is positive where rest is higher.
    differences.Calculate(*work.GetReadOnly(), *rest.GetReadOnly());
    // Slots 3 (07:15), 5, 8 and 10 (22:00) in both curves.
    EXPECT_EQ(rest.GetReadOnly()->GetFirstUsedSlot(), 3);
    EXPECT_EQ(rest.GetReadOnly()->GetLastUsedSlot(), 10);
    EXPECT_EQ(differences.GetStepCount(), 7);
    // A total of 1120 at 80 an hour makes 14 hours, so each of the 7 steps covers two hours.
    EXPECT_NEAR(differences.GetTotal(), 7 * 160, 1e-2);
    EXPECT_NEAR(differences.GetMeanPerHour(), 80, 1e-3);
}

} // namespace
