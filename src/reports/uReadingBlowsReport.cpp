/*
 * Turns one reading's blows into curves and a table in a report document, then lays that out on
 * screen pages. Build and Draw are separate steps: several readings can be appended before one
 * Draw, and Draw can be repeated on the same document. The graph lists keep the curve objects
 * whose metafiles the document shows, so Clear empties them together with it.
 */
#include "uReadingBlowsReport.h"

#include "SerixConstants.h"
#include "sxformat.h"
#include "uspirometryblows.h"
#include "uspirometrytimeline.h"
#include "vornreportcommands.h"
#include "vornreportdrawingobjects.h"

TReadingBlowsReport::TReadingBlowsReport(TCanvas* canvas, int graphWidth, int graphHeight)
    : FCanvas(canvas), FGraphWidth(graphWidth), FGraphHeight(graphHeight)
{
}

TReadingBlowsReport::~TReadingBlowsReport()
{
    // The drawer's pages go before the document they were laid out from.
    FDrawer.reset();
}

void TReadingBlowsReport::Clear()
{
    // The drawer goes first here too, as in the destructor, then the document, and last the graphs
    // it took its metafiles from.
    FDrawer.reset();
    FDocument.Clear();
    FFlowVolumeGraphs.Clear();
    FVolumeTimeGraphs.Clear();
}

// The kept list takes ownership of the graph and hands back a plain pointer. Rendering must come
// before AddMetafile, which takes the metafile that the rendering fills.
template <class TCurves, class TMetafileCurves>
void TReadingBlowsReport::AddCurves(const TSpirometryBlowListReadOnly& blows, TMetafileGraphList& kept)
{
    auto curves = CreateGraph<TCurves>();
    curves->SetBlows(&blows, FGraphWidth, FGraphHeight);
    TMetafileGraph* graph =
        kept.Add(std::unique_ptr<TMetafileGraph>(std::make_unique<TMetafileCurves>(std::move(curves))));
    graph->Render(FCanvas->GetDevice());
    AddMetafile(FDocument, graph->GetMetafile(), 0, 0, true, true);
}

void TReadingBlowsReport::Build(const TSpirometryReadingReadOnly& reading)
{
    const TSpirometryBlowListReadOnly* blows = reading.GetBlows();
    if (!blows || blows->GetCount() == 0)
        return;
    AddSpacingsCommand(FDocument, 0, 0, 0, 0, false, false, false, false);
    if (blows->HasFlowVolumeLoops() || blows->HasVolumeTimeGraphs()) {
        AddCurves<TGraphFlowVolumeLoops, TMetafileFlowVolumeLoops>(*blows, FFlowVolumeGraphs);
        AddCurves<TGraphVolumeTimes, TMetafileVolumeTimes>(*blows, FVolumeTimeGraphs);
    }
    AddBlowsTable(*blows);
}

// One row per reading type and one column per blow, plus a heading row and column. With 3 blows
// there are 4 columns, and blow index 0 lands in column 1 under the heading "1".
void TReadingBlowsReport::AddBlowsTable(const TSpirometryBlowListReadOnly& blows)
{
    const int blowCount = blows.GetCount();
    TVornReportTableFormer former;
    former.SetRowCount(ReadingTypeCount + 1);
    former.SetColumnCount(blowCount + 1);
    auto put = [&](int row, int column, const QString& text) {
        former.setCell(row, column, MakeSingleLineTextFormerCell(text, -1, 1, 1, false, false, nullptr, 0));
    };
    put(0, 0, QStringLiteral("Reading"));
    for (int b = 0; b < blowCount; ++b)
        put(0, b + 1, QString::number(b + 1));
    // The same index picks the type's name, its format and the blow's value, so the enum must run
    // from 0 without gaps, in the order GetValue uses.
    for (int t = 0; t < ReadingTypeCount; ++t) {
        const auto type = static_cast<TReadingType>(t);
        put(t + 1, 0, ReadingTypeShortName(type));
        for (int b = 0; b < blowCount; ++b)
            put(t + 1, b + 1, Format(ReadingTypeFormat(type), {blows.GetBlow(b)->GetValue(t)}));
    }
    AddSpacingsCommand(FDocument, 20, 20, 2, 2, false, false, false, false);
    AddTableObject(QStringLiteral("Blows"), FDocument, 0, 0, former);
}

void TReadingBlowsReport::Draw()
{
    FDrawer.reset();
    FDrawer = std::make_unique<TVornReportScreenDrawer>(FCanvas->GetDevice(), 500, 500);
    FDrawer->DrawMeasuring(FDocument, FStyle);
    FDrawer->DrawFinal(FDocument, FStyle);
}
