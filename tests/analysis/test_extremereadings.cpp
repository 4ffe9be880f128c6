/*
 * Tests the collection of readings outside given bounds and the search for dips in the running
 * mean of the day means. One helper builds interpreted readings with a chosen status, which are
 * offered to the collection after its bounds are set. The other builds pseudo days, their
 * summaries and the statistics of the whole record from a list of day means, then hands all three
 * to the analysis. Indexes of days count from one common start date, so expected days and dates
 * can be worked out by hand.
 */
#include "uextremereadings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

const TDateTime Start = EncodeDate(2014, 6, 15);

// Interpreted readings with or without a source reading of a status.
class Readings
{
public:
    // A status of -1 gives a reading without a source; any other value makes a source reading of
    // that status. The returned reference stays valid while this object lives, because the vectors
    // hold pointers and may grow without moving the readings.
    const TSpirometryInterpretedReadingReadOnly& Add(TDateTime t, Single value, int status = -1)
    {
        auto item = std::make_unique<TSpirometryInterpretedReadingContainer>();
        item->SetDateTime(t);
        item->GetInterpretedReading()->SetValue(value);
        if (status >= 0) {
            auto source = std::make_unique<TSpirometryReadingContainer>();
            source->SetDateTime(t);
            // The cast lets a test pass a number that is not one of the named statuses.
            source->GetReading()->SetStatus(TReadingStatus(status));
            item->GetInterpretedReading()->SetReading(source->GetReading());
            sources.push_back(std::move(source));
        }
        items.push_back(std::move(item));
        return *items.back()->GetInterpretedReading();
    }
    std::vector<std::unique_ptr<TSpirometryContainer>> sources, items;
};

