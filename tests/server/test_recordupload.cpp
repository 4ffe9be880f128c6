/*
 * Sends spirometry records to a test server, fetches them again and searches for them. A save
 * splits a record in two: the server gets a document without names, the patient-details file on
 * the client gets the details, and opening the record by its id joins both. The tests therefore
 * look at the documents stored on the server and at the client's file, as well as at the messages
 * left in FStore. Where a save fails, a local backup may be written; for some answers a canned
 * peer or a dead address replaces the server.
 */
#include "cannedhttppeer.h"
#include "fixturerecords.h"
#include "loggedonclient.h"
#include "serixserverprocess.h"
#include "servercallmessages.h"

#include "Demographic.h"
#include "SXCom.h"
#include "SerixServerChannels.h"
#include "internetpersonaldetails.h"
#include "localbackups.h"
#include "personaldetailsfile.h"
#include "serixsecrets.h"
#include "uSerixServerMessages.h"
#include "userixservercallasync.h"
#include "uusermessagestoreinmemory.h"
#include "vornencryption.h"
#include "xmldocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class RecordUpload : public TLoggedOnClient
{
protected:
    // Adds to the shared sample what these tests look for: middle names and a height, which must
    // not reach the server, and a workplace with letters outside seven bits. NeedsSaving is set
    // last, so that a save that clears it can be seen.
    static void MakeRecord(TSpirometryRecordContainer& container)
    {
        MakeDayWorkerRecord(*container.GetRecord());
        TDemographic* header = container.GetRecord()->GetDemographic();
        header->SetMiddleNames(QStringLiteral("Jane"));
        header->SetWorkplace(QStringLiteral("Bakery \u0141\u00f3d\u017a"));
        header->SetHeight(165);
        container.GetRecord()->SetNeedsSaving(true);
    }
};
} // namespace

TEST(RecordUploadPayload, WorkplaceDigestIsOverTheSevenBitForm)
{
    // An MD5 in upper-case hex. An empty workplace gives the digest of zero bytes, not an empty
    // text.
    EXPECT_EQ(WorkplaceDigest(QString()), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(WorkplaceDigest(QStringLiteral("hello")), "5D41402ABC4B2A76B9719D911017C592");
    // One "?" per character, also for one outside the basic plane.
    EXPECT_EQ(WorkplaceDigest(QStringLiteral("\u0141\u00f3d\u017a")),
              WorkplaceDigest(QStringLiteral("??d?")));
    EXPECT_EQ(WorkplaceDigest(QString::fromUcs4(U"\U0001F600a")), WorkplaceDigest(QStringLiteral("?a")));
}

TEST_F(RecordUpload, TheServerKeepsAnAnonymousRecordAndTheClientItsDetails)
{
    TSpirometryRecordContainer container;
    MakeRecord(container);
    // Copied before the save, to tell afterwards that the digest sent to the server did not stay
    // in the record.
    const QString workplace = container.GetRecordReadOnly()->GetDemographic()->GetWorkplace();
    // An old backup of another save of the same record id goes once the record is on the server.
    auto call = std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(container);
    ASSERT_TRUE(Run(call)) << (FStore->GetMessages().empty()
                                   ? std::string()
                                   : FStore->GetMessages()[0]->GetText().toStdString());

    const TDemographicReadOnly* header = container.GetRecordReadOnly()->GetDemographic();
    EXPECT_EQ(header->GetWorkplace(), workplace);
    EXPECT_GT(call->GetReplacedRecordID(), 0);
    EXPECT_GT(call->GetReplacedPatientID(), 0);
    // The ids handed out by the server go into the record itself. NeedsSaving has to be clear
    // after that, or the record would ask to be saved again at once.
    EXPECT_EQ(header->GetInternetRecordID(), call->GetReplacedRecordID());
    EXPECT_EQ(header->GetInternetPatientID(), call->GetReplacedPatientID());
    EXPECT_TRUE(header->GetInInternetDatabase());
    EXPECT_FALSE(container.GetRecordReadOnly()->GetNeedsSaving());
    // Its details, as kept in the file, written back (the audit scheme's save does) change nothing.
    {
        TInternetPersonalDetails kept;
        // Setting a field to the value it already has must not count as a change; otherwise a
        // freshly saved record would need saving again.
        kept.AssignFromRecord(*container.GetRecordReadOnly());
        kept.ApplyToRecord(*container.GetEditable());
        EXPECT_FALSE(container.GetRecordReadOnly()->GetNeedsSaving());
    }

    const std::map<qint32, QByteArray> stored = StoredDocuments();
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored.begin()->first, call->GetReplacedRecordID());
    TXmlDocument document;
    document.LoadFromBytes(stored.begin()->second);
    const TXmlNode* record = document.GetRoot()->FindNode(QStringLiteral("serialspirometryrecord"));
    ASSERT_NE(record, nullptr);
    const TXmlNode* demographic = record->FindNode(QStringLiteral("demographic"));
    ASSERT_NE(demographic, nullptr);
    ASSERT_NE(demographic->FindNode("workplace"), nullptr);
    EXPECT_EQ(demographic->FindNode("workplace")->GetValue(), WorkplaceDigest(workplace));
    for (const char* name : {"patientid", "height", "firstname", "familyname", "middlenames", "dob"})
        EXPECT_EQ(demographic->FindNode(QString::fromLatin1(name)), nullptr) << name;
    const QString text = QString::fromUtf8(stored.begin()->second);
    EXPECT_FALSE(text.contains(QStringLiteral("Smith"), Qt::CaseInsensitive));
    // Finds an element closed at once by a slash, or one with nothing but white space between its
    // tags; \2 makes the closing name equal the opening one.
    EXPECT_FALSE(
        QRegularExpression(QStringLiteral("<(\\w+)\\s*/>|<(\\w+)>\\s*</\\2>")).match(text).hasMatch())
        << "an empty element";

    TInternetPersonalDetails back;
    back.SetInternetRecordID(call->GetReplacedRecordID());
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("t"));
    EXPECT_TRUE(LoadPersonalDetailsEntry(back, messages));
    EXPECT_EQ(back.GetWorkplace(), workplace);

    // Saved again with a backup waiting: the backup goes.
    QString message;
    // Puts a backup under the record's id, as an earlier failed save would have left it.
    ASSERT_TRUE(CreateLocalBackup(*container.GetRecordReadOnly(), message));
    container.GetRecord()->SetNeedsSaving(true);
    ASSERT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(container)));
    EXPECT_FALSE(QFile::exists(LocalBackupFileName(header->GetInternetRecordID())));
    // Still one document: the record has an id by now, so the second save replaces the first.
    EXPECT_EQ(StoredDocuments().size(), 1u);
}

