/*
 * Previews a printout and prints it by running a caller's drawing function anew whenever pages are
 * needed. ShowPreview keeps the function and its data for as long as the modal loop runs, and
 * Render wraps each run in a fresh document on the page printer. The page buttons only move the
 * current page, counted from 1, while printing renders again with the chosen settings first.
 */
#include "uPrintPreview.h"

TPrintPreviewFrm::TPrintPreviewFrm(QWidget* parent)
    : TPreviewForm(parent), PagePrinter(new TPagePrinter(this))
{
    SetContent(PagePrinter);
}

// A percent item loses its last character before conversion, so "75%" gives 75. Empty text leaves
// the zoom unchanged.
void TPrintPreviewFrm::ApplyZoom()
{
    const QString item = ZoomCombo->currentText();
    if (item == QLatin1String("Whole Page"))
        PagePrinter->SetZoomType(TPagePrinterZoom::pzPage);
    else if (item == QLatin1String("Page Width"))
        PagePrinter->SetZoomType(TPagePrinterZoom::pzWidth);
    else if (item == QLatin1String("Page Height"))
        PagePrinter->SetZoomType(TPagePrinterZoom::pzHeight);
    else if (!item.isEmpty())
        PagePrinter->SetZoomPercent(item.chopped(1).toInt());
}

void TPrintPreviewFrm::Render()
{
    PagePrinter->Clear();
    PagePrinter->BeginDoc();
    if (FDrawing)
        FDrawing(FData, *PagePrinter);
    PagePrinter->EndDoc();
}

int TPrintPreviewFrm::ShowPreview(TPagePrinterDrawing drawing, QObject* data)
{
    FDrawing = std::move(drawing);
    FData = data;
    ZoomCombo->setCurrentText(QStringLiteral("Whole Page"));
    Render();
    PagePrinter->SetCurrentPage(1);
    PagePrinter->SetZoomType(TPagePrinterZoom::pzPage);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Blocks until the window closes, so the data object must live at least that long. Both
    // members are dropped afterwards, and a later Render would give a document with nothing drawn.
    const int result = exec();
    FDrawing = nullptr;
    FData = nullptr;
    return result;
}

void TPrintPreviewFrm::FirstClick()
{
    if (PagePrinter->GetCurrentPage() > 1)
        PagePrinter->SetCurrentPage(1);
}

void TPrintPreviewFrm::PreviousClick()
{
    if (PagePrinter->GetCurrentPage() >= 2)
        PagePrinter->SetCurrentPage(PagePrinter->GetCurrentPage() - 1);
}

void TPrintPreviewFrm::NextClick()
{
    if (PagePrinter->GetCurrentPage() < PagePrinter->GetPageCount())
        PagePrinter->SetCurrentPage(PagePrinter->GetCurrentPage() + 1);
}

void TPrintPreviewFrm::LastClick()
{
    if (PagePrinter->GetCurrentPage() < PagePrinter->GetPageCount())
        PagePrinter->SetCurrentPage(PagePrinter->GetPageCount());
}

void TPrintPreviewFrm::PrintClick()
{
    // This first pass supplies the page count the dialog offers as its range; with no pages the
    // range is still 1 to 1.
    Render();
    PrintDlg.MinPage = 1;
    PrintDlg.MaxPage = std::max(1, PagePrinter->GetPageCount());
    PrintDlg.FromPage = 1;
    PrintDlg.ToPage = PrintDlg.MaxPage;
    if (!ExecutePrintDialog(PrintDlg, PagePrinter->Setup))
        return;
    PagePrinter->Copies = PrintDlg.Copies;
    PagePrinter->Collate = PrintDlg.Collate;
    PagePrinter->PrintToFile = !PrintDlg.OutputFileName.isEmpty();
    PagePrinter->FileName = PrintDlg.OutputFileName;
    PagePrinter->FromPage = PrintDlg.PageRange ? PrintDlg.FromPage : 1;
    PagePrinter->ToPage = PrintDlg.PageRange ? PrintDlg.ToPage : PagePrinter->GetPageCount();
    // Drawn again because the dialog was given the page printer's setup and may have changed it,
    // which can alter the layout.
    Render();
    PagePrinter->Print(PrintDlg);
    SetModalResult(mrOK);
}

void TPrintPreviewFrm::SetupClick()
{
    ExecutePageSetupDialog(PagePrinter->Setup);
}

void TPrintPreviewFrm::showEvent(QShowEvent* event)
{
    TPreviewForm::showEvent(event);
    ApplyZoom();
}

void TPrintPreviewFrm::resizeEvent(QResizeEvent* event)
{
    TPreviewForm::resizeEvent(event);
    ApplyZoom();
}
