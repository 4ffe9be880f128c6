/*
 * Times curbing one day of 60 readings to 12 at two levels: the bare choice of positions from a
 * vector of times, and the interpretation step that works from a list of pseudo days. Both draw
 * their reading times from a generator with the same fixed seed, so repeated runs with one
 * standard library measure the same day. The day is built before the timing loop, which leaves
 * only the curbing inside it.
 */
#include "uReadingInterpretations.h"
#include "ucurbreadings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

// A day of 60 readings spread over 16 hours, curbed to 12.
static void BM_CurbSixtyReadingsToTwelve(benchmark::State& state)
{
    std::mt19937 rng(60);
    std::uniform_int_distribution<qint64> offset(0, 16 * qint64(MSecsPerHour));
    std::vector<qint64> offsets(60);
    for (qint64& o : offsets)
        o = offset(rng);
    // The draws come in no order; sorting makes the times ascending before CurbReadingPositions
    // gets them.
    std::sort(offsets.begin(), offsets.end());
    std::vector<TDateTime> times;
    // TDateTime counts in days, so 7.0 / 24 is 07:00, and the largest offset of 16 hours ends the
    // day at 23:00.
    const TDateTime start = EncodeDate(2008, 3, 12) + 7.0 / 24;
    for (qint64 o : offsets)
        times.push_back(start + static_cast<double>(o) / MSecsPerDay);

    for (auto _ : state)
        benchmark::DoNotOptimize(CurbReadingPositions(times, 12));
}
BENCHMARK(BM_CurbSixtyReadingsToTwelve)->Unit(benchmark::kMicrosecond);

// The whole step on one pseudo day of 60 readings between a wake-up and a bed, curbed to 12: the copy
// of the input day, the choice and the removals.
static void BM_CurbReadingsStepSixtyToTwelve(benchmark::State& state)
{
    const TDateTime date = EncodeDate(2008, 3, 12);
    TPseudoDayListContainer input;
    auto day = std::make_unique<TPseudoDayContainer>(date);
    TSpirometryList* items = day->GetDay()->GetItems();
    items->AddEvent(etWakeUp, date + 6.5 / 24);
    std::mt19937 rng(60);
    std::uniform_int_distribution<qint64> offset(0, 16 * qint64(MSecsPerHour));
    for (int r = 0; r < 60; ++r) {
        auto reading = std::make_unique<TSpirometryInterpretedReadingContainer>();
        reading->SetDateTime(date + 7.0 / 24 + static_cast<double>(offset(rng)) / MSecsPerDay);
        reading->GetInterpretedReading()->SetValue(400);
        items->AddItem(std::move(reading));
    }
    items->AddEvent(etGoToBed, date + 23.5 / 24);
    // The list takes ownership of the day here, so the day is filled through the items pointer
    // beforehand, and its wakings are built only once the wake-up and the bed are in it.
    input.GetEditable()->AddDay(std::move(day));
    input.GetEditable()->BuildAllWakings();

    TCurbReadingsInterpretation step;
    step.SetLimit(12);
    step.SetInput(input.GetReadOnly());
    for (auto _ : state) {
        // The input is handed over read-only and is not refilled, so each pass starts from the
        // same 60 readings.
        step.Manipulate();
        benchmark::DoNotOptimize(step.GetOutput()->GetPseudoDay(0)->GetItemCount());
    }
}
BENCHMARK(BM_CurbReadingsStepSixtyToTwelve)->Unit(benchmark::kMicrosecond);
