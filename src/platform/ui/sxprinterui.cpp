/*
 * Connects the program's printing hooks to Qt's printers and dialogs. InstallPrintDialogs
 * registers the default printer query, the two dialogs and a factory, which builds a QPrinter from
 * the choices and the page setup and wraps it in a TPrinterPrintTarget. The target treats an
 * active painter as the sign of a running job: BeginDoc starts it, NewPage moves it on, and EndDoc
 * or Abort closes it. Each page gets its own canvas over that one painter.
 */
#include "sxprinterui.h"

#include "sxexceptions.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace
{
QPageLayout::Orientation ToQt(TPrinterOrientation orientation)
{
    return orientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

TPrinterOrientation FromQt(QPageLayout::Orientation orientation)
{
    return orientation == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                 : TPrinterOrientation::poPortrait;
}

// The setup's margins in millimetres.
QMarginsF MarginsMillimetres(const TPageSetup& setup)
{
    // The stored margins are whole numbers in the setup's own unit, so they go through inches, at
    // 25.4 mm each.
    const double mm = setup.UnitToInches() * 25.4;
    return QMarginsF(setup.MarginLeft * mm, setup.MarginTop * mm, setup.MarginRight * mm,
                     setup.MarginBottom * mm);
}

void ApplySetup(QPrinter& printer, const TPageSetup& setup)
{
    printer.setPageSize(setup.Paper);
    printer.setPageOrientation(ToQt(setup.Orientation));
    // Qt checks margins against the page layout in force, so the paper and orientation are set
    // first.
    printer.setPageMargins(MarginsMillimetres(setup), QPageLayout::Millimeter);
}

// Replaces the setup's unit along with its margins: they are stored in hundredths of a millimetre,
// so 12.7 mm becomes 1270. The unit and the four numbers must change together, or
// MarginsMillimetres would scale them wrongly.
void ReadSetup(const QPrinter& printer, TPageSetup& setup)
{
    const QPageLayout layout = printer.pageLayout();
    setup.Paper = layout.pageSize();
    setup.Orientation = FromQt(layout.orientation());
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    setup.Units = TMarginUnits::muMillimetres;
    setup.MarginLeft = static_cast<int>(std::lround(margins.left() * 100));
    setup.MarginTop = static_cast<int>(std::lround(margins.top() * 100));
    setup.MarginRight = static_cast<int>(std::lround(margins.right() * 100));
    setup.MarginBottom = static_cast<int>(std::lround(margins.bottom() * 100));
}

// The dialog works on a temporary printer, and the results are copied back only when it is
// accepted, so cancelling leaves both arguments as they were. Paper and orientation are read back,
// but the setup's margins stay.
bool ShowPrintDialog(TPrintChoices& choices, TPageSetup& setup)
{
    std::unique_ptr<QPrinter> printer = MakePrinter(choices, setup);
    QPrintDialog dialog(printer.get());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setMinMax(choices.MinPage, choices.MaxPage);
    if (choices.PageRange) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        dialog.setFromTo(choices.FromPage, choices.ToPage);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choices.PrinterName = printer->printerName();
    // An output name is kept only for PDF; choosing a real printer clears a file name left from an
    // earlier choice.
    choices.OutputFileName =
        printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    choices.Copies = printer->copyCount();
    choices.Collate = printer->collateCopies();
    choices.PageRange = dialog.printRange() == QAbstractPrintDialog::PageRange;
    // Without a page range, the earlier FromPage and ToPage are left in place, so PageRange must
    // be tested before they are used.
    if (choices.PageRange) {
        choices.FromPage = dialog.fromPage();
        choices.ToPage = dialog.toPage();
    }
    setup.Orientation = FromQt(printer->pageLayout().orientation());
    setup.Paper = printer->pageLayout().pageSize();
    return true;
}

// Changes the setup only when accepted; the margins then come back in millimetres, whatever unit
// they had before.
bool ShowPageSetupDialog(TPageSetup& setup)
{
    QPrinter printer(QPrinter::HighResolution);
    ApplySetup(printer, setup);
    QPageSetupDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ReadSetup(printer, setup);
    return true;
}
} // namespace

std::unique_ptr<QPrinter> MakePrinter(const TPrintChoices& choices, const TPageSetup& setup)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!choices.PrinterName.isEmpty())
        printer->setPrinterName(choices.PrinterName);
    // A file name takes precedence over a printer name: the output format is switched to PDF after
    // the printer is chosen.
    if (!choices.OutputFileName.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(choices.OutputFileName);
    }
    // Zero or negative copies count as one.
    printer->setCopyCount(std::max(1, choices.Copies));
    printer->setCollateCopies(choices.Collate);
    ApplySetup(*printer, setup);
    return printer;
}

TPrinterPrintTarget::TPrinterPrintTarget(std::unique_ptr<QPrinter> printer) : FPrinter(std::move(printer))
{
    // Puts the origin at the corner of the paper instead of the margins, to match GetPaperSize,
    // which measures the full sheet.
    FPrinter->setFullPage(true);
}

