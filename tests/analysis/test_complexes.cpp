/*
 * Tests the path from daily readings to period runs to three-period complexes and their scores. A
 * fixture summarises each day's readings, groups consecutive days of one kind into periods, then
 * builds complexes from the finished periods. The tests compare compact text forms of both lists,
 * then check differences, function totals, scores, means over several complexes and index limits.
 * Each stage reads the one before it, so the summaries must be finalised before days are added to
 * periods, and the periods before complexes are built.
 */
#include "ucomplexes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// One day: its kind and its readings (none for a day without readings).
struct Day {
    TDayKind kind;
    std::vector<Extended> readings;
};

// The summaries work out to lowest 400, mean 420, highest 440 for W and 480, 500, 520 for R, so
// all three differ by exactly 80. The expected numbers in the tests rest on these values.
const Day W{dkWork, {400, 420, 440, 420}};
const Day R{dkRest, {480, 500, 520, 500}};
const Day B{dkBlank, {}};

class Fixture
{
public:
    explicit Fixture(const std::vector<Day>& days)
    {
        // A day without readings skips the inner loop but still gets its FinishDay call, so index
        // i means the same day in the summaries and in the days vector.
        TAverageEverythingByDayList* list = summaries.GetEditable();
        list->Prepare(int(days.size()));
        for (int i = 0; i < int(days.size()); ++i) {
            for (Extended v : days[i].readings)
                list->AddValue(i, v);
            list->FinishDay(i, i + 1, i + 1);
        }
        list->Finalise();
        periods.GetEditable()->Init(nullptr);
        for (int i = 0; i < int(days.size()); ++i)
            periods.GetEditable()->AddDay(*summaries.GetReadOnly()->GetItem(i), i, days[i].kind);
        periods.GetEditable()->Finalise();
        complexes.GetEditable()->Build(nullptr, *periods.GetReadOnly());
    }

    // "W5 R2 ..." for the periods, blank as B.
    std::string PeriodText() const
    {
        std::string text;
        const TPeriodListReadOnly& p = *periods.GetReadOnly();
        for (int i = 0; i < p.GetCount(); ++i) {
            // Indexing the literal by kind relies on dkBlank, dkWork and dkRest having the values
            // 0, 1 and 2; renumbering them would give wrong letters or read past the text.
            const char kind = "BWR"[p.GetItem(i)->GetDayKind()];
            text += (text.empty() ? "" : " ") + std::string(1, kind) +
                    std::to_string(p.GetItem(i)->GetDayCount());
        }
        return text;
    }
    // "0-2 RWR" per complex.
    std::string ComplexText() const
    {
        std::string text;
        const TComplexListReadOnly& c = *complexes.GetReadOnly();
        for (int i = 0; i < c.GetCount(); ++i) {
            const TOneComplex* x = c.GetItem(i);
            // Positions 0 and 2 are the first and last of the complex's three periods, so the text
            // shows where it lies in the period list.
            text += (text.empty() ? "" : ", ") + std::to_string(x->GetPeriodIndex(0)) + "-" +
                    std::to_string(x->GetPeriodIndex(2)) + (x->IsWorkRestWork() ? " WRW" : " RWR");
        }
        return text;
    }
    const TComplexListReadOnly& Complexes() const { return *complexes.GetReadOnly(); }

    // Members are destroyed in reverse order, so the complexes go before the periods they point
    // into. Keep this declaration order.
    TAverageEverythingByDayListContainer summaries;
    TPeriodListContainer periods;
    TComplexListContainer complexes;
};

// Expands each pair into n copies of its day, in order: {{W, 5}, {R, 2}} gives seven days.
std::vector<Day> Repeat(std::initializer_list<std::pair<Day, int>> runs)
{
    std::vector<Day> days;
    for (const auto& [day, n] : runs)
        days.insert(days.end(), n, day);
    return days;
}

