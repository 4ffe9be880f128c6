/*
 * Times the interpretation of a made-up year, from the timeline to the pseudo days. The record
 * fills its timeline once in its constructor and answers the interpreter through
 * IInterpretedRecord, with constants for the meter, the predicted value and the limits. The
 * interpreter gets its settings once, before the loop, and the same object then interprets the
 * same record in every pass.
 */
#include "interpretation.h"
#include "uInterpreter.h"
#include "uspirometrytimeline.h"

#include <benchmark/benchmark.h>

namespace
{

// A year of a day worker's diary with eight readings a day.
class TYearRecord : public IInterpretedRecord
{
public:
    TYearRecord()
    {
        TSpirometryList* items = FTimeline.GetEditable();
        // One update spans the whole fill: 365 days of ten items plus a start and an end on 261
        // work days, 4172 items in all.
        items->BeginUpdates();
        const TDateTime first = EncodeDate(2014, 1, 6);
        for (int d = 0; d < 365; ++d) {
            const TDateTime date = first + d;
            items->AddEvent(etWakeUp, date + 6.0 / 24);
            // 6 January 2014 is a Monday, so remainders 0 to 4 are Monday to Friday.
            if (d % 7 < 5)
                items->AddStartWork(0, date + 8.0 / 24);
            // Readings run from 06:30 to 20:30 in steps of two hours, between the wake-up at 06:00
            // and the bed at 22:54, with values 400 to 407.
            for (int r = 0; r < 8; ++r)
                items->AddReading(date + (6.5 + 2 * r) / 24, 1, {quint8(rtPEF)}, {Single(400 + r)}, {T3SYes});
            if (d % 7 < 5)
                items->AddEvent(etEndWork, date + 16.0 / 24);
            items->AddEvent(etGoToBed, date + 22.9 / 24);
        }
        items->EndUpdates();
    }
    const TSpirometryListReadOnly& GetTimelineItems() const override { return *FTimeline.GetReadOnly(); }
    const TSerixCommentListReadOnly& GetCommentItems() const override { return *FComments.GetListReadOnly(); }
    TMeterType GetMeterType() const override { return mtMiniWrightNonLinear; }
    Single GetPredictedValue(TReadingType) const override { return 500; }
    Single GetLowerLimit(TReadingType) const override { return 0; }
    Single GetUpperLimit(TReadingType) const override { return 0; }

private:
    TSpirometryListContainer FTimeline;
    TSerixCommentListContainer FComments;
};

} // namespace

// Building the days and running the chain with linearisation and a curb to 4 readings a day.
static void BM_InterpretAYear(benchmark::State& state)
{
    TYearRecord record;
    TInterpretationContainer settings;
    TInterpretation* s = settings.GetInterpretation();
    s->GetWorkExposures()->AddWorkExposure(QStringLiteral("Bakery"), true, 255);
    s->SetLinear(T3SYes);
    s->SetCurbReadings(true);
    // Half of the eight readings in each day of the diary, so the curb has something to remove
    // throughout the year.
    s->SetCurbReadingsAt(4);
    TInterpreter interpreter;
    interpreter.SetInterpretation(*settings.GetReadOnly(), record);
    for (auto _ : state) {
        interpreter.Interpret(record, nullptr);
        benchmark::DoNotOptimize(interpreter.GetPseudoDays()->GetCount());
    }
}
BENCHMARK(BM_InterpretAYear)->Unit(benchmark::kMillisecond);
