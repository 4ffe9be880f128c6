/*
 * Wraps a form in a sub window of the frame's MDI area and gives it activation, closing, page
 * setup, printing and preview. Showing and closing pass between the form and its sub window, with
 * FShowing and FClosing keeping the two from repeating each other's work. Reports go through the
 * frame's print dialog: the orientation is applied once, then the report is laid out, then printed
 * or previewed. Without a frame the form is a window of its own that is deleted on closing, and
 * the print methods have no dialog and do nothing.
 */
#include "uVornMDIChild.h"

#include "SXCom.h"
#include "services/ServiceRegistry.h"
#include "sxurl.h"
#include "uVornMDIFrame.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <algorithm>

TVornMDIChild::TVornMDIChild(TVornMDIFrame* frame)
    : TfIKnowsForm(nullptr), FFrame(frame ? frame : TVornMDIFrame::GetApplicationFrame())
{
    actnHelp = new QAction(QStringLiteral("Help"), this);
    actnHelp->setObjectName(QStringLiteral("actnHelp"));
    actnHelp->setEnabled(false);
    addAction(actnHelp);
    connect(actnHelp, &QAction::triggered, this, [this] { HelpClick(); });

    // The page of the page-setup dialog is 210 x 296.9 mm, which is A4.
    dPageSetup.Paper = QPageSize(QSizeF(210.0, 296.9), QPageSize::Millimeter);
    dPageSetup.Units = TMarginUnits::muMillimetres;
    dPageSetup.MarginLeft = dPageSetup.MarginTop = dPageSetup.MarginRight = dPageSetup.MarginBottom = 2500;

    if (FFrame) {
        FSubWindow = FFrame->AddChildWindow(this);
        connect(FSubWindow, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                    // The signal also comes when the window is minimised or maximised, so only the
                    // step from inactive to active counts.
                    if ((newState & Qt::WindowActive) && !(oldState & Qt::WindowActive))
                        QueueActivated();
                });
        if (QMdiArea* area = FFrame->GetMdiArea()) {
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
                // A null window means that no sub window is active, for example because the
                // program went to the background, and does not count as leaving. If this window is
                // active, then null is reported, then another window, FWasActive stays true
                // through the null and Deactivated runs once, at the other window.
                if (active && active != FSubWindow && FWasActive && !FClosing)
                    Deactivated();
                FWasActive = active == FSubWindow || (!active && FWasActive);
            });
        }
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
    }
}

TVornMDIChild::~TVornMDIChild() = default;

TVornMDIFrame* TVornMDIChild::GetFrame() const
{
    return FFrame;
}

QMdiSubWindow* TVornMDIChild::GetSubWindow() const
{
    return FSubWindow;
}

bool TVornMDIChild::IsActiveChild() const
{
    // currentSubWindow still names the window while the program is in the background, where
    // activeSubWindow would give null.
    if (FSubWindow)
        return FSubWindow->mdiArea() && FSubWindow->mdiArea()->currentSubWindow() == FSubWindow;
    return isActiveWindow();
}

void TVornMDIChild::SetHelpUrl(const QString& url)
{
    FHelpUrl = url;
    actnHelp->setEnabled(!url.isEmpty());
}

void TVornMDIChild::WatchScrolling(QAbstractScrollArea* area)
{
    // The handler is looked up at each scroll, so it may be set, replaced or removed after this
    // call.
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnHScroll)
            OnHScroll(this);
    });
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnVScroll)
            OnVScroll(this);
    });
}

void TVornMDIChild::HelpClick()
{
    if (!FHelpUrl.isEmpty())
        OpenWebUrl(FHelpUrl);
}

void TVornMDIChild::BuildPrinterReport(TPageSetup&, TVornReportDocument*&, IVornReportPrinterDrawer*&,
                                       TVornReportStyle*&)
{
}

void TVornMDIChild::OptionsChanged() {}

void TVornMDIChild::Print()
{
    ApplyPageOrientation();
}

void TVornMDIChild::PrintPreview()
{
    ApplyPageOrientation();
}

void TVornMDIChild::SetFullScreen()
{
    if (FSubWindow && FSubWindow->isMaximized())
        FSubWindow->showMaximized();
    else if (FSubWindow)
        FSubWindow->setGeometry(FSubWindow->geometry());
    else
        setGeometry(geometry());
}

bool TVornMDIChild::UpdateAction(QAction*)
{
    return false;
}

bool TVornMDIChild::ExecuteAction(QAction*)
{
    return false;
}

void TVornMDIChild::BeforeCommand(QAction*) {}

TPrintDialog* TVornMDIChild::GetPrintDialog() const
{
    return FFrame ? FFrame->GetPrintDialog() : nullptr;
}

void TVornMDIChild::ApplyPageOrientation()
{
    // Applied once per window, so that an orientation chosen later in the dialog is not
    // overwritten by the window's own. Without a dialog the flag stays false and the next call
    // tries again.
    if (FOrientationApplied)
        return;
    TPrintDialog* dialog = GetPrintDialog();
    if (!dialog)
        return;
    dialog->SetOrientation(FPageOrientation);
    FOrientationApplied = true;
}

