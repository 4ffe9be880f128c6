#pragma once
// The blows of readings as a report for the data sheet's blow box: the flow-volume and volume-time curves
// of a reading's blows when they have curve data, then a table of every blow's measured values. Build
// appends one reading to the document, so a caller showing a new set of readings clears first.

#include "uCreateSerixReport.h"
#include "uMetafileGraphs.h"
#include "vornreportengine.h"

#include <memory>

class TCanvas;
class TSpirometryReadingReadOnly;

class TReadingBlowsReport
{
public:
    // The canvas is borrowed; its device is the reference of the curves and the pages. The curves are
    // graphWidth x graphHeight pixels.
    TReadingBlowsReport(TCanvas* canvas, int graphWidth, int graphHeight);
    ~TReadingBlowsReport();
    TReadingBlowsReport(const TReadingBlowsReport&) = delete;
    TReadingBlowsReport& operator=(const TReadingBlowsReport&) = delete;

    // Nothing for a reading without blows.
    void Build(const TSpirometryReadingReadOnly& reading);
    // Lays the document out on screen pages sized to their content: a measuring pass, then the final one.
    void Draw();
    // Frees the drawer and the curves and empties the document.
    void Clear();

    TVornReportDocument& GetDocument() { return FDocument; }
    TSerixStyle& GetStyle() { return FStyle; }
    // Null before the first Draw and after Clear.
    TVornReportScreenDrawer* GetDrawer() const { return FDrawer.get(); }
    const TMetafileGraphList& GetFlowVolumeGraphs() const { return FFlowVolumeGraphs; }
    const TMetafileGraphList& GetVolumeTimeGraphs() const { return FVolumeTimeGraphs; }

private:
    // The graph of all blows' curves of one kind, kept in the list and added to the document.
    template <class TCurves, class TMetafileCurves>
    void AddCurves(const TSpirometryBlowListReadOnly& blows, TMetafileGraphList& kept);
    void AddBlowsTable(const TSpirometryBlowListReadOnly& blows);

    TCanvas* FCanvas;
    int FGraphWidth;
    int FGraphHeight;
    TSerixStyle FStyle;
    TVornReportDocument FDocument;
    std::unique_ptr<TVornReportScreenDrawer> FDrawer;
    TMetafileGraphList FFlowVolumeGraphs;
    TMetafileGraphList FVolumeTimeGraphs;
};
