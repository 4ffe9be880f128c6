/*
 * Exercises the patient details file end to end: entries are saved, loaded, listed and replaced,
 * and the stored XML is altered between steps to see what is accepted. The fixture gives a test
 * its own temporary folder and an in-memory message store, so results are judged by return value,
 * by the message raised and by the bytes on disk. File name, lock wait, secrets and the replace
 * hook are process-wide settings, which the fixture sets or resets around a test. Two levels of
 * hash matter throughout: one over the document, which decides whether the file opens, and one per
 * entry, which decides whether a patient or record counts as verified. The last tests cover the
 * details objects and their lists without a file.
 */
#include "AnonymousPatientDetails.h"
#include "SerixConstants.h"
#include "internetpersonaldetails.h"
#include "messageandurl.h"
#include "personaldetailsfile.h"
#include "serixsecrets.h"
#include "sxdatetime.h"
#include "sxexceptions.h"
#include "sxsafefile.h"
#include "uusermessagestoreinmemory.h"
#include "xmldocument.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

// Checked at compile time: the build stops if either type can be created without arguments from
// ordinary code.
static_assert(!std::is_default_constructible_v<TInternetPersonalDetailsForTesting>);
static_assert(!std::is_default_constructible_v<TTestScriptKey>);

namespace
{
// Shared by the four refusal cases where a hash does not match or is missing from a version 2
// file.
const QString kTampered =
    QStringLiteral("The patient details file you are trying to open has been tampered with. "
                   "Serix will not open the file for security reasons.");

QByteArray ReadBytes(const QString& fileName)
{
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failure here ends
// this helper, not the calling test.
void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An id of -1 stands for "not given". With patient -1 a load finds the patient through the record;
// with record -1 a save writes the patient alone.
std::unique_ptr<TInternetPersonalDetails> Details(qint32 patient, qint32 record)
{
    auto d = std::make_unique<TInternetPersonalDetails>();
    d->SetInternetPatientID(patient);
    d->SetInternetRecordID(record);
    return d;
}

class PersonalDetailsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FFile = FDir.filePath("details.spd");
        // The load functions take no path and read the file named here, while the save functions
        // are given FFile explicitly.
        SetPersonalDetailsFileName(FFile);
        // With no wait, a save that meets a held lock gives up at once instead of stalling the
        // test.
        SetPersonalDetailsLockWait(0);
    }
    // Runs after a failed assertion too, so a test that stops early cannot leave its file name,
    // secrets or throwing hook to the next one.
    void TearDown() override
    {
        SetPersonalDetailsFileName(QString());
        SetPersonalDetailsLockWait(10000);
        SetSerixSecrets(TSerixSecrets{});
        TSafeFileReplace::SetBeforeReplaceHook({});
    }

    // Replaces the store, so counting starts again at 0. A reference taken earlier from Messages()
    // or LastMessage() must not be used after this, since the fixture's hold on the old store is
    // gone.
    std::shared_ptr<TProcessUserMessagesStoreInMemory> NewStore()
    {
        FStore = std::make_shared<TProcessUserMessagesStoreInMemory>("test");
        return FStore;
    }
    // Makes the store on first use, so a test that has no need to reset the count can skip
    // NewStore().
    IProcessUserMessage& Messages() { return FStore ? *FStore : *NewStore(); }
    int MessageCount() const { return FStore ? int(FStore->GetMessages().size()) : 0; }
    // Needs a store holding at least one message; back() on an empty list is undefined. Tests
    // check the count or provoke a message first.
    const TStoreUserMessage& LastMessage() const { return *FStore->GetMessages().back(); }

    // Title and text are the same string here, so a test about the caller's texts has to call
    // SavePersonalDetailsEntry itself.
    bool Save(TInternetPersonalDetails& d)
    {
        return SavePersonalDetailsEntry(d, FFile, Messages(), "Cannot open patient details file",
                                        "Cannot open patient details file");
    }

    // A patient with two records, written through the program.
    void WriteSample()
    {
        auto d = Details(5, 101);
        d->SetPatientID("H123");
        d->SetFirstName(QString::fromUtf8("Zoë"));
        d->SetFamilyName("Smith");
        d->SetMiddleNames("Anne Marie");
        d->SetDOB(EncodeDate(1970, 3, 15));
        d->SetRace("Caucasian");
        d->SetSex("Female");
        // The ampersand and angle brackets are markup in XML, so this value comes back intact only
        // if it is escaped on writing and unescaped on reading.
        d->SetWorkplace("Bakery & Sons <north>");
        d->SetAuditWorkplace("Bakery");
        d->SetStartDate(EncodeDate(2024, 1, 1));
        // The end date has a time of day, unlike the start date, to show that the time survives
        // storage although the description prints the day alone.
        d->SetEndDate(EncodeDate(2024, 2, 1) + EncodeTime(7, 30, 0, 0));
        d->SetSaveTime(EncodeDate(2024, 2, 2) + EncodeTime(12, 0, 0, 0));
        d->SetReadOnlyRecord(true);
        ASSERT_TRUE(Save(*d));
        // The patient part goes with every record, as a record's details carry it.
        auto second = Details(5, 102);
        second->AssignPatientPart(*d);
        ASSERT_TRUE(Save(*second));
    }

