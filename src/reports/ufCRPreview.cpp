/*
 * Builds the common preview window, with its buttons and zoom list, and the variant that shows a
 * report engine's pages. Button clicks reach virtual handlers, so each derived window decides what
 * they do. The report variant borrows drawer, document, style and settings for one modal run, and
 * its setup and print handlers rebuild the report before going on. The registered service reuses a
 * cached window and fills in its per-call state each time.
 */
#include "ufCRPreview.h"

#include "services/ServiceRegistry.h"
#include "vornreportprinterdrawer.h"

#include <QToolBar>
#include <QVBoxLayout>

// ApplyPreviewZoom compares against these exact texts, and reads the others as a number followed
// by one character. A changed or added item must fit that scheme.
QStringList PreviewZoomItems()
{
    return {"500%", "200%", "150%",       "100%",        "75%",       "50%",
            "25%",  "10%",  "Page Width", "Page Height", "Whole Page"};
}

// The named fits are tested first; any other text has its last character cut off and is converted,
// so "150%" gives 150. Empty text changes nothing.
void ApplyPreviewZoom(TVornReportPrintPreview& preview, const QString& item)
{
    if (item == QLatin1String("Whole Page"))
        preview.SetZoomType(TVornReportZoomType::cztPage);
    else if (item == QLatin1String("Page Width"))
        preview.SetZoomType(TVornReportZoomType::cztWidth);
    else if (item == QLatin1String("Page Height"))
        preview.SetZoomType(TVornReportZoomType::cztHeight);
    else if (!item.isEmpty())
        preview.SetZoomPercent(item.chopped(1).toInt());
}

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

