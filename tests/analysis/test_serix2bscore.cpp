// The Serix 2b score over an interpreted record and over days made by hand: its figures, the order of
// its finishing steps as their results show it, the failure report and the quality verdicts.

#include "scorerecords.h"
#include "sdfexceptions.h"
#include "uCalculateSerix2bScore.h"
#include "uSerixQuality.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// The fixture calculates afresh for each test, so a test may run the score again without touching
// the others. The interpreter inside the score has to get its settings and the record before
// CalculateForRecord is called.
class DayWorkerScore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FourWeeksOfADayWorker(record);
        TInterpretationContainer settings;
        NoInterpretationSettings(*settings.GetInterpretation());
        score.GetInterpreter().SetInterpretation(*settings.GetReadOnly(), record);
        score.CalculateForRecord(record, &messages);
    }

    TTestRecord record;
    TCalculateSerix2bScore score;
    TCollectedMessages messages;
};

TEST_F(DayWorkerScore, FiguresOfTheWholeRecord)
{
    EXPECT_TRUE(score.GetIsCalculated());
    EXPECT_TRUE(messages.Titles.isEmpty()) << messages.Texts.join("\n").toStdString();
    ASSERT_EQ(score.GetDayCount(), 28);
    ASSERT_EQ(score.GetPseudoDays()->GetCount(), 28);

    // 28 days of four readings make the 112 points. Work days average 420 and rest days 500, so
    // the mean is (20 x 420 + 8 x 500) / 28 = 442.857.
    const TXYAnalysisReadOnly& xy = *score.GetXYAnalysis();
    EXPECT_EQ(xy.GetCount(), 112);
    EXPECT_NEAR(double(xy.GetMeanY()), 442.857, 1e-3);
    EXPECT_NEAR(double(xy.GetSDY()), 38.983, 1e-3);

    // Four blocks of 5 work days and four of 2 rest days make the 8 periods. A complex is three
    // neighbouring periods, and complexes overlap, so 8 periods hold 6 of them.
    EXPECT_EQ(score.GetPeriods()->GetCount(), 8);
    EXPECT_EQ(score.GetComplexes()->GetCount(), 6);
    EXPECT_FLOAT_EQ(score.GetAllComplexesScore(), 4);
    EXPECT_FLOAT_EQ(score.GetQualityComplexesScore(), 4);
    EXPECT_FLOAT_EQ(score.GetHighestThreeConsecutiveScore(), 4);
    EXPECT_FLOAT_EQ(score.GetHighestThreeConsecutiveQualityScore(), 4);
    for (int i = 0; i < score.GetComplexes()->GetCount(); ++i)
        EXPECT_TRUE(score.GetComplexes()->GetItem(i)->GetIsQuality()) << i;

    // The rest mean of 500 less the work mean of 420 is 80, and 80 of the predicted 500 is 16%.
    // The day shift is the only one worked, so its figures equal those for work as a whole and the
    // other shifts stay at 0.
    EXPECT_FLOAT_EQ(score.GetRestMinusWork(), 80);
    EXPECT_FLOAT_EQ(score.GetRestMinusWorkPercentPredicted(), 16);
    EXPECT_FLOAT_EQ(score.GetRestMinusDayShift(), 80);
    EXPECT_FLOAT_EQ(score.GetRestMinusDayShiftPercentPredicted(), 16);
    EXPECT_FLOAT_EQ(score.GetRestMinusAfternoonShift(), 0);
    EXPECT_FLOAT_EQ(score.GetRestMinusAfternoonShiftPercentPredicted(), 0);
    EXPECT_FLOAT_EQ(score.GetRestMinusNightShift(), 0);
    EXPECT_FLOAT_EQ(score.GetRestMinusNightShiftPercentPredicted(), 0);

    // The limits are the mean plus and minus 1.96 SD: 442.857 - 76.41 = 366.45 and 442.857 + 76.41
    // = 519.27, shown in the text as whole numbers.
    EXPECT_EQ(score.GetExtremeReadings().GetReadings()->GetCount(), 8);
    EXPECT_EQ(score.GetExtremeReadings().GetSummaryText(), "There are 8 outlying readings.");
    EXPECT_EQ(score.GetExtremeReadingsBoundsText(),
              "Outlying readings are lower than 366 l/min or higher than 519 l/min, which is the 95% "
              "confidence interval for the readings.");
    EXPECT_EQ(score.GetSuspectPatterns().GetPatternStartDays()->GetCount(), 0);
    EXPECT_EQ(score.GetSuspectPatterns().GetScore(), &score);
    // The patterns come after the rest-minus values: 1.96 x SD of the day means + RestMinusWork.
    EXPECT_NEAR(score.GetSuspectPatterns().GetThreshold(), 152.13, 1e-2);

    // Both figures start from a range of 40 within the day. The first is taken over the mean of
    // the whole record, 40 / 442.857 = 9.032%, and the second over the predicted value, 40 / 500 =
    // 8%. That is why work days and rest days give the same pair.
    for (int d = 0; d < 28; ++d) {
        const TDiurnalVariationPair dv = score.GetDayDiurnalVariation(d);
        EXPECT_NEAR(double(dv[0]), 9.032, 1e-3) << d;
        EXPECT_NEAR(double(dv[1]), 8, 1e-5) << d;
    }
    // Index 28 is one past the last day, and it gives a pair of zeros instead of an exception.
    const TDiurnalVariationPair outside = score.GetDayDiurnalVariation(28);
    EXPECT_EQ(outside[0], 0);
    EXPECT_EQ(outside[1], 0);

    // GetTotal adds up days, while GetCount counts periods. The record begins with work and ends
    // with rest, so only three of the four rest periods have a day shift after them.
    const TPeriodLengthsByShift& lengths = score.GetShiftData().GetPeriodLengths();
    EXPECT_EQ(lengths.GetDayShift()->GetTotal(), 20);
    EXPECT_EQ(lengths.GetRest()->GetTotal(), 8);
    EXPECT_EQ(lengths.GetRestBeforeDayShift()->GetCount(), 3);
    EXPECT_EQ(score.GetAveragesByDayOfPeriod().GetWork()->GetCount(), 5);
    EXPECT_EQ(score.GetAveragesByDayOfPeriod().GetRest()->GetCount(), 2);
}