    // Edits the stored document and writes it back with a correct document hash.
    void EditAndRehash(const std::function<void(TXmlNode& root)>& edit)
    {
        TXmlDocument doc;
        doc.LoadFromFile(FFile);
        edit(*doc.GetRoot());
        QFile f(FFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WritePersonalDetailsDocument(f, doc);
    }

    QTemporaryDir FDir;
    QString FFile;
    std::shared_ptr<TProcessUserMessagesStoreInMemory> FStore;
};
} // namespace

// Uses no fixture, so it puts the default secrets back itself.
TEST(PersonalDetailsHash, FormAndSevenBitText)
{
    TSerixSecrets secrets;
    // The constant follows the id in the hashed text: id 12 and constant 0 give the digits 120 at
    // the end of the string below.
    secrets.PersonalDetailsEntryConstant = 0;
    SetSerixSecrets(secrets);
    // echo -n TXmlNode120 | md5sum
    EXPECT_EQ(PersonalDetailsEntryHash(12), "8E-0F-59-4B-A2-97-14-9D-71-73-27-63-5C-94-63-86");
    SetSerixSecrets(TSerixSecrets{});
    // 16 MD5 bytes as two hex digits each make 32 characters, and the 15 dashes between them bring
    // it to 47.
    EXPECT_EQ(PersonalDetailsHash("x").size(), 47);
    // One "?" for each character outside ASCII, a surrogate pair included.
    EXPECT_EQ(PersonalDetailsHash(QString::fromUtf8("Zoë")), PersonalDetailsHash("Zo?"));
    EXPECT_EQ(PersonalDetailsHash(QString::fromUtf8("a😀b")), PersonalDetailsHash("a?b"));
    EXPECT_NE(PersonalDetailsHash(QString::fromUtf8("a😀b")), PersonalDetailsHash("a??b"));
}

