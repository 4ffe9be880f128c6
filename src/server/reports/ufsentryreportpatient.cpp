/*
 * Shows the current patient's audit report in a child window and copies, prints or previews it.
 * Two reports are kept apart: the screen one is rebuilt by Refresh whenever the patient or the
 * details change, and the printer one is built only when output is asked for. Copying takes the
 * page that the panel is showing, so it needs no build of its own.
 */
#include "ufsentryreportpatient.h"

#include "ReportPagePanel.h"
#include "SerixConstants.h"
#include "personaldetailsfile.h"
#include "services/ViewServices.h"
#include "uCopyMetafile.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace
{
constexpr int HelpPage = 4653;
} // namespace

TfSentryReportPatient::TfSentryReportPatient(TVornMDIFrame* frame)
    : TfCurrentSerialSpirometryInternetPatientMDI(frame)
{
    setObjectName(QStringLiteral("fSentryReportPatient"));
    setWindowTitle(QStringLiteral("Sentry Report"));
    SetViewWindowKinds(*this, {TViewWindowKind::InternetPatient});
    SetHelpUrl(HelpPageLink(HelpPage));
    SetCanPrint(true);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    sbGraph = new TReportPagePanel(client);
    pnlGraph = sbGraph->GetPanel();
    layout->addWidget(sbGraph, 1);
    resize(640, 720);
    if (QMdiSubWindow* window = GetSubWindow())
        window->resize(640, 720);
    // The first report goes into the page panel, so this call has to follow the panel's creation.
    Refresh();
}

TfSentryReportPatient::~TfSentryReportPatient() = default;

// Build makes a new drawer each time, so the panel is given the current one again after Draw has
// produced its pages. Without a loaded patient the report still builds, with a message in place of
// the tables.
void TfSentryReportPatient::Refresh()
{
    FScreen.Build(GetPatientLoaded(), &GetPersonalDetails(), ScreenReferenceDevice(), GetAnonymousDetails());
    FScreen.Draw();
    sbGraph->ShowFirstPage(FScreen.GetDrawer());
}

void TfSentryReportPatient::PatientSwitched()
{
    TfCurrentSerialSpirometryInternetPatientMDI::PatientSwitched();
    Refresh();
}

void TfSentryReportPatient::PatientDetailsChanged()
{
    TfCurrentSerialSpirometryInternetPatientMDI::PatientDetailsChanged();
    Refresh();
}

std::shared_ptr<TMetafile> TfSentryReportPatient::GetPageMetafile() const
{
    return sbGraph->GetPage();
}

void TfSentryReportPatient::Copy()
{
    CopyMetafileToClipboard(GetPageMetafile().get());
}

bool TfSentryReportPatient::UpdateAction(QAction* action)
{
    return UpdatePageCopyAction(action);
}

bool TfSentryReportPatient::ExecuteAction(QAction* action)
{
    return ExecutePageCopyAction(action, GetPageMetafile().get());
}

void TfSentryReportPatient::BuildForPrinter()
{
    // The printer report ignores the device when it makes its drawer; the argument is there
    // because both kinds of report share Build.
    FPrinter.Build(GetPatientLoaded(), &GetPersonalDetails(), ScreenReferenceDevice(), GetAnonymousDetails());
}

void TfSentryReportPatient::BuildPrinterReport(TPageSetup&, TVornReportDocument*& document,
                                               IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style)
{
    // With page scaling off, the three output references are left exactly as the caller set them.
    if (!SerixOptions().GetSerialPlotUsePageScaling())
        return;
    BuildForPrinter();
    HandOverPrinterReport(FPrinter, document, drawer, style);
}

void TfSentryReportPatient::Print()
{
    // A cancelled dialog ends here, before the base class is called or a report is built.
    if (!GetPrintDialog())
        return;
    TfCurrentSerialSpirometryInternetPatientMDI::Print();
    BuildForPrinter();
    OutputPrinterReport(*this, FPrinter, &TVornMDIChild::PrintReport);
}

void TfSentryReportPatient::PrintPreview()
{
    if (!GetPrintDialog())
        return;
    TfCurrentSerialSpirometryInternetPatientMDI::PrintPreview();
    BuildForPrinter();
    OutputPrinterReport(*this, FPrinter, &TVornMDIChild::PreviewReport);
}

QWidget* TSentryReportPatientWindows::Create()
{
    return new TfSentryReportPatient;
}