TEST(PeriodsAndComplexes, PeriodsAreRunsOfOneKindAndComplexesNeedThreeUsablePeriods)
{
    // Unlike B, this day keeps the rest kind, so it joins or forms a rest period and doesn't
    // become a blank one.
    const Day RNoReadings{dkRest, {}};
    struct Case {
        const char* name;
        std::vector<Day> days;
        const char* periods;
        const char* complexes;
    };
    // A complex is dropped if any of its three periods is unusable. With five periods the
    // candidates are 0-2, 1-3 and 2-4: an empty period 1 leaves only 2-4, while an empty period 2
    // lies in all three and leaves none.
    const Case cases[] = {
        {"rest rest work work work rest", {R, R, W, W, W, R}, "R2 W3 R1", "0-2 RWR"},
        {"a blank period breaks the complexes through it",
         {W, R, W, B, R, W, R},
         "W1 R1 W1 B1 R1 W1 R1",
         "0-2 WRW, 4-6 RWR"},
        {"a period without readings leaves out its complexes",
         {W, RNoReadings, W, R, W},
         "W1 R1 W1 R1 W1",
         "2-4 WRW"},
        {"two periods make no complex", {W, W, R}, "W2 R1", ""},
        {"a day without readings still counts in its period",
         {R, W, RNoReadings, W, R},
         "R1 W1 R1 W1 R1",
         ""},
        {"empty", {}, "", ""},
    };
    for (const Case& c : cases) {
        Fixture f(c.days);
        EXPECT_EQ(f.PeriodText(), c.periods) << c.name;
        EXPECT_EQ(f.ComplexText(), c.complexes) << c.name;
    }
    // RNoReadings inside a rest period of readings keeps the period usable.
    Fixture mixed({R, RNoReadings, W, R});
    EXPECT_EQ(mixed.ComplexText(), "0-2 RWR");
    // The first period covers two days, but only the day with readings adds a mean.
    EXPECT_EQ(mixed.periods.GetReadOnly()->GetItem(0)->GetDailyMeans()->GetCount(), 1);
}

TEST(PeriodsAndComplexes, PeriodsCollectTheDailyLowestMeanAndHighest)
{
    // The second work day has lowest 300, mean 400 and highest 500. With W the minima are 400 and
    // 300, mean 350; the means are 420 and 400, lowest 400; the maxima are 440 and 500, highest
    // 500.
    Fixture f({W, {dkWork, {300, 500}}, R});
    const TOnePeriod* work = f.periods.GetReadOnly()->GetItem(0);
    EXPECT_EQ(work->GetFirstDayIndex(), 0);
    EXPECT_EQ(work->GetLastDayIndex(), 1);
    EXPECT_EQ(work->GetDailyMinima()->GetCount(), 2);
    EXPECT_DOUBLE_EQ(double(work->GetDailyMinima()->GetMean()), 350);
    EXPECT_DOUBLE_EQ(double(work->GetDailyMeans()->GetMin()), 400);
    EXPECT_DOUBLE_EQ(double(work->GetDailyMaxima()->GetMax()), 500);
    EXPECT_FALSE(work->GetIsQuality());
    // Periods given no pseudo days have none to hand out.
    EXPECT_THROW(work->GetFirstDay(), EListError);
    EXPECT_EQ(f.periods.GetEditable()->GetLastKind(), dkRest);
}

// A day worker over four weeks: work days 400 420 440 420, rest days 480 500 520 500.
TEST(PeriodsAndComplexes, DayWorkerComplexesScoreFour)
{
    Fixture f(Repeat({{W, 5}, {R, 2}, {W, 5}, {R, 2}, {W, 5}, {R, 2}, {W, 5}, {R, 2}}));
    EXPECT_EQ(f.PeriodText(), "W5 R2 W5 R2 W5 R2 W5 R2");
    // Complexes overlap, each starting one period after the last, so eight periods give six that
    // alternate between the two types.
    EXPECT_EQ(f.ComplexText(), "0-2 WRW, 1-3 RWR, 2-4 WRW, 3-5 RWR, 4-6 WRW, 5-7 RWR");

    const auto* wrw = dynamic_cast<const TOneWRWComplex*>(f.Complexes().GetItem(0));
    // Stops the test here if the complex has the other type, as the lines below would dereference
    // a null pointer.
    ASSERT_TRUE(wrw);
    const Extended wrwDifferences[] = {80, 80, 80, 40, 100, 60, 80};
    for (int j = 0; j < 7; ++j)
        EXPECT_NEAR(double(wrw->GetDifference(j)), double(wrwDifferences[j]), 1e-12) << j;
    const Extended wrwFunctions[] = {-5.285L, 0.571L, 4.171L, 7.125L};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(double(wrw->GetFunctionTotal(k)), double(wrwFunctions[k]), 1e-9) << k;
    // The score is one more than the index of the largest function total: 7.125 at index 3 gives
    // 4.
    EXPECT_EQ(wrw->GetComplexScore(), 4);
    // A term is a coefficient times its difference. The index after the last difference, 7 here
    // and 5 for rest-work-rest, holds the function's constant.
    EXPECT_FLOAT_EQ(wrw->GetTerm(3, 2), Single(0.361L * 80));
    EXPECT_FLOAT_EQ(wrw->GetTerm(0, 7), -2.925f);

    const auto* rwr = dynamic_cast<const TOneRWRComplex*>(f.Complexes().GetItem(1));
    ASSERT_TRUE(rwr);
    const Extended rwrDifferences[] = {80, 60, 80, 80, 80};
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(double(rwr->GetDifference(j)), double(rwrDifferences[j]), 1e-12) << j;
    const Extended rwrFunctions[] = {-7.073L, -2.107L, 1.185L, 5.739L};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(double(rwr->GetFunctionTotal(k)), double(rwrFunctions[k]), 1e-9) << k;
    EXPECT_EQ(rwr->GetComplexScore(), 4);
    EXPECT_FLOAT_EQ(rwr->GetTerm(1, 5), -2.107f);

    const TComplexListReadOnly& c = f.Complexes();
    EXPECT_EQ(c.MeanComplexScore(0, c.GetCount() - 1, false), 4);
    // No complex is marked as quality yet, so the quality-only mean has nothing to count and gives
    // 0.
    EXPECT_EQ(c.MeanComplexScore(0, c.GetCount() - 1, true), 0);
    EXPECT_EQ(c.HighestThreeConsecutive(false), 4);
    EXPECT_EQ(c.HighestThreeConsecutive(true), 0);
    // Marks three neighbours, just enough for one quality window of three.
    for (int i = 1; i <= 3; ++i)
        c.GetItem(i)->SetIsQuality(true);
    EXPECT_EQ(c.MeanComplexScore(0, c.GetCount() - 1, true), 4);
    EXPECT_EQ(c.HighestThreeConsecutive(true), 4);
    // The second argument acts as a lower bound on the result: the window gives 4, so 5 stands.
    EXPECT_EQ(c.HighestThreeConsecutive(true, 5), 5);
}