TPreviewForm::TPreviewForm(QWidget* parent) : TVornForm(parent)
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
    ZoomCombo->setObjectName(QStringLiteral("ZoomCombo"));
    ZoomCombo->addItems(PreviewZoomItems());
    // As many as the list has items, so it opens without scrolling.
    ZoomCombo->setMaxVisibleItems(11);
    ZoomCombo->setToolTip(QStringLiteral("Set the Zoom at which the preview is displayed"));
    bar->addWidget(ZoomCombo);
    bar->addSeparator();
    btnClose = AddButton(bar, QStringLiteral("&Close"), QStringLiteral("Exit the preview"));
    layout->addWidget(bar);

    // The lambdas call the virtual handlers at click time, so the override of the derived window
    // runs although the connection is made in the base constructor.
    connect(btnFirst, &QToolButton::clicked, this, [this] { FirstClick(); });
    connect(btnPrevious, &QToolButton::clicked, this, [this] { PreviousClick(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { NextClick(); });
    connect(btnLast, &QToolButton::clicked, this, [this] { LastClick(); });
    connect(btnSetup, &QToolButton::clicked, this, [this] { SetupClick(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { PrintClick(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // This signal is sent only when the user picks an item. Setting the text from code does not
    // reach ZoomChosen, so such code must set the zoom itself.
    connect(ZoomCombo, &QComboBox::textActivated, this, [this](const QString& item) { ZoomChosen(item); });
}

// Relies on the vertical layout made in the constructor. The stretch of 1 gives the content the
// height that the toolbar leaves over.
void TPreviewForm::SetContent(QWidget* content)
{
    static_cast<QVBoxLayout*>(layout())->addWidget(content, 1);
}

TfCRPreview::TfCRPreview(QWidget* parent) : TPreviewForm(parent), Previewer(new TCRPreview(this))
{
    SetContent(Previewer);
}

// Gives null when the drawer is null or of another class, and the preview is then set to no
// drawer.
TVornReportDrawer* TfCRPreview::EngineDrawer(IVornReportPrinterDrawer* drawer)
{
    return dynamic_cast<TVornReportPrinterDrawer*>(drawer);
}

int TfCRPreview::ShowPreview(IVornReportPrinterDrawer& drawer, TVornReportDocument& document,
                             bool printCompatibility, TPageSetup& pageSetup, TVornReportStyle& style,
                             TPrintDialog& printDialog)
{
    // Only addresses are kept, so everything passed in must outlive the modal loop below.
    FDrawer = &drawer;
    FDocument = &document;
    FStyle = &style;
    FPageSetup = &pageSetup;
    FPrintDialog = &printDialog;
    FPrintCompatibility = printCompatibility;
    // The drawer is shown as it arrives, so its pages must be laid out beforehand; RebuildReport
    // runs only from the setup and print handlers.
    Preview().SetDrawer(EngineDrawer(FDrawer));
    // Pages count from 0 here, unlike in the preview that draws on a page printer.
    Preview().SetPageNumber(0);
    Preview().SetZoomType(TVornReportZoomType::cztPage);
    ZoomCombo->setCurrentText(QStringLiteral("Whole Page"));
    setWindowState(windowState() | Qt::WindowMaximized);
    const int result = exec();
    // The report objects are the owner's: nothing of them stays behind.
    Preview().SetDrawer(nullptr);
    // The handlers test these pointers, so with them null a rebuild or a print does nothing.
    FDrawer = nullptr;
    FDocument = nullptr;
    FStyle = nullptr;
    return result;
}

void TfCRPreview::FirstClick()
{
    Preview().SetPageNumber(0);
}

void TfCRPreview::PreviousClick()
{
    Preview().SetPageNumber(Preview().GetPageNumber() - 1);
}

void TfCRPreview::NextClick()
{
    Preview().SetPageNumber(Preview().GetPageNumber() + 1);
}

void TfCRPreview::LastClick()
{
    // The last index is one below the count: 5 pages end at 4.
    if (FDrawer)
        Preview().SetPageNumber(FDrawer->GetPageCount() - 1);
}

// Lets the callback, if there is one, fill the report again for the current page setup, then lays
// it out for the chosen printer. Without a callback the existing document is only laid out anew.
void TfCRPreview::RebuildReport()
{
    if (!FDrawer || !FDocument || !FStyle)
        return;
    if (Rebuild)
        Rebuild(*FPageSetup, FDocument, FDrawer, FStyle);
    // The preview lets go of the drawer while its pages are remade, and gets it back once they are
    // ready.
    Preview().SetDrawer(nullptr);
    // Tested again because the callback has run in between. If one is null now, the preview stays
    // without a drawer and callers must check FDrawer themselves.
    if (!FDrawer || !FDocument || !FStyle)
        return;
    FDrawer->PrepareForPrinter(*FDocument, *FStyle, *FPageSetup, *FPrintDialog);
    Preview().SetDrawer(EngineDrawer(FDrawer));
}

void TfCRPreview::SetupClick()
{
    if (!FPageSetup || !FPrintDialog)
        return;
    // The dialog sets up the printer's paper and orientation and the report's margins.
    FPageSetup->Paper = FPrintDialog->Printer.Paper;
    FPageSetup->Orientation = FPrintDialog->GetOrientation();
    if (!ExecutePageSetupDialog(*FPageSetup))
        return;
    // The choice goes back to the print dialog before the rebuild, since PrepareForPrinter is
    // given both objects and they should agree on paper and orientation.
    FPrintDialog->Printer.Paper = FPageSetup->Paper;
    FPrintDialog->SetOrientation(FPageSetup->Orientation);
    RebuildReport();
}

void TfCRPreview::PrintClick()
{
    if (!FDrawer || !FPrintDialog)
        return;
    // The range offered comes from the pages as they are now laid out, before the user can pick
    // another printer.
    FPrintDialog->OfferPages(FDrawer->GetPageCount());
    if (!FPrintDialog->Execute())
        return;
    // The dialog may have changed printer or paper, so the pages are laid out again for that
    // choice before they are printed.
    RebuildReport();
    if (!FDrawer)
        return;
    // The page count is read afresh, as the rebuild can produce more or fewer pages than the
    // dialog offered.
    const auto [first, last] = FPrintDialog->ChosenPages(FDrawer->GetPageCount());
    const TPrintChoices& choices = FPrintDialog->Choices;
    FDrawer->Print(FPrintCompatibility, first, last, choices.Copies, choices.Collate, ReversePrinting);
    SetModalResult(mrOK);
}

int TCRPreviewService::ShowPreview(QWidget* owner, bool reversePrinting, const TBuildPrinterReport& rebuild,
                                   IVornReportPrinterDrawer& drawer, TVornReportDocument& document,
                                   bool printCompatibility, TPageSetup& pageSetup, TVornReportStyle& style,
                                   TPrintDialog& printDialog)
{
    // The window is shared between calls, so owner, print order and callback are set each time and
    // nothing is left over from the previous report.
    TfCRPreview* form = TVornForm::GetCachedInstance<TfCRPreview>();
    form->Owner = owner;
    form->ReversePrinting = reversePrinting;
    form->Rebuild = rebuild;
    int result = mrCancel;
    try {
        result = form->ShowPreview(drawer, document, printCompatibility, pageSetup, style, printDialog);
    } catch (...) {
        // Even on an exception the callback is dropped, as it may refer to the caller's objects,
        // and the cached window is released before the error travels on.
        form->Rebuild = nullptr;
        form->HideAndRelease();
        throw;
    }
    form->Rebuild = nullptr;
    form->HideAndRelease();
    return result;
}

void RegisterReportPreviewServices()
{
    Services().Register<IfCRPreview>(std::make_shared<TCRPreviewService>());
}
