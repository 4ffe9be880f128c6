// The 252 step: work periods mapped onto five days and rest periods onto two, merged days, and the step
// at the end of the interpreter.

#include "scorerecords.h"
#include "sdfexceptions.h"
#include "u252Interpretation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{

using TSpan = std::pair<int, int>; // first and last source day of an output day

// Couples hand-made source days with the step that reads them. The step is given a pointer to the
// list inside days, and Run returns a reference obtained from the step, so a Step has to outlive
// the results a test looks at.
struct Step {
    THandDays days;
    T252Interpretation step;

    const TPseudoDayListReadOnly& Run()
    {
        step.SetInput(days.ReadOnly());
        step.Manipulate();
        return *step.GetOutput();
    }
};

// Source days by the output day's start and end (source days run from midnight to just before the next).
TSpan SpanOf(const TPseudoDayReadOnly& day)
{
    // The start is rounded because it lies on a midnight, while the end is floored because it lies
    // just before one. A merge of days 1 and 2 starts at 1.0 and ends at about 2.99999, giving {1,
    // 2}; rounding the end would give 3.
    const TDateTime first = THandDays::DateOf(0);
    return {int(std::lround(day.GetStartTime() - first)), int(std::floor(day.GetEndTime() - first))};
}

// Day k's readings are 400 + k and 440 + k, so that copies and merges can be told apart.
std::vector<Single> ValuesOf(int k)
{
    // The mean of day k is therefore 420 + k, which makes the middle reading of a merge easy to
    // work out.
    return {Single(400 + k), Single(440 + k)};
}

// The table is indexed by the length j of the work period, so row 0 is an empty filler. Up to four
// days, source days are repeated or merged with a neighbour to fill five places; from five days
// on, the first four are copied and the fifth output day takes all the rest, as {5, 8} does for
// eight days.
TEST(TwoFiveTwo, WorkPeriodsBecomeFiveDays)
{
    // Source day 0 is rest, days 1 to j work, day j + 1 rest.
    const std::vector<std::vector<TSpan>> expected = {
        {},
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
        {{1, 1}, {1, 2}, {1, 2}, {1, 2}, {2, 2}},
        {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}},
        {{1, 1}, {2, 2}, {2, 3}, {3, 3}, {4, 4}},
        {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
        {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}},
        {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 7}},
        {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 8}},
    };
    for (int j = 1; j < int(expected.size()); ++j) {
        Step s;
        // The rest days on both sides close the work period at exactly j days; each of them forms
        // a period of its own.
        for (int k = 0; k < j + 2; ++k)
            s.days.Add(k == 0 || k == j + 1 ? dtRest : dtDay, ValuesOf(k));
        const TPseudoDayListReadOnly& out = s.Run();
        // Two output days for the leading rest day, five for the work period and two for the
        // trailing rest day. The count is asserted because the indexing below relies on it.
        ASSERT_EQ(out.GetCount(), 2 + 5 + 2) << j;
        for (int i = 0; i < 5; ++i) {
            const TPseudoDayReadOnly& day = *out.GetPseudoDay(2 + i);
            const TSpan span = expected[j][i];
            EXPECT_EQ(SpanOf(day), span) << "work " << j << " day " << i;
            // The period length is that of the source period and is the same on its five output
            // days, whereas the merged count belongs to the single day: for j = 2, day 1 spans {1,
            // 2} and has length 2 and merged count 2, but day 0 has length 2 and merged count 1.
            EXPECT_EQ(day.GetPeriodLength(), j) << j;
            EXPECT_EQ(day.GetMergedDays(), span.second - span.first + 1) << j << " " << i;
        }
        // The single-day rest periods are copied twice.
        EXPECT_EQ(SpanOf(*out.GetPseudoDay(0)), TSpan(0, 0));
        EXPECT_EQ(SpanOf(*out.GetPseudoDay(1)), TSpan(0, 0));
        EXPECT_EQ(out.GetPseudoDay(1)->GetPeriodLength(), 1);
        EXPECT_EQ(out.GetPseudoDay(1)->GetMergedDays(), 1);
    }
}

