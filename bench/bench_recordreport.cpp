// The record report of a 24-month record whose work days rotate through one, or three, work exposures:
// one build (the uninterpreted score, every graph into its metafile, two more scores per exposure for
// the exposure graphs and one per exposure for the exposures table) for the screen and for the printer.
#include "benchrecord.h"

#include "Demographic.h"
#include "interpretation.h"
#include "uCalculateSerix2bScore.h"
#include "uCreateSerixReport.h"
#include "uspirometrytimeline.h"
#include "vornreportengine.h"

#include <benchmark/benchmark.h>

namespace
{
struct TBenchReport {
    explicit TBenchReport(int exposures)
    {
        NeedApplication();
        TSpirometryRecord* record = Container.GetRecord();
        TDemographic* header = record->GetDemographic();
        header->SetPredicted(rtPEF, 500);
        for (int i = 1; i < exposures; ++i)
            header->AddWorkExposure(QStringLiteral("Exposure %1").arg(i + 1), true, 0x00FF00 >> (8 * i));
        FillBenchRecord(record, 24);
        if (exposures > 1) {
            // Each week's work in the next exposure.
            TSpirometryList* timeline = record->GetTimeline();
            for (int i = 0; i < timeline->GetCount(); ++i) {
                TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
                if (item->GetKind() == etStartWork) {
                    const int week = int(item->GetDateTime() - EncodeDate(2008, 1, 1)) / 7;
                    timeline->GetStartWork(i)->SetWorkExposureIndex(week % exposures);
                }
            }
        }
        ScoreBenchRecord(Score, *Container.GetRecordReadOnly(), &Messages);
    }
    TSpirometryRecordContainer Container;
    TCalculateSerix2bScore Score;
    TQuietMessages Messages;
};

void BM_RecordReportBuild(benchmark::State& state)
{
    TBenchReport bench(static_cast<int>(state.range(0)));
    const bool printer = state.range(1) != 0;
    const TReferenceDevice device = printer ? PrinterReferenceDevice(600) : ScreenReferenceDevice();
    TSerixReportGenerator generator;
    generator.SetMessageSink(&bench.Messages);
    for (auto _ : state) {
        generator.BuildReport(bench.Container, bench.Score, false, device, printer);
        benchmark::DoNotOptimize(generator.GetDocument()->GetCount());
    }
}
BENCHMARK(BM_RecordReportBuild)
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({3, 1})
    ->ArgNames({"exposures", "printer"})
    ->Unit(benchmark::kMillisecond);

} // namespace
