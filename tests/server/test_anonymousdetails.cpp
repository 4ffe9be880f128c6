// Personal-details backups, anonymous details and audit data: the calls against the real records server,
// and against a canned peer for replies the real one never gives.
#include "cannedhttppeer.h"
#include "fixturerecords.h"
#include "loggedonclient.h"
#include "recordinglocator.h"
#include "servercallmessages.h"

#include "AnonymousPatientDetails.h"
#include "ServiceRegistry.h"
#include "internetpersonaldetails.h"
#include "serixsecrets.h"
#include "sxmessagebox.h"
#include "xmldocument.h"

#include <QFile>

namespace
{
// Passes every request on and keeps it.
class TRecordingChannel : public ISerixServerChannel
{
public:
    // The inner channel is held by reference, not owned, so it has to outlive this object. The
    // tests wrap the fixture's FChannel, which does.
    explicit TRecordingChannel(ISerixServerChannel& inner) : FInner(inner) {}
    QString GetTargetUrl() const override { return FInner.GetTargetUrl(); }
    void Dispatch(const QByteArray& request, const QByteArray& contentType, TDone done, TProgress progress,
                  TProgress uploadProgress) override
    {
        // Kept before it is handed on, so a request is there to look at even when the inner
        // channel fails it.
        Requests.push_back(request);
        FInner.Dispatch(request, contentType, std::move(done), std::move(progress),
                        std::move(uploadProgress));
    }
    TSerixServerChannelReply Send(const QByteArray& request, const QByteArray& contentType) override
    {
        Requests.push_back(request);
        return FInner.Send(request, contentType);
    }
    bool IsBusy() const override { return FInner.IsBusy(); }
    void Abort() override { FInner.Abort(); }
    // The in-parameters of the last request.
    TSerixValues LastIns() const { return DecodeSerixRequest(Requests.back()).Values; }

    // Grows with every request sent through this object, oldest first. LastIns reads the last one
    // and needs at least one to be there, since back() of an empty vector is undefined.
    std::vector<QByteArray> Requests;

private:
    ISerixServerChannel& FInner;
};

class TKeepBackups : public TCallListPersonalDetailsBackups
{
public:
    bool AfterSuccess(IProcessUserMessage& processor) override
    {
        Kept.Assign(*GetBackups());
        return TCallListPersonalDetailsBackups::AfterSuccess(processor);
    }
    tserixpersonaldetailsfilebackups Kept;
};

class TKeepRestored : public TCallRestorePersonalDetails
{
public:
    using TCallRestorePersonalDetails::TCallRestorePersonalDetails;
    bool AfterSuccess(IProcessUserMessage& processor) override
    {
        // The base class goes first, because the document is taken only when it accepts the reply.
        // It must be taken here: after the run GetDocument() is null, as the restore test checks.
        const bool restored = TCallRestorePersonalDetails::AfterSuccess(processor);
        if (restored)
            Kept = GetDocument()->WriteToBytes(TXmlLayout::Readable);
        return restored;
    }
    QByteArray Kept;
};

// Throws at the first change it hears of.
struct TThrowOnce {
    // The first change sees 1 and throws, leaving 0; the second sees 0 and passes. One throw is
    // enough to break off the save, and the later change that puts the workplace back must get
    // through.
    int Left = 1;
    void Changed(TListChange)
    {
        if (Left-- > 0)
            throw Exception(QStringLiteral("no room for the details"));
    }
};

class AnonymousDetails : public TLoggedOnClient
{
protected:
    // A patient of the patient-details file, as a reader of the file finds it; one record entry of the
    // patient holds a workplace.
    std::unique_ptr<TInternetPersonalDetails> FilePatient(qint32 patientID)
    {
        // The result is null when the file does not load or lacks the patient. The load is checked
        // with EXPECT because ASSERT needs a function that returns nothing; the callers assert on
        // the result instead.
        TProcessUserMessagesStoreInMemory messages(QStringLiteral("t"));
        std::unique_ptr<TInternetPersonalDetailsList> patients = LoadPersonalDetailsPatients(messages);
        EXPECT_TRUE(patients);
        const int index = patients ? patients->IndexOfInternetPatientID(patientID) : -1;
        if (index < 0)
            return nullptr;
        auto details = std::make_unique<TInternetPersonalDetails>();
        // The list goes at the return, so the entry is copied into an object that the caller owns.
        details->Assign(*patients->GetItem(index));
        return details;
    }
    // Ties a workplace to a patient through a record entry. A failed ASSERT in here leaves this
    // helper alone, and the calling test goes on.
    void AddFileRecord(qint32 patientID, qint32 recordID, const QString& workplace)
    {
        TInternetPersonalDetails entry;
        entry.SetInternetPatientID(patientID);
        entry.SetInternetRecordID(recordID);
        entry.SetFamilyName(QStringLiteral("Smith"));
        entry.SetWorkplace(workplace);
        TProcessUserMessagesStoreInMemory messages(QStringLiteral("t"));
        ASSERT_TRUE(SavePersonalDetailsEntry(entry, FDetails, messages, QString(), QString()));
    }
    static void Fill(TAnonymousPatientDetails& details)
    {
        details.SetSmoking(stExSmoker);
        details.SetWorkplace(QStringLiteral("Caf\u00e9 Ltd"));
        details.SetOccupationHistory(vsByVisit2);
        details.GetRecordWorkplaces()->Add(QStringLiteral("Bakery A"));
    }
    // A getPatientData reply of the canned peer holding the text.
    static QByteArray PatientDataReply(const QByteArray& document)
    {
        // Out values are told apart by position: the result, the document, then an empty
        // tserixsays. The audit reply further down has the last two the other way round.
        return EncodeSerixReply(
            SerixOperation("serviceserix", "getPatientData"),
            {TSerixValue::Boolean(true), TSerixValue::Binary(document), TSerixValue::Object(tserixsays())});
    }
};
} // namespace