// Up to six rest days, the last one stays alone and the days before it share the first output day,
// as with {1, 4} and {5, 5} for five. At seven the first output day still stops at source day 5,
// and the second takes days 6 and 7.
TEST(TwoFiveTwo, RestPeriodsBecomeTwoDays)
{
    // Source day 0 is work, days 1 to j rest, day j + 1 work.
    const std::vector<std::vector<TSpan>> expected = {
        {},
        {{1, 1}, {1, 1}},
        {{1, 1}, {2, 2}},
        {{1, 2}, {3, 3}},
        {{1, 3}, {4, 4}},
        {{1, 4}, {5, 5}},
        {{1, 5}, {6, 6}},
        {{1, 5}, {6, 7}},
    };
    for (int j = 1; j < int(expected.size()); ++j) {
        Step s;
        for (int k = 0; k < j + 2; ++k)
            s.days.Add(k == 0 || k == j + 1 ? dtDay : dtRest, ValuesOf(k));
        const TPseudoDayListReadOnly& out = s.Run();
        ASSERT_EQ(out.GetCount(), 5 + 2 + 5) << j;
        for (int i = 0; i < 2; ++i) {
            // The first five output days are copies of the single leading work day, so the rest
            // period starts at index 5.
            const TPseudoDayReadOnly& day = *out.GetPseudoDay(5 + i);
            EXPECT_EQ(SpanOf(day), expected[j][i]) << "rest " << j << " day " << i;
            EXPECT_EQ(day.GetPeriodLength(), j);
            EXPECT_EQ(day.GetDayType(), dtRest);
        }
    }
}

// The values of a merged day's readings, which are dated 1 January 1900 and have no source reading.
std::vector<Single> MergedValues(const TPseudoDayReadOnly& day)
{
    std::vector<Single> values;
    // InterpretedReadingAt gives null for an item that is not a reading, which is how the wake-ups
    // are skipped. The checks are EXPECTs because a fatal assertion cannot be used in a function
    // that returns a value.
    for (int i = 0; i < day.GetItemCount(); ++i)
        if (const TSpirometryInterpretedReadingReadOnly* r = day.InterpretedReadingAt(i)) {
            EXPECT_EQ(r->GetDateTime(), MergedReadingsDateTime) << i;
            EXPECT_EQ(r->GetReading(), nullptr) << i;
            values.push_back(r->GetValue());
        }
    return values;
}