TEST_F(RecordUpload, NotesNamingThePatientAreRefusedBeforeAnythingIsSent)
{
    TSpirometryRecordContainer container;
    MakeRecord(container);
    const TDemographicReadOnly* header = container.GetRecordReadOnly()->GetDemographic();
    ASSERT_FALSE(header->GetFamilyName().isEmpty());
    // The name is in upper case here, so the search for it has to ignore case.
    container.GetRecord()->AddComment(QStringLiteral("Dr"), "seen by " + header->GetFamilyName().toUpper(),
                                      false, 0, 0);
    // Compared again after the run: an unchanged log shows that the notes are checked before any
    // request goes out.
    const QString log = FServer.Log();
    EXPECT_FALSE(Run(std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(container)));
    EXPECT_EQ(Triples(*FStore),
              (std::vector<TTriple>{
                  {"Failed to save record", SerixUploadTexts::IdentifiableNotes(), HelpPageLink(4456)}}));
    EXPECT_TRUE(StoredDocuments().empty());
    EXPECT_EQ(FServer.Log(), log);

    // Without names the same comment passes.
    TSpirometryRecordContainer nameless;
    MakeDayWorkerRecord(*nameless.GetRecord());
    TDemographic* edit = nameless.GetRecord()->GetDemographic();
    // With no name and no patient id there is nothing to look for. An empty name must not count as
    // found, although every text contains the empty string.
    edit->SetFullName(QString());
    edit->SetPatientID(QString());
    nameless.GetRecord()->AddComment(QStringLiteral("Dr"), QStringLiteral("seen by SMITH"), false, 0, 0);
    EXPECT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecord>(nameless)));
    EXPECT_EQ(StoredDocuments().size(), 1u);
}