// Works in order on one server: two backups of good documents, a restore, three refusals that
// share a message, then a second account. Later steps rely on the number and the ids of the
// backups made before.
TEST_F(AnonymousDetails, BackupListAndRestoreWithTheRightAndAWrongPassPhrase)
{
    auto list = std::make_shared<TKeepBackups>();
    ASSERT_TRUE(Run(list));
    EXPECT_EQ(list->Kept.Count(), 0);
    EXPECT_TRUE(FStore->GetMessages().empty());

    // An empty document still goes enciphered: salt, vector and the ciphertext of its text.
    const std::unique_ptr<TXmlDocument> empty = NewPersonalDetailsDocument();
    const QByteArray emptyText = empty->WriteToBytes(TXmlLayout::Readable);
    TRecordingChannel recording(FChannel);
    ASSERT_TRUE(Run(std::make_shared<TCallBackupPersonalDetails>(QStringLiteral("empty"),
                                                                 QStringLiteral("Weekly1x"), *empty),
                    recording));
    const std::optional<QByteArray> sent = recording.LastIns().at(1).AsBinary();
    ASSERT_TRUE(sent);
    // Salt and vector take 24 bytes together and the cipher adds no padding: a text of 100 bytes
    // would go as 124.
    EXPECT_EQ(sent->size(), 24 + emptyText.size());
    EXPECT_EQ(Decipher(*sent, QStringLiteral("Weekly1x")), emptyText);
    EXPECT_EQ(Stored(QStringLiteral("SELECT id, content FROM backups")).begin()->second, *sent);

    TXmlDocument details;
    // Starting from the text of a new document gives this one the version that a restore asks for.
    details.LoadFromBytes(emptyText);
    TInternetPersonalDetails patient;
    patient.SetInternetPatientID(57);
    patient.SetFamilyName(QStringLiteral("Smith"));
    patient.SaveToDocument(details.GetRoot());
    const QByteArray detailsText = details.WriteToBytes(TXmlLayout::Readable);
    // The description as ANSI text.
    ASSERT_TRUE(Run(std::make_shared<TCallBackupPersonalDetails>(QStringLiteral("weekly \u0141"),
                                                                 QStringLiteral("Weekly1x"), details)));
    ASSERT_TRUE(Run(list));
    ASSERT_EQ(list->Kept.Count(), 2);
    // The newest backup comes first. The letter U+0141 has no code in the ANSI text, so it arrives
    // as "?".
    EXPECT_EQ(list->Kept.GetItems(0).backupdescription, "weekly ?");
    EXPECT_EQ(list->Kept.GetItems(1).backupdescription, "empty");
    const qint32 backupID = list->Kept.GetItems(0).backupid;

    auto restore = std::make_shared<TKeepRestored>(backupID, QStringLiteral("Weekly1x"));
    ASSERT_TRUE(Run(restore));
    EXPECT_EQ(restore->Kept, detailsText);
    EXPECT_EQ(restore->GetDocument(), nullptr);

    // A document without a version deciphers with the right pass phrase and still is no backup of the file.
    TXmlDocument versionless(QStringLiteral("personaldetails"));
    ASSERT_TRUE(Run(std::make_shared<TCallBackupPersonalDetails>(QStringLiteral("odd"),
                                                                 QStringLiteral("Weekly1x"), versionless)));
    // Relies on the server counting ids up by one and on no other backup being made since; an
    // extra one in between would shift it.
    const qint32 versionlessID = backupID + 1;
    // A pass phrase that differs in case, an empty one, and the right one for a document without a
    // version. All three end in the same message, which does not tell them apart.
    for (const auto& [id, passPhrase] :
         {std::pair{backupID, QStringLiteral("weekly1x")}, std::pair{backupID, QString()},
          std::pair{versionlessID, QStringLiteral("Weekly1x")}}) {
        // A new call for each case, so that Kept starts empty and has to stay so on a refusal. The
        // comparison of the messages counts on FStore showing the latest run alone.
        auto refused = std::make_shared<TKeepRestored>(id, passPhrase);
        EXPECT_FALSE(Run(refused));
        EXPECT_EQ(Triples(*FStore), (std::vector<TTriple>{{"Could not retrieve the backup",
                                                           "Could not decrypt the file with this passphrase.",
                                                           HelpPageLink(4465)}}));
        EXPECT_TRUE(refused->Kept.isEmpty());
    }

    // Another account of the centre has its own backups only.
    ASSERT_EQ(FServer.AddUser(QStringLiteral("other@centre-a.example"), QStringLiteral("Other 2"),
                              QStringLiteral("Centre A")),
              0);
    // From here on the session is the other account's, so nothing that needs the first account may
    // follow in this test.
    ASSERT_TRUE(Run(
        std::make_shared<TCallLogin>(QStringLiteral("other@centre-a.example"), QStringLiteral("Other 2"), 2),
        std::make_shared<TServiceAuthenticationProxy>()));
    // Right id and right pass phrase, still refused: the message speaks of a backup that is not
    // there, not of the pass phrase, and has no help link.
    EXPECT_FALSE(Run(std::make_shared<TKeepRestored>(backupID, QStringLiteral("Weekly1x"))));
    EXPECT_EQ(Triples(*FStore), (std::vector<TTriple>{{"Could not retrieve the backup",
                                                       "This backup is not on the Serix Server.", ""}}));
}

