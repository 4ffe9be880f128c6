#pragma once
// The printer drawer: a report laid out on the printer's sheets less the page-setup margins, the
// document's header and footer repeated on every page with the page macros, watermarks, an orientation
// that may change from page to page; and the printing of a range of those pages with the copies,
// collation and reverse order made here.

#include "services/ReportServices.h"
#include "vornreportengine.h"

#include <functional>
#include <memory>

class TPrintTarget;

class TVornReportPrinterDrawer : public TVornReportDrawer, public IVornReportPrinterDrawer
{
public:
    TVornReportPrinterDrawer();
    ~TVornReportPrinterDrawer() override;

    // Device pixels of the printer.
    int MarginLeft = 0;
    int MarginTop = 0;
    int MarginRight = 0;
    int MarginBottom = 0;
    int PortraitHeaderHeight = 0;
    int PortraitFooterHeight = 0;
    int LandscapeHeaderHeight = 0;
    int LandscapeFooterHeight = 0;
    int PortraitPaperWidth = 0;
    int PortraitPaperHeight = 0;
    int LandscapePaperWidth = 0;
    int LandscapePaperHeight = 0;
    bool NewPagesLandscape = false;
    bool HeaderFooterPhase = false;
    int PageNumber = 0;
    int PageCount = 0;
    bool SeparateJobs = false;
    bool CanResetDevice = false;

    // The printer to lay out for and print on; borrowed. Without one, each preparation makes the
    // dialog's printer (or PDF file) and keeps it until the next.
    void SetPrintTarget(TPrintTarget* target) { FBorrowedTarget = target; }
    TPrintTarget* GetPrintTarget() const;
    // How the drawer waits between the jobs of separate orientations (milliseconds); the thread sleeps
    // by default.
    void SetWait(std::function<void(int milliseconds)> wait) { FWait = std::move(wait); }

    int GetPageCount() const override { return TVornReportDrawer::GetPageCount(); }
    TVornReportPrinterPage* GetPrinterPage(int index) const;

    std::unique_ptr<TVornReportPage> CreatePage(int column, int row) override;
    const TReferenceDevice& GetReferenceDevice() const override { return FDevice; }
    void SetOrientation(bool landscape) override;
    bool PageGrowsAcross() const override { return false; }
    bool PageGrowsDown() const override { return false; }
    // The base macros, then in the header and footer phase "{$PGC}" as the page count and "{$PG}" as the
    // page number.
    QString SubstituteMacros(const QString& text) const override;

    void PrepareForPrinter(TVornReportDocument& document, TVornReportStyle& style,
                           const TPageSetup& pageSetup, TPrintDialog& printer) override;
    // Lays out on the target as it is set up, with the margins of the page setup.
    void PrepareForPrinter(TVornReportDocument& document, TVornReportStyle& style,
                           const TPageSetup& pageSetup);
    // The body area of a page in the printer's current orientation.
    QSize GetPrintableSize(TVornReportDocument& document, TVornReportStyle& style,
                           const TPageSetup& pageSetup, TPrintDialog& printer);
    void Print(bool separateJobs, int firstPage, int lastPage, int copies, bool collate,
               bool reverse) override;

private:
    void UseTarget(TPrintDialog& printer);
    // Steps up to the header and footer heights.
    void Measure(TVornReportStyle& style, const TPageSetup& pageSetup, TVornReportDocument* document);
    void CheckMargins(bool landscape) const;
    bool MarginsFit(bool landscape) const;
    int MeasureList(TVornReportDocumentObjectList& list, bool landscape);
    void DrawHeadersAndFooters(TVornReportDocument& document);
    void PrintPage(int index);
    // The next sheet of the job in that orientation.
    void NewPageIn(bool landscape);
    bool PageLandscape(int index) const;

    TReferenceDevice FDevice;
    TPrintTarget* FBorrowedTarget = nullptr;
    std::unique_ptr<TPrintTarget> FOwnTarget;
    std::function<void(int)> FWait;
    bool FJobLandscape = false;
    bool FLayoutOnly = false;
    TVornReportDrawerState FStartState;
};
