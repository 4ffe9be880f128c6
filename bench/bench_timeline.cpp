#include "uspirometrytimeline.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A record of `count` items, ten a day: wake-up, six readings, start and end of work, go to bed.
std::unique_ptr<TSpirometryListContainer> Record(int count)
{
    auto timeline = std::make_unique<TSpirometryListContainer>();
    TSpirometryList& list = *timeline->GetEditable();
    const TDateTime first = EncodeDate(2008, 1, 1);
    list.BeginUpdates();
    for (int i = 0; i < count; ++i) {
        const TDateTime day = first + i / 10;
        switch (i % 10) {
        case 0:
            list.AddEvent(etWakeUp, day + 7.0 / 24);
            break;
        case 1:
            list.AddEvent(etStartWork, day + 9.0 / 24);
            break;
        case 2:
            list.AddEvent(etEndWork, day + 17.0 / 24);
            break;
        case 3:
            list.AddEvent(etGoToBed, day + 23.0 / 24);
            break;
        default:
            list.AddReading(day + (7.5 + 2.5 * (i % 10 - 4)) / 24, 0, {0}, {Single(400 + i % 50)}, {});
        }
    }
    list.EndUpdates();
    return timeline;
}

const std::vector<int64_t> Sizes = {1000, 10000, 100000};

// Walks every reading with FindNext, as a day-by-day display does.
void BM_FindNextEveryReading(benchmark::State& state)
{
    auto timeline = Record(int(state.range(0)));
    const TSpirometryListReadOnly& view = *timeline->GetReadOnly();
    for (auto _ : state) {
        int found = 0;
        for (int i = view.FindNext(ReadingEvents, -1); i >= 0; i = view.FindNext(ReadingEvents, i))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One search for a kind the record lacks: the whole list is scanned.
void BM_FindNextAbsentKind(benchmark::State& state)
{
    auto timeline = Record(int(state.range(0)));
    const TSpirometryListReadOnly& view = *timeline->GetReadOnly();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.FindNext(TEventTypes{etDiscontinuity}, -1));
}

// The first reading after the middle of the record, searched from the start.
void BM_FindNextAfterMiddle(benchmark::State& state)
{
    auto timeline = Record(int(state.range(0)));
    const TSpirometryListReadOnly& view = *timeline->GetReadOnly();
    const TDateTime middle = view.GetTimelineItem(view.GetCount() / 2)->GetDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.FindNextAfter(ReadingEvents, -1, middle));
}

// The index at a time in the middle of the record.
void BM_IndexAtOrBeforeMiddle(benchmark::State& state)
{
    auto timeline = Record(int(state.range(0)));
    const TSpirometryListReadOnly& view = *timeline->GetReadOnly();
    const TDateTime middle = view.GetTimelineItem(view.GetCount() / 2)->GetDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.IndexAtOrBefore(middle));
}

// A whole re-sort of a timeline that is in order.
void BM_ResortInOrder(benchmark::State& state)
{
    auto timeline = Record(int(state.range(0)));
    TSpirometryList& list = *timeline->GetEditable();
    for (auto _ : state)
        list.Sort();
}

// A whole re-sort after the last item moved to the front.
void BM_ResortOneOutOfPlace(benchmark::State& state)
{
    auto timeline = Record(int(state.range(0)));
    TSpirometryList& list = *timeline->GetEditable();
    TSpirometryContainer* last = list.GetItemContainer(list.GetCount() - 1);
    const TDateTime early = EncodeDate(2007, 12, 31), late = last->GetDateTime();
    for (auto _ : state) {
        state.PauseTiming();
        last->GetData()->FDateTime = last->GetDateTime() == late ? early : late;
        state.ResumeTiming();
        list.Sort();
    }
}

// One edit of a reading as the data sheet makes it: two re-sorts, the adjustment and the notice.
void BM_EditOneReading(benchmark::State& state)
{
    auto timeline = Record(int(state.range(0)));
    TSpirometryList& list = *timeline->GetEditable();
    TSpirometryReading* reading = list.GetReading(list.FindNext(ReadingEvents, list.GetCount() / 2));
    Single value = 400;
    for (auto _ : state)
        reading->SetValue(0, value = (value == 400 ? 401 : 400));
}
} // namespace

BENCHMARK(BM_FindNextEveryReading)->ArgsProduct({Sizes})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNextAbsentKind)->ArgsProduct({Sizes})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNextAfterMiddle)->ArgsProduct({Sizes})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexAtOrBeforeMiddle)->ArgsProduct({Sizes})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResortInOrder)->ArgsProduct({Sizes})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResortOneOutOfPlace)->ArgsProduct({Sizes})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditOneReading)->ArgsProduct({Sizes})->Unit(benchmark::kMicrosecond);

#include "uusermessagestoreinmemory.h"
#include "xmldocument.h"

namespace
{
// Reading a whole timeline element, as a record file or a copy from the records server is read.
void BM_ReadTimelineXml(benchmark::State& state)
{
    auto timeline = Record(int(state.range(0)));
    TXmlDocument doc("root");
    timeline->GetReadOnly()->WriteToXML(*doc.GetRoot(), nullptr);
    const TXmlNode& element = *doc.GetRoot()->FindNode("timeline");
    TProcessUserMessagesStoreInMemory messages("read");
    for (auto _ : state) {
        TSpirometryListContainer read;
        read.GetEditable()->ReadFromXML(element, nullptr, messages);
        benchmark::DoNotOptimize(read.GetCount());
    }
}
} // namespace

BENCHMARK(BM_ReadTimelineXml)->Arg(1000)->Arg(6000)->Unit(benchmark::kMillisecond);