TEST_F(RecordUpload, AFailedSaveOfAServerRecordLeavesABackup)
{
    // Id 12 is not known to the server, which refuses it; for the client a record with such an id
    // is a server record, and so one to back up.
    struct TCase {
        const char* name;
        qint32 recordID;
        bool backupFolderWritable;
        bool backup;
        // False once a backup holds the record; without one the flag stays set, so the changes
        // still count as unsaved.
        bool needsSaving;
    };
    const std::vector<TCase> cases = {
        {"record on the server", 12, true, true, false},
        // The server would take a new record: it fails for want of an answer.
        {"new record, no answer", -1, true, false, true},
        {"backup folder not writable", 12, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The path may be a folder or, after a round that was broken off, a plain file, so both
        // kinds are removed before the folder is made anew.
        QDir(LocalBackupFolder()).removeRecursively();
        QFile::remove(LocalBackupFolder());
        QDir().mkpath(LocalBackupFolder());
        if (!c.backupFolderWritable) {
            // A file where the folder should be: even root cannot write there.
            QDir(LocalBackupFolder()).removeRecursively();
            QFile blocker(LocalBackupFolder());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        TSpirometryRecordContainer container;
        MakeRecord(container);
        container.GetRecord()->GetDemographic()->SetInternetRecordID(c.recordID);
        if (c.recordID > 0)
            container.GetRecord()->GetDemographic()->SetInInternetDatabase(true);
        container.GetRecord()->SetNeedsSaving(true);
        FChannel.SetTargetUrl(c.recordID > 0 ? FServer.BinUrl() : DeadUrl());
        EXPECT_FALSE(Run(std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(container)));
        const auto& messages = FStore->GetMessages();
        ASSERT_GE(messages.size(), 1u);
        EXPECT_EQ(messages[0]->GetTitle(), "Failed to save record");
        // The server's refusal, or the lack of an answer, as the runner reports it.
        EXPECT_EQ(messages[0]->GetText(), c.recordID > 0
                                              ? QStringLiteral("This record is not on the Serix Server.")
                                              : SerixServerCallTexts::NoAnswer());
        if (c.recordID > 0) {
            // Then the backup's text; the details file may announce that it was created.
            ASSERT_GE(messages.size(), 2u);
            EXPECT_EQ(messages[1]->GetTitle(), "Failed to save record");
            EXPECT_EQ(messages[1]->GetLink(), HelpPageLink(4678));
            // Title and link are the same with or without a backup; the beginning of the text
            // tells which it was.
            EXPECT_EQ(messages[1]->GetText().startsWith("A backup of the record has been created"), c.backup);
        } else {
            for (const auto& m : messages)
                EXPECT_NE(m->GetLink(), HelpPageLink(4678));
        }
        // The backup is named after the record id, here 12. A new record has no such id, and no
        // backup is expected for it.
        EXPECT_EQ(QFile::exists(LocalBackupFolder() + "/12.seb"), c.backup);
        EXPECT_EQ(container.GetRecordReadOnly()->GetNeedsSaving(), c.needsSaving);
        // Clears the blocking file away. A folder is not removed by QFile and is dealt with at the
        // start of the next round.
        QFile::remove(LocalBackupFolder());
    }
    EXPECT_TRUE(StoredDocuments().empty());
}

namespace
{
class TReceiver : public ITransferTSerixOpenFiles
{
public:
    std::vector<qint32> RecordIDs;
    // Counts the deliveries apart from the ids, since an empty list adds no id and would look like
    // no delivery at all.
    int Calls = 0;
    void TransferTSerixOpenFiles(const tserixopenfiles& records, IProcessUserMessage&) override
    {
        ++Calls;
        for (int i = 0; i < records.Count(); ++i)
            RecordIDs.push_back(records.GetItems(i).recordid);
    }
};
} // namespace

TEST_F(RecordUpload, DownloadsJoinTheDetailsOnlyWhenTheyAreWhole)
{
    TSpirometryRecordContainer uploaded;
    MakeRecord(uploaded);
    auto save = std::make_shared<TCallSaveSpirometryRecord>(uploaded);
    ASSERT_TRUE(Run(save));
    const qint32 recordID = save->GetReplacedRecordID();
    const QString familyName = uploaded.GetRecordReadOnly()->GetDemographic()->GetFamilyName();

    // By id, with the details of the patient-details file.
    TInternetPersonalDetails details;
    details.SetInternetRecordID(recordID);
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("t"));
    ASSERT_TRUE(LoadPersonalDetailsEntry(details, messages));
    TSpirometryRecordContainer opened;
    ASSERT_TRUE(Run(std::make_shared<TCallOpenSpirometryRecord>(details, opened)));
    const TDemographicReadOnly* header = opened.GetRecordReadOnly()->GetDemographic();
    EXPECT_TRUE(header->GetInInternetDatabase());
    EXPECT_EQ(header->GetInternetRecordID(), recordID);
    EXPECT_EQ(header->GetFamilyName(), familyName);
    // The names were put into the record while it was opened, but that is no change to be saved,
    // so the flag stays clear.
    EXPECT_FALSE(opened.GetRecordReadOnly()->GetNeedsSaving());
    EXPECT_GT(opened.GetRecordReadOnly()->GetTimeline()->GetCount(), 0);

    // Details without their patient part: nothing is loaded and no success is told.
    TInternetPersonalDetails bare;
    // Has the record id but no patient id, unlike the entry loaded from the file above.
    bare.SetInternetRecordID(recordID);
    TSpirometryRecordContainer refused;
    EXPECT_FALSE(Run(std::make_shared<TCallOpenSpirometryRecord>(bare, refused)));
    EXPECT_EQ(
        Triples(*FStore),
        (std::vector<TTriple>{{"Failed to open record",
                               "The patient details file has been tampered with. Serix will not open the "
                               "record for security reasons",
                               HelpPageLink(4461)}}));
    EXPECT_EQ(refused.GetRecordReadOnly()->GetTimeline()->GetCount(), 0);

    // The patient's latest record: read only, without names.
    TSpirometryRecordContainer latest;
    ASSERT_TRUE(
        Run(std::make_shared<TCallOpenPatientsLatestSpirometryRecord>(save->GetReplacedPatientID(), latest)));
    // This way of opening takes a patient id and no details, so there are no names to join, and
    // the record is not for editing.
    EXPECT_TRUE(latest.GetRecordReadOnly()->GetIsReadOnly());
    EXPECT_EQ(latest.GetRecordReadOnly()->GetDemographic()->GetFamilyName(), "");
    EXPECT_GT(latest.GetRecordReadOnly()->GetTimeline()->GetCount(), 0);
}

TEST_F(RecordUpload, SearchesHandTheirListsToTheReceiverEvenEmpty)
{
    TSpirometryRecordContainer uploaded;
    MakeRecord(uploaded);
    auto save = std::make_shared<TCallSaveSpirometryRecord>(uploaded);
    ASSERT_TRUE(Run(save));

    auto mine = std::make_shared<TReceiver>();
    EXPECT_TRUE(Run(std::make_shared<TCallListRecordsByCurrentUser>(mine)));
    EXPECT_EQ(mine->RecordIDs, std::vector<qint32>{save->GetReplacedRecordID()});

    auto none = std::make_shared<TReceiver>();
    EXPECT_TRUE(Run(std::make_shared<TCallListRecordsByPositiveGoldStandard>(none)));
    // A search that finds nothing still calls the receiver, once, with an empty list.
    EXPECT_EQ(none->Calls, 1);
    EXPECT_TRUE(none->RecordIDs.empty());
    EXPECT_TRUE(FStore->GetMessages().empty());

    // The agent as the server gets it.
    auto agent = std::make_shared<TReceiver>();
    EXPECT_TRUE(Run(std::make_shared<TCallListRecordsByAgent>(agent, QStringLiteral("\u0141\u00f3d\u017a"))));
    EXPECT_TRUE(FServer.LogContains(QStringLiteral("searchbyagent")));
    // The server's log shows that the search was called, not with which text, so the same call
    // goes to a canned peer whose last request can be decoded.
    TCannedHttpPeer peer;
    peer.Respond(200, "application/binary",
                 EncodeSerixReply(SerixOperation("serviceserix", "searchbyagent"),
                                  {TSerixValue::Boolean(true), TSerixValue::Object(tserixopenfiles()),
                                   TSerixValue::Object(tserixsays())}));
    FChannel.SetTargetUrl(peer.Url());
    EXPECT_TRUE(Run(std::make_shared<TCallListRecordsByAgent>(agent, QStringLiteral("\u0141\u00f3d\u017a"))));
    const TSerixRequest request = DecodeSerixRequest(peer.LastRequestBody());
    // In the ANSI text the letter U+00F3 survives and the other two become "?". The workplace
    // digest is stricter: in seven bits all three are replaced.
    EXPECT_EQ(request.Values.at(0).AsAnsiString(), QStringLiteral("?\u00f3d?"));
    EXPECT_EQ(agent->Calls, 2);
}
