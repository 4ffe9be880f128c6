#include "uPrintPreview.h"

#include "ufCRPreview.h"

#include <QToolBar>
#include <QVBoxLayout>

namespace
{
QToolButton* AddButton(QToolBar* bar, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}
} // namespace

TPrintPreviewFrm::TPrintPreviewFrm(QWidget* parent) : TVornForm(parent)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    btnPrint = AddButton(bar, QStringLiteral("Print"), QStringLiteral("Print"));
    btnSetup = AddButton(bar, QStringLiteral("Setup ..."), QStringLiteral("Print Setup"));
    bar->addSeparator();
    btnFirst = AddButton(bar, QStringLiteral("First Page"), QStringLiteral("First Page"));
    btnPrevious = AddButton(bar, QStringLiteral("Previous Page"), QStringLiteral("Previous Page"));
    btnNext = AddButton(bar, QStringLiteral("Next Page"), QStringLiteral("Next Page"));
    btnLast = AddButton(bar, QStringLiteral("Last Page"), QStringLiteral("Last Page"));
    bar->addSeparator();
    ZoomCombo = new QComboBox(bar);
    ZoomCombo->addItems(PreviewZoomItems());
    ZoomCombo->setMaxVisibleItems(11);
    ZoomCombo->setToolTip(QStringLiteral("Set the Zoom at which the preview is displayed"));
    bar->addWidget(ZoomCombo);
    bar->addSeparator();
    btnClose = AddButton(bar, QStringLiteral("&Close"), QStringLiteral("Exit the preview"));
    layout->addWidget(bar);
    PagePrinter = new TPagePrinter(this);
    layout->addWidget(PagePrinter, 1);

    connect(btnFirst, &QToolButton::clicked, this, [this] { FirstClick(); });
    connect(btnPrevious, &QToolButton::clicked, this, [this] { PreviousClick(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { NextClick(); });
    connect(btnLast, &QToolButton::clicked, this, [this] { LastClick(); });
    connect(btnSetup, &QToolButton::clicked, this, [this] { SetupClick(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { PrintClick(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(ZoomCombo, &QComboBox::textActivated, this, [this] { ApplyZoom(); });
}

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
    TVornForm::showEvent(event);
    ApplyZoom();
}

void TPrintPreviewFrm::resizeEvent(QResizeEvent* event)
{
    TVornForm::resizeEvent(event);
    ApplyZoom();
}
