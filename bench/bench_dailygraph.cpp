// The daily graph on a 24-month record: SetData (which recalculates, a whole second interpretation when
// a comment excludes readings), a window's draw of the days that fit 1200 pixels, and the whole record
// into a metafile as the report takes it.
#include "benchrecord.h"

#include "Demographic.h"
#include "interpretation.h"

#include "sxmetafile.h"
#include "uCalculateSerix2bScore.h"
#include "uDrawMaxMinMeanGraph.h"

#include <benchmark/benchmark.h>

namespace
{

// A daily graph without a window behind it: the size is fixed instead of being asked from a
// widget, and DrawAll makes the inherited drawing steps callable from a benchmark. The caller sets
// the canvas before DrawAll.
class TWindowDrawer : public TDrawMaxMinMeanGraph
{
public:
    using TDrawMaxMinMeanGraph::TDrawMaxMinMeanGraph;
    void GetAvailableSize() override
    {
        // The same 1200 by 700 as the metafile that BM_DailyGraphWindowDraw draws into.
        FAvailableWidth = 1200;
        FAvailableHeight = 700;
    }
    void DrawAll()
    {
        PrepareMetrics();
        DrawPlot();
        DrawValueAxis();
        DrawDV();
        DrawTable();
        DrawLegend();
    }
};

// A filled record with its score, ready once constructed. The drawers are given pointers to these
// members, so the benchmarks declare this before the drawer, which is then destroyed first.
struct TBenchScore {
    explicit TBenchScore(bool excludingComment)
    {
        NeedApplication();
        TSpirometryRecord* record = Container.GetRecord();
        FillBenchRecord(record, 24);
        if (excludingComment) {
            // The flag and the comment are both set before ScoreBenchRecord, which scores with the
            // record's own interpretation. The range, 1 to 8 March 2008, lies inside the 24 months
            // from 1 January 2008.
            record->GetDemographic()->GetInterpretation()->SetExcludeMarkedRanges(true);
            record->AddComment(QStringLiteral("Nurse"), QStringLiteral("Cold"), true, EncodeDate(2008, 3, 1),
                               EncodeDate(2008, 3, 8));
        }
        ScoreBenchRecord(Score, *Container.GetRecordReadOnly(), &Messages);
    }
    TSpirometryRecordContainer Container;
    TCalculateSerix2bScore Score;
    TQuietMessages Messages;
};

void BM_DailyGraphSetData(benchmark::State& state)
{
    TBenchScore bench(state.range(0) != 0);
    TWindowDrawer drawer(nullptr);
    drawer.AfterConstruction();
    for (auto _ : state) {
        drawer.SetData(bench.Container.GetRecordReadOnly(), &bench.Score, &bench.Messages, false, nullptr);
        benchmark::DoNotOptimize(drawer.GetValid());
    }
}
BENCHMARK(BM_DailyGraphSetData)->Arg(0)->Arg(1)->ArgName("excluding")->Unit(benchmark::kMillisecond);

void BM_DailyGraphWindowDraw(benchmark::State& state)
{
    TBenchScore bench(false);
    TWindowDrawer drawer(nullptr);
    drawer.AfterConstruction();
    drawer.SetData(bench.Container.GetRecordReadOnly(), &bench.Score, &bench.Messages, false, nullptr);
    // The record has 731 days (366 in 2008 and 365 in 2009), so a window starting at day 300 has
    // plenty of days on both sides to choose from.
    drawer.SetFirstDay(300);
    for (auto _ : state) {
        // A new metafile for each pass keeps the recorded drawing from piling up over the passes;
        // creating it is part of the time.
        auto picture = std::make_shared<TMetafile>(1200, 700);
        TMetafileCanvas canvas(picture, ScreenReferenceDevice());
        drawer.SetCanvas(&canvas);
        drawer.DrawAll();
        // The canvas dies at the end of the pass while the drawer lives on, so the drawer's
        // pointer is cleared first.
        drawer.SetCanvas(nullptr);
        benchmark::DoNotOptimize(picture->GetRecordCount());
    }
}
BENCHMARK(BM_DailyGraphWindowDraw)->Unit(benchmark::kMillisecond);

void BM_DailyGraphWholeRecordMetafile(benchmark::State& state)
{
    TBenchScore bench(false);
    for (auto _ : state) {
        // The graph is created inside the loop, so the time covers its construction and data as
        // well as Render.
        auto graph = CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToMetaFile>(
            ScreenReferenceDevice(), nullptr, nullptr, false, nullptr, &bench.Score,
            bench.Container.GetRecordReadOnly());
        benchmark::DoNotOptimize(graph->Render());
    }
}
BENCHMARK(BM_DailyGraphWholeRecordMetafile)->Unit(benchmark::kMillisecond);

} // namespace
