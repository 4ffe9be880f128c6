// Saving and loading record files of 1, 6 and 24 months with 8 readings a day and the day's events;
// bytes_per_second is the file's size over the time of one save or load.
#include "Demographic.h"
#include "benchrecord.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
// One folder for the whole process, made at the first call and removed with its files when the
// static is destroyed at exit.
QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_SaveRecordFile(benchmark::State& state)
{
    const int months = int(state.range(0));
    TSpirometryRecordContainer record;
    FillBenchRecord(record.GetRecord(), months);
    // The name differs from the bench%1.sxf of the load benchmark, so saving over this file never
    // touches the one that is loaded.
    const QString name = Dir().filePath(QStringLiteral("save%1.sxf").arg(months));
    record.GetRecord()->SetFileName(name);
    for (auto _ : state)
        record.GetSaveable()->SaveToFile();
    // The counters are taken after the loop, when the file exists and has its final size.
    state.counters["items"] = record.GetRecordReadOnly()->GetTimeline()->GetCount();
    state.counters["bytes"] = double(QFileInfo(name).size());
    state.SetBytesProcessed(QFileInfo(name).size() * qint64(state.iterations()));
}

void BM_LoadRecordFile(benchmark::State& state)
{
    const int months = int(state.range(0));
    // Written before the loop, so the save is not timed. The library may call this function
    // several times to settle the number of iterations; later calls find the file and use it
    // again.
    const QString name = SavedBenchRecord(Dir().filePath(QStringLiteral("bench%1.sxf").arg(months)), months);
    TQuietMessages messages;
    int items = 0;
    for (auto _ : state) {
        // Each pass loads into a new container, so nothing is left from the previous load; making
        // and destroying it is timed too.
        TSpirometryRecordContainer record;
        record.GetRecord()->SetFileName(name);
        record.GetRecord()->LoadFromFile(messages);
        items = record.GetRecordReadOnly()->GetTimeline()->GetCount();
    }
    state.counters["items"] = items;
    state.counters["bytes"] = double(QFileInfo(name).size());
    state.SetBytesProcessed(QFileInfo(name).size() * qint64(state.iterations()));
}
} // namespace

BENCHMARK(BM_SaveRecordFile)->Arg(1)->Arg(6)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecordFile)->Arg(1)->Arg(6)->Arg(24)->Unit(benchmark::kMillisecond);
