// Saving and loading record files of 1, 6 and 24 months with 8 readings a day and the day's events;
// bytes_per_second is the file's size over the time of one save or load.
#include "Demographic.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
struct TQuiet : TProcessUserMessage {
    void ProcessMessage(const QString&, const QString&, const QString&) override {}
};

void FillRecord(TSpirometryRecord* record, int months)
{
    const TDateTime first = EncodeDate(2008, 1, 1);
    const int days = int(IncMonth(first, months) - first);
    record->BeginUpdate();
    for (int day = 0; day < days; ++day) {
        const TDateTime date = first + day;
        const bool work = day % 7 < 5;
        record->AddEvent(etWakeUp, date + EncodeTime(6, 30, 0, 0));
        if (work) {
            record->AddEvent(etStartWork, date + EncodeTime(8, 0, 0, 0));
            record->AddEvent(etEndWork, date + EncodeTime(16, 30, 0, 0));
        }
        record->AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
        for (int r = 0; r < 8; ++r)
            record->AddReading(date + EncodeTime(7 + 2 * r, 5, 0, 0), {0, 1},
                               {Single(380 + (day * 7 + r * 13) % 90), Single(300 + (day + r) % 60) / 100});
    }
    record->EndUpdate();
}

QString SavedRecord(const QTemporaryDir& dir, int months)
{
    const QString name = dir.filePath(QStringLiteral("bench%1.sxf").arg(months));
    if (!QFileInfo::exists(name)) {
        TSpirometryRecordContainer record;
        FillRecord(record.GetRecord(), months);
        record.GetRecord()->SetFileName(name);
        record.GetSaveable()->SaveToFile();
    }
    return name;
}

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_SaveRecordFile(benchmark::State& state)
{
    const int months = int(state.range(0));
    TSpirometryRecordContainer record;
    FillRecord(record.GetRecord(), months);
    const QString name = Dir().filePath(QStringLiteral("save%1.sxf").arg(months));
    record.GetRecord()->SetFileName(name);
    for (auto _ : state)
        record.GetSaveable()->SaveToFile();
    state.counters["items"] = record.GetRecordReadOnly()->GetTimeline()->GetCount();
    state.counters["bytes"] = double(QFileInfo(name).size());
    state.SetBytesProcessed(QFileInfo(name).size() * qint64(state.iterations()));
}

void BM_LoadRecordFile(benchmark::State& state)
{
    const int months = int(state.range(0));
    const QString name = SavedRecord(Dir(), months);
    TQuiet messages;
    int items = 0;
    for (auto _ : state) {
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
