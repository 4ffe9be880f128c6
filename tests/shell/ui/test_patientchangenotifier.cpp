/*
 * Checks how the patient notifier keeps one current patient in step with the details file, the
 * records server, the open records and the registered windows. Setting a patient reads the
 * personal details from an open record or else from the file, asks the server client for the
 * anonymous ones, and then tells the windows. Edits travel the other way: once the controller
 * listens to its records, a change in one is copied to the notifier and to the patient's other
 * records. A fake server client serves for as long as it is in scope; without one the load fails
 * with a message. The details file name, lock wait and message presenter are program-wide, so the
 * fixture sets and restores them.
 */
#include "fakeserverclient.h"
#include "filecontrollertestsupport.h"

#include "AnonymousPatientDetails.h"
#include "FileController.h"
#include "PatientChangeNotifier.h"
#include "internetpersonaldetails.h"
#include "messageandurl.h"
#include "personaldetailsfile.h"
#include "sxexceptions.h"
#include "uusermessagestoreinmemory.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{
// Logs each call as window name and patient, such as "w1 318", so one list shows who was told,
// what and in which order. Other() has the same signature but is never registered; it serves as a
// callback the notifier does not know.
struct TClient {
    QStringList calls;
    void PatientChanged(QWidget* window, qint32 patientID)
    {
        calls << QStringLiteral("%1 %2").arg(window->objectName()).arg(patientID);
    }
    void Other(QWidget*, qint32) {}
};

// Counts what a record tells its listeners.
struct TCountingListener : ISpirometryRecordListener {
    int count = 0;
    void RecordNotification(TSpirometryRecordContainer*, TRecordChangeCode) override { ++count; }
};

class PatientChangeNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FFile = FDir.filePath("details.spd");
        SetPersonalDetailsFileName(FFile);
        // With no lock wait, a file that cannot be locked fails at once instead of holding up the
        // test; TearDown() sets 10000 again.
        SetPersonalDetailsLockWait(0);
        // Messages are collected as "caption | text" and answered with 1, so no box waits for a
        // user.
        FPreviousWindow = SetMessageAndUrlPresenter(
            [this](const QString& caption, const QString& text, const QString&, bool) {
                shown << caption + " | " + text;
                return 1;
            });
        w1.setObjectName("w1");
        w2.setObjectName("w2");
        // Patient 318's details as the server client would have stored them.
        WritePatient(318, 1001, "Smith");
        WritePatient(400, 1002, "Other");
    }
    void TearDown() override
    {
        // The presenter captures this fixture, so it has to be taken out before the fixture is
        // destroyed.
        SetMessageAndUrlPresenter(FPreviousWindow);
        SetPersonalDetailsFileName(QString());
        SetPersonalDetailsLockWait(10000);
    }

    // A second call for the same patient replaces the entry, which is how tests change the file
    // behind the notifier's back. The patient number also gives the hospital number: 318 becomes
    // "H318".
    void WritePatient(qint32 patientID, qint32 recordID, const QString& familyName)
    {
        TInternetPersonalDetails details;
        details.SetInternetPatientID(patientID);
        details.SetInternetRecordID(recordID);
        details.SetPatientID("H" + QString::number(patientID));
        details.SetFirstName("Ann");
        details.SetFamilyName(familyName);
        TProcessUserMessagesStoreInMemory messages("write");
        ASSERT_TRUE(SavePersonalDetailsEntry(details, FFile, messages, "title", "text"));
    }

    // A negative patientID makes a local record that is not on the server. The controller takes
    // ownership, so the returned pointer is good only while the controller keeps the record. Names
    // always start as Ann Smith, even for patient 400, whose entry in the file says Other.
    TSpirometryRecordContainer* Open(qint32 recordID, qint32 patientID, const QString& workplace,
                                     bool readOnly = false)
    {
        auto record = MakeRecord({.fileName = QStringLiteral("/r/%1.SXF").arg(recordID),
                                  .patientID = "H" + QString::number(patientID),
                                  .fullName = "Ann Smith",
                                  .onServer = patientID >= 0,
                                  .serverRecordID = recordID,
                                  .serverPatientID = patientID});
        record->GetRecord()->GetDemographic()->SetWorkplace(workplace);
        record->GetRecord()->SetReadOnly(readOnly);
        TSpirometryRecordContainer* raw = record.get();
        controller.AddRecord(std::move(record));
        return raw;
    }

    // A registration is the pair of callback and window, so the one client object can be
    // registered once for each window.
    void Register(QWidget& window) { notifier.RegisterClient({&client, &TClient::PatientChanged}, &window); }

    QTemporaryDir FDir;
    QString FFile;
    TMessageAndUrlPresenter FPreviousWindow;
    QStringList shown;
    TFileController controller;
    // Refers to the controller's own notifier, so it has to be declared after the controller.
    TPatientChangeNotifier& notifier = *controller.GetPatientNotifier();
    TClient client;
    QWidget w1, w2;
};