// Follows one patient through a save, a reading, a second save and the notifier's way of opening.
// The id the server gives out in the first save ties the later steps together.
TEST_F(AnonymousDetails, ANewPatientGetsItsIdEverywhereAndTheWorkplaceGoesAsItsDigest)
{
    TAnonymousPatientDetailsContainer anonymous;
    Fill(*anonymous.GetEditable());
    TInternetPersonalDetails details;
    details.SetFamilyName(QStringLiteral("Smith"));
    details.SetFirstName(QStringLiteral("Anne"));
    details.SetAuditWorkplace(QStringLiteral("Caf\u00e9 Ltd"));

    TRecordingChannel recording(FChannel);
    auto save = std::make_shared<TCallSavePatientAnonymousDetails>(anonymous, details);
    ASSERT_TRUE(Run(save, recording)) << Triples(*FStore).size();
    const TSerixValues ins = recording.LastIns();
    // With no id yet, -1 asks the server for a new patient.
    EXPECT_EQ(ins.at(0).AsInteger(), -1);
    TXmlDocument sent;
    sent.LoadFromBytes(Decipher(*ins.at(1).AsBinary(), AnonymousDetailsPassPhrase()));
    EXPECT_EQ(sent.GetRoot()->GetName(), "anonymousdetails");
    EXPECT_EQ(sent.GetRoot()->FindNode("version")->GetValue(), "3");
    const TXmlNode* patient = sent.GetRoot()->FindNode("patients")->FindNode("patient");
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->FindNode("workplace")->GetValue(), "6B9188EE643D27ECCA973F9DF9F3FCDE");
    EXPECT_EQ(patient->FindNode("recordworkplaces")->FindNode("workplace")->FindNode("name")->GetValue(),
              "Bakery A");
    EXPECT_EQ(patient->FindNode("smoking")->GetValue(), SmokingTypeToString(stExSmoker));

    const qint32 id = save->GetReturnedPatientID();
    EXPECT_GT(id, 0);
    // The new id is written back into both of the caller's objects, neither of which had one
    // before.
    EXPECT_EQ(details.GetInternetPatientID(), id);
    EXPECT_EQ(anonymous.GetReadOnly()->GetDatabasePatientID(), id);
    // The digest is for the document that is sent; once the save is over the caller has the
    // readable name again.
    EXPECT_EQ(anonymous.GetReadOnly()->GetWorkplace(), QStringLiteral("Caf\u00e9 Ltd"));
    const std::unique_ptr<TInternetPersonalDetails> stored = FilePatient(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetFamilyName(), "Smith");

    // Read back: the file's record workplaces of the patient, then the document's; the workplace is the
    // one the server keeps.
    AddFileRecord(id, 700, QStringLiteral("Mill B"));
    // An entry of another patient in the same list that is given to the call; its workplace must
    // not turn up in the joined text.
    AddFileRecord(id + 1, 701, QStringLiteral("Elsewhere"));
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("t"));
    const std::unique_ptr<TInternetPersonalDetailsList> records = LoadPersonalDetailsRecords(messages);
    ASSERT_TRUE(records);
    TAnonymousPatientDetailsContainer opened;
    // A leftover value to be cleared: Fill sets no atopy, so after the opening it has to be
    // T4SNotSure.
    opened.GetEditable()->SetAtopy(T4SYes);
    ASSERT_TRUE(Run(std::make_shared<TCallOpenPatientAnonymousDetails>(opened, *records, *stored)));
    const TAnonymousPatientDetailsReadOnly* read = opened.GetReadOnly();
    EXPECT_EQ(read->GetSmoking(), stExSmoker);
    EXPECT_EQ(read->GetAtopy(), T4SNotSure);
    EXPECT_EQ(read->GetOccupationHistory(), vsByVisit2);
    // A digest cannot be turned back into the name, so the reader gets the digest itself.
    EXPECT_EQ(read->GetWorkplace(), "6B9188EE643D27ECCA973F9DF9F3FCDE");
    EXPECT_EQ(read->GetRecordWorkplaces()->GetJoinedText(), "Mill B, Bakery A");
    EXPECT_EQ(read->GetDatabasePatientID(), id);

    // Saved again, the patient goes by its id.
    TAnonymousPatientDetailsContainer again;
    Fill(*again.GetEditable());
    again.GetEditable()->SetDatabasePatientID(id);
    auto replace = std::make_shared<TCallSavePatientAnonymousDetails>(again, *stored);
    ASSERT_TRUE(Run(replace, recording));
    // The id in place of -1 makes the server replace the details of this patient, and the same id
    // comes back.
    EXPECT_EQ(recording.LastIns().at(0).AsInteger(), id);
    EXPECT_EQ(replace->GetReturnedPatientID(), id);

    // The notifier's call reads the file itself, once the reply is there.
    TAnonymousPatientDetailsContainer notified;
    ASSERT_TRUE(
        Run(std::make_shared<TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails>(notified, *stored)));
    EXPECT_EQ(notified.GetReadOnly()->GetRecordWorkplaces()->GetJoinedText(), "Mill B, Bakery A");
    QFile file(FDetails);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The root element is not closed, so the file no longer parses, and the first message in the
    // store is the one about the file. This comes last because the patient-details file is of no
    // use afterwards.
    file.write("<personaldetails><version>2</version>");
    file.close();
    EXPECT_FALSE(
        Run(std::make_shared<TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails>(notified, *stored)));
    ASSERT_FALSE(FStore->GetMessages().empty());
    EXPECT_EQ(FStore->GetMessages()[0]->GetTitle(), "Could not open the patient details");
}