TEST_F(PersonalDetailsFile, WrittenFileReopensWithEveryField)
{
    WriteSample();
    // Two saves but one message: the notice belongs to creating the file, and the second save
    // finds it there.
    ASSERT_EQ(MessageCount(), 1);
    EXPECT_EQ(LastMessage().GetTitle(), "New patient details file created");
    EXPECT_EQ(LastMessage().GetText(),
              "Serix has now created a new patient details file.\r\n\r\n" + FFile + ".");
    EXPECT_TRUE(LastMessage().GetLink().endsWith("/occupational_asthma_pageview.aspx?id=4481"));
    // The mask 0xF0FF drops Qt's "User" bits (0x0F00), which describe the current user's access
    // and repeat the owner's bits here. What remains shows that group and others have no access.
    EXPECT_EQ(QFile::permissions(FFile) & 0xF0FF, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Looked up by record alone: record 101 leads to patient 5, and the load fills in that id.
    auto d = Details(-1, 101);
    ASSERT_TRUE(LoadPersonalDetailsEntry(*d, Messages()));
    EXPECT_EQ(MessageCount(), 1);
    EXPECT_TRUE(d->GetPatientFound() && d->GetPatientValid() && d->GetRecordFound() && d->GetRecordValid());
    EXPECT_EQ(d->GetInternetPatientID(), 5);
    EXPECT_EQ(d->GetPatientID(), "H123");
    EXPECT_EQ(d->GetFirstName(), QString::fromUtf8("Zoë"));
    EXPECT_EQ(d->GetMiddleNames(), "Anne Marie");
    EXPECT_EQ(d->GetDOB(), EncodeDate(1970, 3, 15));
    EXPECT_EQ(d->GetRace(), "Caucasian");
    EXPECT_EQ(d->GetSex(), "Female");
    EXPECT_EQ(d->GetWorkplace(), "Bakery & Sons <north>");
    EXPECT_EQ(d->GetAuditWorkplace(), "Bakery");
    EXPECT_EQ(DateTimeToMSecs(d->GetEndDate()),
              DateTimeToMSecs(EncodeDate(2024, 2, 1) + EncodeTime(7, 30, 0, 0)));
    EXPECT_TRUE(d->GetReadOnlyRecord() && d->GetReadOnlyRecordGiven());
    // The sample never sets the patient's read-only flag, yet it comes back as given. "Given"
    // tells a stored false from a value that is absent.
    EXPECT_FALSE(d->GetReadOnlyPatient());
    EXPECT_TRUE(d->GetReadOnlyPatientGiven());
    EXPECT_EQ(d->GetDescription(), "Smith, " + QString::fromUtf8("Zoë") + ", H123, 15/03/1970");
    // Dates print day first and without time, so the end at 07:30 on 1 February shows as
    // 01/02/2024.
    EXPECT_EQ(d->GetDescriptionWithDates(), d->GetDescription() + ", 01/01/2024, 01/02/2024");

    // Written again unchanged, the file is the same bytes.
    const QByteArray before = ReadBytes(FFile);
    // Holds only if loading loses nothing that saving writes, and if node order, formatting and
    // hashes come out the same for equal content.
    ASSERT_TRUE(Save(*d));
    EXPECT_EQ(ReadBytes(FFile), before);
}

TEST_F(PersonalDetailsFile, ChangedOrDamagedFilesAreRefused)
{
    WriteSample();
    const QByteArray good = ReadBytes(FFile);
    // One way of altering a good file, with the title and the start of the text expected in the
    // refusal. The text is compared as a prefix because some messages end with the XML reader's
    // own words.
    struct Case {
        const char* what;
        std::function<QByteArray(QByteArray)> change;
        const char* title;
        QString text;
    };
    const QString corrupted =
        "The patient details file you are opening has been been corrupted and cannot be opened.";
    // The changed name is caught by the document hash, as the entry hashes do not cover names. The
    // version cases show a different answer: an unknown or unreadable version is reported as such
    // and not as tampering.
    const Case cases[] = {
        {"a name", [](QByteArray b) { return b.replace("Smith", "Smyth"); }, "Patient details file corrupted",
         kTampered},
        {"one byte of an entry hash",
         [](QByteArray b) {
             // The 6 skips the tag itself and lands on the first hash digit. The first hash in the
             // file belongs to an entry, since the document hash is written last. Choosing between
             // two letters guarantees that the byte differs.
             const int at = b.indexOf("<hash>") + 6;
             b[at] = b[at] == 'A' ? 'B' : 'A';
             return b;
         },
         "Patient details file corrupted", kTampered},
        {"the document hash",
         [](QByteArray b) {
             // The last closing tag belongs to the document hash, and the byte before it is its
             // final digit.
             const int at = b.lastIndexOf("</hash>") - 1;
             b[at] = b[at] == '0' ? '1' : '0';
             return b;
         },
         "Patient details file corrupted", kTampered},
        {"version 2 without hash",
         [](QByteArray b) {
             // Cuts the whole line, from its indent to the line break inclusive. Searching from
             // the end avoids the entry hashes, whose deeper indent also contains this text.
             const int from = b.lastIndexOf("  <hash>");
             return b.remove(from, b.indexOf('\n', from) + 1 - from);
         },
         "Patient details file corrupted", kTampered},
        {"version 3", [](QByteArray b) { return b.replace("<version>2</version>", "<version>3</version>"); },
         "Please upgrade Serix",
         "The patient details file you are opening has been created with a newer version of Serix than this "
         "one. "
         "Please upgrade your version of Serix. Sorry for the inconvenience."},
        {"no version", [](QByteArray b) { return b.replace("<version>2</version>", ""); },
         "Corrupted patient details file", corrupted},
        {"a version that is no number",
         [](QByteArray b) { return b.replace("<version>2</version>", "<version>two</version>"); },
         "Corrupted patient details file", corrupted},
        {"no root", [](QByteArray) { return QByteArray("<?xml version=\"1.0\"?>"); },
         "Could not open the patient details",
         "Error opening patient details file: " + FFile + ". Message returned: "},
        {"bytes cut off", [](QByteArray b) { return b.left(b.size() / 2); },
         "Could not open the patient details",
         "Error opening patient details file: " + FFile + ". Message returned: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bad = c.change(good);
        // Guards the case itself: if a replace found nothing, the file would still be good and the
        // case would prove nothing.
        ASSERT_NE(bad, good);
        WriteBytes(FFile, bad);
        // A fresh store per case keeps the count of 1 below exact, as the later check and save may
        // add messages of their own.
        NewStore();
        EXPECT_EQ(OpenPersonalDetailsFile(FFile, Messages()), nullptr);
        ASSERT_EQ(MessageCount(), 1);
        EXPECT_EQ(LastMessage().GetTitle(), c.title);
        EXPECT_TRUE(LastMessage().GetText().startsWith(c.text)) << LastMessage().GetText().toStdString();
        EXPECT_TRUE(LastMessage().GetLink().endsWith("id=4573"));
        EXPECT_FALSE(CheckPersonalDetailsFile(FFile, Messages()));

        // A save into a refused file leaves it as it was.
        auto d = Details(9, 900);
        // Saving reads the existing file before merging the entry, so a refused file stops the
        // save and is not overwritten with a fresh one.
        EXPECT_FALSE(Save(*d));
        EXPECT_EQ(ReadBytes(FFile), bad);
    }
}

TEST_F(PersonalDetailsFile, OldFilesWithoutHashOpen)
{
    // Version 1 may lack a document hash, whereas version 2 without one is refused. The patient
    // entry has no hash of its own either.
    WriteBytes(FFile,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<personaldetails>\n  <version>1</version>\n"
               "  <patients>\n    <patient internetpatientid=\"3\">\n      <familyname>Jones</familyname>\n"
               "    </patient>\n  </patients>\n</personaldetails>\n");
    EXPECT_NE(OpenPersonalDetailsFile(FFile, Messages()), nullptr);
    EXPECT_EQ(MessageCount(), 0);
    // The entry has no hash, so it does not count as verified.
    auto patients = LoadPersonalDetailsPatients(Messages());
    ASSERT_NE(patients, nullptr);
    EXPECT_EQ(patients->GetCount(), 0);

    // Saving keeps the version and adds the document hash.
    auto d = Details(3, 30);
    ASSERT_TRUE(Save(*d));
    EXPECT_TRUE(ReadBytes(FFile).contains("<version>1</version>"));
    TXmlDocument doc;
    doc.LoadFromFile(FFile);
    EXPECT_EQ(doc.GetRoot()->GetNode(doc.GetRoot()->GetNodeCount() - 1)->GetName(), "hash");
    EXPECT_NE(OpenPersonalDetailsFile(FFile, Messages()), nullptr);
}

TEST_F(PersonalDetailsFile, EntryHashCoversOnlyTheId)
{
    WriteSample();
    // Only the name changes, so the patient's hash, made from id 5, still fits and the entry stays
    // verified.
    EditAndRehash([](TXmlNode& root) {
        root.FindNode("patients")->FindNode("patient")->FindNode("firstname")->SetValue("Eve");
    });
    auto d = Details(-1, 101);
    ASSERT_TRUE(LoadPersonalDetailsEntry(*d, Messages()));
    EXPECT_EQ(d->GetFirstName(), "Eve");
    EXPECT_TRUE(d->GetPatientValid());
    // False means that nothing was refused, so the caller may go on. It takes a patient and a
    // record that both verified.
    EXPECT_FALSE(RefuseUnverifiedPatientDetails(*d, "Open record", "link", Messages()));

    // The id is changed in both places so that the lookup from record 101 to its patient still
    // succeeds. The stored hash was made for 5, not 6, so the patient is found but not valid,
    // while the record's own id and hash are untouched.
    EditAndRehash([](TXmlNode& root) {
        root.FindNode("patients")->FindNode("patient")->SetAttribute("internetpatientid", "6");
        root.FindNode("records")->FindNode("record")->FindNode("internetpatientid")->SetValue("6");
    });
    auto moved = Details(-1, 101);
    // Loading succeeds even with an unverified entry and just sets the flags. Turning it away is
    // left to RefuseUnverifiedPatientDetails, which a caller has to ask before showing the
    // details.
    ASSERT_TRUE(LoadPersonalDetailsEntry(*moved, Messages()));
    EXPECT_TRUE(moved->GetPatientFound());
    EXPECT_FALSE(moved->GetPatientValid());
    EXPECT_TRUE(moved->GetRecordValid());
    NewStore();
    EXPECT_TRUE(RefuseUnverifiedPatientDetails(*moved, "Open record", "link", Messages()));
    EXPECT_EQ(LastMessage().GetTitle(), "Open record");
    EXPECT_EQ(LastMessage().GetText(), "The patient details file has been tampered with. Serix will not open "
                                       "the record for security reasons");
    EXPECT_EQ(LastMessage().GetLink(), "link");
    // The patient list leaves out entries that do not verify, unlike the record list below, which
    // keeps them and marks them.
    auto patients = LoadPersonalDetailsPatients(Messages());
    ASSERT_NE(patients, nullptr);
    EXPECT_EQ(patients->GetCount(), 0);
    // The records stay, the one whose patient did not verify without a patient part.
    auto records = LoadPersonalDetailsRecords(Messages());
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->GetCount(), 2);
    EXPECT_TRUE(records->GetItem(0)->GetRecordValid());
    EXPECT_FALSE(records->GetItem(0)->GetPatientFound());
    EXPECT_TRUE(records->GetItem(0)->GetFamilyName().isEmpty());
}

TEST_F(PersonalDetailsFile, RecordsListCarriesThePatientsDetailsAndMarksBadRecords)
{
    WriteSample();
    // Record 102 becomes 103 with the hash of 102, so it no longer verifies. Its patient is
    // intact, yet the list gives an unverified record no patient part.
    EditAndRehash([](TXmlNode& root) {
        root.FindNode("records")->GetNode(1)->SetAttribute("internetrecordid", "103");
    });
    auto records = LoadPersonalDetailsRecords(Messages());
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->GetCount(), 2);
    const TInternetPersonalDetails& good = *records->GetItem(0);
    EXPECT_TRUE(good.GetRecordValid() && good.GetPatientValid() && good.GetPatientFound());
    EXPECT_EQ(good.GetFamilyName(), "Smith");
    EXPECT_EQ(good.GetPatientID(), "H123");
    const TInternetPersonalDetails& bad = *records->GetItem(1);
    EXPECT_EQ(bad.GetInternetRecordID(), 103);
    EXPECT_FALSE(bad.GetRecordValid());
    EXPECT_FALSE(bad.GetPatientFound());
}

