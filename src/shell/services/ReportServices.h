#pragma once
// Services of the report engine as the record-window bases print and preview through it. Documents and
// styles are the engine's own and pass through here untouched. The engine's printer drawer implements
// IVornReportPrinterDrawer; its preview window fills the slot IfCRPreview (ServiceRegistry.h). Without
// the engine the slot is empty and a preview shows nothing.

#include "sxprinting.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

class QWidget;
class TVornReportDocument;
class TVornReportStyle;

// The main window's shared print dialog and the printer it sets up: which printer (or PDF file), the
// range, copies and collation, and the printer's paper and orientation.
class TPrintDialog
{
public:
    TPrintChoices Choices;
    TPageSetup Printer;

    TPrinterOrientation GetOrientation() const { return Printer.Orientation; }
    void SetOrientation(TPrinterOrientation orientation) { Printer.Orientation = orientation; }
    // True on OK, with the choices and the printer as the user left them.
    bool Execute() { return ExecutePrintDialog(Choices, Printer); }
    // Offers pages 1 to the count, all of them chosen.
    void OfferPages(int pageCount)
    {
        Choices.MinPage = 1;
        Choices.MaxPage = std::max(1, pageCount);
        Choices.FromPage = 1;
        Choices.ToPage = pageCount;
    }
    // The first and last page chosen: the range, or all of the count.
    std::pair<int, int> ChosenPages(int pageCount) const
    {
        return Choices.PageRange ? std::pair(Choices.FromPage, Choices.ToPage) : std::pair(1, pageCount);
    }
};

// What every drawer answers.
class IVornReportDrawer
{
public:
    virtual ~IVornReportDrawer() = default;
    // 0 before anything was drawn.
    virtual int GetPageCount() const = 0;
};

// A drawer that lays a document out on the pages of a printer and prints them.
class IVornReportPrinterDrawer : public virtual IVornReportDrawer
{
public:
    // Lays the document out for the dialog's printer in its orientation, with the margins of the page
    // setup; afterwards the page count is known.
    virtual void PrepareForPrinter(TVornReportDocument& document, TVornReportStyle& style,
                                   const TPageSetup& pageSetup, TPrintDialog& printer) = 0;
    // Prints pages first to last (from 1; -1 is the first or the last page, a last beyond the count is the
    // count) on the printer of the last PrepareForPrinter, aborting a job still running; the copies and
    // collation are made here, in reverse when asked; with separate jobs the orientation never changes
    // within one job. The printer's orientation is as before afterwards.
    virtual void Print(bool separateJobs, int firstPage, int lastPage, int copies, bool collate,
                       bool reverse) = 0;
};

// Lets the window that owns a report build it again for the page setup just chosen; it may point the
// document, drawer and style elsewhere (they stay the window's).
using TBuildPrinterReport = std::function<void(TPageSetup& pageSetup, TVornReportDocument*& document,
                                               IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style)>;

// The modal "Print Preview" window of the report engine. ShowPreview takes the window from the form
// cache, sets the owner, the reverse-printing flag and the rebuild hook, shows the drawer's first page
// zoomed to the whole page and gives the window back to the cache, also when it raises. Its Print button
// prints through the print dialog given. Answers the modal result.
class IfCRPreview
{
public:
    virtual ~IfCRPreview() = default;
    virtual int ShowPreview(QWidget* owner, bool reversePrinting, const TBuildPrinterReport& rebuild,
                            IVornReportPrinterDrawer& drawer, TVornReportDocument& document,
                            bool printCompatibility, TPageSetup& pageSetup, TVornReportStyle& style,
                            TPrintDialog& printDialog) = 0;
};