TEST_F(DayWorkerScore, QualityVerdictsAndTheTimepointAnalysis)
{
    // Four readings a day are enough for this verdict but not for the ABC score, which wants 5
    // from a record of this length, so the same record is optimal for one and suboptimal for the
    // other.
    const TSerixQuality& q = score.GetQuality();
    EXPECT_TRUE(q.GetScoreQualityOptimal());
    EXPECT_EQ(q.GetScoreQualityText(), "The data is of optimal quality for Serix2 analysis.");
    EXPECT_FALSE(q.GetABCQualityOptimal());
    EXPECT_EQ(q.GetABCQualityText(),
              "The record is of suboptimal quality for the ABC score because there are less than 5 readings "
              "per day");
    EXPECT_NEAR(double(q.GetSlope()), 0.906, 1e-3);
    EXPECT_EQ(q.GetSlopeText(), "The record is sloping at 1 l/min per day.");
    EXPECT_EQ(q.GetRoundingText(), "");
    EXPECT_TRUE(q.GetDaysWithFewReadings().isEmpty());
    EXPECT_TRUE(q.GetShortWorkPeriods().isEmpty());
    EXPECT_TRUE(q.GetNonQualityComplexes().isEmpty());

    const TAverageWorkPefByHourReadOnly& dayShift = *score.GetAveragePefByHourByShift()->GetDayShift();
    EXPECT_EQ(dayShift.GetComparisonCount(), 4);
    EXPECT_EQ(dayShift.GetSignificantDropCount(), 4);
    EXPECT_TRUE(q.GetTimepointQualityOptimal());
    EXPECT_EQ(q.GetTimepointVerdict(), "Positive (4)");
    EXPECT_EQ(q.GetTimepointQualityText(), "The data is of optimal quality for timepoint analysis");
}