QString FamilyName(const TSpirometryRecordContainer* record)
{
    return record->GetRecordReadOnly()->GetDemographic()->GetFamilyName();
}
} // namespace

TEST_F(PatientChangeNotifierTest, NoPatientIsIgnoredEntirely)
{
    TFakeServerClient server;
    Register(w1);
    notifier.SetPatient(318);
    ASSERT_TRUE(notifier.GetDetailsLoaded());
    client.calls.clear();

    // -1 stands for no patient. It must not clear the current patient, unload the details, tell
    // the windows or ask the server, so the one server call counted below is still that of patient
    // 318.
    notifier.SetPatient(-1);
    EXPECT_EQ(notifier.GetCurrentPatientID(), 318);
    EXPECT_TRUE(notifier.GetDetailsLoaded());
    EXPECT_EQ(client.calls, QStringList());
    EXPECT_EQ(server.calls.size(), 1);

    // An unknown but valid number does become current, though without details. That gives
    // LoadPatient(-1) a state it could wrongly alter.
    notifier.SetPatient(999); // not in the file
    ASSERT_FALSE(notifier.GetDetailsLoaded());
    notifier.LoadPatient(-1);
    EXPECT_FALSE(notifier.GetDetailsLoaded());
    EXPECT_EQ(notifier.GetCurrentPatientID(), 999);
}

TEST_F(PatientChangeNotifierTest, APatientSetWithoutClientsIsLoadedWhenTheFirstRegisters)
{
    TFakeServerClient server;
    server.answer = [&](IProcessUserMessage&) {
        server.anonymous->GetEditable()->SetDatabasePatientID(318);
        return true;
    };
    // With no window registered there is nobody to show the patient to, so the number is just
    // remembered and the load left pending. The empty server.calls proves that the work waits for
    // Register().
    notifier.SetPatient(318);
    EXPECT_TRUE(notifier.GetPending());
    EXPECT_EQ(notifier.GetCurrentPatientID(), 318);
    EXPECT_FALSE(notifier.GetDetailsLoaded());
    EXPECT_EQ(server.calls, QStringList());

    Register(w1);
    EXPECT_EQ(client.calls, QStringList({"w1 318"}));
    EXPECT_FALSE(notifier.GetPending());
    EXPECT_TRUE(notifier.GetDetailsLoaded());
    EXPECT_EQ(server.calls, QStringList({"OpenPatientAnonymousDetailsAndCreatePersonalDetails"}));
    // The server client is handed the notifier's own object, not a copy, so what it fills in is at
    // once what the windows read.
    EXPECT_EQ(server.personal, &notifier.GetPersonalDetails());
    EXPECT_EQ(notifier.GetPersonalDetails().GetFamilyName(), "Smith");
    EXPECT_EQ(notifier.GetAnonymousDetails()->GetDatabasePatientID(), 318);
    EXPECT_EQ(shown, QStringList());

    // A later client is only told the patient.
    client.calls.clear();
    Register(w2);
    EXPECT_EQ(client.calls, QStringList({"w2 318"}));
    EXPECT_EQ(server.calls.size(), 1);
}

TEST_F(PatientChangeNotifierTest, APatientOfAnOpenRecordTakesItsDetailsFromTheRecord)
{
    TFakeServerClient server;
    TSpirometryRecordContainer* record = Open(7, 318, "Bakery");
    // The name is changed before the controller starts listening, so it cannot arrive as a
    // passed-on edit. The file has Smith and record 1001 for this patient; finding FromRecord and
    // 7 shows that the open record comes first.
    record->GetRecord()->GetDemographic()->SetFamilyName("FromRecord");
    controller.ListenToAllRecords();
    Register(w1);
    notifier.SetPatient(318);
    EXPECT_EQ(notifier.GetPersonalDetails().GetFamilyName(), "FromRecord");
    EXPECT_EQ(notifier.GetPersonalDetails().GetInternetRecordID(), 7);
    EXPECT_TRUE(notifier.GetDetailsLoaded());
}

