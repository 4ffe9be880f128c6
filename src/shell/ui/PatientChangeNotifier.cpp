/*
 * Holds one current patient by its server id, loads the personal and anonymous details, and calls
 * the registered windows with the id when something changes. SetPatient loads at once if a window
 * is registered; otherwise it only notes the id, and the next RegisterClient does the load.
 * Changes come in through DetailsChanged, directly or from RecordChanged when an open record of
 * the patient is altered. Personal details are copied into the patient's other records before the
 * windows are called, with FPropagationOn off so that the copying does not start another round.
 */
#include "PatientChangeNotifier.h"

#include "AnonymousPatientDetails.h"
#include "Demographic.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "services/ServerClientServices.h"
#include "sxexceptions.h"

#include <QApplication>

#include <algorithm>

namespace
{
// Weak, so this variable does not keep the notifier alive: when the last holder lets go, lock()
// gives null and the next Create makes a new one.
std::weak_ptr<TPatientChangeNotifier> TheNotifier;
} // namespace

std::shared_ptr<TPatientChangeNotifier> TPatientChangeNotifier::Create(TFileController* fileController)
{
    // While an instance lives, the argument matters only if the instance has no file controller;
    // one it already listens to is not replaced.
    if (std::shared_ptr<TPatientChangeNotifier> existing = TheNotifier.lock()) {
        // Held past the file controller it listened to: it listens to the new one.
        if (!existing->FFileController && fileController) {
            existing->FFileController = fileController;
            fileController->AddListener(existing.get());
        }
        return existing;
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<TPatientChangeNotifier> notifier(new TPatientChangeNotifier);
    TheNotifier = notifier;
    notifier->FFileController = fileController;
    if (fileController)
        fileController->AddListener(notifier.get());
    return notifier;
}

std::shared_ptr<TPatientChangeNotifier> TPatientChangeNotifier::Instance()
{
    return TheNotifier.lock();
}

TPatientChangeNotifier::TPatientChangeNotifier()
    : FPersonalDetails(std::make_unique<TInternetPersonalDetails>()),
      FAnonymousDetails(std::make_unique<TAnonymousPatientDetailsContainer>())
{
}

TPatientChangeNotifier::~TPatientChangeNotifier()
{
    // The QPointer is null once the file controller has been destroyed, and then there is no
    // listener list to leave.
    if (FFileController)
        FFileController->RemoveListener(this);
}

TAnonymousPatientDetailsReadOnly* TPatientChangeNotifier::GetAnonymousDetails() const
{
    return FAnonymousDetails->GetReadOnly();
}

bool TPatientChangeNotifier::GetPatientReadOnly() const
{
    return FPersonalDetails->GetReadOnlyPatient();
}

void TPatientChangeNotifier::SetPatient(qint32 patientID, const TInternetPersonalDetails* personal,
                                        const TAnonymousPatientDetailsReadOnly* anonymous)
{
    if (patientID == -1)
        return;
    FCurrentPatientID = patientID;
    FDetailsLoaded = false;
    // With no window to tell, loading is put off: only the id is kept, and RegisterClient calls
    // back here with that id alone, so the details are then looked up afresh.
    FPending = FClients.empty();
    if (FClients.empty())
        return;
    LoadPatient(patientID, personal, anonymous);
    NotifyClients();
}

void TPatientChangeNotifier::LoadPatient(qint32 patientID, const TInternetPersonalDetails* personal,
                                         const TAnonymousPatientDetailsReadOnly* anonymous)
{
    if (patientID == -1)
        return;
    FCurrentPatientID = patientID;
    FDetailsLoaded = true;
    if (personal)
        FPersonalDetails->Assign(*personal);
    if (anonymous)
        FAnonymousDetails->GetEditable()->AssignWithNotify(*anonymous);
    // Personal details are sought in order: the caller's, an open record of the patient, then the
    // local file. Only Missing stops the load here; after an unreadable file the server is still
    // asked.
    if (!personal) {
        const TSpirometryRecordListReadOnly* records =
            FFileController ? FFileController->GetAllRecords() : nullptr;
        const int index = records ? records->IndexOfInternetPatientID(patientID, 0) : -1;
        if (index >= 0)
            FPersonalDetails->AssignFromRecord(*records->GetRecord(index));
        else
            FDetailsLoaded = ReadPatientFromFile(patientID, true) != TFileRead::Missing;
    }
    // Reached with the patient known but no anonymous details given, so the final loaded state is
    // the outcome of the server call.
    if (FDetailsLoaded && !anonymous)
        FDetailsLoaded = FetchFromServer();
}

// Leaves FPersonalDetails untouched unless the patient is found. Unreadable means that no list
// could be loaded, Missing that the list lacks this patient; callers treat the two differently.
TPatientChangeNotifier::TFileRead TPatientChangeNotifier::ReadPatientFromFile(qint32 patientID,
                                                                              bool reportMissing)
{
    TProcessMessageInPopup messages;
    PersonalDetailsFileExists(PersonalDetailsFileName(), messages);
    std::unique_ptr<TInternetPersonalDetailsList> patients = LoadPersonalDetailsPatients(messages);
    if (!patients)
        return TFileRead::Unreadable;
    const int index = patients->IndexOfInternetPatientID(patientID);
    if (index >= 0) {
        FPersonalDetails->Assign(*patients->GetItem(index));
        return TFileRead::Found;
    }
    if (reportMissing)
        messages.ProcessMessage(QStringLiteral("Could not load details"),
                                QStringLiteral("Could not find this patient in the patient details file."),
                                QString());
    return TFileRead::Missing;
}

bool TPatientChangeNotifier::FetchFromServer()
{
    TAnonymousPatientDetailsContainer& anonymous = *FAnonymousDetails;
    TInternetPersonalDetails& personal = *FPersonalDetails;
    return RunSerixServerCall(
               std::make_shared<TProcessMessageInPopup>(),
               [&](ISerixServerCalls& calls) {
                   return calls.CallOpenPatientAnonymousDetailsAndCreatePersonalDetails(anonymous, personal);
               },
               QApplication::activeWindow())
        .Succeeded;
}

void TPatientChangeNotifier::DetailsChanged(int kind, const TInternetPersonalDetails* personal,
                                            const TAnonymousPatientDetailsReadOnly* anonymous)
{
    // Off while CopyDetailsToRecords runs: a change reported by a record being written would
    // otherwise start copying again.
    if (!FPropagationOn)
        return;
    switch (kind) {
    case pdcPersonal:
        if (personal)
            FPersonalDetails->Assign(*personal);
        break;
    case pdcAnonymous:
        if (anonymous)
            FAnonymousDetails->GetEditable()->AssignWithNotify(*anonymous);
        break;
    case pdcFile:
        // Details already loaded are read again without a message for a missing patient, and stay
        // loaded only if the patient is found. Otherwise the file is merely checked.
        if (FDetailsLoaded) {
            FDetailsLoaded = ReadPatientFromFile(FCurrentPatientID, false) == TFileRead::Found;
        } else {
            TProcessMessageInPopup messages;
            PersonalDetailsFileExists(PersonalDetailsFileName(), messages);
        }
        break;
    case pdcServer:
        FDetailsLoaded = FetchFromServer();
        break;
    case pdcBoth:
        if (personal)
            FPersonalDetails->Assign(*personal);
        if (anonymous)
            FAnonymousDetails->GetEditable()->AssignWithNotify(*anonymous);
        break;
    default:
        break;
    }
    // Anonymous details and a server refresh are not copied into the open records; the windows are
    // still told.
    if (kind == pdcPersonal || kind == pdcFile || kind == pdcBoth)
        CopyDetailsToRecords();
    // The source record counts for one change only; left set, it would be passed over in the next
    // copy too.
    FSourceRecordID = -1;
    NotifyClients();
}

void TPatientChangeNotifier::CopyDetailsToRecords()
{
    FPropagationOn = false;
    // The early return below leaves only the first routine, so the second still turns propagation
    // back on.
    RunThenClose(
        [this] {
            const qint32 patientID = FPersonalDetails->GetInternetPatientID();
            const TSpirometryRecordListReadOnly* records =
                FFileController ? FFileController->GetAllRecords() : nullptr;
            if (patientID < 0 || !records)
                return;
            for (int i = 0; i < records->GetCount(); ++i) {
                TSpirometryRecordReadOnly* record = records->GetRecord(i);
                const TDemographicReadOnly* header = record->GetDemographic();
                // Takes the patient's writable server records except the one the change came from.
                // If record 11 of patient 7 changes while 10, 11 and 12 are open, FSourceRecordID
                // is 11 and only 10 and 12 are written.
                if (header->GetInternetPatientID() != patientID || !header->GetInInternetDatabase() ||
                    record->GetIsReadOnly() || header->GetInternetRecordID() == FSourceRecordID)
                    continue;
                // The patient's details only: the record part (server record id, workplace) is each
                // record's own.
                FPersonalDetails->ApplyPatientPart(*record->GetContainer()->GetRecord());
            }
        },
        [this] { FPropagationOn = true; });
}

void TPatientChangeNotifier::RecordChanged(TSpirometryRecordContainer* record, TRecordChangeCode code)
{
    // With no current patient every local record (id -1) would match.
    if (FCurrentPatientID < 0 || !FPropagationOn || !record)
        return;
    const TDemographicReadOnly* header = record->GetRecordReadOnly()->GetDemographic();
    if (header->GetInternetPatientID() != FCurrentPatientID)
        return;
    TInternetPersonalDetails details;
    details.AssignFromRecord(*record->GetRecordReadOnly());
    // Must be set before DetailsChanged, whose copying step reads it to leave this record alone.
    FSourceRecordID = header->GetInternetRecordID();
    DetailsChanged(pdcPersonal, &details, nullptr);
}

void TPatientChangeNotifier::RegisterClient(const TPatientChangedEvent& callback, QWidget* window)
{
    // Added before SetPatient is called, which would otherwise find no clients and put the load
    // off again. In the pending case the new window is told by NotifyClients, else directly, with
    // -1 if no patient was ever set.
    FClients.push_back(std::make_unique<TPatientNotificationObject>(callback, window));
    if (FPending)
        SetPatient(FCurrentPatientID);
    else
        callback(window, FCurrentPatientID);
}

void TPatientChangeNotifier::UnregisterClient(const TPatientChangedEvent& callback, QWidget* window)
{
    // Both window and callback must match, and one entry goes per call, so a pair registered twice
    // has to be unregistered twice.
    auto it = std::find_if(FClients.begin(), FClients.end(), [&](const auto& client) {
        return client->GetWindow() == window && client->GetCallback().SameAs(callback);
    });
    if (it == FClients.end())
        throw Exception(ClassName() + QStringLiteral(".UnregisterClient: This client is not in the list"));
    FClients.erase(it);
}

void TPatientChangeNotifier::NotifyClients()
{
    // A client may unregister (itself or another) while being called.
    std::vector<const TPatientNotificationObject*> clients;
    for (const auto& client : FClients)
        clients.push_back(client.get());
    for (const TPatientNotificationObject* client : clients) {
        // The copied pointers may outlive their objects, so each is looked up by address before
        // use. With A, B and C registered, if A's callback unregisters B, B is skipped and C is
        // still called. A window added meanwhile is not in this copy.
        const bool stillThere = std::any_of(FClients.begin(), FClients.end(),
                                            [client](const auto& c) { return c.get() == client; });
        if (stillThere)
            client->GetCallback()(client->GetWindow(), FCurrentPatientID);
    }
}
