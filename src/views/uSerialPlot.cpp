/*
 * A window that shows a record's readings as graphs, one page on screen, and prints them.
 * RefreshRecord builds and draws FScreen on a measuring canvas and hands its drawer to the page
 * box, from which copying takes the page. Printing goes through a separate report, FPrinter, built
 * afresh from the page setup for a print or preview. Both need a record and a score, and both take
 * their scale from the options.
 */
#include "uSerialPlot.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "SerixConstants.h"
#include "ViewsRegistration.h"
#include "VornPanel.h"
#include "personaldetailsfile.h"
#include "services/ViewServices.h"
#include "sxcanvas.h"
#include "sxmessagebox.h"
#include "sxmetafile.h"
#include "uCalculateSerix2bScore.h"
#include "uCopyMetafile.h"
#include "vornreportpages.h"
#include "vornreportprinterdrawer.h"

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

TfSerialPlot::TfSerialPlot(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
    : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(frame)
{
    setObjectName(QStringLiteral("fSerialPlot"));
    setWindowTitle(QStringLiteral("Serial Plot"));
    SetViewWindowKinds(*this, {TViewWindowKind::SerialPlot});
    SetHelpUrl(HelpPageLink(HelpPages::SerialPlot));
    SetCanPrint(true);
    SetPageOrientation(TPrinterOrientation::poLandscape);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    lblNoData = new QLabel(QStringLiteral("No Data To Show"), client);
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    lblNoData->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblNoData);
    sbGraph = new TReportPagePanel(client);
    pnlGraph = sbGraph->GetPanel();
    layout->addWidget(sbGraph, 1);
    sbGraph->hide();
    resize(800, 600);
    if (QMdiSubWindow* window = GetSubWindow())
        window->resize(800, 600);
    // The record comes last, so that a refresh it leads to finds the label and the page box in
    // place.
    if (record)
        SetRecordContainer(record);
}

TfSerialPlot::~TfSerialPlot() = default;

void TfSerialPlot::RefreshRecord()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::RefreshRecord();
    const TSpirometryRecordReadOnly* record = GetRecord();
    FScreen.Clear();
    // The screen report has just been cleared, so a record without a score leaves no earlier
    // graphs behind.
    if (CanDisplay() && record && GetScore()) {
        // Laid out for the screen; a widget has no canvas outside its paint.
        if (!FMeasuringCanvas)
            FMeasuringCanvas =
                std::make_unique<TMetafileCanvas>(std::make_shared<TMetafile>(0, 0), ScreenReferenceDevice());
        const TSerixOptions& options = SerixOptions();
        FScreen.BuildForCanvas(*FMeasuringCanvas, *record, options.GetSerialPlotDaysPerScreen(),
                               options.GetSerialPlotCentimetresPerReadingInterval(),
                               options.GetSerialPlotCentimetresPerDay(), *GetScore());
        if (FScreen.GetDrawer())
            FScreen.Draw();
    }
    sbGraph->ShowFirstPage(CanDisplay() ? FScreen.GetDrawer() : nullptr);
    lblNoData->setVisible(!CanDisplay());
}

void TfSerialPlot::Recalculate()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::Recalculate();
    if (!CanDisplay())
        sbGraph->ForgetPage();
}

void TfSerialPlot::MarkStale()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::MarkStale();
    const TSpirometryRecordReadOnly* record = GetRecord();
    if (!record)
        return;
    // The window's own interpretation is reset to the record's uninterpreted settings each time.
    // The exclusion is set after Assign, which would otherwise overwrite it.
    TInterpretation* own = GetOwnInterpretationEditable();
    own->Assign(*record->GetDemographic()->GetNoInterpretation());
    own->SetExcludeMarkedReadings(true);
}

void TfSerialPlot::InterpretationChanged(TInterpretationContainer& interpretation)
{
    TInterpretation* settings = interpretation.GetInterpretation();
    if (!settings->GetTwoFiveTwo() && !settings->GetDayInterpretation())
        return;
    // Both flags are cleared together before the message appears, so settings with just one of
    // them set end up the same. With neither set the method has returned without a message.
    settings->SetTwoFiveTwo(false);
    settings->SetDayInterpretation(false);
    ShowMessage(QStringLiteral(
        "Day Interpretation and 2 Rest Day 5 Work Day Interpretations are not allowed for the serial plot."));
}

std::shared_ptr<TMetafile> TfSerialPlot::GetPageMetafile() const
{
    return CanDisplay() ? sbGraph->GetPage() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Copy and printing

void TfSerialPlot::Copy()
{
    // The temporary shared pointer keeps the page alive until the call returns. Without a page the
    // call gets null.
    CopyMetafileToClipboard(GetPageMetafile().get());
}

bool TfSerialPlot::UpdateAction(QAction* action)
{
    return UpdatePageCopyAction(action);
}

bool TfSerialPlot::ExecuteAction(QAction* action)
{
    return ExecutePageCopyAction(action, GetPageMetafile().get());
}

void TfSerialPlot::BuildForPrinter(const TPageSetup& pageSetup)
{
    // The print dialog, the score and the record are dereferenced unchecked, so a caller must test
    // all three first, as BuildPrinterReport and PrintWith do.
    const TSerixOptions& options = SerixOptions();
    FPrinter.BuildForPrinter(pageSetup, *GetPrintDialog(), options.GetSerialPlotUsePageScaling(),
                             options.GetSerialPlotGraphsPerPage(), options.GetSerialPlotDaysPerPage(),
                             options.GetSerialPlotDaysPerScreen(),
                             options.GetSerialPlotCentimetresPerReadingInterval(),
                             options.GetSerialPlotCentimetresPerDay(), *GetScore(), *GetRecord());
}

void TfSerialPlot::BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                                      IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style)
{
    // On an early return the document, drawer and style are left as the caller passed them.
    // Otherwise the report is built anew before its parts are handed over, so they match the page
    // setup given.
    if (!SerixOptions().GetSerialPlotUsePageScaling() || !GetPrintDialog() || !GetRecord() || !GetScore())
        return;
    BuildForPrinter(pageSetup);
    HandOverPrinterReport(FPrinter, document, drawer, style);
}

void TfSerialPlot::Print()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::Print();
    // The output is passed as a member pointer, so printing and preview share the same checks and
    // the same build.
    PrintWith(&TVornMDIChild::PrintReport);
}

void TfSerialPlot::PrintPreview()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::PrintPreview();
    PrintWith(&TVornMDIChild::PreviewReport);
}

void TfSerialPlot::PrintWith(TPrinterReportOutput output)
{
    if (!GetPrintDialog() || !GetRecord() || !GetScore())
        return;
    // Built here with or without page scaling, while BuildPrinterReport rebuilds only with it.
    BuildForPrinter(dPageSetup);
    OutputPrinterReport(*this, FPrinter, output);
}
