/*
 * Builds the audit report window: two date pickers and an Update button on the left, the report
 * page on the right. Refresh drives it: it reads the patient-details file, picks the record and
 * new-patient ids of the period, asks the server for their audit figures, then builds and draws
 * the screen report. The lists, ids, audit document and FOk it leaves behind are shared state,
 * from which the printer report is built later without a new server call. The constructor ends
 * with a Refresh, so the pickers and the page panel must exist before it.
 */
#include "ufsentryreportuser.h"

#include "ReportPagePanel.h"
#include "SerixConstants.h"
#include "ServiceRegistry.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "uCopyMetafile.h"
#include "uSerixServerMessages.h"
#include "ufsentryreportpatient.h"
#include "userixservercallasync.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr int HelpPage = 4795;

// A QDateEdit holds a valid date at all times, so the parts passed on here need no check.
TDateTime FromQDate(const QDate& date)
{
    return EncodeDate(date.year(), date.month(), date.day());
}

QDateEdit* DatePicker(QWidget* parent, const QString& name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}
} // namespace

TfSentryReportUser::TfSentryReportUser(TVornMDIFrame* frame, TDateTime today) : TVornMDIChild(frame)
{
    setObjectName(QStringLiteral("fSentryReportUser"));
    setWindowTitle(QStringLiteral("Serix Audit Report"));
    SetHelpUrl(HelpPageLink(HelpPage));
    SetCanPrint(true);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    pButtons = new QWidget(client);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    pButtons->setFixedWidth(224);
    auto* buttons = new QVBoxLayout(pButtons);
    buttons->addWidget(new QLabel(QStringLiteral("Start Date"), pButtons));
    dtpStartDate = DatePicker(pButtons, QStringLiteral("dtpStartDate"));
    buttons->addWidget(dtpStartDate);
    buttons->addWidget(new QLabel(QStringLiteral("End Date"), pButtons));
    dtpenddate = DatePicker(pButtons, QStringLiteral("dtpenddate"));
    buttons->addWidget(dtpenddate);
    bupdate = new QPushButton(QStringLiteral("Update"), pButtons);
    bupdate->setObjectName(QStringLiteral("bupdate"));
    buttons->addWidget(bupdate);
    buttons->addStretch(1);
    layout->addWidget(pButtons);
    sbGraph = new TReportPagePanel(client);
    pnlGraph = sbGraph->GetPanel();
    layout->addWidget(sbGraph, 1);

    int year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    // The pickers get their dates before the first Refresh below, which reads them. Changing a
    // date does not rebuild the report by itself: no handler is connected to the pickers' change
    // signals.
    dtpStartDate->setDate(QDate(year - 1, 1, 1));
    dtpenddate->setDate(QDate(year, 1, 1));
    connect(bupdate, &QPushButton::clicked, this, [this] { Refresh(); });
    dtpStartDate->installEventFilter(this);
    dtpenddate->installEventFilter(this);
    resize(940, 640);
    // The window's own size does not reach the MDI frame around it, so that is sized too; without
    // a frame there is no sub-window to size.
    if (QMdiSubWindow* window = GetSubWindow())
        window->resize(940, 640);
    Refresh();
}

TfSentryReportUser::~TfSentryReportUser() = default;

TDateTime TfSentryReportUser::GetStartDate() const
{
    return FromQDate(dtpStartDate->date());
}

TDateTime TfSentryReportUser::GetEndDate() const
{
    return FromQDate(dtpenddate->date());
}

bool TfSentryReportUser::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is swallowed after the refresh so that the picker does not handle it as well; other
    // keys go on to the base class and the picker edits as usual.
    if ((watched == dtpStartDate || watched == dtpenddate) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Refresh();
            return true;
        }
    }
    return TVornMDIChild::eventFilter(watched, event);
}

