/*
 * Lays a report out in the pixels of a print target and sends the finished pages to it. Preparing
 * picks the target, turns margins and paper into pixels, finds the header and footer heights by
 * drawing them on trial pages, draws the body, and adds headers and footers last, when the number
 * of pages is known. CreatePage reads the sizes and NewPagesLandscape from the drawer, so they
 * have to be right before a page is made. Print works on the prepared pages and refuses a target
 * that serves for layout alone.
 */
#include "vornreportprinterdrawer.h"

#include "sxexceptions.h"
#include "sxmetafile.h"
#include "sxprinting.h"

#include <QThread>

#include <algorithm>

// The reference device stands in until Measure takes over the target's own.
TVornReportPrinterDrawer::TVornReportPrinterDrawer()
    : FDevice(PrinterReferenceDevice(600)),
      FWait([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
{
}

TVornReportPrinterDrawer::~TVornReportPrinterDrawer() = default;

// A borrowed target goes before the drawer's own. The result is null while there is neither.
TPrintTarget* TVornReportPrinterDrawer::GetPrintTarget() const
{
    return FBorrowedTarget ? FBorrowedTarget : FOwnTarget.get();
}

TVornReportPrinterPage* TVornReportPrinterDrawer::GetPrinterPage(int index) const
{
    // The unchecked cast relies on CreatePage making nothing but printer pages.
    return static_cast<TVornReportPrinterPage*>(GetPage(index));
}

// The grid place is ignored: a page takes the margins and the sizes of the orientation that hold
// when it is made.
std::unique_ptr<TVornReportPage> TVornReportPrinterDrawer::CreatePage(int, int)
{
    TVornReportPrinterPageGeometry geometry;
    geometry.Landscape = NewPagesLandscape;
    geometry.PaperWidth = NewPagesLandscape ? LandscapePaperWidth : PortraitPaperWidth;
    geometry.PaperHeight = NewPagesLandscape ? LandscapePaperHeight : PortraitPaperHeight;
    geometry.MarginLeft = MarginLeft;
    geometry.MarginTop = MarginTop;
    geometry.MarginRight = MarginRight;
    geometry.MarginBottom = MarginBottom;
    geometry.HeaderHeight = NewPagesLandscape ? LandscapeHeaderHeight : PortraitHeaderHeight;
    geometry.FooterHeight = NewPagesLandscape ? LandscapeFooterHeight : PortraitFooterHeight;
    return std::make_unique<TVornReportPrinterPage>(GetWatermarks(), IsFinalPass(), FDevice, geometry);
}

bool TVornReportPrinterDrawer::MarginsFit(bool landscape) const
{
    const int paperWidth = landscape ? LandscapePaperWidth : PortraitPaperWidth;
    const int paperHeight = landscape ? LandscapePaperHeight : PortraitPaperHeight;
    const int header = landscape ? LandscapeHeaderHeight : PortraitHeaderHeight;
    const int footer = landscape ? LandscapeFooterHeight : PortraitFooterHeight;
    // The comparison is strict, so a body of zero height is refused too: margins of 500 and 500, a
    // header of 3000 and a footer of 3016 use up a paper of 7016 and do not fit. Starting with
    // qint64 keeps the sum from overflowing.
    return qint64(MarginTop) + MarginBottom + header + footer < paperHeight &&
           qint64(MarginLeft) + MarginRight < paperWidth;
}

void TVornReportPrinterDrawer::CheckMargins(bool landscape) const
{
    if (!MarginsFit(landscape))
        throw EInvalidPageMargins(VornReportMessages::InvalidPageMargins);
}

// Affects the pages made from now on; those already made keep their own geometry.
void TVornReportPrinterDrawer::SetOrientation(bool landscape)
{
    NewPagesLandscape = landscape;
    CheckMargins(landscape);
}

QString TVornReportPrinterDrawer::SubstituteMacros(const QString& text) const
{
    QString result = TVornReportDrawer::SubstituteMacros(text);
    // Outside the header and footer phase the page macros stay as written, because the page count
    // is not known yet. On page 2 of 5, "{$PG}/{$PGC}" becomes "2/5". The closing brace keeps the
    // two macros apart, so the order of the replacements does not matter.
    if (HeaderFooterPhase && result.contains(QLatin1String("{$PG"))) {
        result.replace(QStringLiteral("{$PGC}"), QString::number(PageCount));
        result.replace(QStringLiteral("{$PG}"), QString::number(PageNumber));
    }
    return result;
}

void TVornReportPrinterDrawer::UseTarget(TPrintDialog& printer)
{
    // A borrowed target is kept and the dialog's choices are then not used; otherwise each call
    // replaces the drawer's own target.
    if (FBorrowedTarget)
        return;
    FOwnTarget = CreatePrintTarget(printer.Choices, printer.Printer);
    if (!FOwnTarget) {
        // Nothing to print on: the pages are still laid out as a printer of this paper would have them.
        TRecordingPrintTarget::TOptions options;
        // The device and the paper are both asked for at 600, so that the paper's pixels match the
        // device's.
        options.Device = PrinterReferenceDevice(600);
        options.PortraitPaper = printer.Printer.PortraitPaperPixels(600);
        options.Orientation = printer.Printer.Orientation;
        FOwnTarget = std::make_unique<TRecordingPrintTarget>(options);
        FLayoutOnly = true;
    } else {
        FLayoutOnly = false;
    }
}

// Draws the list on a trial page and takes the largest y reached as its height. An empty list, or
// margins that do not fit in this orientation, give 0. The trial pages are freed again, but
// NewPagesLandscape stays at the orientation measured.
int TVornReportPrinterDrawer::MeasureList(TVornReportDocumentObjectList& list, bool landscape)
{
    // Pages left from before would count in the grid check below and would have been made with
    // other sizes.
    FreePages();
    NewPagesLandscape = landscape;
    FFinalPass = false;
    int height = 0;
    if (list.GetCount() > 0 && MarginsFit(landscape)) {
        // Without this the list would start from whatever the one measured before left in the
        // state.
        GetState() = FStartState;
        TVornReportPosition start;
        start.Drawer = this;
        start.Page = GetActivePage(0, 0);
        DrawObjects(list, start);
        height = start.Page->GetMaxY();
        // A list that went on to another page does not fit between the margins: too big for any body.
        if (GetPages().GetRowCount() > 1 || GetPages().GetColumnCount() > 1) {
            const int paperHeight = landscape ? LandscapePaperHeight : PortraitPaperHeight;
            // With a paper of 7016 and margins of 300 each, the height becomes at least 6416.
            // Margins and list then add up to 7016, which MarginsFit refuses.
            height = std::max(height, paperHeight - MarginTop - MarginBottom);
        }
    }
    FreePages();
    return height;
}

void TVornReportPrinterDrawer::Measure(TVornReportStyle& style, const TPageSetup& pageSetup,
                                       TVornReportDocument* document)
{
    TPrintTarget* target = GetPrintTarget();
    if (!target)
        throw EVornReportException(QStringLiteral("There is no printer to lay the report out for."));
    FDevice = target->GetDevice();
    BeginLayout(style);
    // Kept right after BeginLayout, so that header and footer lists start from the same state both
    // when measured and when drawn.
    FStartState = GetState();

    // Horizontal margins are converted with DpiX and vertical ones with DpiY, as the two may
    // differ.
    MarginLeft = pageSetup.MarginPixels(pageSetup.MarginLeft, FDevice.DpiX);
    MarginRight = pageSetup.MarginPixels(pageSetup.MarginRight, FDevice.DpiX);
    MarginTop = pageSetup.MarginPixels(pageSetup.MarginTop, FDevice.DpiY);
    MarginBottom = pageSetup.MarginPixels(pageSetup.MarginBottom, FDevice.DpiY);
    const QSize paper = target->GetPaperSize();
    // The target may report its paper in either orientation, so the sides are sorted: 7016 x 4960
    // gives a portrait paper of 4960 x 7016 and the reverse for landscape.
    PortraitPaperWidth = std::min(paper.width(), paper.height());
    PortraitPaperHeight = std::max(paper.width(), paper.height());
    LandscapePaperWidth = PortraitPaperHeight;
    LandscapePaperHeight = PortraitPaperWidth;

    CheckMargins(NewPagesLandscape);
    if (document) {
        // The headers come first, so the trial pages of the footers already have the header
        // heights in their geometry.
        PortraitHeaderHeight = MeasureList(document->GetHeader(), false);
        LandscapeHeaderHeight = MeasureList(document->GetHeader(), true);
        PortraitFooterHeight = MeasureList(document->GetFooter(), false);
        LandscapeFooterHeight = MeasureList(document->GetFooter(), true);
    }
    CheckMargins(NewPagesLandscape);
}

void TVornReportPrinterDrawer::PrepareForPrinter(TVornReportDocument& document, TVornReportStyle& style,
                                                 const TPageSetup& pageSetup, TPrintDialog& printer)
{
    // The target has to be chosen first, because Measure throws without one.
    UseTarget(printer);
    PrepareForPrinter(document, style, pageSetup);
}

// Needs a target already in place, borrowed or left by an earlier call.
void TVornReportPrinterDrawer::PrepareForPrinter(TVornReportDocument& document, TVornReportStyle& style,
                                                 const TPageSetup& pageSetup)
{
    HeaderFooterPhase = false;
    Measure(style, pageSetup, &document);
    // Measuring leaves NewPagesLandscape at the last orientation tried, so it is set again from
    // the target before the body is drawn.
    NewPagesLandscape = GetPrintTarget()->GetOrientation() == TPrinterOrientation::poLandscape;
    // The orientation the layout starts in is checked with its own heights, so that a body of no room is
    // refused before any page is made.
    CheckMargins(NewPagesLandscape);
    HeaderFooterPhase = false;
    DrawFinal(document, style);
    DrawHeadersAndFooters(document);
    GetPages().CloseAll();
}

// Gives the room for the body on one page in device pixels. A paper of 4960 x 7016 with margins of
// 300, a header of 200 and a footer of 100 leaves 4360 x 6116. Measuring frees the drawer's pages,
// so a prepared report has to be prepared again before it is printed.
QSize TVornReportPrinterDrawer::GetPrintableSize(TVornReportDocument& document, TVornReportStyle& style,
                                                 const TPageSetup& pageSetup, TPrintDialog& printer)
{
    UseTarget(printer);
    Measure(style, pageSetup, &document);
    const bool landscape = GetPrintTarget()->GetOrientation() == TPrinterOrientation::poLandscape;
    const int width = (landscape ? LandscapePaperWidth : PortraitPaperWidth) - MarginLeft - MarginRight;
    const int height = (landscape ? LandscapePaperHeight : PortraitPaperHeight) - MarginTop - MarginBottom -
                       (landscape ? LandscapeHeaderHeight + LandscapeFooterHeight
                                  : PortraitHeaderHeight + PortraitFooterHeight);
    return QSize(width, height);
}

void TVornReportPrinterDrawer::DrawHeadersAndFooters(TVornReportDocument& document)
{
    HeaderFooterPhase = true;
    PageCount = GetPageCount();
    for (int n = 1; n <= PageCount; ++n) {
        TVornReportPrinterPage* page = GetPrinterPage(n - 1);
        PageNumber = n;
        // The page hands over its finished body picture, which is held here until it is drawn back
        // below the header.
        std::shared_ptr<TMetafile> body = page->StartHeaderFooter(n);
        MakeCurrent(page);
        TVornReportPosition start;
        start.Drawer = this;
        start.Page = page;
        const TVornReportPages& pages = GetPages();
        // The page was fetched by its index, so the grid is searched for its column and row, which
        // a position needs to move on to neighbouring pages.
        for (int column = 0; column < pages.GetColumnCount(); ++column) {
            for (int row = 0; row < pages.GetRowCount(); ++row) {
                if (pages.Get(column, row) == page) {
                    start.PageColumn = column;
                    start.PageRow = row;
                }
            }
        }
        const TVornReportPrinterPageGeometry& geometry = page->GetGeometry();
        if (document.GetHeader().GetCount() > 0) {
            GetState() = FStartState;
            DrawObjects(document.GetHeader(), start);
        }
        if (document.GetFooter().GetCount() > 0) {
            GetState() = FStartState;
            TVornReportPosition footerStart = start;
            // The footer starts its own height above the bottom: at a page height of 6416 and a
            // footer of 100, y is 6316.
            footerStart.Y = page->GetHeight() - geometry.FooterHeight;
            // Drawing the header may have left another page current.
            MakeCurrent(page);
            DrawObjects(document.GetFooter(), footerStart);
        }
        MakeCurrent(page);
        // The body goes back in below the header's height, after header and footer, and then the
        // watermark. Close comes last, when nothing more is drawn on the page.
        page->DrawGraphic(0, geometry.HeaderHeight, std::move(body));
        page->DrawWatermark();
        page->Close();
    }
}

bool TVornReportPrinterDrawer::PageLandscape(int index) const
{
    return GetPrinterPage(index)->IsLandscape();
}

void TVornReportPrinterDrawer::PrintPage(int index)
{
    TPrintTarget& target = *GetPrintTarget();
    const TVornReportPrinterPage* page = GetPrinterPage(index);
    const QPoint offset = target.GetPhysicalOffset();
    // Margins count from the paper's edge, but the canvas starts at the printable area, so the
    // offset between them is taken off: a margin of 300 with an offset of 100 draws at 200.
    target.GetCanvas().Draw(page->GetGeometry().MarginLeft - offset.x(),
                            page->GetGeometry().MarginTop - offset.y(), page->GetMetafile());
}

void TVornReportPrinterDrawer::NewPageIn(bool landscape)
{
    TPrintTarget& target = *GetPrintTarget();
    const TPrinterOrientation orientation =
        landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
    // FJobLandscape holds the orientation the job is in now, so a page of the same orientation
    // needs just a new page.
    if (landscape == FJobLandscape) {
        target.NewPage();
    } else if (CanResetDevice) {
        try {
            target.ResetDeviceNewPage(orientation);
            // Set after the call has succeeded. When the reset fails, the page goes out in the old
            // orientation and the next differing page tries again.
            FJobLandscape = landscape;
        } catch (const EInOutError& e) {
            ReportError(QStringLiteral("ResetDC failed, ") + e.Message());
            target.NewPage();
        }
    } else {
        // The orientation is changed between two jobs here, and the title is carried over so that
        // the second job has the same one.
        const QString title = target.GetTitle();
        target.EndDoc();
        target.SetOrientation(orientation);
        target.SetTitle(title);
        if (FWait)
            FWait(1000);
        target.BeginDoc();
        FJobLandscape = landscape;
    }
}

void TVornReportPrinterDrawer::Print(bool separateJobs, int firstPage, int lastPage, int copies, bool collate,
                                     bool reverse)
{
    TPrintTarget* target = GetPrintTarget();
    if (!target || FLayoutOnly)
        throw EInOutError(
            QStringLiteral("There is no printer set up to print on. Choose to print to a file."));
    SeparateJobs = separateJobs;
    const int count = GetPageCount();
    // -1 stands for the first or last page, and other values are clamped: with 5 pages, 2 to 9
    // prints 2 to 5.
    int first = firstPage == -1 ? 1 : std::max(1, firstPage);
    int last = lastPage == -1 ? count : std::min(lastPage, count);

    if (target->IsPrinting())
        target->Abort();
    // PrintOrder already takes the copies into account, so a copy count left on the target would
    // multiply them again.
    target->SetCopies(1);
    CanResetDevice = !SeparateJobs && target->CanResetDevice();
    // A collate setting reported by the device overrides the caller's.
    if (const std::optional<bool> deviceCollate = target->GetDeviceCollate())
        collate = *deviceCollate;

    // Page indexes in the order they go to the printer.
    std::vector<int> order = PrintOrder(first, last, copies, collate, reverse);
    // PrintOrder works with page numbers from 1, while GetPage takes indexes from 0.
    for (int& page : order)
        --page;
    // Returning before BeginDoc avoids starting a job without pages.
    if (order.empty())
        return;

    const TPrinterOrientation original = target->GetOrientation();
    try {
        // Has to be set before the loop, since NewPageIn compares the following pages with it.
        FJobLandscape = PageLandscape(order.front());
        target->SetOrientation(FJobLandscape ? TPrinterOrientation::poLandscape
                                             : TPrinterOrientation::poPortrait);
        target->BeginDoc();
        for (size_t i = 0; i < order.size(); ++i) {
            // BeginDoc has already opened the first page.
            if (i > 0)
                NewPageIn(PageLandscape(order[i]));
            PrintPage(order[i]);
        }
        target->EndDoc();
    } catch (...) {
        // An open job is ended first, and an error from that is dropped so that the caller gets
        // the exception that stopped the printing. The orientation is put back on this path as
        // well.
        if (target->IsPrinting()) {
            try {
                target->EndDoc();
            } catch (...) {
            }
        }
        target->SetOrientation(original);
        throw;
    }
    target->SetOrientation(original);
}
