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
    std::sort(offsets.begin(), offsets.end());
    std::vector<TDateTime> times;
    const TDateTime start = EncodeDate(2008, 3, 12) + 7.0 / 24;
    for (qint64 o : offsets)
        times.push_back(start + static_cast<double>(o) / MSecsPerDay);

    for (auto _ : state)
        benchmark::DoNotOptimize(CurbReadingPositions(times, 12));
}
BENCHMARK(BM_CurbSixtyReadingsToTwelve)->Unit(benchmark::kMicrosecond);