void TVornMDIChild::PrintSetup()
{
    TPrintDialog* dialog = GetPrintDialog();
    if (!dialog)
        return;
    // Comes before the dialog's orientation is read below, or the page setup would start from the
    // one another window left there.
    ApplyPageOrientation();
    // The dialog sets up the printer's paper and orientation and the window's margins.
    dPageSetup.Paper = dialog->Printer.Paper;
    dPageSetup.Orientation = dialog->GetOrientation();
    // The printer's paper and orientation change only when the page setup dialog returns true.
    if (ExecutePageSetupDialog(dPageSetup)) {
        dialog->Printer.Paper = dPageSetup.Paper;
        dialog->SetOrientation(dPageSetup.Orientation);
    }
}

TPrintDialog* TVornMDIChild::PrepareReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                                           TVornReportStyle* style)
{
    TPrintDialog* dialog = GetPrintDialog();
    if (!dialog || !drawer || !document || !style)
        return nullptr;
    // The orientation goes first, because the drawer lays out its pages from the dialog passed to
    // it. The page count and the preview both rely on this layout.
    ApplyPageOrientation();
    drawer->PrepareForPrinter(*document, *style, dPageSetup, *dialog);
    return dialog;
}

void TVornMDIChild::PrintReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                                TVornReportStyle* style, bool reverseOrder, bool highCompatibility)
{
    TPrintDialog* dialog = PrepareReport(drawer, document, style);
    if (!dialog)
        return;
    const int pageCount = drawer->GetPageCount();
    dialog->OfferPages(pageCount);
    if (!dialog->Execute())
        return;
    const auto [first, last] = dialog->ChosenPages(pageCount);
    const TPrintChoices& choices = dialog->Choices;
    // The dialog may have changed what the first layout was based on, so the report is built and
    // laid out again. BuildPrinterReport takes the pointers by reference and may replace them or
    // set them to null, which is why they are tested once more; the base leaves them as they are.
    BuildPrinterReport(dPageSetup, document, drawer, style);
    if (!drawer || !document || !style)
        return;
    drawer->PrepareForPrinter(*document, *style, dPageSetup, *dialog);
    drawer->Print(highCompatibility, first, last, choices.Copies, choices.Collate, reverseOrder);
}

void TVornMDIChild::PrintReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                                TVornReportStyle* style)
{
    PrintReport(drawer, document, style, ProgramOptions().GetReversePrinting(),
                ProgramOptions().GetPrintCompatibility());
}

void TVornMDIChild::PreviewReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                                  TVornReportStyle* style, bool reverseOrder, bool highCompatibility)
{
    TPrintDialog* dialog = PrepareReport(drawer, document, style);
    if (!dialog)
        return;
    // The preview is a registered service; when none is registered, nothing is shown.
    IfCRPreview* preview = GetService<IfCRPreview>();
    if (!preview)
        return;
    // Through the callback the preview can have this window build the report again for a given
    // page setup. It captures the window itself, so it may be called only while the window exists.
    preview->ShowPreview(
        this, reverseOrder,
        [this](TPageSetup& pageSetup, TVornReportDocument*& newDocument, IVornReportPrinterDrawer*& newDrawer,
               TVornReportStyle*& newStyle) {
            BuildPrinterReport(pageSetup, newDocument, newDrawer, newStyle);
        },
        *drawer, *document, highCompatibility, dPageSetup, *style, *dialog);
}

void TVornMDIChild::PreviewReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                                  TVornReportStyle* style)
{
    PreviewReport(drawer, document, style, ProgramOptions().GetReversePrinting(),
                  ProgramOptions().GetPrintCompatibility());
}

void TVornMDIChild::CloseWithoutQuery()
{
    // Set before close, so that closeEvent skips CloseQuery.
    FClosing = true;
    close();
}

bool TVornMDIChild::CloseQuery()
{
    return true;
}

void TVornMDIChild::Activated() {}

void TVornMDIChild::Deactivated() {}

void TVornMDIChild::QueueActivated()
{
    // Queued so that Activated, which in record windows may open a message, runs after the current
    // event and not in the middle of the activation. The window may have begun to close by then,
    // hence the test inside; if it has been destroyed, Qt drops the call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FClosing)
                Activated();
        },
        Qt::QueuedConnection);
}

void TVornMDIChild::setVisible(bool visible)
{
    // Showing or hiding the window shows or hides its sub window, which shows the window in turn.
    if (FSubWindow && !FShowing && visible != FSubWindow->isVisible()) {
        // Marks the nested call that the sub window makes to this method, so that it goes straight
        // to the base instead of back to the sub window.
        FShowing = true;
        FSubWindow->setVisible(visible);
        FShowing = false;
    }
    TfIKnowsForm::setVisible(visible);
}

void TVornMDIChild::closeEvent(QCloseEvent* event)
{
    // A refusal ignores the event, which also keeps the sub window open when the closing began
    // there.
    if (!FClosing && !CloseQuery()) {
        event->ignore();
        return;
    }
    // Nothing in this class clears the flag again, so from here on queued activations are dropped
    // and record windows stop refreshing.
    FClosing = true;
    event->accept();
    // Closing the window itself closes its sub window (which asks no more: the window is closing).
    if (FSubWindow)
        FSubWindow->close();
}

bool TVornMDIChild::event(QEvent* event)
{
    // Only a window without a sub window takes its activation from here. The others get it from
    // windowStateChanged, and reacting to both would call Activated twice.
    if (!FSubWindow && event->type() == QEvent::WindowActivate)
        QueueActivated();
    return TfIKnowsForm::event(event);
}
