#include "ufsentryreportpatient.h"

#include "SerixConstants.h"
#include "VornPanel.h"
#include "personaldetailsfile.h"
#include "services/ViewServices.h"
#include "sxmetafile.h"
#include "uCopyMetafile.h"
#include "vornreportpages.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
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
    sbGraph = new QScrollArea(client);
    sbGraph->setObjectName(QStringLiteral("sbGraph"));
    layout->addWidget(sbGraph, 1);
    pnlGraph = new TVornPanel;
    pnlGraph->setObjectName(QStringLiteral("pnlGraph"));
    pnlGraph->setAutoFillBackground(false);
    pnlGraph->setFrameShape(QFrame::Box);
    pnlGraph->setLineWidth(1);
    QPalette palette = pnlGraph->palette();
    palette.setColor(QPalette::Window, Qt::white);
    pnlGraph->setPalette(palette);
    pnlGraph->OnPaint = [this](TVornPanel*) { PaintGraph(); };
    sbGraph->setWidget(pnlGraph);
    resize(640, 720);
    if (QMdiSubWindow* window = GetSubWindow())
        window->resize(640, 720);
    Refresh();
}

TfSentryReportPatient::~TfSentryReportPatient() = default;

void TfSentryReportPatient::Refresh()
{
    FScreen.Build(GetPatientLoaded(), &GetPersonalDetails(), ScreenReferenceDevice(), GetAnonymousDetails());
    FScreen.Draw();
    const std::shared_ptr<TMetafile> page = GetPageMetafile();
    if (page) {
        pnlGraph->setFixedSize(page->GetWidth() + 2 * PageMargin, page->GetHeight() + 2 * PageMargin);
        sbGraph->show();
    } else {
        sbGraph->hide();
    }
    pnlGraph->update();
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
    const TVornReportDrawer* drawer = FScreen.GetDrawer();
    if (!drawer || drawer->GetPageCount() == 0)
        return nullptr;
    return drawer->GetPage(0)->GetMetafile();
}

void TfSentryReportPatient::PaintGraph()
{
    QPainter* painter = pnlGraph->GetCanvas();
    const std::shared_ptr<TMetafile> page = GetPageMetafile();
    if (!painter || !page)
        return;
    painter->fillRect(painter->clipBoundingRect().isEmpty() ? pnlGraph->rect()
                                                            : painter->clipBoundingRect().toRect(),
                      Qt::white);
    painter->save();
    page->Play(*painter, QRectF(PageMargin, PageMargin, page->GetWidth(), page->GetHeight()));
    painter->restore();
}

void TfSentryReportPatient::Copy()
{
    CopyMetafileToClipboard(GetPageMetafile().get());
}

bool TfSentryReportPatient::UpdateAction(QAction* action)
{
    if (!action || action->objectName() != QLatin1String("EditCopy1"))
        return false;
    action->setEnabled(true);
    return true;
}

bool TfSentryReportPatient::ExecuteAction(QAction* action)
{
    if (!action || action->objectName() != QLatin1String("EditCopy1"))
        return false;
    Copy();
    return true;
}

void TfSentryReportPatient::BuildForPrinter()
{
    FPrinter.Build(GetPatientLoaded(), &GetPersonalDetails(), ScreenReferenceDevice(), GetAnonymousDetails());
}

void TfSentryReportPatient::BuildPrinterReport(TPageSetup&, TVornReportDocument*& document,
                                               IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style)
{
    if (!SerixOptions().GetSerialPlotUsePageScaling())
        return;
    BuildForPrinter();
    document = &FPrinter.GetDocument();
    drawer = FPrinter.GetPrinterDrawer();
    style = &FPrinter.GetStyle();
}

void TfSentryReportPatient::Print()
{
    if (!GetPrintDialog())
        return;
    TfCurrentSerialSpirometryInternetPatientMDI::Print();
    PrintWith(&TVornMDIChild::PrintReport);
}

void TfSentryReportPatient::PrintPreview()
{
    if (!GetPrintDialog())
        return;
    TfCurrentSerialSpirometryInternetPatientMDI::PrintPreview();
    PrintWith(&TVornMDIChild::PreviewReport);
}

void TfSentryReportPatient::PrintWith(void (TVornMDIChild::*output)(IVornReportPrinterDrawer*,
                                                                    TVornReportDocument*, TVornReportStyle*))
{
    BuildForPrinter();
    (this->*output)(FPrinter.GetPrinterDrawer(), &FPrinter.GetDocument(), &FPrinter.GetStyle());
    FPrinter.Clear();
}

QWidget* TSentryReportPatientWindows::Create()
{
    return new TfSentryReportPatient;
}
