/*
 * Builds the record report twice over, as pages measured on a canvas for the windows and as a
 * document for a printer. Both generators extend TSerixReportGenerator: its BuildReport fills the
 * document, then a drawer suited to the target is made and handed to FDrawer, with a typed pointer
 * kept beside it. On screen, building must come before drawing, and pages can be fetched by
 * section only after both. The outer classes just forward to their generator, so callers never see
 * it.
 */
#include "uSerixReportGenerators.h"

#include "uCreateSerixReport.h"
#include "uDrawMaxMinMeanGraph.h"
#include "uspirometryrecord.h"
#include "vornreportengine.h"
#include "vornreportpages.h"
#include "vornreportprinterdrawer.h"

#include <array>

// ---------------------------------------------------------------------------------------------------
// Screen

class TSerixReportScreen::TGenerator : public TSerixReportGenerator
{
public:
    // These values index both the flags in BuildForScreen and FPageIndex, so their order must stay
    // the order in which the sections get their pages.
    enum { Graph, Hourly, HourlyFromWake, NthDay, Conclusions, SectionCount };

    void BuildForScreen(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                        IProcessUserMessage* sink, const TCanvas& canvas, bool hideComplexScores)
    {
        // The sink goes in before BuildReport so that it is already in place while the report is
        // being built.
        SetMessageSink(sink);
        BuildReport(container, score, hideComplexScores, canvas.GetDevice(), false);
        auto drawer = std::make_unique<TVornReportScreenDrawer>(canvas.GetDevice(), 500, 500);
        FScreenDrawer = drawer.get();
        FDrawer = std::move(drawer);
        // Listed in enum order. An absent section takes no page, so later ones move up: with only
        // the graph and conclusions added, FPageIndex becomes 0, -1, -1, -1, 1. This relies on one
        // page per section.
        const std::array<bool, SectionCount> added = {FGraphSectionAdded, FHourSectionAdded,
                                                      FFromWakingSectionAdded, FNthDaySectionAdded,
                                                      FConclusionsSectionAdded};
        int page = 0;
        for (int i = 0; i < SectionCount; ++i)
            FPageIndex[i] = added[i] ? page++ : -1;
    }

    // Does nothing without a build. The measuring pass comes before the final one, and the
    // controls of a read-only record are disabled last, once both passes have run.
    void DrawForScreen()
    {
        if (!FScreenDrawer)
            return;
        FScreenDrawer->DrawMeasuring(*FDocument, *FStyle);
        FScreenDrawer->DrawFinal(*FDocument, *FStyle);
        if (FRecord && FRecord->GetIsReadOnly())
            FScreenDrawer->SetLiveControlsEnabled(false);
    }

    // Null for an absent section, after Reset, or while the drawer has fewer pages than the index
    // needs. The cast relies on the screen drawer holding only screen pages.
    TVornReportScreenPage* Page(int section) const
    {
        const int index = FPageIndex[section];
        if (!FScreenDrawer || index < 0 || index >= FScreenDrawer->GetPageCount())
            return nullptr;
        return static_cast<TVornReportScreenPage*>(FScreenDrawer->GetPage(index));
    }

    // The pointer is borrowed from the page, so callers must not delete it or keep it past a
    // rebuild.
    const TMetafile* Metafile(int section) const
    {
        const TVornReportScreenPage* page = Page(section);
        return page ? page->GetMetafile().get() : nullptr;
    }

    // Belongs to the generator rather than to a build, and Reset here leaves it alone. Its address
    // goes into the daily graph's cell, so it must not move.
    TMouseEvents MouseEvents;

protected:
    void AddDailyGraph() override
    {
        AddMetafile(*FDocument, FDailyGraph->GetMetafile(), 0, 0, true, true, &MouseEvents);
    }

    void HideLiveControls() override
    {
        // There may be no drawer yet when this is called.
        if (FScreenDrawer)
            FScreenDrawer->SetLiveControlsVisible(false);
    }

    // Clears the typed pointer along with the base state, so that Page cannot follow a drawer that
    // has been released. Indexes of -1 make every section absent until the next build.
    void Reset() override
    {
        TSerixReportGenerator::Reset();
        FScreenDrawer = nullptr;
        FPageIndex.fill(-1);
    }

private:
    // Not owned: the same object as FDrawer, kept under its screen type.
    TVornReportScreenDrawer* FScreenDrawer = nullptr;
    std::array<int, SectionCount> FPageIndex{-1, -1, -1, -1, -1};
};

TSerixReportScreen::TSerixReportScreen(bool) : FGenerator(std::make_unique<TGenerator>()) {}

// Defined here, where TGenerator is complete, because unique_ptr needs the full type to delete it.
TSerixReportScreen::~TSerixReportScreen() = default;

