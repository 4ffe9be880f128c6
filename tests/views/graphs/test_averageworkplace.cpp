/*
 * Checks how TAverageWorkplace turns the records of several workers into statistics for the
 * calendar days of a survey. Workers are built day by day first; a TSurvey then takes their
 * addresses and has calculated by the time its constructor returns, so the tests go straight on to
 * read measures, baselines and the lists of used and failed records. The measures go by codes 0 to
 * 6, and the tables of expected values follow that order. Two thresholds explain many of the
 * expected counts: four readings for a worker's day and four workers for the overall average.
 */
#include "surveyworkers.h"

#include "MainWindowHandOuts.h"
#include "VornProgressBar.h"
#include "sxexceptions.h"

#include <gtest/gtest.h>

#include <array>

TEST(AverageWorkplace, TheSevenMeasuresAndUnknownCodes)
{
    struct Case {
        const char* name;
        const char* caption;
        Single step;
        const char* format;
        Single multiplier;
    };
    // The position in the table is the measure's code, so the rows must stay in this order. A
    // multiplier of 100 goes with measures held as fractions: 0.76 of the predicted value is
    // written as 76%.
    const Case cases[] = {
        {"Absolute Value", "Absolute Value", 50, "%.0f", 1},
        {"Percent Predicted", "Percent of predicted", 5, "%.0f%", 100},
        {"Percent of Baseline", "Percent of baseline", 2, "%.0f%", 100},
        {"Absolute Change from baseline", "Absolute Change in Value", 10, "%.0f", 1},
        {"Change from baseline as percentage of predicted", "Change from baseline as percentage of predicted",
         2, "%.0f%", 100},
        {"Change from baseline as percentage of maximum fall from baseline",
         "Change from baseline as percentage of maximum change from baseline", 25, "%.0f%", 100},
        {"Change from baseline as percentage of baseline", "Change from baseline as percentage of baseline",
         2, "%.0f%", 100},
    };
    TAverageWorkplace workplace;
    // Has to come before the loop, which changes the selection.
    EXPECT_EQ(workplace.GetSelectedMeasureCode(), 0);
    for (int code = 0; code < 7; ++code) {
        SCOPED_TRACE(code);
        const Case& c = cases[code];
        EXPECT_EQ(TAverageWorkplace::getMeasureName(code), c.name);
        const TAverageWorkplaceMeasure& measure = *workplace.GetMeasure(code);
        EXPECT_EQ(measure.GetCaption(), c.caption);
        EXPECT_EQ(measure.GetAxisStep(), c.step);
        EXPECT_EQ(measure.GetValueFormat(), c.format);
        EXPECT_EQ(measure.GetMultiplier(), c.multiplier);
        workplace.selectMeasure(code);
        // Compares addresses: the selected measure is the same object that GetMeasure hands out,
        // not a copy of it.
        EXPECT_EQ(workplace.GetSelectedMeasure(), &measure);
    }
    // The codes just below and just above the valid range of 0 to 6.
    for (int code : {-1, 7}) {
        SCOPED_TRACE(code);
        try {
            TAverageWorkplace::getMeasureName(code);
            // Reached when the call returns without throwing. The failure is not fatal, so the
            // checks after it still run.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "TAverageWorkplaceMeasure.getMeasureName: Unknown Measure Type");
        }
        try {
            workplace.selectMeasure(code);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "TAverageWorkplaceMeasure.selectMeasure: Unknown Measure Type");
        }
        // The loop over the valid codes ended by selecting 6, and a refused code leaves that
        // selection as it was.
        EXPECT_EQ(workplace.GetSelectedMeasureCode(), 6);
    }
}