TEST_F(PersonalDetailsFile, HeightReachesThePatientsOtherRecords)
{
    WriteSample();
    // Records 101 and 102 were stored without a height. Saving 103 with one fills it in for both,
    // and their hashes still fit because these cover the id alone.
    auto third = Details(5, 103);
    third->SetRecordHeight(1.75f);
    ASSERT_TRUE(Save(*third));
    auto records = LoadPersonalDetailsRecords(Messages());
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(records->GetItem(i)->GetRecordHeight(), 1.75f);
        EXPECT_TRUE(records->GetItem(i)->GetRecordValid());
    }

    // A record that has a height keeps it.
    auto other = Details(5, 104);
    other->SetRecordHeight(1.6f);
    ASSERT_TRUE(Save(*other));
    records = LoadPersonalDetailsRecords(Messages());
    EXPECT_FLOAT_EQ(records->GetItem(0)->GetRecordHeight(), 1.75f);

    // A record whose patient id is no number belongs to no patient, not even to "none".
    EditAndRehash([](TXmlNode& root) {
        root.FindNode("records")->GetNode(0)->FindNode("internetpatientid")->SetValue("abc");
    });
    // Patient -1 is also what a listed record without a patient id carries, so this save is the
    // one that could wrongly match the record edited above.
    auto unknown = Details(-1, 300);
    unknown->SetRecordHeight(1.8f);
    EXPECT_TRUE(Save(*unknown));
}

