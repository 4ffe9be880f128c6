/*
 * Tests the server by fetching the record of each entry in the patient-details file and, after a
 * timed rest, saving the same record back. The run works in steps, two per entry: an even step
 * fetches at once, an odd step only starts the timer, and the timer's handler does the return.
 * FetchItem leaves its record in FRecord and ReturnItem sends what it finds there, so the two must
 * alternate on the same entry. FRestingItem carries the entry's number across the rest, with -1
 * for none.
 */
#include "uftestopenandsavemessages.h"

#include "ufopeninternetprogress.h"

#include "MainForm.h"
#include "internetpersonaldetails.h"
#include "localbackups.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxmessagebox.h"
#include "uspirometryrecord.h"
#include "uusermessagestoreinmemory.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

TfServerTestRun::TfServerTestRun()
{
    // Passing the current window flags keeps the dialog a window of its own; setParent without
    // them would embed it in the main window.
    if (TMainForm* main = MainForm())
        setParent(main, windowFlags());
    for (QWidget* control : std::initializer_list<QWidget*>{Button1, Button2, Button3, edtIndex})
        control->show();
    // In the top line, clear of the results.
    edtIndex->setGeometry(170, 5, 60, 21);
    connect(&thavearest, &QTimer::timeout, this, &TfServerTestRun::thavearestTimer);
    // Once finished has been emitted the dialog deletes itself from the event loop, so a caller of
    // Create must not hold on to the pointer.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    PrepareInstance();
}

void TfServerTestRun::StartRun()
{
    // A rest left from an earlier run must not fire into the new list. The total counts steps, so
    // 3 loaded entries give 6, and a negative count gives 0.
    thavearest.stop();
    FRestingItem = -1;
    SetTotal(2 * std::max(LoadItems(), 0));
    Tfperformmultipleasyncmessages::StartRun();
}

void TfServerTestRun::FinishRun()
{
    FreeItems();
    ShowMessage(QStringLiteral("%1 records tested out of %2").arg(FNumberDoneWell).arg(GetTotal()));
}

void TfServerTestRun::ShowItemProgress(int index)
{
    lprogresscount->setText(QStringLiteral("Testing %1 of %2").arg(index + 1).arg(GetTotal()));
}

QString TfServerTestRun::SuccessBranchTitle() const
{
    return QStringLiteral("Records tested successfully");
}

// Step 6 fetches entry 3 and step 7 returns it.
void TfServerTestRun::DoItem(int index)
{
    const int item = index / 2;
    if (index % 2 == 1) {
        // The run goes on only once the return has ended, so the next fetch cannot replace what is kept
        // before it was sent.
        FRestingItem = item;
        thavearest.start();
        return;
    }
    if (FetchItem(item)) {
        ++FNumberDoneWell;
    } else {
        // Without a fetched record there is nothing to send back, so when step 6 fails step 7 is
        // passed over.
        SkipNextItem();
        Pause();
    }
    SetReadyForNext();
}

void TfServerTestRun::thavearestTimer()
{
    thavearest.stop();
    // The number is taken and cleared before the return starts, so a further tick finds -1 and
    // does nothing.
    const int item = FRestingItem;
    FRestingItem = -1;
    if (item < 0)
        return;
    if (ReturnItem(item))
        ++FNumberDoneWell;
    else
        Pause();
    SetReadyForNext();
}

void TfServerTestRun::ReportException(const QString& title, const QString& text)
{
    AddTextLines(text, AddFailureLine(title));
}

// ---- Records ----

Tftestopenandsavemessages::Tftestopenandsavemessages()
{
    setWindowTitle(QStringLiteral("Test Open And Save Serix Server Records"));
}

Tftestopenandsavemessages::~Tftestopenandsavemessages() = default;

int Tftestopenandsavemessages::LoadItems()
{
    TProcessMessageInPopup processor;
    FRecords = LoadPersonalDetailsRecords(processor);
    FRecord.reset();
    return FRecords ? FRecords->GetCount() : 0;
}

void Tftestopenandsavemessages::FreeItems()
{
    FRecord.reset();
    FRecords.reset();
}

QString Tftestopenandsavemessages::FailureBranchTitle() const
{
    return QStringLiteral("Records that could not be opened");
}

bool Tftestopenandsavemessages::FetchItem(int item)
{
    TInternetPersonalDetails* details = FRecords->GetItem(item);
    try {
        FRecord = std::make_unique<TSpirometryRecordContainer>();
        auto store =
            std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Results of loading"));
        QString title;
        const bool opened = FetchServerRecord(*details, *FRecord, store, this, title);
        ReportResult(opened, title, *store);
        return opened;
    } catch (const std::exception& e) {
        // Turning the exception into a failed result lets DoItem still reach SetReadyForNext,
        // without which the run would not go on.
        ReportException(details->GetDescriptionWithDates(),
                        QStringLiteral("Unknown error when opening this record: ") +
                            QString::fromUtf8(e.what()));
        return false;
    }
}

bool Tftestopenandsavemessages::ReturnItem(int item)
{
    if (!FRecord)
        return false;
    // This title stands in for the record's own if reading that one throws.
    QString title = FRecords->GetItem(item)->GetDescriptionWithDates();
    bool saved = false;
    QTreeWidgetItem* line = nullptr;
    try {
        title = FRecord->GetRecordReadOnly()->GetTitleWithDates();
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Results of saving"));
        const TSerixServerCallOutcome outcome = RunSerixServerCall(
            store, [&](ISerixServerCalls& calls) { return calls.CallSaveSpirometryRecord(*FRecord); }, this);
        saved = outcome.Succeeded;
        line = ReportResult(saved, title, *store);
    } catch (const std::exception& e) {
        line = AddFailureLine(title);
        AddTextLines(QStringLiteral("Unknown error when saving this record: ") + QString::fromUtf8(e.what()),
                     line);
    }
    QString message;
    // A failed backup adds its lines to the report but leaves the result of the save as it was.
    if (!CreateLocalBackup(*FRecord->GetRecordReadOnly(), message) && !message.isEmpty())
        AddTextLines(message, line);
    return saved;
}

QWidget* TTestOpenAndSaveMessages::Create()
{
    return new Tftestopenandsavemessages;
}
