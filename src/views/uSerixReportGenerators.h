#pragma once
// The record report as the report windows build it: for the screen, with one page per section, the
// page of each section, the daily graph cell's mouse events and the live controls of the graph and
// conclusions pages; for the printer, the document, its printer drawer and style. The windows reach the
// report generator only through these two classes.

#include "sxcanvas.h"
#include "vornreportpositioners.h"

#include <memory>

class IProcessUserMessage;
class IVornReportPrinterDrawer;
class QWidget;
class TCalculateSerix2bScore;
class TDrawMaxMinMeanGraph;
class TMetafile;
class TPrintDialog;
class TSpirometryRecordContainer;
class TVornReportDocument;
class TVornReportScreenPage;
class TVornReportStyle;
struct TPageSetup;

class TSerixReportScreen
{
public:
    // The record report window's report has live buttons; the combined window's has none.
    explicit TSerixReportScreen(bool liveControls);
    ~TSerixReportScreen();
    TSerixReportScreen(const TSerixReportScreen&) = delete;
    TSerixReportScreen& operator=(const TSerixReportScreen&) = delete;

    // The container, score and sink are borrowed and must outlive the report; the canvas gives the
    // device the pages are measured on.
    void BuildForScreen(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                        IProcessUserMessage* sink, const TCanvas& canvas, bool hideComplexScores);
    void DrawForScreen();

    // None when the section is absent or nothing was drawn.
    const TMetafile* GetGraphPageMetafile() const;
    const TMetafile* GetHourlyPageMetafile() const;
    const TMetafile* GetHourlyFromWakePageMetafile() const;
    const TMetafile* GetNthDayPageMetafile() const;
    const TMetafile* GetConclusionsPageMetafile() const;
    TVornReportScreenPage* GetGraphPage() const;
    TVornReportScreenPage* GetConclusionsPage() const;
    void ShowGraphPageControls(int x, int y, QWidget* parent);
    void ShowConclusionsPageControls(int x, int y, QWidget* parent);

    // The daily graph of the last build (none before it) and its cell's events, whose handlers the
    // window sets.
    const TDrawMaxMinMeanGraph* GetDailyGraph() const;
    TMouseEvents& GetMouseEvents();

private:
    class TGenerator;
    std::unique_ptr<TGenerator> FGenerator;
};

class TSerixReportPrinter
{
public:
    TSerixReportPrinter();
    ~TSerixReportPrinter();
    TSerixReportPrinter(const TSerixReportPrinter&) = delete;
    TSerixReportPrinter& operator=(const TSerixReportPrinter&) = delete;

    // Laid out for the dialog's printer with the margins of the page setup.
    void BuildForPrinter(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                         bool hideComplexScores, const TPageSetup& pageSetup, TPrintDialog& printer);
    TVornReportDocument* GetDocument() const;
    IVornReportPrinterDrawer* GetDrawer() const;
    TVornReportStyle* GetStyle() const;
    // Frees the graphs and the drawer; the document stays until the next build.
    void Reset();

private:
    class TGenerator;
    std::unique_ptr<TGenerator> FGenerator;
};