TEST_F(PersonalDetailsFile, WhatIsWrittenForEachId)
{
    auto patientOnly = Details(7, -1);
    patientOnly->SetFamilyName("Brown");
    patientOnly->SetAuditWorkplace("Mill");
    ASSERT_TRUE(Save(*patientOnly));
    // The search text also matches the opening of a "records" node, so not even an empty container
    // may be written.
    EXPECT_FALSE(ReadBytes(FFile).contains("<record"));

    // A stored audit workplace survives a save without one.
    auto again = Details(7, -1);
    again->SetFamilyName("Brown");
    ASSERT_TRUE(Save(*again));
    // The save also updates the object passed in: the workplace kept from the file is copied back
    // into it, so the caller holds what was stored.
    EXPECT_EQ(again->GetAuditWorkplace(), "Mill");
    EXPECT_TRUE(ReadBytes(FFile).contains("<auditworkplace>Mill</auditworkplace>"));

    // Id 0 is written, but the patient list takes only ids above 0.
    auto zero = Details(0, -1);
    zero->SetFamilyName("Zero");
    ASSERT_TRUE(Save(*zero));
    EXPECT_TRUE(ReadBytes(FFile).contains("internetpatientid=\"0\""));
    auto patients = LoadPersonalDetailsPatients(Messages());
    ASSERT_NE(patients, nullptr);
    ASSERT_EQ(patients->GetCount(), 1);
    EXPECT_EQ(patients->GetItem(0)->GetFamilyName(), "Brown");
}