// Uploading a record makes the patient on the server but gives it no anonymous details. Opening
// such a patient succeeds without a message and leaves a blank set, filled from the
// patient-details file.
TEST_F(AnonymousDetails, APatientOfARecordWithoutAnyYetOpensAsANewOne)
{
    TSpirometryRecordContainer record;
    MakeDayWorkerRecord(*record.GetRecord());
    record.GetRecord()->GetDemographic()->SetWorkplace(QStringLiteral("Mill B"));
    auto upload = std::make_shared<TCallSaveSpirometryRecord>(record);
    ASSERT_TRUE(Run(upload));
    const std::unique_ptr<TInternetPersonalDetails> patient = FilePatient(upload->GetReplacedPatientID());
    ASSERT_TRUE(patient);
    TAnonymousPatientDetailsContainer anonymous;
    anonymous.GetEditable()->SetSmoking(stCurrentSmoker);
    ASSERT_TRUE(
        Run(std::make_shared<TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails>(anonymous, *patient)));
    EXPECT_TRUE(FStore->GetMessages().empty());
    const TAnonymousPatientDetailsReadOnly* read = anonymous.GetReadOnly();
    EXPECT_EQ(read->GetSmoking(), stUnknown);
    EXPECT_EQ(read->GetRecordWorkplaces()->GetJoinedText(), "Mill B");
    EXPECT_EQ(read->GetDatabasePatientID(), upload->GetReplacedPatientID());
}