TEST(TwoFiveTwo, RestPeriodsOfSixDaysOrMoreEndInAMerge)
{
    // The expected values are the averages of the source days' minima, means and maxima. Days 1 to
    // 5 have minima 401 to 405, so the smallest reading is 403; days 6 and 7 give 406.5. In the
    // row {6, 1} a single day is rebuilt as three readings too, although its merged count is 1.
    struct Case {
        int j;          // rest days with readings
        int output;     // 0 or 1: the rest period's first or second output day
        TSpan span;     // source days
        int mergedDays; // also the number of wake-ups copied
        Single values[3];
    };
    // Day k's readings are 400 + k and 440 + k.
    const Case cases[] = {
        {6, 0, {1, 5}, 5, {403, 423, 443}},
        {6, 1, {6, 6}, 1, {406, 426, 446}},
        {7, 0, {1, 5}, 5, {403, 423, 443}},
        {7, 1, {6, 7}, 2, {406.5f, 426.5f, 446.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rest " << c.j << " day " << c.output);
        Step s;
        for (int k = 0; k < c.j + 2; ++k)
            s.days.Add(k == 0 || k == c.j + 1 ? dtDay : dtRest, ValuesOf(k));
        const TPseudoDayListReadOnly& out = s.Run();
        ASSERT_EQ(out.GetCount(), 5 + 2 + 5);
        const TPseudoDayReadOnly& day = *out.GetPseudoDay(5 + c.output);
        EXPECT_EQ(SpanOf(day), c.span);
        EXPECT_EQ(day.GetPeriodLength(), c.j);
        EXPECT_EQ(day.GetMergedDays(), c.mergedDays);
        EXPECT_EQ(day.GetDayType(), dtRest);
        // Three readings plus one wake-up per source day: 8 items for a merge of five days, 4 for
        // day 6 alone. The readings come first, so the loop over the events can start at 3.
        EXPECT_EQ(day.GetItemCount(), 3 + c.mergedDays);
        const std::vector<Single> values = MergedValues(day);
        ASSERT_EQ(values.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(values[i], c.values[i]) << i;
        for (int i = 3; i < day.GetItemCount(); ++i)
            EXPECT_EQ(day.ItemAt(i)->GetKind(), etWakeUp) << i;
    }
}

// Day type as the test scripts number it, then the minimum, mean and maximum of the day's readings.
QString ScriptRow(const TPseudoDayReadOnly& day, const TAverageEverythingByDay& summary)
{
    // The array is indexed by the enum's value, so its order must follow TDayType. The rows
    // expected below need dtRest to give 0 and dtDay to give 1.
    const int codes[] = {4, 0, 1, 2, 3, 5}; // by TDayType
    const TExtendedMaxMinMeanTotalSDReadOnly& readings = *summary.GetReadingStatistics();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(codes[day.GetDayType()])
        .arg(double(readings.GetMin()))
        .arg(double(readings.GetMean()))
        .arg(double(readings.GetMax()));
}

TEST(TwoFiveTwo, AMergedDaysLargestReadingCanBeItsMiddleValue)
{
    // A six-day rest period whose sixth day reads 400, 500, 500, 500: merged alone it has the readings
    // 400, 3 x 475 - 500 - 400 = 525 and 500.
    Step s;
    s.days.Add(dtDay, {420, 440});
    s.days.AddRun(dtRest, 5, {480, 520});
    // The mean is 1900 / 4 = 475. The middle reading is chosen to keep that mean over three
    // readings, (400 + 525 + 500) / 3 = 475, and so it can exceed the day's real maximum of 500.
    s.days.Add(dtRest, {400, 500, 500, 500});
    s.days.Add(dtDay, {420, 440});
    const TPseudoDayListReadOnly& out = s.Run();
    TCalculateSerix2bScore score;
    score.CalculateForPseudoDays(out, nullptr);
    ASSERT_TRUE(score.GetIsCalculated());
    QStringList rows;
    // Summary i belongs to output day i, since the score was calculated directly from the step's
    // output.
    for (int i = 0; i < score.GetDayCount(); ++i)
        rows << ScriptRow(*out.GetPseudoDay(i), *score.GetDaySummaries()->GetItem(i));
    const QStringList work(5, QStringLiteral("1 420 430 440"));
    const QStringList expected = work + QStringList{"0 480 500 520", "0 400 475 525"} + work;
    EXPECT_EQ(rows, expected);
}

// The mapping counts days with readings. Source days 1, 3 and 4 take the places of days 1, 2 and 3
// in the row for a three-day work period, so {1, 2} becomes {1, 3} and {2, 3} becomes {3, 4}.
TEST(TwoFiveTwo, DaysWithoutReadingsDoNotCount)
{
    Step s;
    s.days.Add(dtRest, ValuesOf(0));
    s.days.Add(dtDay, ValuesOf(1));
    // This day has no readings but still gets a wake-up at 07:00 from Add, so the item count below
    // can show that its events are left out of the merge.
    s.days.Add(dtDay, {});
    s.days.Add(dtDay, ValuesOf(3));
    s.days.Add(dtDay, ValuesOf(4));
    const TPseudoDayListReadOnly& out = s.Run();
    ASSERT_EQ(out.GetCount(), 2 + 5);
    // Three data days: 1, merge 1..3, 3, merge 3..4, 4.
    const std::vector<TSpan> expected = {{1, 1}, {1, 3}, {3, 3}, {3, 4}, {4, 4}}; // by start and end
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SpanOf(*out.GetPseudoDay(2 + i)), expected[i]) << i;
        EXPECT_EQ(out.GetPseudoDay(2 + i)->GetPeriodLength(), 3);
    }
    // The span {1, 3} covers three dates, yet the merged count is 2 because the empty day in
    // between is not counted.
    EXPECT_EQ(out.GetPseudoDay(3)->GetMergedDays(), 2);
    EXPECT_EQ(out.GetPseudoDay(3)->GetItemCount(), 3 + 2) << "the wake-ups of days 1 and 3 only";
}

// A dtNoData period, or a work or rest period without readings, shrinks to one blank output day
// instead of five or two. The dtNoData period keeps its length of 2 even though its days hold
// readings, while the other two have length 0, and the empty dtDay period comes out as dtWork.
TEST(TwoFiveTwo, PeriodsWithoutReadingsAndBlankPeriods)
{
    Step s;
    s.days.Add(dtDay, ValuesOf(0));
    s.days.Add(dtNoData, ValuesOf(1));
    s.days.Add(dtNoData, ValuesOf(2));
    s.days.Add(dtDay, {});
    s.days.Add(dtRest, {});
    const TPseudoDayListReadOnly& out = s.Run();
    ASSERT_EQ(out.GetCount(), 5 + 1 + 1 + 1);
    struct Expected {
        TDayType type;
        int periodLength;
    };
    const Expected expected[] = {{dtNoData, 2}, {dtWork, 0}, {dtRest, 0}};
    for (int i = 0; i < 3; ++i) {
        const TPseudoDayReadOnly& day = *out.GetPseudoDay(5 + i);
        EXPECT_EQ(day.GetDayType(), expected[i].type) << i;
        EXPECT_EQ(day.GetPeriodLength(), expected[i].periodLength) << i;
        EXPECT_EQ(day.GetMergedDays(), 0) << i;
        // The source days had wake-ups, so a count of 0 shows that a blank day takes over no
        // events either.
        EXPECT_EQ(day.GetItemCount(), 0) << i;
        EXPECT_EQ(day.GetStartTime(), 0) << i;
        EXPECT_EQ(day.GetEndTime(), 0) << i;
    }
}

// A two-day work period is used because its second output day merges both source days. Equal types
// are kept, and a day shift merged with a night shift becomes the general dtWork.
TEST(TwoFiveTwo, AMergedDay)
{
    struct Case {
        TDayType first, second;
        TDayType merged;
    };
    const Case cases[] = {{dtDay, dtNight, dtWork}, {dtDay, dtDay, dtDay}, {dtNight, dtNight, dtNight}};
    for (const Case& c : cases) {
        Step s;
        // The wakings are built after Add has put in the items, so that each source day has one to
        // pass on to the merged day.
        s.days.Add(c.first, {400, 420})->BuildWakings();
        s.days.Add(c.second, {380, 440})->BuildWakings();
        const TPseudoDayListReadOnly& out = s.Run();
        ASSERT_EQ(out.GetCount(), 5);
        const TPseudoDayReadOnly& merged = *out.GetPseudoDay(1);
        EXPECT_EQ(merged.GetDayType(), c.merged);
        EXPECT_EQ(merged.GetMergedDays(), 2);
        EXPECT_EQ(merged.GetPeriodLength(), 2);
        EXPECT_EQ(merged.GetStartTime(), THandDays::DateOf(0));
        EXPECT_EQ(merged.GetEndTime(), s.days.Days().GetPseudoDay(1)->GetEndTime());

        // Three readings dated 1 January 1900 with the merged days' mean, then the events.
        ASSERT_EQ(merged.GetItemCount(), 5);
        // The minima 400 and 380 average 390, the maxima 420 and 440 average 430, and both days
        // have the mean 410, so the middle reading is 3 x 410 - 390 - 430 = 410.
        const Single values[] = {390, 410, 430};
        for (int i = 0; i < 3; ++i) {
            const TSpirometryInterpretedReadingReadOnly* r = merged.InterpretedReadingAt(i);
            ASSERT_TRUE(r) << i;
            EXPECT_FLOAT_EQ(r->GetValue(), values[i]) << i;
            EXPECT_EQ(r->GetDateTime(), MergedReadingsDateTime);
            EXPECT_EQ(r->GetReading(), nullptr);
        }
        EXPECT_EQ(merged.ItemAt(3)->GetKind(), etWakeUp);
        EXPECT_EQ(merged.ItemAt(4)->GetDateTime(), THandDays::DateOf(1) + EncodeTime(7, 0, 0, 0));

        ASSERT_EQ(merged.GetWakings().GetCount(), 2);
        for (int w = 0; w < 2; ++w) {
            const TWaking& waking = *merged.GetWakings().GetWaking(w);
            // The source indices would not fit the merged day's own item list, so they become -1.
            // The times are kept, and the reading time is the real 08:00 of the source day, not
            // the date given to the merged readings.
            EXPECT_EQ(waking.GetWakeUpIndex(), -1);
            EXPECT_EQ(waking.GetReadingIndex(), -1);
            EXPECT_EQ(waking.GetWakeUpTime(), THandDays::DateOf(w) + EncodeTime(7, 0, 0, 0));
            EXPECT_EQ(waking.GetReadingTime(), THandDays::DateOf(w) + EncodeTime(8, 0, 0, 0));
        }
    }
}

TEST(TwoFiveTwo, StaleWakingIndicesKeepTheStoredTimes)
{
    // The stored 06:00 differs from both the wake-up at 07:00 and the first reading at 08:00, so
    // each result shows whether a time came from the waking or from the item its index points to.
    Step s;
    const TDateTime stored = THandDays::DateOf(0) + EncodeTime(6, 0, 0, 0);
    for (int d = 0; d < 2; ++d) {
        TPseudoDay* day = s.days.Add(dtDay, {400, 420});
        day->StartEdit();
        auto waking = std::make_unique<TWaking>();
        waking->SetWakeUpIndex(d == 0 ? 99 : 0); // 99 lies outside the day's items
        waking->SetWakeUpTime(stored);
        // On the first day both indices are out of range, one above and one below. On the second,
        // 0 is the wake-up and 1 the first reading, so those item times replace the stored ones.
        waking->SetReadingIndex(d == 0 ? -5 : 1);
        waking->SetReadingTime(stored);
        day->GetEditableWakings().Add(std::move(waking));
        day->EndEdit();
    }
    const TPseudoDayReadOnly& merged = *s.Run().GetPseudoDay(1);
    ASSERT_EQ(merged.GetWakings().GetCount(), 2);
    EXPECT_EQ(merged.GetWakings().GetWaking(0)->GetWakeUpTime(), stored);
    EXPECT_EQ(merged.GetWakings().GetWaking(0)->GetReadingTime(), stored);
    EXPECT_EQ(merged.GetWakings().GetWaking(1)->GetWakeUpTime(),
              THandDays::DateOf(1) + EncodeTime(7, 0, 0, 0));
    EXPECT_EQ(merged.GetWakings().GetWaking(1)->GetReadingTime(),
              THandDays::DateOf(1) + EncodeTime(8, 0, 0, 0));
}

TEST(TwoFiveTwo, ExplanationsAndSettings)
{
    Step s;
    s.days.List().SetPredictedValue(480);
    s.days.List().SetExplanationFlags(efDayInterpreted);
    s.days.AddRun(dtDay, 3, {400, 420});
    s.days.AddRun(dtRest, 1, {480, 500});
    const TPseudoDayListReadOnly& out = s.Run();
    // Mode 1 means that the manipulation was carried out; a step that passes its input through
    // reports 0.
    EXPECT_EQ(s.step.GetMode(), 1);
    // The flags of the input are kept and the step adds its own to them; the predicted value is
    // carried over as well.
    EXPECT_EQ(out.GetExplanationFlags(), efDayInterpreted | efTwoFiveTwo);
    EXPECT_EQ(out.GetPredictedValue(), 480);
    ASSERT_EQ(out.GetCount(), 7);
    // Output day 0 is a plain copy and day 1 a merge of two, which is why only the second text
    // names a number of merged days. Index 6 is the second copy of the rest day.
    EXPECT_TRUE(out.GetDayExplanation(0).contains("252 Manipulated from a 3 day work period."));
    EXPECT_TRUE(
        out.GetDayExplanation(1).contains("252 Manipulated from a 3 day work period by merging 2 days."));
    EXPECT_TRUE(out.GetDayExplanation(6).contains("252 Manipulated from a 1 day rest period."));

    // Again: the same days.
    TPseudoDayListContainer first;
    // The result is copied before the second Run, because out could otherwise refer to the very
    // list it is compared with.
    first.GetEditable()->AssignWithSettings(out);
    const TPseudoDayListReadOnly& again = s.Run();
    EXPECT_TRUE(again.SameItems(*first.GetReadOnly()));
}

TEST(TwoFiveTwo, NeedsACalculatedScore)
{
    THandDays days;
    TPseudoDayListContainer output;
    TCalculateSerix2bScore score;
    try {
        // The score has not been calculated for any days, and the manipulation answers that with
        // an exception. The step catches this case earlier, as the second half of the test shows.
        TFTManipulation().Run(days.Days(), *output.GetEditable(), score);
        ADD_FAILURE() << "no exception";
    } catch (const EInterpretationError& e) {
        EXPECT_EQ(e.Message(), "Must have valid data to perform 252 interpretation");
    }
    // The step itself passes through when the score fails.
    Step s;
    // The huge second value makes the score's calculation fail. The sink has to be set before Run
    // to collect the message.
    s.days.Add(dtRest, {480, 3e9f});
    TCollectedMessages messages;
    s.step.SetMessageSink(&messages);
    const TPseudoDayListReadOnly& out = s.Run();
    EXPECT_EQ(s.step.GetMode(), 0);
    // A rest period that was manipulated would give two days, so a count of 1 shows that the input
    // came through as it was.
    EXPECT_EQ(out.GetCount(), 1);
    EXPECT_EQ(messages.Titles, QStringList{"Unexpected Calculation Error"});
}

// The record consists of five work days and two rest days per week, which already fits the
// pattern. Each day is therefore mapped onto itself, the count stays at 28 and no day is merged,
// but the explanations still show that the step ran.
TEST(TwoFiveTwo, TheLastStepOfTheInterpreter)
{
    TTestRecord record;
    FourWeeksOfADayWorker(record);
    TInterpretationContainer settings;
    NoInterpretationSettings(*settings.GetInterpretation(), true);
    TInterpreter interpreter;
    interpreter.SetInterpretation(*settings.GetReadOnly(), record);
    interpreter.Interpret(record, nullptr);
    EXPECT_EQ(interpreter.GetErrorText(), "");
    EXPECT_EQ(interpreter.GetStep(isTwoFiveTwo)->ClassName(), "T252Interpretation");
    EXPECT_EQ(interpreter.GetStep(isTwoFiveTwo)->GetMode(), 1);
    const TPseudoDayListReadOnly& days = *interpreter.GetPseudoDays();
    ASSERT_EQ(days.GetCount(), 28);
    for (int d = 0; d < 28; ++d) {
        const bool work = d % 7 < 5;
        const TPseudoDayReadOnly& day = *days.GetPseudoDay(d);
        EXPECT_EQ(day.GetPeriodLength(), work ? 5 : 2) << d;
        EXPECT_EQ(day.GetMergedDays(), 1) << d;
        EXPECT_EQ(day.GetDayType(), work ? dtDay : dtRest) << d;
        EXPECT_TRUE(days.GetDayExplanation(d).contains(work ? "252 Manipulated from a 5 day work period."
                                                            : "252 Manipulated from a 2 day rest period."))
            << d << ": " << days.GetDayExplanation(d).toStdString();
    }

    // A score over the result sees the same record.
    TCalculateSerix2bScore score;
    // The score has an interpreter of its own, which needs the same settings before
    // CalculateForRecord is called.
    score.GetInterpreter().SetInterpretation(*settings.GetReadOnly(), record);
    score.CalculateForRecord(record, nullptr);
    EXPECT_EQ(score.GetDayCount(), 28);
    EXPECT_FLOAT_EQ(score.GetAllComplexesScore(), 4);
    // The readings average 420 on work days and 500 on rest days, and the mapping changes neither,
    // so the difference is 80.
    EXPECT_FLOAT_EQ(score.GetRestMinusWork(), 80);
}

} // namespace