TEST_F(PersonalDetailsFile, LookupFailuresAreReported)
{
    WriteSample();
    // Node 1 is record 102. It stays in the file and verifies by id, but no longer says whose it
    // is.
    EditAndRehash(
        [](TXmlNode& root) { root.FindNode("records")->GetNode(1)->DeleteNode("internetpatientid"); });
    struct Case {
        qint32 recordID;
        const char* message;
    };
    // Both loads fail, at different steps: 102 is found but has no link to a patient, 555 is not
    // found at all.
    const Case cases[] = {
        {102, "No \"internetpatientid\" node for this record."},
        {555, "This record does not exist in the patient details file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordID);
        NewStore();
        auto d = Details(-1, c.recordID);
        EXPECT_FALSE(LoadPersonalDetailsEntry(*d, Messages()));
        EXPECT_EQ(LastMessage().GetTitle(), "Could not open the patien details");
        EXPECT_EQ(LastMessage().GetText(),
                  QString("Problem reading from the patient details file. Message returned: ") + c.message);
    }
    // Read without a lookup, the record has server patient id -1.
    auto records = LoadPersonalDetailsRecords(Messages());
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->GetItem(1)->GetInternetPatientID(), -1);

    // Record 101 still points to patient 5, but the patients node is now empty, so the lookup
    // fails at its second step.
    EditAndRehash([](TXmlNode& root) { root.FindNode("patients")->NodesClear(); });
    NewStore();
    auto d = Details(-1, 101);
    EXPECT_FALSE(LoadPersonalDetailsEntry(*d, Messages()));
    EXPECT_EQ(LastMessage().GetText(),
              "Problem reading from the patient details file. Message returned: This "
              "patient does not exist in the patient details file.");
}

TEST_F(PersonalDetailsFile, FailureBeforeTheReplaceLeavesTheOldFileReadable)
{
    WriteSample();
    const QByteArray before = ReadBytes(FFile);
    // Throws at the last moment, when the new content is ready but the old file has not been
    // replaced. The save must catch this and report it, as an exception leaving Save would fail
    // the test.
    TSafeFileReplace::SetBeforeReplaceHook([] { throw EInOutError("disk full"); });

    NewStore();
    auto d = Details(8, 800);
    EXPECT_FALSE(Save(*d));
    EXPECT_EQ(LastMessage().GetTitle(), "Could not save the patient details");
    EXPECT_EQ(LastMessage().GetText(), "Unexpected Error: disk full");
    EXPECT_TRUE(LastMessage().GetLink().endsWith("id=4687"));

    // The whole-list save goes through the same replace step, so it meets the same hook and has to
    // leave the old file alone too.
    TInternetPersonalDetailsList list;
    list.Add(Details(8, 800));
    EXPECT_FALSE(SavePersonalDetailsList(list, FFile, Messages(), "text", "title", "notice", "link"));
    EXPECT_EQ(LastMessage().GetText(), "Unexpected Error: disk fullwhen saving \"" + FFile + "\"");

    TSafeFileReplace::SetBeforeReplaceHook({});
    EXPECT_EQ(ReadBytes(FFile), before);
    EXPECT_NE(OpenPersonalDetailsFile(FFile, Messages()), nullptr);
}