TEST_F(AnonymousDetails, TheWorkplaceIsItsOwnAgainWhenWritingFails)
{
    TAnonymousPatientDetailsContainer anonymous;
    Fill(*anonymous.GetEditable());
    TThrowOnce client;
    // Registered after Fill, whose own changes would otherwise set off the single throw.
    anonymous.GetEditable()->RegisterClient(TListChangeEvent(&client, &TThrowOnce::Changed));
    TInternetPersonalDetails details;
    const QString log = FServer.Log();
    EXPECT_FALSE(Run(std::make_shared<TCallSavePatientAnonymousDetails>(anonymous, details)));
    EXPECT_EQ(Triples(*FStore),
              (std::vector<TTriple>{{"Failed to save clinical / audit details",
                                     "Unexpected Error: no room for the details", HelpPageLink(4472)}}));
    EXPECT_EQ(anonymous.GetReadOnly()->GetWorkplace(), QStringLiteral("Caf\u00e9 Ltd"));
    // The log is as it was before the run, so the save broke off with nothing sent.
    EXPECT_EQ(FServer.Log(), log);
    // The client is destroyed before the container, in reverse order of declaration, so the
    // container must not keep an event that points to it.
    anonymous.GetEditable()->UnregisterClient(TListChangeEvent(&client, &TThrowOnce::Changed));
}

