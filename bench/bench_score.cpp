/*
 * Times interpretation and scoring together on made-up shift diaries of three lengths, with the
 * 252 setting off and on. The record fills its timeline in its constructor and serves it through
 * IInterpretedRecord, with constants for the meter, the predicted value and the limits. Record and
 * settings are built once per run; each pass then makes a new score, gives its interpreter the
 * settings and calculates, in that order.
 */
#include "interpretation.h"
#include "uCalculateSerix2bScore.h"
#include "uspirometrytimeline.h"

#include <benchmark/benchmark.h>

namespace
{

// A shift worker's diary of some months with eight readings a day: day shifts, then afternoon shifts,
// with two rest days after every five work days.
class TMonthsRecord : public IInterpretedRecord
{
public:
    explicit TMonthsRecord(int days)
    {
        TSpirometryList* items = FTimeline.GetEditable();
        items->BeginUpdates();
        const TDateTime first = EncodeDate(2014, 1, 6);
        for (int d = 0; d < days; ++d) {
            const TDateTime date = first + d;
            // The first day is a Monday, so work falls on Monday to Friday.
            const bool work = d % 7 < 5;
            // The shift changes by week: days 0 to 6 start at 08:00, days 7 to 13 at 14:00, and so
            // on in turn.
            const double start = (d / 7) % 2 == 0 ? 8 : 14;
            items->AddEvent(etWakeUp, date + 6.0 / 24);
            if (work)
                items->AddStartWork(0, date + start / 24);
            // Readings run from 06:30 to 20:30. Values are 70 higher on rest days, with a ripple
            // over the readings and the days: the third reading (r = 2) of day 5 is 470 + 20 + 5 =
            // 495. Work days span 400 to 438 and rest days 470 to 508.
            for (int r = 0; r < 8; ++r)
                items->AddReading(date + (6.5 + 2 * r) / 24, 1, {quint8(rtPEF)},
                                  {Single((work ? 400 : 470) + 10 * (r % 4) + d % 9)}, {T3SYes});
            // Eight hours after the start, at 16:00 or 22:00, so the later shift still ends before
            // the bed at 22:54.
            if (work)
                items->AddEvent(etEndWork, date + (start + 8) / 24);
            items->AddEvent(etGoToBed, date + 22.9 / 24);
        }
        items->EndUpdates();
    }
    const TSpirometryListReadOnly& GetTimelineItems() const override { return *FTimeline.GetReadOnly(); }
    const TSerixCommentListReadOnly& GetCommentItems() const override { return *FComments.GetListReadOnly(); }
    TMeterType GetMeterType() const override { return mtMiniWrightLinear; }
    Single GetPredictedValue(TReadingType) const override { return 500; }
    Single GetLowerLimit(TReadingType) const override { return 0; }
    Single GetUpperLimit(TReadingType) const override { return 0; }

private:
    TSpirometryListContainer FTimeline;
    TSerixCommentListContainer FComments;
};

// Interpreting (day interpretation and 252 off or on) and scoring a record of state.range(0) days.
void ScoreRecord(benchmark::State& state, bool twoFiveTwo)
{
    const int days = int(state.range(0));
    TMonthsRecord record(days);
    TInterpretationContainer settings;
    TInterpretation* s = settings.GetInterpretation();
    // Called first as the plain starting point; the exposure, the linear setting and 252 are then
    // set on top of it.
    s->SetNoInterpretation();
    s->GetWorkExposures()->AddWorkExposure(QStringLiteral("Bakery"), true, 255);
    s->SetLinear(T3SYes);
    s->SetTwoFiveTwo(twoFiveTwo);
    for (auto _ : state) {
        // A new score for each pass keeps results from carrying over, and puts setting up the
        // interpreter inside the measured time.
        TCalculateSerix2bScore score;
        score.GetInterpreter().SetInterpretation(*settings.GetReadOnly(), record);
        score.CalculateForRecord(record, nullptr);
        benchmark::DoNotOptimize(score.GetAllComplexesScore());
    }
    state.counters["days"] = days;
    // An inverted rate is seconds per day of diary: 10 passes over 30 days in 3 ms are 300 days,
    // or 10 microseconds a day. A figure that grows with the length shows cost rising faster than
    // the record.
    state.counters["per_day"] = benchmark::Counter(double(days) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_InterpretAndScore(benchmark::State& state)
{
    ScoreRecord(state, false);
}

void BM_InterpretAndScoreWith252(benchmark::State& state)
{
    ScoreRecord(state, true);
}

} // namespace

// 1, 6 and 24 months.
BENCHMARK(BM_InterpretAndScore)->Arg(30)->Arg(182)->Arg(730)->Unit(benchmark::kMillisecond);
// The same lengths as without 252, so the two can be compared size by size.
BENCHMARK(BM_InterpretAndScoreWith252)->Arg(30)->Arg(182)->Arg(730)->Unit(benchmark::kMillisecond);