// The total counts all outlying readings, but the brackets name just the bad and the suspect.
// "All" replaces the number when several readings share that status, and a single reading gets no
// number.
TEST(ExtremeReadings, SummaryTextByTheStatusOfTheSourceReadings)
{
    constexpr int U = rsUnchecked, G = rsCheckedAndGood, S = rsCheckedAndSuspect, B = rsCheckedAndBad,
                  None = -1;
    struct Case {
        std::vector<int> statuses;
        const char* text;
    };
    // The text stays empty when no outlying reading is unchecked, suspect or bad, as with two good
    // ones and one without a source.
    const Case cases[] = {
        {{B, B, S, U, G},
         "There are 5 outlying readings (2 checked and bad quality, 1 checked and suspect)."},
        {{B, B, B}, "There are 3 outlying readings (All checked and bad quality)."},
        {{S}, "There is one outlying reading (checked and suspect)."},
        {{B}, "There is one outlying reading (checked and bad quality)."},
        {{U, G}, "There are 2 outlying readings."},
        {{U}, "There is one outlying reading."},
        {{S, S, None}, "There are 3 outlying readings (2 checked and suspect)."},
        {{S, S}, "There are 2 outlying readings (All checked and suspect)."},
        {{G, None, G}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Declared before the collection so that the readings are destroyed after it.
        Readings readings;
        TSerixExtremeReadings extremes;
        extremes.SetBounds(300, 600);
        // The value 100 lies below the lower bound of 300, so every reading is collected and the
        // status alone decides the text.
        for (int i = 0; i < int(c.statuses.size()); ++i)
            extremes.AddIfOutlying(readings.Add(Start + i, 100, c.statuses[i]));
        EXPECT_EQ(extremes.GetSummaryText(), c.text) << c.text;
    }
}

// Seven readings are offered; the two equal to a bound are refused, which leaves 5.
TEST(ExtremeReadings, CountsByStatusAndReadingsOnTheBoundsAreNotOutlying)
{
    Readings readings;
    TSerixExtremeReadings extremes;
    extremes.SetBounds(366.45f, 519.26f);
    extremes.AddIfOutlying(readings.Add(Start, 366.45f, rsCheckedAndBad));
    extremes.AddIfOutlying(readings.Add(Start + 0.1, 519.26f, rsCheckedAndBad));
    extremes.AddIfOutlying(readings.Add(Start + 0.2, 366.4f, rsCheckedAndSuspect));
    extremes.AddIfOutlying(readings.Add(Start + 0.3, 520));
    extremes.AddIfOutlying(readings.Add(Start + 0.4, 700, rsCheckedAndGood));
    extremes.AddIfOutlying(readings.Add(Start + 0.5, 10, rsUnchecked));
    // Status 7 belongs to none of the counts: the reading is among the 5 collected, but the counts
    // add up to 4.
    extremes.AddIfOutlying(readings.Add(Start + 0.6, 10, 7));
    ASSERT_EQ(extremes.GetCount(), 5);
    // Readings keep the order in which they were added; index 0 is 366.4.
    EXPECT_EQ(extremes.GetReading(1)->GetValue(), 520);
    const TExtremeReadingCounts counts = extremes.CountByStatus();
    EXPECT_EQ(counts.Unchecked, 1);
    EXPECT_EQ(counts.Good, 1);
    EXPECT_EQ(counts.Suspect, 1);
    EXPECT_EQ(counts.Bad, 0);
    EXPECT_EQ(counts.WithoutSource, 1);
    extremes.Clear();
    EXPECT_EQ(extremes.GetCount(), 0);
}

// Gives the first reading strictly later than the time, or 0 when there is none, and -1 for an
// empty collection. A search from Start itself gives 1, since the reading at that time is not
// later.
TEST(ExtremeReadings, NextOutlyingReadingStartsOverAfterTheLast)
{
    Readings readings;
    TSerixExtremeReadings extremes;
    EXPECT_EQ(extremes.IndexOfNextAfter(Start), -1);
    extremes.SetBounds(300, 600);
    for (int i = 0; i < 3; ++i)
        extremes.AddIfOutlying(readings.Add(Start + i, 200));
    struct Case {
        TDateTime after;
        int index;
    };
    const Case cases[] = {{Start - 1, 0}, {Start, 1},     {Start + 0.5, 1},
                          {Start + 1, 2}, {Start + 2, 0}, {Start + 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(extremes.IndexOfNextAfter(c.after), c.index) << c.after - Start;
}

// Pseudo days with the given day means, one reading each (a mean of 0: a day without readings).
class DayMeans
{
public:
    // extra: readings of the record outside these days' summaries.
    explicit DayMeans(const std::vector<Extended>& means, const std::vector<Extended>& extra = {})
    {
        TAverageEverythingByDayList* list = summaries.GetEditable();
        list->Prepare(int(means.size()));
        xy.GetEditable()->Reset();
        for (int i = 0; i < int(means.size()); ++i) {
            // A day is added even when its mean is 0, so that positions in the day list and in the
            // summaries stay the same.
            days.GetEditable()->AddDay(std::make_unique<TPseudoDayContainer>(Start + i));
            if (means[i] != 0) {
                list->AddValue(i, means[i]);
                xy.GetEditable()->Add(Start + i + 0.5, means[i]);
            }
        }
        // These values move the mean and limits of the record but leave the day means, and so the
        // spread behind the threshold, unchanged.
        for (Extended v : extra)
            xy.GetEditable()->Add(Start, v);
        for (int i = 0; i < int(means.size()); ++i)
            list->FinishDay(i, *days.GetReadOnly());
        list->Finalise();
        xy.GetEditable()->Finalise();
    }
    void Analyse(TSerixSuspectPatternAnalysis& analysis, Extended restMinusWork = 0) const
    {
        analysis.Calculate(nullptr, *days.GetReadOnly(), *summaries.GetReadOnly(), *xy.GetReadOnly(),
                           restMinusWork);
    }

    TPseudoDayListContainer days;
    TAverageEverythingByDayListContainer summaries;
    TXYAnalysisContainer xy;
};

// Spells out runs of equal day means: {500, 2}, {420, 1} becomes 500, 500, 420.
std::vector<Extended> Repeated(std::initializer_list<std::pair<Extended, int>> runs)
{
    std::vector<Extended> means;
    for (const auto& [mean, n] : runs)
        means.insert(means.end(), n, mean);
    return means;
}

// The day means average 470 with a variance of 22000 / 11 = 2000, so the threshold is about 87.65.
// The window of days 4 to 7 has the mean 410, which is 90 below the 500 around it and so counts as
// a dip.
TEST(SuspectPatterns, ADipOfTheRunningMeanGivesTheDaysBetweenHighDays)
{
    DayMeans record(Repeated({{500, 4}, {420, 1}, {400, 2}, {420, 1}, {500, 4}}));
    TSerixSuspectPatternAnalysis analysis;
    record.Analyse(analysis);
    EXPECT_NEAR(analysis.GetThreshold(), 1.96 * std::sqrt(2000.0), 1e-3);
    ASSERT_EQ(analysis.GetPoints()->GetCount(), 9);
    EXPECT_EQ(analysis.GetPoints()->GetPoint(4)->GetY(), 410);
    ASSERT_EQ(analysis.GetSimplifiedPoints()->GetCount(), 1);
    ASSERT_EQ(analysis.GetPatternMiddleDays()->GetCount(), 1);
    // The middle day is the window's first day plus 2. From there the stretch widens both ways up
    // to the days of 500, which are high and stay outside.
    EXPECT_EQ(analysis.GetPatternMiddleDays()->GetValue(0), 6);
    EXPECT_EQ(analysis.GetPatternStartDays()->GetValue(0), 4);
    EXPECT_EQ(analysis.GetPatternEndDays()->GetValue(0), 7);
    EXPECT_EQ(analysis.GetPatternText(0), "Possible infection from 19/06/2014 to 22/06/2014");

    // A rest-minus-work value above 0 raises the threshold past the dip.
    record.Analyse(analysis, 10);
    // 87.65 + 10 = 97.65 is more than the drop of 90.
    EXPECT_EQ(analysis.GetSimplifiedPoints()->GetCount(), 0);
    EXPECT_EQ(analysis.GetPatternStartDays()->GetCount(), 0);
    record.Analyse(analysis, -50);
    EXPECT_EQ(analysis.GetPatternStartDays()->GetCount(), 1);
}

// The twelve readings of 600 raise the record's mean from 470 to 535 and its lower limit to about
// 506. No day of 500 is high any more, so nothing stops the stretch before the first and last day.
TEST(SuspectPatterns, WithoutHighDaysTheStretchRunsToTheEnds)
{
    // Other readings of the record lift the lower limit of its mean above every day.
    DayMeans record(Repeated({{500, 4}, {420, 1}, {400, 2}, {420, 1}, {500, 4}}),
                    std::vector<Extended>(12, 600));
    TSerixSuspectPatternAnalysis analysis;
    record.Analyse(analysis);
    ASSERT_EQ(analysis.GetPatternStartDays()->GetCount(), 1);
    EXPECT_EQ(analysis.GetPatternMiddleDays()->GetValue(0), 6);
    EXPECT_EQ(analysis.GetPatternStartDays()->GetValue(0), 0);
    EXPECT_EQ(analysis.GetPatternEndDays()->GetValue(0), 11);
}

// A point needs four days in a row with readings. Three days give none; with day 4 empty, just the
// windows starting at days 0 and 5 are whole.
TEST(SuspectPatterns, FewDaysOrDaysWithoutReadingsGiveNoPoints)
{
    TSerixSuspectPatternAnalysis analysis;
    DayMeans(Repeated({{500, 3}})).Analyse(analysis);
    EXPECT_EQ(analysis.GetPoints()->GetCount(), 0);
    EXPECT_EQ(analysis.GetPatternStartDays()->GetCount(), 0);

    DayMeans gap({500, 500, 500, 500, 0, 500, 500, 500, 500});
    gap.Analyse(analysis);
    ASSERT_EQ(analysis.GetPoints()->GetCount(), 2);
    EXPECT_EQ(analysis.GetPoints()->GetPoint(0)->GetX(), 0);
    EXPECT_EQ(analysis.GetPoints()->GetPoint(1)->GetX(), 5);
}

// The window from day 40 has the mean (100 + 3 × 495) / 4 = 396.25, below the 400 of the windows
// that reach day 40 from before. Its middle day is 42, with a mean of 495.
TEST(SuspectPatterns, ADipWhoseMiddleDayIsHighOnBothSidesIsNotReported)
{
    // One very low day; the days after it are a little lower than those before, so that the lowest
    // window starts at the low day and its middle day lies between high days.
    std::vector<Extended> means = Repeated({{500, 40}, {100, 1}, {495, 40}});
    DayMeans record(means);
    TSerixSuspectPatternAnalysis analysis;
    record.Analyse(analysis);
    // The dip is still found as a point; it is dropped afterwards, and from all three lists of
    // days alike, so that they stay the same length.
    ASSERT_EQ(analysis.GetSimplifiedPoints()->GetCount(), 1);
    EXPECT_EQ(analysis.GetSimplifiedPoints()->GetPoint(0)->GetX(), 40);
    EXPECT_EQ(analysis.GetPatternStartDays()->GetCount(), 0);
    EXPECT_EQ(analysis.GetPatternMiddleDays()->GetCount(), 0);
    EXPECT_EQ(analysis.GetPatternEndDays()->GetCount(), 0);
}

} // namespace