TPrinterPrintTarget::~TPrinterPrintTarget()
{
    // A job still open here was not ended by its owner. It is aborted, which also ends the painter
    // before the printer it paints on is destroyed.
    if (FPainter.isActive())
        Abort();
}

TReferenceDevice TPrinterPrintTarget::GetDevice() const
{
    return PrinterReferenceDevice(FPrinter->resolution());
}

QSize TPrinterPrintTarget::GetPaperSize() const
{
    return FPrinter->pageLayout().fullRectPixels(FPrinter->resolution()).size();
}

TPrinterOrientation TPrinterPrintTarget::GetOrientation() const
{
    return FromQt(FPrinter->pageLayout().orientation());
}

void TPrinterPrintTarget::SetOrientation(TPrinterOrientation orientation)
{
    FPrinter->setPageOrientation(ToQt(orientation));
}

int TPrinterPrintTarget::GetCopies() const
{
    return FPrinter->copyCount();
}

void TPrinterPrintTarget::SetCopies(int copies)
{
    FPrinter->setCopyCount(std::max(1, copies));
}

std::optional<bool> TPrinterPrintTarget::GetDeviceCollate() const
{
    // The collation the dialog chose reaches the report as the caller's; the printer states none.
    return std::nullopt;
}

void TPrinterPrintTarget::BeginDoc()
{
    if (FPainter.isActive())
        throw EInOutError(QStringLiteral("Printing in progress"));
    // The name has to be set before the painter begins, since that starts the job.
    FPrinter->setDocName(GetTitle());
    // If this fails the painter stays inactive, so no job is left to end and GetCanvas still
    // refuses.
    if (!FPainter.begin(FPrinter.get()))
        throw EInOutError(QStringLiteral("Printer selected is not valid"));
    FCanvas = std::make_unique<TPainterCanvas>(FPainter, GetDevice());
}

void TPrinterPrintTarget::NewPage()
{
    if (!FPainter.isActive())
        throw EInOutError(QStringLiteral("Printer is not currently printing"));
    // The finished page's canvas is dropped first. If the printer then fails to start a page,
    // GetCanvas raises an error, but the job is still open for EndDoc or Abort.
    FCanvas.reset();
    if (!FPrinter->newPage())
        throw EInOutError(QStringLiteral("The printer did not start a new page"));
    FCanvas = std::make_unique<TPainterCanvas>(FPainter, GetDevice());
}

void TPrinterPrintTarget::ResetDeviceNewPage(TPrinterOrientation orientation)
{
    // Qt applies a changed orientation from the next page on, so it must be set before NewPage;
    // the page already drawn keeps its own.
    FPrinter->setPageOrientation(ToQt(orientation));
    NewPage();
}

void TPrinterPrintTarget::EndDoc()
{
    if (!FPainter.isActive())
        throw EInOutError(QStringLiteral("Printer is not currently printing"));
    // The canvas draws through the painter, so it goes before the painter ends.
    FCanvas.reset();
    if (!FPainter.end())
        throw EInOutError(QStringLiteral("The printer did not finish the job"));
}

// Does nothing without a job, where EndDoc would raise an error, so it can be called at any time.
void TPrinterPrintTarget::Abort()
{
    if (!FPainter.isActive())
        return;
    FCanvas.reset();
    // The abort has to come before the painter ends, as ending it would complete the job normally.
    FPrinter->abort();
    FPainter.end();
}

bool TPrinterPrintTarget::IsPrinting() const
{
    return FPainter.isActive();
}

TCanvas& TPrinterPrintTarget::GetCanvas()
{
    if (!FCanvas)
        throw EInOutError(QStringLiteral("Printer is not currently printing"));
    return *FCanvas;
}

// Gives one of three answers: a usable default printer with its name and copies, no printer but
// working PDF output, or no output at all. A default printer that Qt reports as invalid is treated
// like a missing one.
static TDefaultPrinter QueryQtDefaultPrinter()
{
    TDefaultPrinter answer;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        QPrinter printer(info, QPrinter::HighResolution);
        if (printer.isValid()) {
            answer.State = TDefaultPrinterState::dpsPrinter;
            answer.Name = info.printerName();
            answer.Copies = std::max(1, printer.copyCount());
            return answer;
        }
    }
    // No printer set up: a PDF file is still a valid output.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    answer.State = pdf.isValid() ? TDefaultPrinterState::dpsNoPrinter : TDefaultPrinterState::dpsUnavailable;
    return answer;
}

void InstallPrintDialogs()
{
    SetDefaultPrinterQuery(QueryQtDefaultPrinter);
    SetPrintDialogPresenter(ShowPrintDialog);
    SetPageSetupPresenter(ShowPageSetupDialog);
    SetPrintTargetFactory(
        [](const TPrintChoices& choices, const TPageSetup& setup) -> std::unique_ptr<TPrintTarget> {
            // A target is made even when the printer cannot be used; that shows later, when
            // BeginDoc fails to start the painter.
            return std::make_unique<TPrinterPrintTarget>(MakePrinter(choices, setup));
        });
}