TEST_F(DayWorkerScore, CalculatingAgainGivesTheSameFigures)
{
    // These are taken by value before the second run, because that run writes over the results.
    const Single all = score.GetAllComplexesScore();
    const int outliers = score.GetExtremeReadings().GetReadings()->GetCount();
    // The days come from the score's own interpreter, which built them in SetUp. Results that were
    // added to instead of being emptied first would now show 224 points.
    score.CalculateForPseudoDays(*score.GetInterpreter().GetPseudoDays(), &messages);
    EXPECT_EQ(score.GetAllComplexesScore(), all);
    EXPECT_EQ(score.GetExtremeReadings().GetReadings()->GetCount(), outliers);
    EXPECT_EQ(score.GetDayCount(), 28);
    EXPECT_EQ(score.GetPeriods()->GetCount(), 8);
    EXPECT_EQ(score.GetXYAnalysis()->GetCount(), 112);
    EXPECT_EQ(score.GetQuality().GetRoundingText(), "");
}

// ---------------------------------------------------------------------------------------------------
// Days made by hand

struct Scored {
    // The days are declared before the score and so are destroyed after it, which keeps them alive
    // for as long as the score calculated from them.
    THandDays days;
    TCalculateSerix2bScore score;
    TCollectedMessages messages;

    // A predicted value of 500 makes the percentages easy to work out: a difference of 80 is 16%.
    // A test that needs another value sets it before Run.
    Scored() { days.List().SetPredictedValue(500); }
    // Can be called again after more days are added, and the new results replace the old. The
    // reference returned points into this object, as do the quality and the lists reached through
    // it, so a test must keep its Scored while it reads them.
    TCalculateSerix2bScore& Run()
    {
        score.CalculateForPseudoDays(days.Days(), &messages);
        return score;
    }
};

TEST(Serix2bScore, WithoutDaysEverythingIsZeroAndEmpty)
{
    Scored s;
    TCalculateSerix2bScore& score = s.Run();
    // Having no days is a valid input and not a failure: the flag is set and no message is sent.
    EXPECT_TRUE(score.GetIsCalculated());
    EXPECT_TRUE(s.messages.Titles.isEmpty());
    EXPECT_EQ(score.GetDayCount(), 0);
    EXPECT_EQ(score.GetPeriods()->GetCount(), 0);
    EXPECT_EQ(score.GetComplexes()->GetCount(), 0);
    EXPECT_EQ(score.GetXYAnalysis()->GetCount(), 0);
    EXPECT_EQ(score.GetExtremeReadings().GetReadings()->GetCount(), 0);
    for (Single v : {score.GetRestMinusWork(), score.GetRestMinusWorkPercentPredicted(),
                     score.GetAllComplexesScore(), score.GetQualityComplexesScore(),
                     score.GetHighestThreeConsecutiveScore(), score.GetHighestThreeConsecutiveQualityScore()})
        EXPECT_EQ(v, 0);
    // The quality check runs without days too, so its getters answer instead of throwing, and the
    // answer is not optimal.
    EXPECT_TRUE(score.GetQuality().GetQualityCalculated());
    EXPECT_FALSE(score.GetQuality().GetScoreQualityOptimal());

    // The same score over days, then over none again: nothing of the days is left.
    s.days.Add(dtRest, {400, 500});
    // One day is scored first, so the zeros below show that the next call clears old results and
    // not merely that a new score starts empty.
    s.Run();
    ASSERT_EQ(score.GetDayCount(), 1);
    THandDays none;
    score.CalculateForPseudoDays(none.Days(), &s.messages);
    EXPECT_EQ(score.GetDayCount(), 0);
    EXPECT_EQ(score.GetXYAnalysis()->GetCount(), 0);
    EXPECT_EQ(score.GetExtremeReadings().GetLowerBound(), 0);
    EXPECT_EQ(score.GetExtremeReadings().GetUpperBound(), 0);
    EXPECT_EQ(score.GetPeriods()->GetCount(), 0);
}

