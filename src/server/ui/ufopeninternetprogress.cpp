/*
 * Fetches a list of records from the server one by one and hands each to the file controller,
 * listing successes and failures in the inherited progress window. OpenRecordsWithProgress lends
 * its list to the form, runs it modally and reads back the count. For each item DoItem calls
 * FetchServerRecord and then AdmitRecord, and a record counts as opened only when both succeed.
 * The list stays the caller's, so the form's pointer to it is cleared before the form is released.
 */
#include "ufopeninternetprogress.h"

#include "FileController.h"
#include "ServerClientServices.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "sxmessagebox.h"
#include "uspirometryrecord.h"
#include "uusermessagestoreinmemory.h"

#include <QLabel>
#include <QTreeWidget>

namespace
{
constexpr int OpenHelpPage = 4461;
} // namespace

Tfopeninternetprogress::Tfopeninternetprogress()
{
    setWindowTitle(QStringLiteral("Opening Records"));
}

void Tfopeninternetprogress::SetRecords(const TInternetPersonalDetailsList* records, int loadingOptions)
{
    FRecords = records;
    FLoadingOptions = loadingOptions;
}

void Tfopeninternetprogress::StartRun()
{
    // A missing list or a negative count becomes a total of 0. The total is set before the base
    // class starts the run.
    SetTotal(FRecords ? std::max(FRecords->GetCount(), 0) : 0);
    Tfperformmultipleasyncmessages::StartRun();
}

void Tfopeninternetprogress::FinishRun()
{
    // Called once after the whole run rather than for each record. Without a controller this step
    // is skipped and the summary still appears.
    if (TFileController* controller = FileController())
        controller->ListenToAllRecords();
    ShowMessage(QStringLiteral("%1 records opened out of %2").arg(FNumberDoneWell).arg(GetTotal()));
}

void Tfopeninternetprogress::ShowItemProgress(int index)
{
    // The index counts from zero, so index 0 of 5 reads "Opening 1 of 5".
    lprogresscount->setText(QStringLiteral("Opening %1 of %2").arg(index + 1).arg(GetTotal()));
}

QString Tfopeninternetprogress::SuccessBranchTitle() const
{
    return QStringLiteral("Records opened successfully");
}

QString Tfopeninternetprogress::FailureBranchTitle() const
{
    return QStringLiteral("Records that could not be opened");
}

bool Tfopeninternetprogress::AdmitRecord(std::unique_ptr<TSpirometryRecordContainer>& container,
                                         IProcessUserMessage& processor, int loadingOptions)
{
    TFileController* controller = FileController();
    if (!controller ||
        !controller->CheckNewRecord(*container->GetRecordReadOnly(), processor, loadingOptions))
        return false;
    // The options go in before the hand-over, while the container is still held here; if that
    // throws, the caller keeps the record.
    try {
        // The record itself: the editable view refuses a read-only record.
        container->GetEditable()->SetLoadingOptions(loadingOptions);
    } catch (const std::exception&) {
        processor.ProcessMessage(QString(), QStringLiteral("Unable to apply loading options to the patient."),
                                 HelpPageLink(OpenHelpPage));
        return false;
    }
    // From here on the file controller owns the record, whatever follows.
    controller->AddRecord(std::move(container), true);
    return true;
}

void Tfopeninternetprogress::DoItem(int index)
{
    // Read outside the try block because the handler below needs it to describe the failed record.
    TInternetPersonalDetails* details = FRecords->GetItem(index);
    try {
        auto store =
            std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Results of loading"));
        auto container = std::make_unique<TSpirometryRecordContainer>();
        QString title;
        // The order matters: the fetch fills in the title whether or not the record came, and
        // admission runs only on a fetched record. Admission gives the container away on success,
        // so nothing after this line may use it.
        const bool opened = FetchServerRecord(*details, *container, store, this, title) &&
                            AdmitRecord(container, *store, FLoadingOptions);
        ReportResult(opened, title, *store);
        if (opened)
            ++FNumberDoneWell;
    } catch (const std::exception& e) {
        // The exception may have come before the title was set, so the line uses the details' own
        // description.
        QTreeWidgetItem* line = AddFailureLine(details->GetDescriptionWithDates());
        AddTextLines(QStringLiteral("Unexpected error when opening this record: ") +
                         QString::fromUtf8(e.what()),
                     line);
        AddTextLines(HelpPageLink(OpenHelpPage), line);
    }
    // Reached after success, refusal and a caught exception alike, so one bad record does not hold
    // up the next.
    SetReadyForNext();
}

bool FetchServerRecord(TInternetPersonalDetails& details, TSpirometryRecordContainer& container,
                       const std::shared_ptr<IProcessUserMessage>& processor, QWidget* owner, QString& title)
{
    // The lambda refers to the caller's details and container, so both must outlive the call.
    const TSerixServerCallOutcome outcome = RunSerixServerCall(
        processor,
        [&](ISerixServerCalls& calls) { return calls.CallOpenSpirometryRecord(details, container); }, owner);
    // A record that did not come has no title of its own yet.
    title = outcome.Succeeded ? container.GetRecordReadOnly()->GetTitleWithDates()
                              : details.GetDescriptionWithDates();
    return outcome.Succeeded;
}

int OpenRecordsWithProgress(const TInternetPersonalDetailsList& records, int loadingOptions)
{
    auto* form = Tfperformmultipleasyncmessages::GetInstance<Tfopeninternetprogress>();
    int opened = 0;
    try {
        form->SetRecords(&records, loadingOptions);
        form->exec();
        // Read before the form is released, as it may not be used afterwards.
        opened = form->GetNumberOpened();
    } catch (...) {
        // The same clean-up as on the normal path, so that an exception neither leaves the form
        // pointing at the caller's list nor keeps it unreleased.
        form->SetRecords(nullptr, 0);
        form->HideAndRelease();
        throw;
    }
    form->SetRecords(nullptr, 0);
    form->HideAndRelease();
    return opened;
}