TEST_F(PersonalDetailsFile, SaveThatCannotOpenReportsTheCallersTexts)
{
    NewStore();
    auto d = Details(1, 10);
    // A folder that cannot be made: a file stands in its place.
    QFile plain(FDir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(
        SavePersonalDetailsEntry(*d, FDir.filePath("plain/details.spd"), Messages(), "My title", "My text"));
    EXPECT_EQ(LastMessage().GetTitle(), "My title");
    EXPECT_TRUE(LastMessage().GetText().startsWith("My text. Message returned: "));
    EXPECT_TRUE(LastMessage().GetLink().endsWith("id=4705"));

    // Another save of the same file holds the lock.
    WriteSample();
    // The lock name must be the one the save uses, the file name plus ".lock". It is taken after
    // WriteSample, whose own saves need it.
    QLockFile other(FFile + ".lock");
    ASSERT_TRUE(other.tryLock(0));
    const QByteArray before = ReadBytes(FFile);
    // The list is empty on purpose: had the save gone through, it would have replaced the content
    // and the byte comparison would fail.
    TInternetPersonalDetailsList list;
    // Here the text comes before the title, the reverse of SavePersonalDetailsEntry. Both are
    // strings, so the compiler does not notice a swap.
    EXPECT_FALSE(
        SavePersonalDetailsList(list, FFile, Messages(), "List text", "List title", "notice", "link"));
    EXPECT_EQ(LastMessage().GetTitle(), "List title");
    EXPECT_TRUE(LastMessage().GetText().startsWith("List text. Message returned: "));
    EXPECT_EQ(ReadBytes(FFile), before);
}

TEST_F(PersonalDetailsFile, WholeListReplacesTheContent)
{
    WriteSample();
    TInternetPersonalDetailsList list;
    auto a = Details(20, 200);
    a->SetFamilyName("Adams");
    list.Add(std::move(a));
    // Has no record id, so the list contributes two patients but one record.
    auto b = Details(21, -1);
    b->SetFamilyName("Baker");
    list.Add(std::move(b));

    const QString other = FDir.filePath("export.spd");
    NewStore();
    // Creating a file raises the notice with the caller's text and link; the title is fixed.
    ASSERT_TRUE(SavePersonalDetailsList(list, other, Messages(), "text", "title", "Created it", "the link"));
    ASSERT_EQ(MessageCount(), 1);
    EXPECT_EQ(LastMessage().GetTitle(), "New patient details file created");
    EXPECT_EQ(LastMessage().GetText(), "Created it");
    EXPECT_EQ(LastMessage().GetLink(), "the link");

    TXmlDocument doc;
    doc.LoadFromFile(other);
    QStringList order;
    for (int i = 0; i < doc.GetRoot()->GetNodeCount(); ++i)
        order << doc.GetRoot()->GetNode(i)->GetName();
    // The document hash has to come last; the refusal cases above rely on this when they look for
    // it from the end.
    EXPECT_EQ(order, (QStringList{"version", "records", "patients", "hash"}));

    // Replaces rather than merges: patient 5 from the sample is gone afterwards, and the two new
    // patients keep the order of the list.
    ASSERT_TRUE(SavePersonalDetailsList(list, FFile, Messages(), "text", "title", "notice", "link"));
    EXPECT_EQ(MessageCount(), 1); // the file existed
    auto patients = LoadPersonalDetailsPatients(Messages());
    ASSERT_NE(patients, nullptr);
    ASSERT_EQ(patients->GetCount(), 2);
    EXPECT_EQ(patients->GetItem(0)->GetFamilyName(), "Adams");
    EXPECT_EQ(patients->GetItem(1)->GetFamilyName(), "Baker");
}

TEST_F(PersonalDetailsFile, PresenceChecksAndTheCreateQuestion)
{
    NewStore();
    // A missing file passes this check silently, since a save can create it.
    // PersonalDetailsFileExists is the one that treats absence as an error and reports it.
    EXPECT_TRUE(CheckPersonalDetailsFile(FFile, Messages()));
    EXPECT_EQ(MessageCount(), 0);
    EXPECT_FALSE(PersonalDetailsFileExists(FFile, Messages()));
    EXPECT_EQ(LastMessage().GetTitle(), "Cannot find the patient details file");
    EXPECT_TRUE(
        LastMessage().GetText().startsWith("Cannot find the patient details file. If this message is a "
                                           "surprise please set the \"Patient Details File\""));
    EXPECT_TRUE(LastMessage().GetText().endsWith("save any patient details.\r\n\r\n" + FFile + "."));

    QString asked;
    int answer = 1;
    // The presenter replaces the real dialog and records what would be shown. It refers to local
    // variables, so the previous one must be put back before the test ends.
    const auto previous = SetMessageAndUrlPresenter(
        [&](const QString& caption, const QString& text, const QString& link, bool showCancel) {
            // Taking the part after the last "=" leaves just the page id, 4481, whatever the rest
            // of the address is.
            asked = caption + "|" + text + "|" + link.section('=', -1) + "|" + (showCancel ? "cancel" : "");
            return answer;
        });
    EXPECT_TRUE(ConfirmPersonalDetailsFile(FFile));
    EXPECT_EQ(asked,
              "Create a new patient details file?|Would you like Serix to create a new patient details "
              "file?\r\n\r\n" +
                  FFile + ".|4481|cancel");
    // In this test 1 agrees to the new file and 2 declines it.
    answer = 2;
    EXPECT_FALSE(ConfirmPersonalDetailsFile(FFile));

    WriteSample();
    // Cleared so that an empty string afterwards proves that no question was asked for an existing
    // file.
    asked.clear();
    EXPECT_TRUE(ConfirmPersonalDetailsFile(FFile));
    EXPECT_TRUE(asked.isEmpty());
    SetMessageAndUrlPresenter(previous);
    EXPECT_TRUE(PersonalDetailsFileExists(FFile, Messages()));
    EXPECT_TRUE(CheckPersonalDetailsFile(FFile, Messages()));
}

TEST(InternetPersonalDetails, DescriptionsAndAnonymity)
{
    TInternetPersonalDetails d;
    EXPECT_EQ(d.GetInternetPatientID(), -1);
    EXPECT_EQ(d.GetInternetRecordID(), -1);
    EXPECT_EQ(d.GetDescription(), "No surname, No first name, No ID, No DOB");
    // NoDate set explicitly must read the same as a date never set.
    d.SetDOB(NoDate);
    EXPECT_EQ(d.GetDescription(), "No surname, No first name, No ID, No DOB");

    d.SetInternetPatientID(42);
    d.SetFirstName("Ann");
    d.SetFamilyName("Lee");
    d.SetMiddleNames("May");
    d.SetWorkplace("Docks");
    d.SetDOB(EncodeDate(1960, 1, 2));
    d.SetRecordHeight(1.7f);
    d.SetPatientHeight(1.7f);
    // The names become "Anonymous" and the birth date goes, but the internet patient id stays and
    // fills the ID place, so entries can still be told apart. Heights fall back to 0.
    d.MakeAnonymous();
    EXPECT_EQ(d.GetDescription(), "Anonymous, Anonymous, 42, No DOB");
    EXPECT_TRUE(d.GetMiddleNames().isEmpty() && d.GetWorkplace().isEmpty());
    EXPECT_EQ(d.GetRecordHeight(), 0);
    EXPECT_EQ(d.GetPatientHeight(), 0);
}

TEST(InternetPersonalDetails, AuditWorkplaceGoesToTheAnonymousDetails)
{
    TInternetPersonalDetails d;
    d.SetWorkplace("Docks");
    d.SetAuditWorkplace("Bakery");
    TAnonymousPatientDetailsContainer anonymous;
    TAnonymousPatientDetails* a = anonymous.GetEditable();
    a->SetWorkplace("Mill");
    int edits = 0;
    // Registered after the workplace was set to "Mill", so that change is not counted.
    a->RegisterClient(TListChangeEvent(&edits, [&edits](TListChange) { ++edits; }));

    d.CopyAuditWorkplaceTo(*a);
    EXPECT_EQ(a->GetWorkplace(), "Bakery");
    EXPECT_EQ(edits, 1);
    // Copying an equal value raises no change event, so the count stays at 1.
    d.CopyAuditWorkplaceTo(*a);
    EXPECT_EQ(edits, 1);
    // An empty audit workplace is copied as well: it clears "Bakery" and does not fall back to the
    // ordinary workplace "Docks".
    d.SetAuditWorkplace("");
    d.CopyAuditWorkplaceTo(*a);
    EXPECT_EQ(a->GetWorkplace(), "");
    // The callback is a new, empty one; the &edits pointer is what it shares with the
    // registration. Removal comes before the end of the test because edits is destroyed earlier
    // than the anonymous details that would call it.
    a->UnregisterClient(TListChangeEvent(&edits, [](TListChange) {}));
}

TEST(InternetPersonalDetailsList, OwningAndReferringLists)
{
    TInternetPersonalDetailsList owner;
    for (auto [patient, record, workplace] :
         {std::tuple{3, 30, "Mill"}, {1, 10, ""}, {3, 31, "Dock"}, {2, 20, "Yard"}}) {
        auto d = Details(patient, record);
        d->SetWorkplace(workplace);
        owner.Add(std::move(d));
    }
    // Patient 3 is at positions 0 and 2, and the first match wins.
    EXPECT_EQ(owner.IndexOfInternetPatientID(3), 0);
    EXPECT_EQ(owner.IndexOfInternetRecordID(20), 3);
    EXPECT_EQ(owner.IndexOfInternetRecordID(99), -1);
    QStringList workplaces{"Before"};
    // Matches are appended in list order and the existing content is kept.
    owner.GetWorkplacesOfPatient(3, workplaces);
    EXPECT_EQ(workplaces, (QStringList{"Before", "Mill", "Dock"}));
    EXPECT_THROW(owner.GetItem(4), EVornListException);

    TInternetPersonalDetailsList copies;
    copies.AddList(owner);
    TInternetPersonalDetailsList references;
    // Set before anything is added, because it decides whether AddList copies the entries or just
    // points to them. A referring list must not outlive the owner of its entries.
    references.SetOwnsObjects(false);
    references.AddList(owner);
    // Add hands over ownership, which a list that owns nothing cannot accept.
    EXPECT_THROW(references.Add(Details(1, 1)), EVornListException);
    EXPECT_NE(copies.GetItem(0), owner.GetItem(0));
    EXPECT_EQ(references.GetItem(0), owner.GetItem(0));
    EXPECT_EQ(copies.GetItem(2)->GetWorkplace(), "Dock");

    // The entries went in as records 30, 10, 31, 20. The expected order rises both by patient (1,
    // 2, 3, 3) and by record.
    owner.Sort();
    QList<int> records;
    for (int i = 0; i < owner.GetCount(); ++i)
        records << owner.GetItem(i)->GetInternetRecordID();
    EXPECT_EQ(records, (QList<int>{10, 20, 30, 31}));

    // Sorting moved the owner's pointers, not the objects, so the references are still valid and a
    // change made through them shows in the owner.
    references.SetAllReadOnly();
    EXPECT_TRUE(owner.GetItem(0)->GetReadOnlyPatient() && owner.GetItem(0)->GetReadOnlyRecord());
    // The copies are separate objects, so making them anonymous leaves the owner's names as they
    // were.
    copies.MakeAllAnonymous();
    EXPECT_EQ(copies.GetItem(0)->GetFamilyName(), "Anonymous");
    EXPECT_TRUE(owner.GetItem(0)->GetFamilyName().isEmpty());
}