void TfSentryReportUser::Refresh()
{
    const QString fileName = PersonalDetailsFileName();
    {
        // The file is checked for damage only once it is known to exist. Both popups end with this
        // block, before the one for opening is created.
        TProcessMessageInPopup exists, check;
        if (!PersonalDetailsFileExists(fileName, exists) || !CheckPersonalDetailsFile(fileName, check))
            return;
    }
    TProcessMessageInPopup opening;
    std::unique_ptr<TXmlDocument> details = OpenPersonalDetailsFile(fileName, opening);
    // Up to here no member has been touched, so leaving early keeps the previous report and its
    // data intact. Past this point the old data is gone and the method must run through to the
    // build.
    if (!details)
        return;
    const TDateTime start = GetStartDate();
    const TDateTime end = GetEndDate();
    // The report borrows the lists: it goes empty before they do.
    FScreen.Clear();
    FPrinter.Clear();
    FPatients.reset();
    FRecords.reset();
    {
        TProcessMessageInPopup patients, records;
        FPatients = ReadPersonalDetailsPatients(*details, patients);
        FRecords = ReadPersonalDetailsRecords(*details, records);
    }
    // A list that could not be read makes FOk false but does not stop the refresh: the server is
    // still asked, with empty id lists if the records are missing, and the report is built with
    // the failure flag.
    FOk = FPatients && FRecords;
    QList<qint32> inRangeIDs, newPatientIDs;
    if (FRecords) {
        inRangeIDs = SentryReport::RecordIDsInRange(*FRecords, start, end);
        newPatientIDs = SentryReport::NewPatientIDs(*FRecords, start, end);
    }
    // The ids are copied into the member containers because the report is given those, and
    // printing needs them again after this method's local lists are gone.
    TIntegerList& inRange = *FRecordIDsInRange.GetEditable();
    TIntegerList& newPatients = *FNewPatientIDs.GetEditable();
    inRange.Clear();
    newPatients.Clear();
    for (qint32 id : inRangeIDs)
        inRange.Add(id);
    for (qint32 id : newPatientIDs)
        newPatients.Add(id);
    auto popup = std::make_shared<TProcessMessageInPopup>();
    if (ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>()) {
        TSerixServerAsyncCall run(
            popup, locator->GetMessage(), locator->GetChannel(),
            std::make_shared<TCallGetAuditDetails>(inRangeIDs, FAuditDocument, newPatientIDs),
            std::make_shared<TServiceSerixProxy>());
        // GetSucceeded is read straight after Execute, so the outcome of the call is taken to be
        // settled when Execute returns.
        run.Execute(this);
        if (!run.GetSucceeded())
            FOk = false;
    } else {
        popup->ProcessMessage(TNoServerClient::Title(), TNoServerClient::Text(), QString());
        FOk = false;
    }
    // The parsed file can go before the build: the report is handed the record list, not the
    // document it was read from.
    details.reset();
    // Build takes the end date before the start date, the reverse of the id functions above. Both
    // have the same type, so the compiler will not notice a swap.
    FScreen.Build(FOk, &FAuditDocument, ScreenReferenceDevice(), end, start, FRecords.get(),
                  FNewPatientIDs.GetReadOnly(), FRecordIDsInRange.GetReadOnly());
    FScreen.Draw();
    sbGraph->ShowFirstPage(FScreen.GetDrawer());
}

std::shared_ptr<TMetafile> TfSentryReportUser::GetPageMetafile() const
{
    return sbGraph->GetPage();
}

void TfSentryReportUser::Copy()
{
    CopyMetafileToClipboard(GetPageMetafile().get());
}

bool TfSentryReportUser::UpdateAction(QAction* action)
{
    return UpdatePageCopyAction(action);
}

bool TfSentryReportUser::ExecuteAction(QAction* action)
{
    return ExecutePageCopyAction(action, GetPageMetafile().get());
}

// Uses the data of the last Refresh and the same argument order as the screen build, end before
// start; change the two calls together.
void TfSentryReportUser::BuildForPrinter()
{
    FPrinter.Build(FOk, &FAuditDocument, ScreenReferenceDevice(), GetEndDate(), GetStartDate(),
                   FRecords.get(), FNewPatientIDs.GetReadOnly(), FRecordIDsInRange.GetReadOnly());
}

void TfSentryReportUser::BuildPrinterReport(TPageSetup&, TVornReportDocument*& document,
                                            IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style)
{
    // Without page scaling the document, drawer and style stay as the caller passed them.
    if (!SerixOptions().GetSerialPlotUsePageScaling())
        return;
    BuildForPrinter();
    HandOverPrinterReport(FPrinter, document, drawer, style);
}

void TfSentryReportUser::Print()
{
    if (!GetPrintDialog())
        return;
    // Without a print dialog nothing is built. Otherwise the base class goes first, then the
    // report is built afresh before it is output.
    TVornMDIChild::Print();
    BuildForPrinter();
    OutputPrinterReport(*this, FPrinter, &TVornMDIChild::PrintReport);
}

void TfSentryReportUser::PrintPreview()
{
    if (!GetPrintDialog())
        return;
    TVornMDIChild::PrintPreview();
    BuildForPrinter();
    OutputPrinterReport(*this, FPrinter, &TVornMDIChild::PreviewReport);
}

QWidget* TSentryReportUserWindows::Create()
{
    // Made without a frame and with today's date as default. The constructor refreshes, so
    // creating the window already reads the file and calls the server.
    return new TfSentryReportUser;
}