TEST(AverageWorkplace, OneWorkersDayInEveryMeasure)
{
    // Day means 450, 350, 380 (a work day) and 420: baseline 400, largest fall 50; predicted 500.
    TWorker worker({{450}, {350}, {380, true}, {420}}, 500);
    // The work day takes part in the baseline: (450 + 350 + 380 + 420) / 4 = 400, where the three
    // rest days alone would give 406.7. The largest fall is 400 - 350 = 50.
    TSurvey survey({&worker});
    ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 1) << survey.Messages.Texts.join("; ").toStdString();
    EXPECT_EQ(survey.Workplace.GetFailedRecords()->GetCount(), 0);
    EXPECT_EQ(survey.Workplace.GetFirstDay(), int(SurveyMonday));
    // The last morning's waking reading dates the survey's last day.
    EXPECT_EQ(survey.Workplace.GetLastDay(), int(SurveyMonday) + 4);
    EXPECT_DOUBLE_EQ(double(survey.Workplace.GetBaselines()[0]), 400);
    EXPECT_DOUBLE_EQ(double(survey.Workplace.GetLargestFalls()[0]), 50);
    // The third day's 380 by code: itself, 380 / 500, 380 / 400, 380 - 400 = -20, then -20 as a
    // share of the predicted 500, of the largest fall 50 and of the baseline 400. A fall has a
    // negative sign.
    const std::array<double, 7> values = {380, 0.76, 0.95, -20, -0.04, -0.4, -0.05};
    for (int code = 0; code < 7; ++code) {
        SCOPED_TRACE(code);
        const TAverageWorkplaceMeasure& measure = *survey.Workplace.GetMeasure(code);
        // Four planned days span five dates because of the waking on the morning after the last
        // one.
        ASSERT_EQ(measure.GetDayCount(), 5);
        EXPECT_EQ(measure.GetDayValues(2)->GetCount(), 1);
        EXPECT_NEAR(double(measure.GetDayValues(2)->GetMean()), values[size_t(code)], 1e-9);
        // The hours exposed do not depend on the measure: 8 on the work day and 0 on the rest day
        // before it, whatever the code.
        EXPECT_NEAR(double(measure.GetDayHours(2)->GetMean()), 8, 1e-6);
        EXPECT_EQ(double(measure.GetDayHours(1)->GetMean()), 0);
        // One worker is too few for the overall average.
        EXPECT_EQ(measure.GetOverall()->GetCount(), 0);
    }
}

// A measure that would divide by a missing figure gets no value, while the others keep theirs.
// Without a predicted value, codes 1 and 4 lose their four days and the other five codes still
// have four each.
TEST(AverageWorkplace, WhatAWorkerLacksKeepsItOutOfMeasures)
{
    struct Case {
        const char* name;
        std::vector<TWorkerDay> days;
        Single predicted;
        double baseline;
        std::array<int, 7> counts; // values over all days, by code
    };
    // A baseline of 0 arises in two ways here: from day means that cancel out, and from having no
    // day with enough readings. In both cases codes 2 to 6 stay empty, even the absolute change,
    // which divides by nothing.
    const Case cases[] = {
        {"everything", {{450}, {350}, {380}, {420}}, 500, 400, {4, 4, 4, 4, 4, 4, 4}},
        // A fall of 0: nothing as a share of it.
        {"no fall", Days(4, {420}), 500, 420, {4, 4, 4, 4, 4, 0, 4}},
        {"no predicted value", {{450}, {350}, {380}, {420}}, 0, 400, {4, 0, 4, 4, 0, 4, 4}},
        // Day means averaging 0 make a baseline of 0: only the absolute and the predicted measures.
        {"baseline 0", {{100}, {-100}, {100}, {-100}}, 500, 0, {4, 4, 0, 0, 0, 0, 0}},
        // A day needs four readings, for the baseline and for the measures.
        {"three readings a day", Days(4, {420, false, 3}), 500, 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWorker worker(c.days, c.predicted);
        TSurvey survey({&worker});
        // The record counts as used even where it adds no value to any measure, as with three
        // readings a day.
        ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 1);
        EXPECT_DOUBLE_EQ(double(survey.Workplace.GetBaselines()[0]), c.baseline);
        for (int code = 0; code < 7; ++code)
            EXPECT_EQ(survey.ValueCount(code), c.counts[size_t(code)]) << "code " << code;
    }
}

