// Records on the real server: upload, download, update, refusals, the searches, two centres, restarts.
#include "Demographic.h"
#include "serixrawclient.h"
#include "serixserverprocess.h"
#include "serverrecords.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "uusermessagestoreinmemory.h"
#include "xmldocument.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace
{

// Uploads records to a running server and checks what it stores, refuses, finds and hides. A spec
// becomes an enciphered upload, Save sends it and unpacks the answer into a TSaved, and Download
// or Search then shows what was kept. The tests expect fixed ids counting up from 1, so the order
// of the saves matters and a save added in between shifts the later numbers. A1 and A2 share a
// centre and B1 has another, which is how the limits between centres are tested.
struct TSaved {
    bool Result = false;
    QString Text;
    qint32 RecordId = 0;
    qint32 PatientId = 0;
};

// Takes the upload as ready bytes so that damaged ones can be sent too. An empty optional sends a
// binary value without data. The text is cast unchecked, so the answer must hold one even on
// success.
TSaved Save(const TSerixRawClient& client, const std::optional<QByteArray>& sxf)
{
    const TSerixValues outs = client.Serix("saveserialspirometryrecord", {TSerixValue::Binary(sxf)});
    TSaved saved;
    saved.Result = outs.at(0).AsBoolean();
    saved.Text = static_cast<const tserixsays*>(outs.at(1).AsObject())->text;
    saved.RecordId = outs.at(2).AsInteger();
    saved.PatientId = outs.at(3).AsInteger();
    return saved;
}

// A braced list with named fields can only mean this overload, which is why tests can write the
// spec in place without its type.
TSaved Save(const TSerixRawClient& client, const TServerRecordSpec& spec)
{
    return Save(client, ServerRecordUpload(spec));
}

// The ids a search found, in the order given.
std::vector<qint32> Search(const TSerixRawClient& client, const char* operation, const TSerixValues& ins = {})
{
    // The dynamic cast gives null when the answer has no list, so a missing list and an empty one
    // both come back as no ids. The server's order is kept, so comparisons with the result check
    // the order as well.
    TSerixValues outs = client.Serix(operation, ins);
    EXPECT_TRUE(outs.at(0).AsBoolean());
    std::vector<qint32> ids;
    if (const auto* files = dynamic_cast<const tserixopenfiles*>(outs.at(1).AsObject()))
        for (int i = 0; i < files->Count(); ++i)
            ids.push_back(files->GetItems(i).recordid);
    return ids;
}

// The header element's text in a downloaded document; "(none)" when it has none.
QString HeaderValue(const QByteArray& document, const char* name)
{
    // The record and demographic nodes are used unchecked, so the document must be a complete
    // record. An element that is there but empty gives an empty string and not "(none)".
    TXmlDocument xml;
    xml.LoadFromBytes(document);
    const TXmlNode* header = xml.GetRoot()->FindNode("serialspirometryrecord")->FindNode("demographic");
    const TXmlNode* node = header->FindNode(QString::fromLatin1(name));
    return node ? node->GetValue() : QStringLiteral("(none)");
}

class ServerRecords : public TThreeAccounts
{
};

TEST_F(ServerRecords, UploadDownloadAndUpdate)
{
    // Neither id is given, so the server makes both a record and a patient, the first of each.
    const TSaved first = Save(A1->Client, TServerRecordSpec{.Agents = {"Flour"}});
    EXPECT_TRUE(first.Result);
    EXPECT_EQ(first.Text, "");
    EXPECT_EQ(first.RecordId, 1);
    EXPECT_EQ(first.PatientId, 1);

    // The stored document carries both ids; what identifies nobody stays as uploaded.
    TDownload down = Download(A1->Client, "getspirometryrecord", 1);
    ASSERT_TRUE(down.Result);
    ASSERT_TRUE(down.Document);
    EXPECT_EQ(HeaderValue(*down.Document, "internetrecordid"), "1");
    EXPECT_EQ(HeaderValue(*down.Document, "internetpatientid"), "1");
    EXPECT_EQ(HeaderValue(*down.Document, "ininternetdatabase"), "true");
    EXPECT_EQ(HeaderValue(*down.Document, "workplace"), "5D41402ABC4B2A76B9719D911017C592");
    for (const char* name : {"patientid", "height", "firstname", "familyname", "middlenames", "dob"})
        EXPECT_EQ(HeaderValue(*down.Document, name), "(none)") << name;
    EXPECT_TRUE(down.Document->contains("<name>Flour</name>"));
    // The client's reader takes it whole.
    TSpirometryRecordContainer record;
    // The buffer reads the bytes inside down without copying them, so down must not be given a new
    // value until the loading is finished.
    QBuffer stream(&*down.Document);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    TProcessUserMessagesStoreInMemory messages{QString()};
    record.GetRecord()->LoadFromStream(stream, messages, false);
    // The reader reports problems as messages, so an empty store means that it found nothing to
    // complain about in the server's document.
    EXPECT_FALSE(messages.HasMessages());
    const TDemographicReadOnly* header = record.GetRecordReadOnly()->GetDemographic();
    EXPECT_EQ(header->GetInternetRecordID(), 1);
    EXPECT_EQ(header->GetInternetPatientID(), 1);
    EXPECT_TRUE(header->GetInInternetDatabase());
    // The spec names no first day here, so 10 January 2024 is the fixture's default.
    EXPECT_EQ(record.GetRecordReadOnly()->GetTimeline()->GetFirstDate(), EncodeDate(2024, 1, 10));

    // An update keeps its id; a second record of the patient gets the next one.
    const TSaved update =
        Save(A1->Client, TServerRecordSpec{.RecordId = 1, .PatientId = 1, .Agents = {"Wheat"}});
    EXPECT_TRUE(update.Result);
    EXPECT_EQ(update.RecordId, 1);
    EXPECT_EQ(update.PatientId, 1);
    down = Download(A1->Client, "getspirometryrecord", 1);
    EXPECT_TRUE(down.Document->contains("<name>Wheat</name>"));
    // The new agent has to replace the old one. Checking only for Wheat would also pass if the
    // update had added to the list.
    EXPECT_FALSE(down.Document->contains("<name>Flour</name>"));
    // A patient id without a record id asks for another record of a known patient.
    const TSaved second = Save(A1->Client, TServerRecordSpec{.PatientId = 1});
    EXPECT_EQ(second.RecordId, 2);
    EXPECT_EQ(second.PatientId, 1);
    // Three saves but two records: the update must not have added one.
    EXPECT_EQ(Search(A1->Client, "searchbycurrentuser"), (std::vector<qint32>{1, 2}));
}

TEST_F(ServerRecords, RefusedUploadsStoreNothing)
{
    // One record is stored beforehand, so the final list can show whether the refusals left gaps
    // or extra rows.
    ASSERT_TRUE(Save(A1->Client, TServerRecordSpec{}).Result);
    const QString unreadable = "The Serix Server could not read this record.";
    const QString identifying = "This record holds details that identify the patient.";
    struct Case {
        const char* name;
        std::optional<QByteArray> sxf;
        QString text;
    };
    // Puts one header element into an otherwise valid record, so that element alone is the reason
    // for the refusal.
    auto with = [](const QString& header) {
        return ServerRecordUpload(TServerRecordSpec{.ExtraHeader = header});
    };
    // Three groups: ids the server does not know, header elements that identify a patient, and
    // uploads it cannot read. FirstName is spelt with capitals to show that the element names are
    // matched without regard to case. The unenciphered document is refused although its content is
    // a proper record.
    const Case cases[] = {
        {"unknown record", ServerRecordUpload(TServerRecordSpec{.RecordId = 99}),
         "This record is not on the Serix Server."},
        {"unknown patient", ServerRecordUpload(TServerRecordSpec{.PatientId = 99}),
         "This patient is not on the Serix Server."},
        {"family name", with("<familyname>Smith</familyname>"), identifying},
        {"first name", with("<FirstName>Ann</FirstName>"), identifying},
        {"patient id", with("<patientid>H123</patientid>"), identifying},
        {"height", with("<height>170</height>"), identifying},
        {"date of birth", with("<dob>1970-01-01T00:00:00.000Z</dob>"), identifying},
        {"middle names", with("<middlenames>B</middlenames>"), identifying},
        {"nothing", std::nullopt, unreadable},
        {"garbage", QByteArray(200, 'x'), unreadable},
        {"too short", QByteArray(10, 'x'), unreadable},
        {"other pass phrase", TSerixRawClient::Encipher(ServerRecordDocument({}), "12345"), unreadable},
        {"not a record", TSerixRawClient::Encipher("<?xml version=\"1.0\"?><other/>", RecordsPassPhrase()),
         unreadable},
        {"plain text", ServerRecordDocument({}), unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSaved saved = Save(A1->Client, c.sxf);
        EXPECT_FALSE(saved.Result);
        EXPECT_EQ(saved.Text, c.text);
    }
    // An empty identifying element names nobody.
    EXPECT_TRUE(Save(A1->Client, TServerRecordSpec{.ExtraHeader = "<firstname/>"}).Result);
    // The accepted upload just above gets id 2, directly after the first record, so the refused
    // ones stored nothing and used up no id.
    EXPECT_EQ(Search(A1->Client, "searchbycurrentuser"), (std::vector<qint32>{1, 2}));
}

TEST_F(ServerRecords, TwoCentresSeeNothingOfEachOther)
{
    ASSERT_TRUE(
        Save(A1->Client, TServerRecordSpec{.Positive = pgsBronchialChallenge, .Agents = {"Flour"}}).Result);
    const TSaved other =
        Save(B1->Client, TServerRecordSpec{.Positive = pgsBronchialChallenge, .Agents = {"Flour"}});
    // Record and patient ids run on across centres: the first upload of centre B gets 2 for both.
    // The two records are otherwise alike, so only the centre can keep them apart in the searches
    // below.
    EXPECT_EQ(other.RecordId, 2);
    EXPECT_EQ(other.PatientId, 2);

    EXPECT_EQ(Search(B1->Client, "searchbycurrentuser"), std::vector<qint32>{2});
    // Asking for an account of another centre is no error. Search expects the success flag, and
    // the list is simply empty.
    EXPECT_EQ(Search(B1->Client, "searchbyuser", {TSerixValue::Integer(A1->Id)}), std::vector<qint32>{});
    EXPECT_EQ(Search(A1->Client, "searchbyuser", {TSerixValue::Integer(B1->Id)}), std::vector<qint32>{});
    EXPECT_EQ(Search(B1->Client, "searchbypositivegoldstandard"), std::vector<qint32>{2});
    EXPECT_EQ(Search(A1->Client, "searchbyagent", {TSerixValue::AnsiString("flour")}),
              std::vector<qint32>{1});

    TDownload down = Download(B1->Client, "getspirometryrecord", 1);
    EXPECT_FALSE(down.Result);
    EXPECT_FALSE(down.Document);
    EXPECT_EQ(down.Text, "This record is not on the Serix Server.");
    down = Download(B1->Client, "getpatientslastspirometryrecord", 1);
    EXPECT_FALSE(down.Result);
    // The same answer as for a patient that does not exist, so it does not give away that patient
    // 1 has a record elsewhere.
    EXPECT_EQ(down.Text, "This patient has no records.");
    // The patient is B1's own and the record is not, so the refusal must come from the record. The
    // next upload turns this round, with a new record for a foreign patient.
    EXPECT_EQ(Save(B1->Client, TServerRecordSpec{.RecordId = 1, .PatientId = 2}).Text,
              "This record is not on the Serix Server.");
    EXPECT_EQ(Save(B1->Client, TServerRecordSpec{.PatientId = 1}).Text,
              "This patient is not on the Serix Server.");
    // Nothing of centre A changed.
    down = Download(A1->Client, "getspirometryrecord", 1);
    ASSERT_TRUE(down.Result);
    EXPECT_EQ(HeaderValue(*down.Document, "internetpatientid"), "1");
}

TEST_F(ServerRecords, EachSearchOnAFixtureSet)
{
    // Centre A: 1-3 by the first account, 4-5 by the second; 6 in centre B.
    ASSERT_TRUE(
        Save(A1->Client, {.Positive = pgsBronchialChallenge, .Agents = {"Flour dust"}, .Days = "WWRRW"})
            .Result);
    ASSERT_TRUE(
        Save(A1->Client, {.Negative = ngsRelocated, .Agents = {"Isocyanate (HDI)"}, .Days = "WRRRW"}).Result);
    // Both results are the Various values, and the record is expected in neither of the gold
    // standard searches. It turns up only under its account.
    ASSERT_TRUE(Save(A1->Client, {.Positive = pgsVarious, .Negative = ngsVarious, .Days = "RRRRR"}).Result);
    ASSERT_TRUE(
        Save(A2->Client, {.Negative = ngsReasonUnknown, .Agents = {"Latex", "wheat FLOUR"}, .Days = "WRWWW"})
            .Result);
    // The quotation marks in this agent's name check that such characters pass through the upload
    // and the search as ordinary text.
    ASSERT_TRUE(Save(A2->Client, {.Positive = pgsReasonUnknown, .Agents = {"O'Brien \"glue\""}}).Result);
    ASSERT_TRUE(
        Save(B1->Client, {.Positive = pgsBronchialChallenge, .Negative = ngsRelocated, .Agents = {"Flour"}})
            .Result);

    using Ids = std::vector<qint32>;
    struct Case {
        const char* operation;
        TSerixValues ins;
        Ids a1;
    };
    auto I = [](qint32 v) { return TSerixValues{TSerixValue::Integer(v)}; };
    auto S = [](const QString& v) { return TSerixValues{TSerixValue::AnsiString(v)}; };
    // The number for the negative search is the least count of R days: record 2 has three and
    // record 4 has one, so 1 finds both, 2 and 3 find only record 2, and 4 finds none. The agent
    // search finds part of a name in either case, so flour gives Flour dust and wheat FLOUR. A
    // percent sign is looked for literally and is no wildcard.
    const Case cases[] = {
        {"searchbycurrentuser", {}, Ids{1, 2, 3}},
        {"searchbyuser", I(A1->Id), Ids{1, 2, 3}},
        {"searchbyuser", I(A2->Id), Ids{4, 5}},
        {"searchbyuser", I(B1->Id), Ids{}},
        {"searchbyuser", I(9999), Ids{}},
        {"searchbypositivegoldstandard", {}, Ids{1, 5}},
        {"searchbynegativegoldstandard", I(0), Ids{2, 4}},
        {"searchbynegativegoldstandard", I(1), Ids{2, 4}},
        {"searchbynegativegoldstandard", I(2), Ids{2}},
        {"searchbynegativegoldstandard", I(3), Ids{2}},
        {"searchbynegativegoldstandard", I(4), Ids{}},
        {"searchbyagent", S("flour"), Ids{1, 4}},
        {"searchbyagent", S("DUST"), Ids{1}},
        {"searchbyagent", S("o'brien \"glue"), Ids{5}},
        {"searchbyagent", S("%"), Ids{}},
        {"searchbyagent", S("' OR 1=1 --"), Ids{}},
        {"searchbyagent", S("cat"), Ids{}},
    };
    for (const Case& c : cases) {
        // The case is a reference into the array, so subtracting the array's start gives its
        // index. That tells apart cases that use the same operation.
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(&c - cases));
        EXPECT_EQ(Search(A1->Client, c.operation, c.ins), c.a1);
    }
    EXPECT_EQ(Search(A2->Client, "searchbycurrentuser"), (Ids{4, 5}));

    // A record's first and last day.
    const TSerixValues outs = A1->Client.Serix("searchbycurrentuser");
    const auto* files = dynamic_cast<const tserixopenfiles*>(outs.at(1).AsObject());
    ASSERT_TRUE(files);
    EXPECT_EQ(files->GetItems(0).startdate, EncodeDate(2024, 1, 10));
    // The first record has five days, WWRRW, so one that starts on the 10th ends on the 14th: the
    // last day is included.
    EXPECT_EQ(files->GetItems(0).enddate, EncodeDate(2024, 1, 14));
}

TEST_F(ServerRecords, ThePatientsLatestRecord)
{
    // Records 1 and 3 start on 1 May and record 2 in March. The one from 2025 is later still but
    // belongs to patient 2, so it must not be chosen.
    ASSERT_EQ(Save(A1->Client, {.FirstDay = EncodeDate(2024, 5, 1), .Days = "W"}).PatientId, 1);
    ASSERT_TRUE(Save(A1->Client, {.PatientId = 1, .FirstDay = EncodeDate(2024, 3, 1), .Days = "R"}).Result);
    ASSERT_TRUE(Save(A1->Client, {.PatientId = 1, .FirstDay = EncodeDate(2024, 5, 1), .Days = "RW"}).Result);
    ASSERT_TRUE(Save(A1->Client, {.FirstDay = EncodeDate(2025, 1, 1)}).Result); // patient 2

    // A2 asks for a patient that A1 uploaded, which the shared centre allows.
    TDownload latest = Download(A2->Client, "getpatientslastspirometryrecord", 1);
    ASSERT_TRUE(latest.Result);
    ASSERT_TRUE(latest.Document);
    EXPECT_EQ(HeaderValue(*latest.Document, "internetrecordid"), "3"); // of the two on 1 May, the later id
    // Patients 1 and 2 exist, so 3 is the next id not yet given out. The others are zero, negative
    // and far too high, and all get the same answer.
    for (qint32 patient : {0, 3, -1, 99}) {
        SCOPED_TRACE(patient);
        latest = Download(A1->Client, "getpatientslastspirometryrecord", patient);
        EXPECT_FALSE(latest.Result);
        EXPECT_FALSE(latest.Document);
        EXPECT_EQ(latest.Text, "This patient has no records.");
    }
}

TEST_F(ServerRecords, ARestartKeepsTheData)
{
    ASSERT_TRUE(Save(A1->Client, TServerRecordSpec{.Agents = {"Flour"}}).Result);
    // Keeps the bytes from before the restart, so the comparison covers the whole document and not
    // only its ids.
    const QByteArray before = *Download(A1->Client, "getspirometryrecord", 1).Document;
    ASSERT_TRUE(Server.Start());
    // A fresh logon, so the test says nothing about whether the earlier session outlives the
    // restart.
    const TAccount again = LogOn(Server, Server.Options().Email, Server.Options().Password);
    EXPECT_EQ(*Download(again.Client, "getspirometryrecord", 1).Document, before);
    // The numbering must go on from the stored data. A counter that began again would give 1.
    EXPECT_EQ(Save(again.Client, TServerRecordSpec{}).RecordId, 2);
    EXPECT_EQ(Search(again.Client, "searchbyagent", {TSerixValue::AnsiString("FLOUR")}),
              std::vector<qint32>{1});
}

} // namespace
