// A scroll step of the daily graph window on a 24-month record whose comment excludes readings (so
// that giving the graph its data recalculates a second interpretation): as the window takes it, with
// the data of the last display update, and with the data given again as well, twice, as a step would
// without that.
#include "benchrecord.h"

#include "Demographic.h"
#include "interpretation.h"
#include "uDrawMaxMinMeanGraphToScreen.h"
#include "umaxMinMeanGraph.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace
{

void NeedWidgets()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
}

struct TBenchWindow {
    TBenchWindow()
    {
        NeedWidgets();
        TSpirometryRecord* record = Container.GetRecord();
        FillBenchRecord(record, 24);
        record->GetDemographic()->GetInterpretation()->SetExcludeMarkedRanges(true);
        record->AddComment(QStringLiteral("Nurse"), QStringLiteral("Cold"), true, EncodeDate(2008, 3, 1),
                           EncodeDate(2008, 3, 8));
        Window = std::make_unique<TMaxMinMeanGraph>(nullptr, &Container);
        Window->resize(1200, 800);
        Window->show();
        QApplication::processEvents();
    }
    // Back and forth over the first weeks.
    void Step()
    {
        QScrollBar* bar = Window->GraphScrollBar;
        bar->setValue(bar->value() >= 60 ? 0 : bar->value() + 7);
    }
    TSpirometryRecordContainer Container;
    std::unique_ptr<TMaxMinMeanGraph> Window;
};

void BM_ScrollStep(benchmark::State& state)
{
    TBenchWindow bench;
    for (auto _ : state) {
        bench.Step();
        benchmark::DoNotOptimize(bench.Window->GetScreenGraph()->GetFirstDay());
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_ScrollStepGivingTheDataAgain(benchmark::State& state)
{
    TBenchWindow bench;
    TQuietMessages messages;
    TDrawMaxMinMeanGraphToScreen* graph = bench.Window->GetScreenGraph();
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i)
            graph->SetData(bench.Container.GetRecordReadOnly(), bench.Window->GetScore(), &messages, false,
                           bench.Window->GetSecondScore());
        bench.Step();
        benchmark::DoNotOptimize(graph->GetFirstDay());
    }
}
BENCHMARK(BM_ScrollStepGivingTheDataAgain)->Unit(benchmark::kMillisecond);

} // namespace