TEST_F(PatientChangeNotifierTest, FailuresLeaveTheDetailsNotLoadedAndTheClientsStillTold)
{
    {
        SCOPED_TRACE("a patient missing from the file");
        TFakeServerClient server;
        // Registered once for all three blocks. The fake server, by contrast, ends with its block,
        // which leaves the second block without a server client.
        Register(w1);
        notifier.SetPatient(999);
        EXPECT_EQ(shown, QStringList({"Could not load details | Could not find this patient in the patient "
                                      "details file."}));
        EXPECT_FALSE(notifier.GetDetailsLoaded());
        EXPECT_EQ(server.calls, QStringList());
        EXPECT_EQ(client.calls.last(), "w1 999");
    }
    shown.clear();
    {
        SCOPED_TRACE("a build without the server client");
        notifier.SetPatient(318);
        EXPECT_EQ(shown, QStringList({"Records server | This build of Serix has no records-server client."}));
        // Both halves are needed for the details to count as loaded. The personal half has arrived
        // from the file, as Smith shows, but the anonymous half has not.
        EXPECT_FALSE(notifier.GetDetailsLoaded());
        EXPECT_EQ(notifier.GetPersonalDetails().GetFamilyName(), "Smith");
        EXPECT_EQ(client.calls.last(), "w1 318");
    }
    shown.clear();
    {
        SCOPED_TRACE("the server refuses");
        TFakeServerClient server;
        server.answer = [](IProcessUserMessage& processor) {
            processor.ProcessMessage("Could not open", "refused", QString());
            return false;
        };
        // 318 is already the current patient from the block before. Setting it again while its
        // details are not loaded must try the load once more.
        notifier.SetPatient(318);
        EXPECT_EQ(shown, QStringList({"Could not open | refused"}));
        EXPECT_FALSE(notifier.GetDetailsLoaded());
    }
}

TEST_F(PatientChangeNotifierTest, AnEditIsCopiedIntoThePatientsOtherWritableServerRecordsOnly)
{
    TFakeServerClient server;
    // Four cases: the record to be edited, one that should follow it, one of the same patient that
    // is read-only, and one of another patient. The differing workplaces show later that only
    // personal details are copied.
    TSpirometryRecordContainer* edited = Open(1, 318, "Bakery");
    TSpirometryRecordContainer* sibling = Open(2, 318, "Mill");
    TSpirometryRecordContainer* readOnly = Open(3, 318, "Quarry", true);
    TSpirometryRecordContainer* other = Open(4, 400, "Farm");
    controller.ListenToAllRecords();
    Register(w1);
    notifier.SetPatient(318);
    client.calls.clear();

    TCountingListener onEdited, onOther;
    edited->GetRecordReadOnly()->AddListener(&onEdited);
    other->GetRecordReadOnly()->AddListener(&onOther);
    // Zeroed after adding the listeners, so a notification caused by the adding itself would not
    // be counted.
    onEdited.count = onOther.count = 0;
    edited->GetRecord()->GetDemographic()->SetFamilyName("Jones");
    other->GetRecord()->GetDemographic()->SetFamilyName("Jones");
    // The edited record heard its own edit only, as the record of another patient did.
    EXPECT_EQ(onEdited.count, onOther.count);
    // The listeners are local to this test while the records live on in the controller, so they
    // must be removed before they go out of scope.
    edited->GetRecordReadOnly()->RemoveListener(&onEdited);
    other->GetRecordReadOnly()->RemoveListener(&onOther);

    EXPECT_EQ(FamilyName(sibling), "Jones");
    EXPECT_EQ(FamilyName(readOnly), "Smith");
    EXPECT_EQ(notifier.GetPersonalDetails().GetFamilyName(), "Jones");
    // The record part stays each record's own.
    const TDemographicReadOnly* header = sibling->GetRecordReadOnly()->GetDemographic();
    EXPECT_EQ(header->GetInternetRecordID(), 2);
    EXPECT_EQ(header->GetWorkplace(), "Mill");
    EXPECT_TRUE(notifier.GetPropagationOn());
    EXPECT_FALSE(client.calls.isEmpty());
    EXPECT_EQ(client.calls.last(), "w1 318");
}

TEST_F(PatientChangeNotifierTest, WithNoCurrentPatientAnEditOfALocalRecordChangesNothing)
{
    // The record's patient is -1, the same number the notifier uses when it has none. Comparing
    // the two numbers alone would take this edit for one of the current patient.
    TSpirometryRecordContainer* local = Open(-1, -1, "Bakery");
    controller.ListenToAllRecords();
    Register(w1);
    client.calls.clear();
    local->GetRecord()->GetDemographic()->SetFamilyName("Jones");
    EXPECT_EQ(notifier.GetPersonalDetails().GetFamilyName(), QString());
    EXPECT_EQ(client.calls, QStringList());
}