void TSerixReportScreen::BuildForScreen(TSpirometryRecordContainer& container,
                                        const TCalculateSerix2bScore& score, IProcessUserMessage* sink,
                                        const TCanvas& canvas, bool hideComplexScores)
{
    FGenerator->BuildForScreen(container, score, sink, canvas, hideComplexScores);
}

void TSerixReportScreen::DrawForScreen()
{
    FGenerator->DrawForScreen();
}

const TMetafile* TSerixReportScreen::GetGraphPageMetafile() const
{
    return FGenerator->Metafile(TGenerator::Graph);
}

const TMetafile* TSerixReportScreen::GetHourlyPageMetafile() const
{
    return FGenerator->Metafile(TGenerator::Hourly);
}

const TMetafile* TSerixReportScreen::GetHourlyFromWakePageMetafile() const
{
    return FGenerator->Metafile(TGenerator::HourlyFromWake);
}

const TMetafile* TSerixReportScreen::GetNthDayPageMetafile() const
{
    return FGenerator->Metafile(TGenerator::NthDay);
}

const TMetafile* TSerixReportScreen::GetConclusionsPageMetafile() const
{
    return FGenerator->Metafile(TGenerator::Conclusions);
}

TVornReportScreenPage* TSerixReportScreen::GetGraphPage() const
{
    return FGenerator->Page(TGenerator::Graph);
}

TVornReportScreenPage* TSerixReportScreen::GetConclusionsPage() const
{
    return FGenerator->Page(TGenerator::Conclusions);
}

// Without a graph page no controls are placed and nothing else happens.
void TSerixReportScreen::ShowGraphPageControls(int x, int y, QWidget* parent)
{
    if (TVornReportScreenPage* page = GetGraphPage())
        page->PlaceControls(x, y, parent);
}

void TSerixReportScreen::ShowConclusionsPageControls(int x, int y, QWidget* parent)
{
    if (TVornReportScreenPage* page = GetConclusionsPage())
        page->PlaceControls(x, y, parent);
}

const TDrawMaxMinMeanGraph* TSerixReportScreen::GetDailyGraph() const
{
    return FGenerator->GetDailyGraph();
}

// The reference stays valid for the life of this object, across rebuilds.
TMouseEvents& TSerixReportScreen::GetMouseEvents()
{
    return FGenerator->MouseEvents;
}

// ---------------------------------------------------------------------------------------------------
// Printer

class TSerixReportPrinter::TGenerator : public TSerixReportGenerator
{
public:
    void BuildForPrinter(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                         bool hideComplexScores, const TPageSetup& pageSetup, TPrintDialog& printer)
    {
        // The printer's device, as the drawer lays the document out for it.
        TVornReportPrinterDrawer probe;
        // The document can be empty because the returned size is dropped: the call is made so that
        // the probe has its reference device for this printer and page setup. FStyle is read here
        // ahead of BuildReport, so it must exist before the first build.
        TVornReportDocument empty;
        probe.GetPrintableSize(empty, *FStyle, pageSetup, printer);
        BuildReport(container, score, hideComplexScores, probe.GetReferenceDevice(), true);
        auto drawer = std::make_unique<TVornReportPrinterDrawer>();
        FPrinterDrawer = drawer.get();
        FDrawer = std::move(drawer);
    }

    TVornReportPrinterDrawer* GetPrinterDrawer() const { return FPrinterDrawer; }

    // Public here, unlike in the screen generator, because the outer class calls it.
    void Reset() override
    {
        TSerixReportGenerator::Reset();
        FPrinterDrawer = nullptr;
    }

private:
    TVornReportPrinterDrawer* FPrinterDrawer = nullptr;
};

TSerixReportPrinter::TSerixReportPrinter() : FGenerator(std::make_unique<TGenerator>()) {}

TSerixReportPrinter::~TSerixReportPrinter() = default;

void TSerixReportPrinter::BuildForPrinter(TSpirometryRecordContainer& container,
                                          const TCalculateSerix2bScore& score, bool hideComplexScores,
                                          const TPageSetup& pageSetup, TPrintDialog& printer)
{
    FGenerator->BuildForPrinter(container, score, hideComplexScores, pageSetup, printer);
}

TVornReportDocument* TSerixReportPrinter::GetDocument() const
{
    return FGenerator->GetDocument();
}

// Null before the first build and after Reset, so fetch it again after each build.
IVornReportPrinterDrawer* TSerixReportPrinter::GetDrawer() const
{
    return FGenerator->GetPrinterDrawer();
}

TVornReportStyle* TSerixReportPrinter::GetStyle() const
{
    return &FGenerator->GetStyle();
}

void TSerixReportPrinter::Reset()
{
    FGenerator->Reset();
}