TEST(PeriodsAndComplexes, ScoresOneAndFourCountTwiceInTheMean)
{
    // Three separate rest-work-rest complexes scoring 1 (no differences), 4 and 2.
    const Day flatW{dkWork, {500}}, flatR{dkRest, {500}};
    const Day wideW{dkWork, {490, 510}}, wideR{dkRest, {490, 510}}, widerR{dkRest, {480, 520}};
    // The blank days keep the three groups apart. In the last group all means are 500 and only the
    // extremes differ, which is enough to move the score from 1 to 2.
    Fixture f({flatR, flatW, flatR, B, R, W, R, B, wideR, wideW, widerR});
    EXPECT_EQ(f.ComplexText(), "0-2 RWR, 4-6 RWR, 8-10 RWR");
    const TComplexListReadOnly& c = f.Complexes();
    EXPECT_EQ(c.GetItem(0)->GetComplexScore(), 1);
    EXPECT_EQ(c.GetItem(1)->GetComplexScore(), 4);
    EXPECT_EQ(c.GetItem(2)->GetComplexScore(), 2);
    // Scores 1 and 4 weigh two and 2 weighs one: (2*1 + 2*4 + 2) / (2 + 2 + 1) = 12 / 5 = 2.4.
    EXPECT_NEAR(double(c.MeanComplexScore(0, 2, false)), 2.4, 1e-15);
    EXPECT_EQ(c.MeanComplexScore(2, 2, false), 2);
    // Not on consecutive periods: no window of three counts.
    EXPECT_EQ(c.HighestThreeConsecutive(false), 0);
}

TEST(PeriodsAndComplexes, IndexesOutsideTheTablesAreRangeErrors)
{
    // Four periods give a rest-work-rest complex on 0-2 and a work-rest-work one on 1-3, so
    // position 1 of the second is period 2 of the list.
    Fixture f({R, W, R, W});
    const TOneComplex* rwr = f.Complexes().GetItem(0);
    const TOneComplex* wrw = f.Complexes().GetItem(1);
    // The term limit depends on the type: five differences plus the constant allow 0 to 5 here,
    // seven plus the constant allow 0 to 7 for work-rest-work. Function indexes run from 0 to 3
    // for both.
    EXPECT_NO_THROW(rwr->GetTerm(3, 5));
    EXPECT_THROW(rwr->GetTerm(3, 6), ERangeError);
    EXPECT_NO_THROW(wrw->GetTerm(0, 7));
    EXPECT_THROW(wrw->GetTerm(0, 8), ERangeError);
    EXPECT_THROW(wrw->GetTerm(4, 0), ERangeError);
    EXPECT_THROW(wrw->GetTerm(-1, 0), ERangeError);
    EXPECT_THROW(rwr->GetFunctionTotal(4), ERangeError);
    EXPECT_THROW(rwr->GetPeriodMeans(3), ERangeError);
    EXPECT_EQ(wrw->GetPeriod(1), f.periods.GetReadOnly()->GetItem(2));
    EXPECT_EQ(wrw->GetPeriodMaxima(2), f.periods.GetReadOnly()->GetItem(3)->GetDailyMaxima());
}

TEST(PeriodsAndComplexes, EqualLargestFunctionsGiveTheFirst)
{
    // The 3 appears at indexes 1 and 2; the first wins, so 1 + 1 gives 2. A tie between functions
    // thus resolves to the lower number.
    const Extended values[] = {1, 3, 3, 2};
    EXPECT_EQ(1 + IndexOfMaxExtended(values), 2);
}

} // namespace