TEST(Serix2bScore, RestMinusValuesNeedBothMeansAndThePercentagesAPredictedValue)
{
    struct Case {
        const char* name;
        bool restDays;
        Single predicted;
        Single difference, percent;
    };
    // The work mean is 420 and the rest mean 500. Without rest readings the difference is 0 and
    // not -420. A predicted value of 0 leaves the difference at 80 but gives 0% in place of a
    // division by zero.
    const Case cases[] = {
        {"both means, predicted 500", true, 500, 80, 16},
        {"no rest readings", false, 500, 0, 0},
        {"predicted 0", true, 0, 80, 0},
    };
    for (const Case& c : cases) {
        Scored s;
        s.days.List().SetPredictedValue(c.predicted);
        s.days.AddRun(dtDay, 3, {400, 420, 440, 420});
        if (c.restDays)
            s.days.AddRun(dtRest, 2, {480, 500, 520, 500});
        const TCalculateSerix2bScore& score = s.Run();
        EXPECT_FLOAT_EQ(score.GetRestMinusWork(), c.difference) << c.name;
        EXPECT_FLOAT_EQ(score.GetRestMinusWorkPercentPredicted(), c.percent) << c.name;
        EXPECT_FLOAT_EQ(score.GetRestMinusDayShift(), c.difference) << c.name;
        EXPECT_FLOAT_EQ(score.GetRestMinusDayShiftPercentPredicted(), c.percent) << c.name;
        EXPECT_EQ(score.GetRestMinusNightShift(), 0) << c.name;
    }
}

TEST(Serix2bScore, ADayWithoutReadingsCountsInTheShiftStatisticsButNotByDayOfPeriod)
{
    Scored s;
    s.days.Add(dtRest, {480, 500});
    // The empty day lies between two days with readings. The shift statistics take it as a third
    // value, with a variation of 0. By day of period its position stays in the list with no days
    // counted, so the third day lands on position 2 and does not move up.
    s.days.Add(dtRest, {});
    s.days.Add(dtRest, {480, 520});
    const TCalculateSerix2bScore& score = s.Run();
    const TDiurnalVariationPair empty = score.GetDayDiurnalVariation(1);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[1], 0);
    EXPECT_FLOAT_EQ(Single(score.GetDayDiurnalVariation(2)[1]), 8);
    EXPECT_EQ(score.GetShiftData().GetDiurnalVariationByPredicted()->GetRest()->GetCount(), 3);
    const TAverageDayOfPeriodListReadOnly& rest = *score.GetAveragesByDayOfPeriod().GetRest();
    ASSERT_EQ(rest.GetCount(), 3);
    EXPECT_EQ(rest.GetItem(1)->GetDayCount(), 0);
    EXPECT_EQ(rest.GetItem(2)->GetDayCount(), 1);
}

TEST(Serix2bScore, ReadingsWithinTheWakingWindowReachOnlyTheFirstHourlySet)
{
    Scored s;
    TPseudoDay* day = s.days.Add(dtRest, {});
    const TDateTime date = THandDays::DateOf(0);
    THandDays::AddReading(*day, date + EncodeTime(8, 30, 0, 0), 450); // 90 minutes after waking
    // The last argument is milliseconds, so this reading is just past the 90 minutes. The one
    // before, at exactly 90, still belongs to the window and is missing from the second set.
    THandDays::AddReading(*day, date + EncodeTime(8, 30, 0, 1), 460);
    const TCalculateSerix2bScore& score = s.Run();
    // Adds up the twelve slots, so the test does not depend on which slot a reading falls into.
    auto count = [](const TAveragePefByHourReadOnly& curve) {
        int n = 0;
        for (int slot = 0; slot < 12; ++slot)
            n += curve.GetSlotStatistics(slot)->GetCount();
        return n;
    };
    EXPECT_EQ(count(*score.GetAveragePefByHourByShift()->GetRest()), 2);
    EXPECT_EQ(count(*score.GetAveragePefByHourByShiftV2()->GetRest()), 1);
}

TEST(Serix2bScore, AReadingOfZeroIsLeftOutOfTheReadingStatistics)
{
    Scored s;
    s.days.Add(dtRest, {480, 0, 500});
    const TCalculateSerix2bScore& score = s.Run();
    // The same readings go into four sets of figures, and a 0 let into one of them would show
    // there as a count of 3.
    EXPECT_EQ(score.GetXYAnalysis()->GetCount(), 2);
    EXPECT_EQ(score.GetDaySummaries()->GetItem(0)->GetReadingStatistics()->GetCount(), 2);
    EXPECT_EQ(score.GetShiftData().GetRestStatistics()->GetCount(), 2);
    EXPECT_EQ(score.GetDigitFrequencies().GetUnits()->GetCount(), 2);
    // Both 480 and 500 end in 0, so the frequency, a fraction, is 1. A counted 0 would give 1 as
    // well, so it is the count above that shows it was left out.
    EXPECT_FLOAT_EQ(score.GetDigitFrequencies().GetUnits()->GetFrequency(0), 1);
}

