/*
 * Builds three kinds of graph report: maximum, minimum and mean, average workplace, and serial
 * plot. Each build clears the previous content, renders its graphs into metafiles for a given
 * device and places those in a document, which a screen or printer drawer then lays out. The
 * screen variants take the device from a canvas and draw in two passes, measuring and final. The
 * printer variants first have to ask a printer drawer for the printable size, because that call
 * settles the device the graphs are rendered for.
 */
#include "uGraphReports.h"

#include "Demographic.h"
#include "SerixConstants.h"
#include "VornMath.h"
#include "sxmath.h"
#include "sxmetafile.h"
#include "uAverageWorkplace.h"
#include "uDrawMaxMinMeanGraph.h"
#include "uspirometryrecord.h"
#include "vornreportcommands.h"
#include "vornreportdrawingobjects.h"

#include <algorithm>

namespace
{
void AddNoSpacings(TVornReportDocument& document)
{
    AddSpacingsCommand(document, 0, 0, 0, 0, false, false, false, false);
}

// The device of the printer the dialog chose, as the drawer lays the document out for it.
TReferenceDevice PrinterDevice(TVornReportPrinterDrawer& drawer, TVornReportDocument& document,
                               TVornReportStyle& style, const TPageSetup& pageSetup, TPrintDialog& printer)
{
    // Called for its effect on the drawer, not for the size it returns: it takes in the page setup
    // and the chosen printer, and the device asked for next depends on them. The two calls cannot
    // be swapped.
    drawer.GetPrintableSize(document, style, pageSetup, printer);
    return drawer.GetReferenceDevice();
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// TMaxMinMeanReport

TMaxMinMeanReport::TMaxMinMeanReport() : FDrawer(std::make_unique<TVornReportPrinterDrawer>()) {}

TMaxMinMeanReport::~TMaxMinMeanReport()
{
    // Released ahead of the members, so that the drawer is gone before the document and the graph,
    // whatever order they are declared in.
    FDrawer.reset();
}

// Leaves the drawer alone, as the constructor makes it once and each Build uses it again.
void TMaxMinMeanReport::Clear()
{
    FGraph.reset();
    FDocument.Clear();
}

void TMaxMinMeanReport::Build(const TSpirometryRecordReadOnly& record, const TCalculateSerix2bScore& score,
                              IProcessUserMessage* userMessages, const TPageSetup& pageSetup,
                              TPrintDialog& printer, bool hideComplexes,
                              const TCalculateSerix2bScore* uninterpretedScore)
{
    Clear();
    // Needed before the graph is made, since the graph is rendered for this device.
    const TReferenceDevice device = PrinterDevice(*FDrawer, FDocument, FStyle, pageSetup, printer);
    FGraph = CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToBlackWhiteMetaFile>(
        device, nullptr, userMessages, hideComplexes, uninterpretedScore, &score, &record);
    FGraph->Render();
    if (record.GetDemographic()->GetHalfScale() == T3SYes) {
        // The command gets plain pointers to images that SerixOptions() goes on owning, so the
        // watermarks must not be replaced while the document still uses them.
        std::vector<const QImage*> bitmaps;
        for (const auto& bitmap : SerixOptions().GetWatermarks())
            bitmaps.push_back(bitmap.get());
        AddWatermarkCommand(FDocument, bitmaps);
    }
    AddNoSpacings(FDocument);
    AddMetafile(FDocument, FGraph->GetMetafile(), 0, cpCenter, true, true);
    AddRecordPageFooter(FDocument.GetFooter(), record);
}

// ---------------------------------------------------------------------------------------------------
// The average workplace reports

TAverageWorkplaceReport::TAverageWorkplaceReport() = default;

TAverageWorkplaceReport::~TAverageWorkplaceReport()
{
    FDrawer.reset();
}

void TAverageWorkplaceReport::Clear()
{
    FGraph.reset();
    FDocument.Clear();
}

void TAverageWorkplaceReport::Build(const TReferenceDevice& device, const TAverageWorkplace& workplace)
{
    Clear();
    FDrawer.reset();
    // CreateDrawer and CreateGraph are the points where the derived class chooses between screen
    // and printer; the rest of the build is shared.
    FDrawer = CreateDrawer(device);
    FGraph = std::make_unique<TMetafileGraphAverageWorkplace>(CreateGraph());
    // Must be set before Render, which draws from it. A pointer is passed, so the workplace has to
    // live as long as the graph makes use of it.
    FGraph->SetWorkplace(&workplace);
    FGraph->Render(device);
    AddNoSpacings(FDocument);
    AddMetafile(FDocument, FGraph->GetMetafile(), 0, 0, true, true);
}

TAverageWorkplaceScreenReport::~TAverageWorkplaceScreenReport() = default;

std::unique_ptr<TAverageWorkplaceGraph> TAverageWorkplaceScreenReport::CreateGraph()
{
    // The leading :: picks the free function template. Without it the name would find this member
    // function, which takes no template argument.
    return ::CreateGraph<TAverageWorkplaceGraph>();
}

std::unique_ptr<TVornReportDrawer> TAverageWorkplaceScreenReport::CreateDrawer(const TReferenceDevice& device)
{
    return std::make_unique<TVornReportScreenDrawer>(device, 500, 500);
}

void TAverageWorkplaceScreenReport::BuildForCanvas(const TCanvas& canvas, const TAverageWorkplace& workplace)
{
    Clear();
    Build(canvas.GetDevice(), workplace);
}

void TAverageWorkplaceScreenReport::Draw()
{
    // Needs a build first, because that makes the drawer. The measuring pass replaces the initial
    // 500 x 500 page size before the final pass draws.
    FDrawer->DrawMeasuring(FDocument, FStyle);
    FDrawer->DrawFinal(FDocument, FStyle);
}

TAverageWorkplacePrinterReport::~TAverageWorkplacePrinterReport() = default;

std::unique_ptr<TAverageWorkplaceGraph> TAverageWorkplacePrinterReport::CreateGraph()
{
    return ::CreateGraph<TAverageWorkplaceGraph>();
}

// The device is not needed here: a printer drawer gets its own from the page setup and the print
// dialog.
std::unique_ptr<TVornReportDrawer> TAverageWorkplacePrinterReport::CreateDrawer(const TReferenceDevice&)
{
    return std::make_unique<TVornReportPrinterDrawer>();
}

void TAverageWorkplacePrinterReport::BuildForPrinter(const TPageSetup& pageSetup, TPrintDialog& printer,
                                                     const TAverageWorkplace& workplace)
{
    Clear();
    // Build makes the report's own drawer and needs the device beforehand, so a temporary drawer
    // with an empty document finds it out. The drawer from GetPrinterDrawer() has therefore not
    // seen the page setup, and the caller still has to give it that.
    TVornReportPrinterDrawer probe;
    TVornReportDocument empty;
    Build(PrinterDevice(probe, empty, FStyle, pageSetup, printer), workplace);
}

TVornReportPrinterDrawer* TAverageWorkplacePrinterReport::GetPrinterDrawer() const
{
    return static_cast<TVornReportPrinterDrawer*>(FDrawer.get());
}

// ---------------------------------------------------------------------------------------------------
// The serial plot reports

TSerialPlotReport::TSerialPlotReport() = default;

TSerialPlotReport::~TSerialPlotReport()
{
    FDrawer.reset();
}

void TSerialPlotReport::Clear()
{
    // The drawer goes too, so a build has to create its drawer after calling Clear and not before.
    FDrawer.reset();
    FGraphs.Clear();
    FDocument.Clear();
}

void TSerialPlotReport::BuildGraphs(const TReferenceDevice& device, const TSpirometryRecordReadOnly& record,
                                    bool fitToPages, int graphHeight, int daysPerGraph, Single cmPerGridStep,
                                    Single cmPerDay, const TCalculateSerix2bScore& score)
{
    // At least one day per graph, as a step of 0 would keep the loop below from ending.
    const int n = std::max(1, daysPerGraph);
    const int dayCount = score.GetPseudoDays() ? score.GetPseudoDays()->GetCount() : 0;
    // Splits the days into runs of n, the last one possibly shorter. Ten days with n = 4 give the
    // runs 0 to 3, 4 to 7 and 8 to 9.
    for (int first = 0; first < dayCount; first += n) {
        const int last = std::min(first + n - 1, dayCount - 1);
        TMetafileGraphSerialPlot* graph =
            FGraphs.Add(std::make_unique<TMetafileGraphSerialPlot>(CreateGraph()));
        // The day argument is last - first, one less than the number of days in the run: 3 for a
        // full run of four and 1 for the closing run of two.
        graph->RenderSerialPlot(device, &record, fitToPages, graphHeight, cmPerGridStep, cmPerDay,
                                last - first, first, &score);
    }
    // A record without pseudo days leaves the document empty.
    if (FGraphs.GetCount() == 0)
        return;
    // The 100 is in tenths of a millimetre. BuildForPrinter subtracts the same 1 cm per gap when
    // it works out the graph height, so the two have to change together.
    AddSpacingsCommand(FDocument, 0, 0, 100, 0, false, false, false, false);
    for (int i = 0; i < FGraphs.GetCount(); ++i)
        AddGraphCell(i);
}

void TSerialPlotScreen::AddGraphCell(int index)
{
    AddMetafile(FDocument, FGraphs.GetMetafileGraph(index)->GetMetafile(), 0, 0, true, true);
}

std::unique_ptr<TGraphSerialPlot> TSerialPlotScreen::CreateGraph()
{
    return ::CreateGraph<TGraphSerialPlot>();
}

void TSerialPlotScreen::BuildForCanvas(const TCanvas& canvas, const TSpirometryRecordReadOnly& record,
                                       int daysPerGraph, Single cmPerGridStep, Single cmPerDay,
                                       const TCalculateSerix2bScore& score)
{
    Clear();
    FDrawer = std::make_unique<TVornReportScreenDrawer>(canvas.GetDevice(), 500, 500);
    // No fitting on the screen: the height is passed as 0, and the days per graph and the scale
    // are used as the caller gave them.
    BuildGraphs(canvas.GetDevice(), record, false, 0, daysPerGraph, cmPerGridStep, cmPerDay, score);
}

void TSerialPlotScreen::Draw()
{
    FDrawer->DrawMeasuring(FDocument, FStyle);
    FDrawer->DrawFinal(FDocument, FStyle);
}

void TSerialPlotPrinter::AddGraphCell(int index)
{
    // The fit flag first: without fitting the graphs per page may be 0.
    const bool pageBreak = FFitToPages && index > 0 && index % FGraphsPerPage == 0;
    // With three graphs per page, the graphs at index 3 and 6 start a new page. Index 0 is
    // excluded, so the report does not open with an empty page.
    AddMetafile(FDocument, FGraphs.GetMetafileGraph(index)->GetMetafile(), 0, pageBreak ? cpPageDown : 0,
                true, true);
}

std::unique_ptr<TGraphSerialPlot> TSerialPlotPrinter::CreateGraph()
{
    return ::CreateGraph<TGraphSerialPlotBlackWhite>();
}

void TSerialPlotPrinter::BuildForPrinter(const TPageSetup& pageSetup, TPrintDialog& printer, bool fitToPages,
                                         int graphsPerPage, int daysPerPage, int daysPerScreen,
                                         Single cmPerGridStep, Single cmPerDay,
                                         const TCalculateSerix2bScore& score,
                                         const TSpirometryRecordReadOnly& record)
{
    Clear();
    auto drawer = std::make_unique<TVornReportPrinterDrawer>();
    // Taken before the move, because FDrawer holds the drawer as its base type and the printer
    // calls below need the concrete one.
    TVornReportPrinterDrawer& printerDrawer = *drawer;
    FDrawer = std::move(drawer);
    // Added before the printable size is asked for, since that call is given the document and can
    // then take the footer into account.
    AddRecordPageFooter(FDocument.GetFooter(), record);

    // Both fields must be set before BuildGraphs, which reads them through AddGraphCell. When
    // fitting, the count is raised to at least 1, because it is used as a divisor here and there.
    FFitToPages = fitToPages;
    FGraphsPerPage = fitToPages ? std::max(1, graphsPerPage) : graphsPerPage;
    int graphHeight = 0;
    const QSize printable = printerDrawer.GetPrintableSize(FDocument, FStyle, pageSetup, printer);
    const TReferenceDevice device = printerDrawer.GetReferenceDevice();
    // Fitting replaces the caller's scale per day and days per graph with values worked out from
    // the page; otherwise both go through unchanged.
    if (fitToPages) {
        const int g = FGraphsPerPage;
        const int d = std::max(1, daysPerPage);
        // Whole pixels below the share, and the frame's right line within the width: the nearest pixel
        // could make a run one or more pixels too wide and cut every graph across two pages.
        const Extended pixelsPerDay = (printable.width() - 1) / (d + 1);
        // The division above is between integers and so drops the fraction. A width of 4801 and 7
        // days give 4800 / 8 = 600 pixels, which at 600 dpi is 2.54 cm per day.
        cmPerDay = static_cast<Single>(pixelsPerDay / device.DpiX * 2.54);
        // One centimetre in pixels for each gap between graphs, and none for a single graph. Two
        // graphs at 600 dpi lose about 236 pixels, so a height of 6001 leaves 2882 for each.
        const Extended gaps = (g - 1) * device.DpiY / 2.54L;
        graphHeight = static_cast<int>(Round((printable.height() - gaps) / g));
        daysPerScreen = d;
    }
    BuildGraphs(device, record, fitToPages, graphHeight, daysPerScreen, cmPerGridStep, cmPerDay, score);
}

TVornReportPrinterDrawer* TSerialPlotPrinter::GetPrinterDrawer() const
{
    return static_cast<TVornReportPrinterDrawer*>(FDrawer.get());
}