TEST(AverageWorkplace, AShiftPastMidnightCountsOnTheDateOfItsMiddle)
{
    // Hours above 24 lie on Tuesday. The middle of the worked time decides the day: (22 + 30) / 2
    // = 26 is Tuesday 02:00, so day 1; (15 + 25) / 2 = 20 is Monday 20:00, so day 0.
    struct Case {
        const char* name;
        int start, end; // hours from Monday's midnight
        int day;        // where the worker's day counts
    };
    // The shift's day begins when the shift does and lasts until the next evening, so the late shift's
    // day has its middle on Tuesday; its worked time's is on Monday.
    const Case cases[] = {{"night shift to 06:00", 22, 30, 1}, {"late shift to 01:00", 15, 25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWorker worker;
        auto at = [](double hours) { return SurveyMonday + hours / 24; };
        worker.Timeline().AddEvent(etWakeUp, at(8));
        // A single reading before the shift. It belongs to a day too short of readings to count,
        // and its 410 must not show up in the shift's mean.
        worker.Reading(at(12), 410);
        worker.Timeline().AddStartWork(0, at(c.start));
        for (double hour : {c.start + 1.0, c.start + 4.0, c.end - 1.0})
            worker.Reading(at(hour), 380);
        worker.Timeline().AddEvent(etEndWork, at(c.end));
        worker.Timeline().AddEvent(etGoToBed, at(c.end + 1));
        worker.Timeline().AddEvent(etWakeUp, at(c.end + 8));
        worker.Reading(at(c.end + 8.25), 370);
        worker.Reading(at(c.end + 12), 400);
        worker.Timeline().AddEvent(etGoToBed, at(47));
        // A rest day's waking, from which the record's closing waking takes its value.
        worker.Timeline().AddEvent(etWakeUp, at(55));
        worker.Reading(at(55.25), 420);
        worker.Timeline().AddEvent(etGoToBed, at(71));
        TSurvey survey({&worker});
        ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 1);
        const TAverageWorkplaceMeasure& absolute = *survey.Workplace.GetMeasure(0);
        ASSERT_EQ(absolute.GetDayCount(), 3);
        for (int day = 0; day < 3; ++day)
            EXPECT_EQ(absolute.GetDayValues(day)->GetCount(), day == c.day ? 1 : 0) << "day " << day;
        // Five readings make up the shift's day, three at work and two after the sleep: 1910 / 5 =
        // 382. With the 410 from before the shift the mean would be higher.
        EXPECT_DOUBLE_EQ(double(absolute.GetDayValues(c.day)->GetMean()), (3 * 380 + 370 + 400) / 5.0);
        // The night shift gives 30 - 22 = 8 hours and the late shift 25 - 15 = 10, undivided
        // although both cross midnight.
        EXPECT_NEAR(double(absolute.GetDayHours(c.day)->GetMean()), c.end - c.start, 1e-6);
    }
}

TEST(AverageWorkplace, DaysWithoutFourWorkersStayOutOfTheOverallAverage)
{
    // The fourth worker stops a day early, so the first three days have four workers and the
    // fourth day has three.
    TWorker a(Days(4, {400})), b(Days(4, {420})), c(Days(4, {440})), d(Days(3, {460}));
    TSurvey survey({&a, &b, &c, &d});
    ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 4);
    const TAverageWorkplaceMeasure& absolute = *survey.Workplace.GetMeasure(0);
    ASSERT_EQ(absolute.GetDayCount(), 5);
    for (int day = 0; day < 3; ++day)
        EXPECT_EQ(absolute.GetDayValues(day)->GetCount(), 4);
    // The fourth day keeps its statistics of three workers.
    EXPECT_EQ(absolute.GetDayValues(3)->GetCount(), 3);
    EXPECT_DOUBLE_EQ(double(absolute.GetDayValues(3)->GetMean()), 420);
    // The overall average counts days, not workers' values: 3 rather than 12. Each of these days
    // has a mean of (400 + 420 + 440 + 460) / 4 = 430; the fourth day's 420 would pull the average
    // down.
    EXPECT_EQ(absolute.GetOverall()->GetCount(), 3);
    EXPECT_DOUBLE_EQ(double(absolute.GetOverall()->GetMean()), 430);
}

TEST(AverageWorkplace, TheSurveysDaysAndTheRecordsLeftOut)
{
    TSurvey none({});
    EXPECT_EQ(none.Workplace.GetUsedRecordCount(), 0);
    EXPECT_EQ(none.Workplace.GetFailedRecords()->GetCount(), 0);
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(none.Workplace.GetMeasure(code)->GetDayCount(), 0);

    // An empty record does not date the survey from 1899; it and a record whose events are out of order
    // cannot be interpreted.
    TWorker empty;
    // The last argument moves the record by that many days from SurveyMonday, so this worker
    // starts a week later.
    TWorker worker(Days(4, {420}), 500, 7);
    TWorker disordered(Days(4, {420}), 500, 3);
    // A bedtime at 06:00 added after the plan was made, which puts the record's events out of
    // order.
    disordered.Timeline().AddEvent(etGoToBed, SurveyMonday + 4 + EncodeTime(6, 0, 0, 0));
    TSurvey survey({&empty, &worker, &disordered});
    ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 1);
    EXPECT_EQ(survey.Workplace.GetUsedRecords()->GetRecord(0), worker.Container.GetRecordReadOnly());
    ASSERT_EQ(survey.Workplace.GetFailedRecords()->GetCount(), 2);
    // Failed records are listed in the order in which they were added.
    EXPECT_EQ(survey.Workplace.GetFailedRecords()->GetRecord(0), empty.Container.GetRecordReadOnly());
    EXPECT_EQ(survey.Workplace.GetFailedRecords()->GetRecord(1), disordered.Container.GetRecordReadOnly());
    // The failed record still dates the survey.
    EXPECT_EQ(survey.Workplace.GetFirstDay(), int(SurveyMonday) + 3);
    // The good record starts on day 7 and its closing waking falls on day 11. With the failed
    // record's start on day 3 that makes 11 - 3 + 1 = 9 survey days.
    EXPECT_EQ(survey.Workplace.GetLastDay(), int(SurveyMonday) + 11);
    EXPECT_EQ(survey.Workplace.GetMeasure(0)->GetDayCount(), 9);
    // The baselines have an entry for each record added, failed or not, so their number differs
    // from the count of used records.
    EXPECT_EQ(survey.Workplace.GetBaselines().size(), 3u);

    // Calculating again starts afresh.
    survey.Workplace.Calculate(nullptr);
    // Results piled up from both runs would show here as 2 used records, 4 failed ones and 8
    // values.
    EXPECT_EQ(survey.Workplace.GetUsedRecordCount(), 1);
    EXPECT_EQ(survey.Workplace.GetFailedRecords()->GetCount(), 2);
    EXPECT_EQ(survey.ValueCount(0), 4);
}