TEST(Serix2bScore, AFailureIsReportedAndLeavesThePartialResults)
{
    Scored s;
    s.days.Add(dtRest, {480, 500});
    // 3e9 is above 2147483647, the largest 32-bit signed integer. The report checked below names
    // that limit.
    s.days.Add(dtRest, {480, 3e9f});
    const TCalculateSerix2bScore& score = s.Run();
    EXPECT_FALSE(score.GetIsCalculated());
    ASSERT_EQ(s.messages.Titles.size(), 1);
    EXPECT_EQ(s.messages.Titles[0], "Unexpected Calculation Error");
    EXPECT_TRUE(s.messages.Texts[0].startsWith(
        "An unexpected error has occurred while analysing the spirometry data. The message returned is: "))
        << s.messages.Texts[0].toStdString();
    EXPECT_TRUE(s.messages.Texts[0].contains("2147483647"));
    EXPECT_EQ(s.messages.Links[0], "");
    // What came before the failure stays readable, and the finishing steps ran over it.
    EXPECT_EQ(score.GetDayCount(), 2);
    // The reading of 3e9 is among these four, so the failure came after the points were collected.
    EXPECT_EQ(score.GetXYAnalysis()->GetCount(), 4);
    EXPECT_EQ(score.GetDaySummaries()->GetItem(0)->GetReadingStatistics()->GetCount(), 2);
    EXPECT_EQ(score.GetPeriods()->GetCount(), 1);
    EXPECT_TRUE(score.GetQuality().GetQualityCalculated());

    // Without a sink the failure is still caught.
    TCalculateSerix2bScore quiet;
    // The same days fail again here. A null sink only drops the report, and GetIsCalculated is
    // then the one sign of the failure.
    EXPECT_NO_THROW(quiet.CalculateForPseudoDays(s.days.Days(), nullptr));
    EXPECT_FALSE(quiet.GetIsCalculated());
}

TEST(Serix2bScore, BoundsTextByTheHandEnteredLimits)
{
    // A limit of 0 means that none was entered, and the 95% limit takes its place. The two limits
    // are independent, which gives four wordings. Where a limit is hand entered, the text still
    // quotes the calculated one beside it.
    struct Case {
        Single lower, upper;
        const char* text;
    };
    // Readings 400 and 500: mean 450, SD 70.71, 95% limits 311.4 and 588.6.
    const Case cases[] = {
        {0, 0,
         "Outlying readings are lower than 311 l/min or higher than 589 l/min, which is the 95% confidence "
         "interval for the readings."},
        {350, 550,
         "Outlying readings are lower than 350 l/min or higher than 550 l/min, which have been hand entered. "
         "The 95% confidence interval for the readings is from 311 l/min to 589 l/min."},
        {0, 550,
         "Outlying readings are lower than 311 l/min or higher than 550 l/min, the lower bound is the 95% "
         "confidence limit for the readings. The upper bound is hand entered against the 95% confidence "
         "limit of 589 l/min."},
        {350, 0,
         "Outlying readings are lower than 350 l/min or higher than 589 l/min, the lower bound is hand "
         "entered against the 95% confidence limit of 311 l/min. The upper bound is the 95% confidence limit "
         "for the readings."},
    };
    for (const Case& c : cases) {
        Scored s;
        // The limits belong to the list of days and are read during Run, so they have to be set
        // before it.
        s.days.List().SetLowerLimit(c.lower);
        s.days.List().SetUpperLimit(c.upper);
        s.days.Add(dtRest, {400, 500});
        EXPECT_EQ(s.Run().GetExtremeReadingsBoundsText(), c.text);
    }
}

