/*
 * Renders an owned graph into a metafile by giving RenderGraph a callback that draws on whatever
 * canvas it is handed. The serial plot variant first sets the record, days and scale on its graph,
 * then renders the same way.
 */
#include "uMetafileGraphs.h"

#include "sxexceptions.h"
#include "sxmetafile.h"

TMetafileGraph::TMetafileGraph(std::unique_ptr<TGraph> graph) : FGraph(std::move(graph))
{
    // Render and DrawGraph use the graph unchecked, so null is refused here.
    if (!FGraph)
        throw Exception(QStringLiteral("TMetafileGraph.Create: no graph given"));
}

TMetafileGraph::~TMetafileGraph() = default;

TMetafileGraph& TMetafileGraph::Render(const TReferenceDevice& device)
{
    // The old picture goes first, so a failure cannot leave it behind as if current.
    FMetafile.reset();
    try {
        FMetafile = RenderGraph(*FGraph, device, [this](TCanvas& canvas) {
            // Set within the callback because the canvas exists only while RenderGraph runs; both
            // ways out clear it again.
            FMetafileCanvas = &canvas;
            DrawGraph();
        });
    } catch (...) {
        FMetafileCanvas = nullptr;
        FMetafile.reset();
        throw;
    }
    FMetafileCanvas = nullptr;
    return *this;
}

void TMetafileGraph::DrawGraph()
{
    FGraph->DrawAt(0, 0, *FMetafileCanvas);
}

TMetafileGraphSerialPlot& TMetafileGraphSerialPlot::RenderSerialPlot(const TReferenceDevice& device,
                                                                     const TSpirometryRecordReadOnly* record,
                                                                     bool fitToHeight, int targetHeight,
                                                                     Single cmPerGridStep, Single cmPerDay,
                                                                     int dayCountLessOne, int firstDay,
                                                                     const TCalculateSerix2bScore* score)
{
    TGraphSerialPlot& plot = *GetGraph();
    // Passes the plot's present watermark back in, so it is kept.
    plot.SetRecord(record, score, plot.GetWatermark());
    plot.SetFirstDay(firstDay);
    // First day 14 with 6 shows days 14 to 20, seven in all.
    plot.SetLastDay(firstDay + dayCountLessOne);
    plot.SetCmPerDay(cmPerDay);
    plot.SetCmPerGridStep(cmPerGridStep);
    plot.SetTargetHeight(targetHeight);
    plot.SetFitToHeight(fitToHeight);
    Render(device);
    return *this;
}