TEST(AverageWorkplace, AWorkersDayAfterTheSurveysLastDayIsSkipped)
{
    // Waking on Tuesday at 21:00, readings until 23:30 and bed at 23:50, the record's end: the pseudo
    // day runs into Wednesday morning and its middle lies after the last item's day.
    TWorker worker;
    const TDateTime monday = SurveyMonday;
    worker.Timeline().AddEvent(etWakeUp, monday + EncodeTime(7, 0, 0, 0));
    for (int hour : {10, 13, 17})
        worker.Reading(monday + EncodeTime(hour, 0, 0, 0), 400);
    worker.Timeline().AddEvent(etGoToBed, monday + EncodeTime(23, 0, 0, 0));
    worker.Timeline().AddEvent(etWakeUp, monday + 1 + EncodeTime(21, 0, 0, 0));
    worker.Reading(monday + 1 + EncodeTime(21, 15, 0, 0), 400);
    // Minutes divided by 1440 are a fraction of a day: 22 * 60 / 1440 is 22:00. Four readings are
    // enough for a day to count, so a lack of them does not explain its absence.
    for (int minutes : {22 * 60, 22 * 60 + 30, 23 * 60, 23 * 60 + 30})
        worker.Reading(monday + 1 + minutes / 1440.0, 380);
    worker.Timeline().AddEvent(etGoToBed, monday + 1 + EncodeTime(23, 50, 0, 0));
    TSurvey survey({&worker});
    ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 1);
    // The survey has days 0 and 1, Monday and Tuesday. A middle on Wednesday would be day 2, one
    // past the end, so it is counted as skipped instead of being stored.
    EXPECT_EQ(survey.Workplace.GetMeasure(0)->GetDayCount(), 2);
    EXPECT_EQ(survey.Workplace.GetSkippedDayCount(), 1);
    EXPECT_EQ(survey.ValueCount(0), 1);
}

namespace
{
// Notes the calls in order and passes them on to the real bar, so that the bar still moves and its
// value can be read.
class TRecordingProgressBar : public TVornProgressBar
{
public:
    void Start(int min, int max, bool showCancel, bool showTimeLeft, QThread* thread) override
    {
        Calls << QStringLiteral("Start %1 %2").arg(min).arg(max);
        TVornProgressBar::Start(min, max, showCancel, showTimeLeft, thread);
    }
    void Finish() override
    {
        // Read before the base class finishes, so that the value is the one the calculation left
        // behind.
        Calls << QStringLiteral("Finish at %1").arg(PbWait->value());
        TVornProgressBar::Finish();
    }
    QStringList Calls;
};
} // namespace

TEST(AverageWorkplace, TheMainProgressBarCountsTheWorkersWhenOneIsFree)
{
    TWorker a(Days(4, {400})), b(Days(4, {420})), empty;
    TRecordingProgressBar bar;
    SetMainWindowHandOuts(nullptr, [&] { return &bar; });
    TSurvey survey({&a, &empty, &b});
    // The hand-out refers to a local bar, so it has to be withdrawn before the test ends. The
    // survey has already calculated in its constructor.
    SetMainWindowHandOuts(nullptr, nullptr);
    // The range ends at 2 for three records, so the empty one is not counted. Comparing the whole
    // list also shows that the bar was started and finished once.
    EXPECT_EQ(bar.Calls, QStringList({"Start 0 2", "Finish at 2"}));
    // Without a free bar the calculation runs all the same.
    TSurvey without({&a, &empty, &b});
    EXPECT_EQ(without.ValueCount(0), survey.ValueCount(0));
}