TEST_F(PatientChangeNotifierTest, ChangedDetailsByKind)
{
    TFakeServerClient server;
    TSpirometryRecordContainer* record = Open(1, 318, "Bakery");
    controller.ListenToAllRecords();
    Register(w1);
    notifier.SetPatient(318);
    ASSERT_TRUE(notifier.GetDetailsLoaded());
    // Cleared once here and not again, so the single call expected after pdcServer also proves
    // that the three changes before it did not contact the server.
    server.calls.clear();

    // The patient-details file changed: re-read and copied into the records.
    WritePatient(318, 1001, "Brown");
    notifier.DetailsChanged(pdcFile, nullptr, nullptr);
    EXPECT_TRUE(notifier.GetDetailsLoaded());
    EXPECT_EQ(notifier.GetPersonalDetails().GetFamilyName(), "Brown");
    EXPECT_EQ(FamilyName(record), "Brown");

    // The anonymous details: copied, not written into records.
    TAnonymousPatientDetailsContainer anonymous;
    anonymous.GetEditable()->SetDatabasePatientID(77);
    TInternetPersonalDetails personal;
    // Starting from the current details keeps the patient's numbers, so only the family name
    // differs.
    personal.Assign(notifier.GetPersonalDetails());
    personal.SetFamilyName("White");
    notifier.DetailsChanged(pdcAnonymous, &personal, anonymous.GetReadOnly());
    EXPECT_EQ(notifier.GetAnonymousDetails()->GetDatabasePatientID(), 77);
    // The record still says Brown although White was passed in: this kind of change never reaches
    // the records. The same objects sent as pdcBoth do reach them.
    EXPECT_EQ(FamilyName(record), "Brown");

    // Both: copied, and the personal ones into the records.
    notifier.DetailsChanged(pdcBoth, &personal, anonymous.GetReadOnly());
    EXPECT_EQ(notifier.GetPersonalDetails().GetFamilyName(), "White");
    EXPECT_EQ(FamilyName(record), "White");

    // The server's copy: fetched again; a failure leaves the details not loaded.
    server.answer = [](IProcessUserMessage&) { return false; };
    client.calls.clear();
    notifier.DetailsChanged(pdcServer, nullptr, nullptr);
    EXPECT_EQ(server.calls, QStringList({"OpenPatientAnonymousDetailsAndCreatePersonalDetails"}));
    EXPECT_FALSE(notifier.GetDetailsLoaded());
    EXPECT_EQ(client.calls, QStringList({"w1 318"}));

    // The file again, with the details not loaded: nothing read.
    WritePatient(318, 1001, "Green");
    notifier.DetailsChanged(pdcFile, nullptr, nullptr);
    EXPECT_FALSE(notifier.GetDetailsLoaded());
    // White and not Green, because a change of the file is ignored until the details have been
    // loaded again.
    EXPECT_EQ(notifier.GetPersonalDetails().GetFamilyName(), "White");
}

TEST_F(PatientChangeNotifierTest, UnregisteringOneOfTwoWindowsWithTheSameCallback)
{
    Register(w1);
    Register(w2);
    notifier.UnregisterClient({&client, &TClient::PatientChanged}, &w1);
    client.calls.clear();
    notifier.NotifyClients();
    // With no patient set the windows are still told, and the number they get is -1.
    EXPECT_EQ(client.calls, QStringList({"w2 -1"}));

    const QString error = "TPatientChangeNotifier.UnregisterClient: This client is not in the list";
    // Each pair is wrong in one half: the first has a known callback with a window already
    // removed, the second a registered window with a callback it was not registered with. Both
    // must raise the error and leave the remaining registration in place.
    for (const auto& [callback, window] :
         {std::pair{TPatientChangedEvent(&client, &TClient::PatientChanged), &w1},
          std::pair{TPatientChangedEvent(&client, &TClient::Other), &w2}}) {
        try {
            notifier.UnregisterClient(callback, window);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), error);
        }
    }
    EXPECT_EQ(notifier.GetClientCount(), 1);
    notifier.UnregisterClient({&client, &TClient::PatientChanged}, &w2);
    EXPECT_EQ(notifier.GetClientCount(), 0);
}
