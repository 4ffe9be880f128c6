// Loading bench_recordfile's record file of 6, 12 and 24 months (8 readings a day and the day's events),
// interpreting it with its settings without interpretation and scoring it, as a test script's
// SERIX2SCORE does. With SX_BENCH_KEEP set to a folder the files are written there and kept
// (bench/loadscore_vs_xmllint.sh compares them with xmllint).
#include "Demographic.h"
#include "benchrecord.h"
#include "interpretation.h"
#include "uCalculateSerix2bScore.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
QString Folder()
{
    static QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("SX_BENCH_KEEP");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        return keep;
    }
    return dir.path();
}

void BM_LoadAndScore(benchmark::State& state)
{
    const int months = int(state.range(0));
    const QString name =
        SavedBenchRecord(QDir(Folder()).filePath(QStringLiteral("loadscore%1.sxf").arg(months)), months);
    TQuietMessages messages;
    int days = 0;
    for (auto _ : state) {
        TSpirometryRecordContainer record;
        record.GetRecord()->SetFileName(name);
        record.GetRecord()->LoadFromFile(messages);
        TInterpretationContainer settings;
        settings.GetInterpretation()->Assign(
            *record.GetRecordReadOnly()->GetDemographic()->GetNoInterpretation());
        TCalculateSerix2bScore score;
        score.GetInterpreter().SetInterpretation(*settings.GetReadOnly(), *record.GetRecordReadOnly());
        score.CalculateForRecord(*record.GetRecordReadOnly(), &messages);
        benchmark::DoNotOptimize(score.GetAllComplexesScore());
        days = int(record.GetLastDate() - record.GetFirstDate()) + 1;
    }
    state.counters["days"] = days;
    state.counters["bytes"] = double(QFileInfo(name).size());
    state.counters["per_day"] = benchmark::Counter(double(days) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_LoadAndScore)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);
