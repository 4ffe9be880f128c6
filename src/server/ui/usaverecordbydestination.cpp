/*
 * Saves a record to the server, the EPR or a file, as the flags in its header direct. The
 * registered service calls SaveRecord, which wraps SaveRecordByDestination in an update bracket
 * and turns an Exception into a message; the server branch may run a wizard before it uploads. Two
 * variables shared by the whole module carry the wizard's start date and the cancelled state
 * beyond the call, so they describe the most recent save and not a particular record.
 */
#include "usaverecordbydestination.h"

#include "Demographic.h"
#include "MainForm.h"
#include "RecordFileSaving.h"
#include "SXCom.h"
#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "sxdatetime.h"
#include "sxexceptions.h"
#include "uSerixServerMessages.h"
#include "ufNewInternetRecord.h"
#include "userixservercallasync.h"
#include "uspirometryrecord.h"

namespace
{
QDateTime TheNewRecordStartDate;
bool TheSaveCancelled = false;

void ReportCannotSave(IProcessUserMessage& processor, const QString& message)
{
    processor.ProcessMessage(TSaveRecordTexts::CannotSaveTitle(),
                             TSaveRecordTexts::UnexpectedError() + message, QString());
}

class TSaveRecordByDestination : public ISaveRecord
{
public:
    // The interface's newRecord flag becomes askStartDate: it makes the wizard ask for a date and
    // rules out saving to a file.
    bool SaveRecord(TSpirometryRecordContainer& record, IProcessUserMessage& processor,
                    bool newRecord) override
    {
        return ServerClient::SaveRecord(record, processor, newRecord);
    }
    TDateTime GetNewRecordStartDate() const override
    {
        // Only the day is kept, so a start at 14:30 gives that day without its time. Until a
        // wizard has been completed the date is invalid and the result is 0.
        const QDate date = TheNewRecordStartDate.date();
        return date.isValid() ? QDateToDateTime(date) : 0;
    }
};
} // namespace

namespace ServerClient
{
QDateTime NewRecordStartDate()
{
    return TheNewRecordStartDate;
}

bool SaveRecordCancelled()
{
    return TheSaveCancelled;
}

bool SaveRecordToServer(TSpirometryRecordContainer& container, IProcessUserMessage& processor,
                        bool askStartDate)
{
    ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
    // This failure doesn't count as a cancellation, so a record that is also in the EPR is still
    // saved there.
    if (!locator) {
        processor.ProcessMessage(TNoServerClient::Title(), TNoServerClient::Text(), QString());
        return false;
    }
    // A record of no server patient yet: the user tells whose it is first.
    if (container.GetRecordReadOnly()->GetDemographic()->GetInternetPatientID() == -1) {
        auto* wizard = TVornForm::GetCachedInstance<TfNewInternetRecord>();
        wizard->SetAskForStartDate(askStartDate);
        bool finished = false;
        RunThenClose(
            [&] {
                // The date is stored only after mrOK. A cancelled wizard leaves the date of the
                // last completed one in place.
                finished = wizard->EditRecord(container) == mrOK;
                if (finished)
                    TheNewRecordStartDate = wizard->GetStartDate();
            },
            [wizard] { wizard->HideAndRelease(); });
        if (!finished) {
            // Tells SaveRecordByDestination to skip the EPR as well, which a plain failure would
            // not do.
            TheSaveCancelled = true;
            return false;
        }
    }
    // The processor outlives the call; the run only borrows it.
    std::shared_ptr<IProcessUserMessage> borrowed(&processor, [](IProcessUserMessage*) {});
    TSerixServerAsyncCall run(borrowed, locator->GetMessage(), locator->GetChannel(),
                              std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(container),
                              std::make_shared<TServiceSerixProxy>());
    run.Execute(MainForm());
    return run.GetSucceeded();
}

bool SaveRecordByDestination(TSpirometryRecordContainer& container, IProcessUserMessage& processor,
                             bool askStartDate)
{
    // Cleared before the early return, so a record that needs no saving doesn't report an earlier
    // cancellation.
    TheSaveCancelled = false;
    if (!container.GetRecordReadOnly()->GetNeedsSaving())
        return false;
    const TDemographicReadOnly* header = container.GetRecordReadOnly()->GetDemographic();
    // Both flags are read before anything is saved, so the branches taken rest on the header as it
    // was on entry.
    const bool onServer = header->GetInInternetDatabase();
    const bool inEPR = header->GetInEPRDatabase();
    bool result = false;
    // Starts true so that a record kept only in the EPR is judged by the EPR save alone.
    bool serverSaved = true;
    if (onServer)
        result = serverSaved = SaveRecordToServer(container, processor, askStartDate);
    // If the server save fails without being cancelled, the EPR save still runs and is told of the
    // failure through serverSaved. Even if it succeeds, the result stays false.
    if (!TheSaveCancelled && inEPR)
        result = SaveRecordInEPR(container, processor, serverSaved) && serverSaved;
    if (!onServer && !inEPR && !askStartDate) {
        const bool saved = SaveRecordFile(container);
        // A file save that returns false counts as cancelled, whatever the cause.
        TheSaveCancelled = !saved;
        result = saved;
        if (saved)
            container.GetEditable()->SetNeedsSaving(false);
    }
    return result;
}

bool SaveRecord(TSpirometryRecordContainer& container, IProcessUserMessage& processor, bool askStartDate)
{
    try {
        const TSpirometryRecordReadOnly* record = container.GetRecordReadOnly();
        bool result = false;
        bool needsSaving = record->GetNeedsSaving();
        record->BeginUpdate();
        try {
            result = SaveRecordByDestination(container, processor, askStartDate);
            // Read before EndUpdate, whose notifications would set the flag again even after a
            // good save.
            needsSaving = record->GetNeedsSaving();
        } catch (...) {
            needsSaving = true;
            // The bracket must be closed on this path too, or the record would stay in its
            // updating state.
            record->EndUpdate();
            throw;
        }
        record->EndUpdate();
        // The bracket's end tells the listeners of the change, which marks the record changed.
        container.GetEditable()->SetNeedsSaving(needsSaving);
        return result;
    } catch (const Exception& e) {
        container.GetEditable()->SetNeedsSaving(true);
        ReportCannotSave(processor, e.Message());
        return false;
    }
}

} // namespace ServerClient

void RegisterSaveRecordByDestination()
{
    Services().Register<ISaveRecord>(std::make_shared<TSaveRecordByDestination>());
}

void UnregisterSaveRecordByDestination()
{
    Services().Unregister<ISaveRecord>();
}