TEST(Serix2bScore, ListOfScoresOwnsThem)
{
    TCalculateSerix2bScoreListContainer scores;
    // The unique_ptr hands the score over to the list, so the test keeps no pointer to delete.
    scores.GetList()->Add(std::make_unique<TCalculateSerix2bScore>());
    scores.GetList()->Add(std::make_unique<TCalculateSerix2bScore>());
    ASSERT_EQ(scores.GetListReadOnly()->GetCount(), 2);
    EXPECT_FALSE(scores.GetListReadOnly()->GetItem(1)->GetIsCalculated());
}

// ---------------------------------------------------------------------------------------------------
// Quality verdicts

const QString FewReadingsReason =
    " there are not at least 4 readings per (interpreted) day on at least 75% of days";
// Both reasons start with a space and have no full stop, because the verdict puts them straight
// after "because" and joins them with " and".
const QString FewComplexesReason =
    " there are less than 3 consecutive complexes with work periods 3 days long or more";

TEST(SerixQuality, EveryVerdictWaitsForTheCheck)
{
    TSerixQuality q;
    // The getters are called one by one, as the first throw would otherwise hide the rest. Texts,
    // flags and lists are covered alike: an empty list or a false from an object not yet checked
    // would read like a real verdict.
    const std::function<void()> getters[] = {
        [&] { q.GetScoreQualityText(); },
        [&] { q.GetTimepointVerdict(); },
        [&] { q.GetTimepointQualityText(); },
        [&] { q.GetABCQualityText(); },
        [&] { q.GetSlopeText(); },
        [&] { q.GetRoundingText(); },
        [&] { q.GetScoreQualityOptimal(); },
        [&] { q.GetABCQualityOptimal(); },
        [&] { q.GetTimepointQualityOptimal(); },
        [&] { q.GetDaysWithFewReadings(); },
        [&] { q.GetShortWorkPeriods(); },
        [&] { q.GetNonQualityComplexes(); },
    };
    for (const auto& get : getters) {
        try {
            get();
            ADD_FAILURE() << "no exception";
        } catch (const EQualityNotCalculated& e) {
            EXPECT_EQ(e.Message(), "Requesting quality information before calling CheckQuality");
            EXPECT_EQ(e.ClassName(), "EQualityNotCalculated");
        }
    }
}

TEST(SerixQuality, DaysWithFewReadings)
{
    struct Case {
        int days, few;
        bool reason;
    };
    // 75% of the days need at least 4 readings. With 3 short days of 10 the share is 70% and the
    // reason appears; with 2 of 8 it is exactly 75% and it does not. The short days are listed in
    // both cases.
    const Case cases[] = {{10, 3, true}, {8, 2, false}, {10, 0, false}};
    for (const Case& c : cases) {
        Scored s;
        for (int d = 0; d < c.days; ++d)
            s.days.Add(dtRest, Readings(d < c.few ? 3 : 4));
        const TSerixQuality& q = s.Run().GetQuality();
        EXPECT_EQ(q.GetScoreQualityText().contains(FewReadingsReason), c.reason) << c.days << "/" << c.few;
        EXPECT_EQ(q.GetDaysWithFewReadings().size(), c.few);
        EXPECT_EQ(q.GetDayIndicesWithFewReadings().size(), c.few);
    }
    Scored s;
    // One short day of three leaves 67%, and without work days there are no complexes, so both
    // reasons appear in one text. A single day is written as a range with the same date at both
    // ends.
    s.days.Add(dtRest, Readings(2));
    s.days.AddRun(dtRest, 2, Readings(4));
    const TSerixQuality& q = s.Run().GetQuality();
    EXPECT_EQ(q.GetDaysWithFewReadings(), QStringList{"16/06/2014 - 16/06/2014"});
    EXPECT_EQ(q.GetScoreQualityText(),
              "The data is of suboptimal quality for Serix 2 analysis because" + FewReadingsReason + " and" +
                  FewComplexesReason +
                  ". This reduces the sensitivity and specificty to 64% and 83% respectively.");
    EXPECT_FALSE(q.GetScoreQualityOptimal());
}