TEST_F(AnonymousDetails, DocumentsThisProgramMustNotReadAreRefusedAfterTheReset)
{
    TSerixServerHTTPChannel canned;
    TCannedHttpPeer peer;
    canned.SetTargetUrl(peer.Url());
    AddFileRecord(57, 700, QStringLiteral("Mill B"));
    const std::unique_ptr<TInternetPersonalDetails> verified = FilePatient(57);
    ASSERT_TRUE(verified);
    // Same id as the verified patient, but not read from the file, so it is refused even with a
    // good document.
    TInternetPersonalDetails unverified;
    unverified.SetInternetPatientID(57);
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("t"));
    const std::unique_ptr<TInternetPersonalDetailsList> records = LoadPersonalDetailsRecords(messages);
    ASSERT_TRUE(records);

    // A good patient element, put into every case but "no patient", so that no document has more
    // than one thing wrong with it.
    const QByteArray patient = "<patients><patient><smoking>Never</smoking></patient></patients>";
    const QString title = QStringLiteral("Failed to load clinical / audit details");
    struct TCase {
        const char* name;
        QByteArray document;
        bool verifiedDetails;
        QString text;
    };
    // Version 3 is what this program writes, so 4 is newer and has its own message. A version that
    // is no number, or is missing, counts as a wrong format, just like a missing patient.
    const TCase cases[] = {
        {"a newer version", "<anonymousdetails><version>4</version>" + patient + "</anonymousdetails>", true,
         SerixAnonymousTexts::NewerVersion()},
        {"a version in words", "<anonymousdetails><version>three</version>" + patient + "</anonymousdetails>",
         true, "Invalid XML Format for anonymous patient details."},
        {"no version", "<anonymousdetails>" + patient + "</anonymousdetails>", true,
         "Invalid XML Format for anonymous patient details."},
        {"no patient", "<anonymousdetails><version>3</version></anonymousdetails>", true,
         "Invalid XML Format for anonymous patient details."},
        {"details not verified", "<anonymousdetails><version>3</version>" + patient + "</anonymousdetails>",
         false,
         "The patient details file has been tampered with. Serix will not open the record for security "
         "reasons"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Status 200 and a true result: for the server all went well, so the refusal comes from
        // the client.
        peer.Respond(200, "application/binary", PatientDataReply(c.document));
        TAnonymousPatientDetailsContainer anonymous;
        // Each case starts with values of an earlier patient. Without the reset, "older" would
        // stay in the joined list and the smoking would remain stCurrentSmoker.
        anonymous.GetEditable()->SetSmoking(stCurrentSmoker);
        anonymous.GetEditable()->GetRecordWorkplaces()->Add(QStringLiteral("older"));
        TInternetPersonalDetails& details = c.verifiedDetails ? *verified : unverified;
        details.SetAuditWorkplace(QStringLiteral("Audit place"));
        EXPECT_FALSE(
            Run(std::make_shared<TCallOpenPatientAnonymousDetails>(anonymous, *records, details), canned));
        EXPECT_EQ(Triples(*FStore), (std::vector<TTriple>{{title, c.text, HelpPageLink(4462)}}));
        // Reset, then given what the patient-details file knows, and nothing older.
        const TAnonymousPatientDetailsReadOnly* read = anonymous.GetReadOnly();
        EXPECT_EQ(read->GetSmoking(), stUnknown);
        EXPECT_EQ(read->GetWorkplace(), "Audit place");
        EXPECT_EQ(read->GetRecordWorkplaces()->GetJoinedText(), "Mill B");
        // The patient asked for was 57, yet the id stays -1: after a refusal the container is not
        // tied to a patient on the server.
        EXPECT_EQ(read->GetDatabasePatientID(), -1);
    }
}

// First the canned peer, to see the exact request for empty lists; then the real server, for the
// counting.
TEST_F(AnonymousDetails, AuditDataOfTheGivenIdsAndTwoEmptyListsAsEmptyArrays)
{
    TCannedHttpPeer peer;
    TSerixServerHTTPChannel canned;
    canned.SetTargetUrl(peer.Url());
    peer.Respond(200, "application/binary",
                 EncodeSerixReply(SerixOperation("serviceserix", "getAuditData"),
                                  {TSerixValue::Boolean(true), TSerixValue::Object(tserixsays()),
                                   TSerixValue::Binary(QByteArray("<auditdata/>"))}));
    TXmlDocument document;
    ASSERT_TRUE(
        Run(std::make_shared<TCallGetAuditDetails>(QList<qint32>(), document, QList<qint32>()), canned));
    const TSerixRequest request = DecodeSerixRequest(peer.LastRequestBody());
    ASSERT_EQ(request.Values.size(), 2u);
    for (const TSerixValue& ids : request.Values) {
        // Checked before the cast below, which itself tests nothing: an empty list has to go as an
        // array without items, not as a null object.
        ASSERT_NE(ids.AsObject(), nullptr);
        EXPECT_EQ(static_cast<const integers*>(ids.AsObject())->Count(), 0);
    }
    EXPECT_EQ(document.GetRoot()->GetName(), "auditdata");

    // Against the server: the lists in the caller's order, the figures of the ids of the centre.
    TSpirometryRecordContainer record;
    MakeDayWorkerRecord(*record.GetRecord());
    auto upload = std::make_shared<TCallSaveSpirometryRecord>(record);
    ASSERT_TRUE(Run(upload));
    TRecordingChannel recording(FChannel);
    // Unsorted and with ids that fit no record, 0 and 4711, to show that the list is sent as
    // given, neither ordered nor filtered.
    const QList<qint32> recordIDs{upload->GetReplacedRecordID(), 0, 4711};
    const QList<qint32> patientIDs{upload->GetReplacedPatientID(), -1};
    ASSERT_TRUE(Run(std::make_shared<TCallGetAuditDetails>(recordIDs, document, patientIDs), recording));
    const TSerixValues ins = recording.LastIns();
    // The document stands between the two lists in the constructor but is no in-parameter, so the
    // patients are value 1.
    for (int i = 0; i < 2; ++i) {
        const auto* sent = static_cast<const integers*>(ins.at(size_t(i)).AsObject());
        const QList<qint32>& expected = i == 0 ? recordIDs : patientIDs;
        ASSERT_EQ(sent->Count(), expected.size());
        for (int j = 0; j < sent->Count(); ++j)
            EXPECT_EQ(sent->GetItems(j), expected[j]);
    }
    const TXmlNode* category = document.GetRoot()->GetNode(0);
    EXPECT_EQ(category->GetAttribute("name"), "Record Details");
    // Three record ids were sent and one of them exists at the centre, so the denominator is 1;
    // likewise for one patient out of two below.
    EXPECT_EQ(category->FindNode("datas")->GetNode(0)->GetAttribute("denominator"), "1");
    EXPECT_EQ(document.GetRoot()->GetNode(1)->FindNode("datas")->GetNode(0)->GetAttribute("denominator"),
              "1");
}