TEST(SerixQuality, RunsOfQualityComplexes)
{
    struct Block {
        TDayType type;
        int days;
    };
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        bool optimal;
        int shortPeriods, nonQuality;
    };
    // Rest, day, rest, day, rest holds three overlapping complexes. In the second case the day
    // without data ends a run of one complex, and the run of three behind it is still found. In
    // the third the 2-day period is part of three of the five complexes, which leaves one good
    // complex at each end and no run of three.
    const Case cases[] = {
        {"three chained", {{dtRest, 1}, {dtDay, 3}, {dtRest, 1}, {dtDay, 3}, {dtRest, 1}}, true, 0, 0},
        {"three chained after a gap",
         {{dtDay, 3},
          {dtRest, 1},
          {dtDay, 3},
          {dtNoData, 1},
          {dtDay, 3},
          {dtRest, 1},
          {dtDay, 3},
          {dtRest, 1},
          {dtDay, 3}},
         true,
         0,
         0},
        {"a short work period in the middle",
         {{dtRest, 1}, {dtDay, 3}, {dtRest, 1}, {dtDay, 2}, {dtRest, 1}, {dtDay, 3}, {dtRest, 1}},
         false,
         1,
         3},
    };
    for (const Case& c : cases) {
        Scored s;
        for (const Block& b : c.blocks)
            s.days.AddRun(b.type, b.days, b.type == dtNoData ? std::vector<Single>{} : Readings(4));
        const TCalculateSerix2bScore& score = s.Run();
        const TSerixQuality& q = score.GetQuality();
        EXPECT_EQ(q.GetScoreQualityOptimal(), c.optimal)
            << c.name << ": " << q.GetScoreQualityText().toStdString();
        EXPECT_EQ(q.GetScoreQualityText().contains(FewComplexesReason), !c.optimal) << c.name;
        EXPECT_EQ(q.GetShortWorkPeriods().size(), c.shortPeriods) << c.name;
        EXPECT_EQ(q.GetNonQualityComplexes().size(), c.nonQuality) << c.name;
    }
}

TEST(SerixQuality, ShortWorkPeriodsAndNonQualityComplexesByDate)
{
    Scored s;
    s.days.AddRun(dtRest, 1, Readings(4));
    s.days.AddRun(dtDay, 2, Readings(4));
    s.days.AddRun(dtRest, 1, Readings(4));
    const TCalculateSerix2bScore& score = s.Run();
    // The blocks fall on the 16th, the 17th to 18th and the 19th, so the only complex spans all
    // four days.
    EXPECT_EQ(score.GetQuality().GetShortWorkPeriods(), QStringList{"17/06/2014 - 18/06/2014"});
    EXPECT_EQ(score.GetQuality().GetNonQualityComplexes(), QStringList{"16/06/2014 - 19/06/2014"});
    EXPECT_FALSE(score.GetPeriods()->GetItem(1)->GetIsQuality());
    // A rest period of one day is still of quality, while the work period of two days is not: the
    // minimum of 3 days is for work periods.
    EXPECT_TRUE(score.GetPeriods()->GetItem(0)->GetIsQuality());
    EXPECT_EQ(score.GetQualityComplexesScore(), 0);
    // The complex still counts in the score over all complexes and is left out of the quality
    // score only.
    EXPECT_NE(score.GetAllComplexesScore(), 0);
}

TEST(SerixQuality, Rounding)
{
    struct Case {
        std::vector<Single> values;
        const char* text;
    };
    // The values of the first case are multiples of 25 too, so the coarser rounding has to win. In
    // the second, 425 and 475 rule out 50. Multiples of 10 are not reported as rounding.
    const Case cases[] = {
        {{400, 450, 500, 550}, "Serix thinks that this record has been rounded to the nearest 50."},
        {{425, 475, 400, 450}, "Serix thinks that this record has been rounded to the nearest 25."},
        {{410, 420, 430, 440}, ""},
        {{401, 413, 427, 439}, ""},
    };
    for (const Case& c : cases) {
        Scored s;
        s.days.AddRun(dtRest, 2, c.values);
        EXPECT_EQ(s.Run().GetQuality().GetRoundingText(), c.text);
    }
}