TEST_F(AnonymousDetails, TheShellReachesEveryOneThroughItsSlot)
{
    auto locator = std::make_shared<TRecordingLocator>();
    locator->SetServices(&FChannel, &FMessage, nullptr, nullptr);
    // Named locals keep the four services registered until the test ends; a temporary would be
    // withdrawn at its semicolon.
    const TScopedService<ISerixServerServiceLocator> located(locator);
    const TScopedService<ISerixServerAsyncCalls> runs(std::make_shared<TSerixServerAsyncCalls>());
    const TScopedService<ISerixServerProxies> proxies(std::make_shared<TSerixServerProxies>());
    const TScopedService<ISerixServerCalls> calls(std::make_shared<TSerixServerCalls>());
    // One store for all the runs, apart from FStore, so that the check at the end sees the
    // messages of them all.
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
    auto run = [&](const std::function<ISerixServerProcessMessagePtr(ISerixServerCalls&)>& make) {
        return RunSerixServerCall(store, make, nullptr).Succeeded;
    };

    const std::unique_ptr<TXmlDocument> file = NewPersonalDetailsDocument();
    EXPECT_TRUE(run([&](ISerixServerCalls& c) {
        return c.CallBackupPersonalDetails(QStringLiteral("weekly"), QStringLiteral("Weekly1x"), *file);
    }));
    EXPECT_TRUE(run([](ISerixServerCalls& c) { return c.CallListPersonalDetailsBackups(); }));
    // One backup has been made in this test, so the key of the first row is its id.
    const qint32 backupID = Stored(QStringLiteral("SELECT id, content FROM backups")).begin()->first;
    EXPECT_TRUE(
        run([&](ISerixServerCalls& c) { return c.CallRestorePersonalDetails(backupID, "Weekly1x"); }));

    TAnonymousPatientDetailsContainer anonymous;
    Fill(*anonymous.GetEditable());
    TInternetPersonalDetails details;
    details.SetFamilyName(QStringLiteral("Smith"));
    EXPECT_TRUE(
        run([&](ISerixServerCalls& c) { return c.CallSavePatientAnonymousDetails(anonymous, details); }));
    // The save put the new id into the details. The opening calls want the entry as read from the
    // file, so it is fetched from there by that id.
    const std::unique_ptr<TInternetPersonalDetails> verified = FilePatient(details.GetInternetPatientID());
    ASSERT_TRUE(verified);
    TInternetPersonalDetailsList records;
    EXPECT_TRUE(run([&](ISerixServerCalls& c) {
        return c.CallOpenPatientAnonymousDetails(anonymous, records, *verified);
    }));
    EXPECT_TRUE(run([&](ISerixServerCalls& c) {
        return c.CallOpenPatientAnonymousDetailsAndCreatePersonalDetails(anonymous, *verified);
    }));
    TXmlDocument audit;
    EXPECT_TRUE(run([&](ISerixServerCalls& c) {
        return c.CallGetAuditDetails({}, audit, {details.GetInternetPatientID()});
    }));
    EXPECT_EQ(audit.GetRoot()->GetName(), "auditdata");
    // Only the new patient-details file was announced.
    for (const auto& message : store->GetMessages())
        EXPECT_EQ(message->GetTitle(), "New patient details file created");
}