TEST(SerixQuality, ASecondCheckSaysItAfresh)
{
    Scored rounded;
    rounded.days.AddRun(dtRest, 2, {400, 450, 500, 550});
    Scored plain;
    plain.days.AddRun(dtRest, 2, Readings(4));
    TCalculateSerix2bScore& a = rounded.Run();
    TCalculateSerix2bScore& b = plain.Run();

    // One quality object checks two scores in turn. The second check of the same score must not
    // add its sentence again, and the check of the other must clear both the text and the flags
    // left by the first.
    TSerixQuality q;
    q.CheckQuality(a);
    q.CheckQuality(a);
    EXPECT_EQ(q.GetRoundingText(), "Serix thinks that this record has been rounded to the nearest 50.");
    EXPECT_TRUE(q.GetRoundedTo50());
    q.CheckQuality(b);
    EXPECT_EQ(q.GetRoundingText(), "");
    EXPECT_FALSE(q.GetRoundedTo50());
    EXPECT_FALSE(q.GetRoundedTo25());
}

TEST(SerixQuality, ABCScoreByDaysAndReadingsPerDay)
{
    struct Case {
        int dayShiftDays, restDays;
        int fiveReadingDays; // the others have 4, or 7 and 8 when eight is set
        bool eight;
        const char* text;
    };
    // The fewer the days, the more readings are wanted: 5 a day for 24 or 25 days, 7 for 20 and 8
    // for 15. A mean of 4.5 passes for 5 and 4.4 does not. The last two cases have 8 readings on
    // each of their 12 days but only 7 day shifts or 2 rest days, and no number of readings makes
    // up for that.
    const Case cases[] = {
        // 16 + 8 days, 12 of 5 readings: mean 4.5
        {16, 8, 12, false, "The data is of optimal quality for the ABC score"},
        // 15 + 10 days, 10 of 5 readings: mean 4.4
        {15, 10, 10, false,
         "The record is of suboptimal quality for the ABC score because there are less than 5 readings per "
         "day"},
        // 15 + 5 days, all of 5 readings
        {15, 5, 20, false,
         "The record is of suboptimal quality for the ABC score because there are less than 7 readings per "
         "day"},
        // 10 + 5 days, 6 of 8 readings and 9 of 7: mean 7.4
        {10, 5, 6, true,
         "The record is of suboptimal quality for the ABC score because there are less than 8 readings per "
         "day"},
        {7, 5, 12, true,
         "The record is of suboptimal quality for the ABC score because there are less than 3 rest days or "
         "less "
         "than 8 day shift days."},
        {10, 2, 12, true,
         "The record is of suboptimal quality for the ABC score because there are less than 3 rest days or "
         "less "
         "than 8 day shift days."},
    };
    for (const Case& c : cases) {
        Scored s;
        const int total = c.dayShiftDays + c.restDays;
        for (int d = 0; d < total; ++d) {
            const int n = c.eight ? (d < c.fiveReadingDays ? 8 : 7) : (d < c.fiveReadingDays ? 5 : 4);
            s.days.Add(d < c.dayShiftDays ? dtDay : dtRest, Readings(n));
        }
        const TSerixQuality& q = s.Run().GetQuality();
        EXPECT_EQ(q.GetABCQualityText(), c.text) << c.dayShiftDays << "/" << c.restDays;
        // The expected flag is taken from the expected text, so the table cannot hold a pair that
        // contradicts itself.
        EXPECT_EQ(q.GetABCQualityOptimal(), QString(c.text).startsWith("The data is of optimal"));
    }
}

TEST(SerixQuality, TimepointAnalysisUnavailable)
{
    Scored s;
    // Work and rest days are both present, so it is the two readings a day that rule the analysis
    // out. The verdict then carries an explanation where a result such as "Positive (4)" would
    // stand.
    s.days.AddRun(dtDay, 3, Readings(2));
    s.days.AddRun(dtRest, 2, Readings(2));
    const TSerixQuality& q = s.Run().GetQuality();
    EXPECT_FALSE(q.GetTimepointQualityOptimal());
    EXPECT_EQ(q.GetTimepointVerdict(), "Timepoint analysis not available due to number of readings.");
    EXPECT_EQ(q.GetTimepointQualityText(),
              "The data is of suboptimal quality for timepoint analysis due to number of readings.");
}

} // namespace
