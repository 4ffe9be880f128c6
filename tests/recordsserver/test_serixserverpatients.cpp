// The records server's backups, anonymous details, accounts and audit data, and the move of a database of
// the first schema to the present one.
#include "AnonymousPatientDetails.h"
#include "serixrawclient.h"
#include "serixserverprocess.h"
#include "serverrecords.h"
#include "sxdatetime.h"
#include "xmldocument.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace
{

// Calls the server's backup, patient-details, user and audit operations through raw clients and
// checks both the answers and who may see them. A1 and A2 are accounts of one centre and B1
// belongs to another, so most tests store through one account and ask through another. Details go
// from a filled object to XML, are enciphered and sent by SetData, and come back plain through
// Download. The migration test stands apart: it builds an old database by hand before starting a
// server on it. Text expects the value it is given to hold a tserixsays, since the cast is
// unchecked.
QString Text(const TSerixValue& says)
{
    return static_cast<const tserixsays*>(says.AsObject())->text;
}

// Result, text and the id of a setPatientData.
struct TSet {
    bool Result = false;
    QString Text;
    // The id the server answers with: the new patient's when -1 was sent, the same id again when
    // details were replaced.
    qint32 Id = 0;
};

// Patient -1 asks for a new patient, while another number names the patient whose details are
// replaced. An empty optional sends a binary value with no data, which the server is expected to
// refuse.
TSet SetData(const TSerixRawClient& client, qint32 patient, const std::optional<QByteArray>& data)
{
    const TSerixValues outs =
        client.Serix("setPatientData", {TSerixValue::Integer(patient), TSerixValue::Binary(data)});
    return {outs.at(0).AsBoolean(), Text(outs.at(1)), outs.at(2).AsInteger()};
}

// The anonymous-details document as a client sends it.
QByteArray AnonymousDocument(const std::function<void(TAnonymousPatientDetails&)>& fill)
{
    // The caller's function changes the container's editable details, and the read-only side of
    // the same container then writes them out.
    TAnonymousPatientDetailsContainer container;
    fill(*container.GetEditable());
    const std::unique_ptr<TXmlDocument> document = CreateAnonymousDetailsDocument();
    // The new document must already have its patients node, because the result of FindNode is used
    // without a check.
    container.GetReadOnly()->WriteToXML(*document->GetRoot()->FindNode("patients")->NodeNew("patient"));
    return document->WriteToBytes(TXmlLayout::Readable);
}

QByteArray AnonymousUpload(const QByteArray& document)
{
    // Details have a pass phrase of their own. An upload enciphered with the records' phrase is
    // one of the refused cases below.
    return TSerixRawClient::Encipher(document, AnonymousDetailsPassPhrase());
}

// Returns the record id from position 2. The patient id at position 3 is passed on only when the
// caller gives a pointer, which is how tests learn the id of a patient made by the upload.
qint32 SaveRecord(const TSerixRawClient& client, const TServerRecordSpec& spec, qint32* patient = nullptr)
{
    const TSerixValues outs =
        client.Serix("saveserialspirometryrecord", {TSerixValue::Binary(ServerRecordUpload(spec))});
    EXPECT_TRUE(outs.at(0).AsBoolean());
    if (patient)
        *patient = outs.at(3).AsInteger();
    return outs.at(2).AsInteger();
}

TSerixValue Ids(std::initializer_list<qint32> ids)
{
    integers list;
    for (qint32 id : ids)
        list.Add(id);
    return TSerixValue::Object(list);
}

// Adds nothing to the shared three-account fixture. It only gives the tests here a suite name of
// their own.
class ServerPatients : public TThreeAccounts
{
};
} // namespace

TEST_F(ServerPatients, BackupsAreTheirOwnersAloneNewestFirstAndKeptAsReceived)
{
    // Dates count in days, so 1000 ms divided by the milliseconds of a day is one second. That
    // slack before and after keeps a small rounding of the stored time from failing the
    // comparison.
    const TDateTime before = Now() - 1000.0 / MSecsPerDay;
    // One backup is enciphered with a phrase chosen here and the other is plain words. Both must
    // come back byte for byte, so the server cannot depend on reading the content.
    const QByteArray weekly = TSerixRawClient::Encipher("<personaldetails/>", "Weekly1x");
    const QByteArray daily = QByteArray("not even enciphered");
    // The accented description checks that text outside ASCII survives the trip to the server and
    // back.
    for (const auto& [description, content] : {std::pair{QStringLiteral("weekly \u00e9t\u00e9"), weekly},
                                               std::pair{QStringLiteral("daily"), daily}}) {
        const TSerixValues outs =
            A1->Client.Serix("backupPersonalDetailsFile",
                             {TSerixValue::AnsiString(description), TSerixValue::Binary(content)});
        EXPECT_TRUE(outs.at(0).AsBoolean());
        EXPECT_EQ(Text(outs.at(1)), "");
    }
    const TDateTime after = Now() + 1000.0 / MSecsPerDay;

    TSerixValues outs = A1->Client.Serix("listPersonalDetailsFileBackupsForUser");
    ASSERT_TRUE(outs.at(0).AsBoolean());
    const auto* backups = static_cast<const tserixpersonaldetailsfilebackups*>(outs.at(1).AsObject());
    // An ASSERT, because the items at 0 and 1 are read straight afterwards.
    ASSERT_EQ(backups->Count(), 2);
    EXPECT_EQ(backups->GetItems(0).backupdescription, "daily");
    EXPECT_EQ(backups->GetItems(1).backupdescription, QStringLiteral("weekly \u00e9t\u00e9"));
    // The two backups may be made almost at the same moment, so the ids confirm the order: the
    // later one has the higher id and comes first.
    EXPECT_GT(backups->GetItems(0).backupid, backups->GetItems(1).backupid);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(backups->GetItems(i).backupdate, before);
        EXPECT_LE(backups->GetItems(i).backupdate, after);
    }
    // Copied out now because backups points into outs, and outs is given new values in the loop
    // below. After that the pointer must not be used.
    const qint32 weeklyId = backups->GetItems(1).backupid;

    TDownload got = Download(A1->Client, "restorePersonalDetailsFile", weeklyId);
    EXPECT_TRUE(got.Result);
    EXPECT_EQ(got.Document, weekly);
    EXPECT_EQ(Download(A1->Client, "restorePersonalDetailsFile", backups->GetItems(0).backupid).Document,
              daily);

    // Another account, of the same centre or not, neither lists nor restores them.
    for (TAccount* other : {A2.get(), B1.get()}) {
        outs = other->Client.Serix("listPersonalDetailsFileBackupsForUser");
        EXPECT_TRUE(outs.at(0).AsBoolean());
        // An account without backups gets an empty list and not a missing one, and the count below
        // would read through a null pointer otherwise.
        ASSERT_NE(outs.at(1).AsObject(), nullptr);
        EXPECT_EQ(static_cast<const tserixpersonaldetailsfilebackups*>(outs.at(1).AsObject())->Count(), 0);
        got = Download(other->Client, "restorePersonalDetailsFile", weeklyId);
        EXPECT_FALSE(got.Result);
        EXPECT_FALSE(got.Document);
        // Someone else's backup gets the same words as the unknown id 999 after the loop, so the
        // answer does not tell that the backup exists.
        EXPECT_EQ(got.Text, "This backup is not on the Serix Server.");
    }
    EXPECT_EQ(Download(A1->Client, "restorePersonalDetailsFile", 999).Text,
              "This backup is not on the Serix Server.");
}

TEST_F(ServerPatients, AnonymousDetailsOfTheCentresPatients)
{
    const QByteArray document = AnonymousDocument([](TAnonymousPatientDetails& d) {
        d.SetSmoking(stExSmoker);
        d.SetWorkplace(QStringLiteral("5D41402ABC4B2A76B9719D911017C592"));
    });
    const TSet made = SetData(A1->Client, -1, AnonymousUpload(document));
    ASSERT_TRUE(made.Result) << made.Text.toStdString();
    EXPECT_GT(made.Id, 0);
    // Kept plain; another account of the centre reads and replaces it.
    TDownload got = Download(A2->Client, "getPatientData", made.Id);
    EXPECT_TRUE(got.Result);
    EXPECT_EQ(got.Document, document);
    const QByteArray second = AnonymousDocument([](TAnonymousPatientDetails& d) { d.SetAtopy(T4SYes); });
    // Replacing keeps the patient: the id that comes back is the one sent, although another
    // account of the centre made it.
    EXPECT_EQ(SetData(A2->Client, made.Id, AnonymousUpload(second)).Id, made.Id);
    EXPECT_EQ(Download(A1->Client, "getPatientData", made.Id).Document, second);

    // A patient of a record has none yet: one empty patient, which a client reads as a new one.
    qint32 recordPatient = 0;
    // A record upload makes its patient without any details, which is the state the next request
    // needs.
    SaveRecord(A1->Client, TServerRecordSpec{}, &recordPatient);
    got = Download(A1->Client, "getPatientData", recordPatient);
    EXPECT_TRUE(got.Result);
    // The document has to be present before it is dereferenced for parsing.
    ASSERT_TRUE(got.Document);
    TXmlDocument empty;
    empty.LoadFromBytes(*got.Document);
    EXPECT_EQ(empty.GetRoot()->GetName(), "anonymousdetails");
    EXPECT_EQ(empty.GetRoot()->FindNode("version")->GetValue(), "3");
    ASSERT_NE(empty.GetRoot()->FindNode("patients"), nullptr);
    EXPECT_EQ(empty.GetRoot()->FindNode("patients")->GetNodeCount(), 1);
    EXPECT_TRUE(empty.GetRoot()->FindNode("patients")->FindNode("patient")->IsEmpty());

    // Another centre's patients, and ids that are nobody's, are not there.
    for (qint32 id : {made.Id, recordPatient, 999}) {
        SCOPED_TRACE(id);
        // B1 asks for the two patients of the other centre. For 999, which belongs to nobody, A1
        // asks, so an unknown id is tested apart from a foreign one.
        const TAccount& asker = id == 999 ? *A1 : *B1;
        got = Download(asker.Client, "getPatientData", id);
        EXPECT_FALSE(got.Result);
        EXPECT_FALSE(got.Document);
        EXPECT_EQ(got.Text, "This patient is not on the Serix Server.");
        // Writing is refused in the same words as reading, so a foreign id cannot be told from an
        // unknown one this way either.
        const TSet refused = SetData(asker.Client, id, AnonymousUpload(document));
        EXPECT_FALSE(refused.Result);
        EXPECT_EQ(refused.Text, "This patient is not on the Serix Server.");
    }
    // The refused uploads carried the first document. Finding the second one still there shows
    // that they changed nothing.
    EXPECT_EQ(Download(A1->Client, "getPatientData", made.Id).Document, second);

    // What the server cannot read is refused and makes no patient.
    const QByteArray patient = "<patients><patient><smoking>Never</smoking></patient></patients>";
    struct TCase {
        const char* name;
        std::optional<QByteArray> upload;
    };
    // The cases go inwards: no data, failed deciphering, bytes that are not XML, a wrong root,
    // then a version that is absent, too new or not a number, and last a list without a patient.
    // Version 4 is refused here and version 2 is accepted after the loop.
    const TCase unreadable[] = {
        {"nothing", std::nullopt},
        {"too short to decipher", QByteArray("abc")},
        {"another pass phrase", TSerixRawClient::Encipher(document, RecordsPassPhrase())},
        {"not XML", AnonymousUpload("anonymousdetails")},
        {"another root", AnonymousUpload("<serialspirometryrecords><version>3</version>" + patient +
                                         "</serialspirometryrecords>")},
        {"no version", AnonymousUpload("<anonymousdetails>" + patient + "</anonymousdetails>")},
        {"a newer version",
         AnonymousUpload("<anonymousdetails><version>4</version>" + patient + "</anonymousdetails>")},
        {"a version in words",
         AnonymousUpload("<anonymousdetails><version>three</version>" + patient + "</anonymousdetails>")},
        {"no patient",
         AnonymousUpload("<anonymousdetails><version>3</version><patients/></anonymousdetails>")},
    };
    // Whatever the cause, the answer is the same text, so the trace with the case's name is what
    // tells the failures apart.
    for (const TCase& c : unreadable) {
        SCOPED_TRACE(c.name);
        const TSet refused = SetData(A1->Client, -1, c.upload);
        EXPECT_FALSE(refused.Result);
        EXPECT_EQ(refused.Text, "The Serix Server could not read these details.");
    }
    const TSet next =
        SetData(A1->Client, -1,
                AnonymousUpload("<anonymousdetails><version>2</version>" + patient + "</anonymousdetails>"));
    EXPECT_TRUE(next.Result);
    // Shows that the refused uploads took no id. If the two earlier patients are 1 and 2, this one
    // must be 3.
    EXPECT_EQ(next.Id, recordPatient + 1);
}

TEST_F(ServerPatients, UsersAreTheCentresAccountsWithWhatTheyUploaded)
{
    const TDateTime before = Now() - 1000.0 / MSecsPerDay;
    SaveRecord(A1->Client, TServerRecordSpec{});
    qint32 patient = 0;
    // The spec names no patient, so this record gets a patient of its own, whose id is kept for
    // the details that follow.
    SaveRecord(A1->Client, TServerRecordSpec{}, &patient);
    // One set of details goes to a patient with a record and the next to a new patient without
    // one. Both count as audit records of A1, which makes 2.
    ASSERT_TRUE(SetData(A1->Client, patient, AnonymousUpload(AnonymousDocument([](auto&) {}))).Result);
    ASSERT_TRUE(SetData(A1->Client, -1, AnonymousUpload(AnonymousDocument([](auto&) {}))).Result);
    // A record of the other centre, which must add neither a user nor a count to the answer.
    SaveRecord(B1->Client, TServerRecordSpec{});
    const TDateTime after = Now() + 1000.0 / MSecsPerDay;

    // A2 asks although A1 did the uploading, so the list has to cover the centre and not just the
    // caller.
    const TSerixValues outs = A2->Client.Serix("getusers");
    ASSERT_TRUE(outs.at(0).AsBoolean());
    // Here the list is at position 1 and the text at 2, the other way round from getAuditData.
    EXPECT_EQ(Text(outs.at(2)), "");
    const auto* users = static_cast<const tserixuseractivities*>(outs.at(1).AsObject());
    ASSERT_EQ(users->Count(), 2);
    const tserixuseractivity& first = users->GetItems(0);
    EXPECT_EQ(first.userid, A1->Id);
    EXPECT_EQ(first.useremail, Server.Options().Email);
    EXPECT_EQ(first.numspirometryrecords, 2);
    EXPECT_EQ(first.numauditrecords, 2);
    EXPECT_GE(first.dateoffirstrecord, before);
    // Together with its neighbours this forms a chain: before, first, last, after. First and last
    // may be equal when both uploads fall on the same moment.
    EXPECT_LE(first.dateoffirstrecord, first.dateoflastrecord);
    EXPECT_LE(first.dateoflastrecord, after);
    const tserixuseractivity& second = users->GetItems(1);
    EXPECT_EQ(second.userid, A2->Id);
    EXPECT_EQ(second.useremail, "second@centre-a.example");
    EXPECT_EQ(second.numspirometryrecords, 0);
    EXPECT_EQ(second.numauditrecords, 0);
    // An account that uploaded nothing still has both dates, set to 1 January 3000, so a reader
    // has to treat that day as no record.
    EXPECT_EQ(second.dateoffirstrecord, EncodeDate(3000, 1, 1));
    EXPECT_EQ(second.dateoflastrecord, EncodeDate(3000, 1, 1));
}

TEST_F(ServerPatients, AuditDataOfAFixtureSet)
{
    qint32 p1 = 0, p2 = 0, other = 0;
    // The records differ in length, agents and readings per day so that the counts differ: 28 days
    // with Flour here, then 5 days without an agent.
    const qint32 r1 = SaveRecord(A1->Client, {.Agents = {"Flour"}, .Days = QString(28, 'W')}, &p1);
    const qint32 r2 = SaveRecord(A1->Client, {.Days = "WWRRW", .ReadingsPerDay = 3}, &p2);
    // Uploaded by A2 for the patient that A1's second record made, so p2 ends with two records
    // from two accounts.
    const qint32 r3 = SaveRecord(A2->Client, {.PatientId = p2, .Agents = {"Wheat"}, .Days = "WR"});
    // The same agent and days as the first record but from the other centre. If it leaked into the
    // audit, the counts would rise.
    const qint32 r4 = SaveRecord(B1->Client, {.Agents = {"Flour"}, .Days = QString(28, 'W')}, &other);
    ASSERT_TRUE(SetData(A1->Client, p1, AnonymousUpload(AnonymousDocument([](TAnonymousPatientDetails& d) {
                            d.SetSmoking(stCurrentSmoker);
                            d.SetAtopy(T4SYes);
                            d.SetPD20AtWork(QStringLiteral("2.5"));
                            d.SetOccupationHistory(vsByVisit2);
                            d.SetFEV1FVC(vsAfterVisit3);
                            d.SetSerialPEFs(vsByVisit1);
                        })))
                    .Result);
    // A patient with details and no record, made by the second account, so the details are counted
    // without a record behind them.
    const TSet p3 =
        SetData(A2->Client, -1, AnonymousUpload(AnonymousDocument([](TAnonymousPatientDetails& d) {
                    d.SetSmoking(stNeverSmoked);
                    d.SetSpecificIgE(vsByVisit3);
                })));
    ASSERT_TRUE(p3.Result);
    // The other centre's patient is a current smoker like p1, so counting it would show in the
    // smoking figures.
    ASSERT_TRUE(SetData(B1->Client, other, AnonymousUpload(AnonymousDocument([](TAnonymousPatientDetails& d) {
                            d.SetSmoking(stCurrentSmoker);
                        })))
                    .Result);

    // Another centre's ids, ids below 1, unknown ones and repeats count for nothing.
    const TSerixValues outs = A1->Client.Serix(
        "getAuditData", {Ids({r1, r2, r3, r3, r4, 0, -5, 9999}), Ids({p1, p2, p3.Id, other, 0})});
    ASSERT_TRUE(outs.at(0).AsBoolean());
    EXPECT_EQ(Text(outs.at(1)), "");
    // The report comes as a plain binary value, which is null when there is none and is
    // dereferenced below.
    ASSERT_TRUE(outs.at(2).AsBinary());
    QFile expected(QStringLiteral(SX_FIXTURES_DIR "/recordsserver/auditdata.xml"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // The whole report is compared with the fixture, so a change of wording, order or layout fails
    // here as well as a wrong count. Comparing as text keeps a failure readable.
    EXPECT_EQ(QString::fromUtf8(*outs.at(2).AsBinary()), QString::fromUtf8(expected.readAll()));

    // Nothing asked for: every count 0 of 0.
    const TSerixValues none = A1->Client.Serix("getAuditData", {Ids({}), TSerixValue::Object(nullptr)});
    // An empty list and a null object are sent side by side, and both have to be taken as no ids.
    ASSERT_TRUE(none.at(0).AsBoolean());
    TXmlDocument document;
    document.LoadFromBytes(*none.at(2).AsBinary());
    int items = 0;
    for (int i = 0; i < document.GetRoot()->GetNodeCount(); ++i) {
        const TXmlNode* datas = document.GetRoot()->GetNode(i)->FindNode("datas");
        // The inner loop advances items along with j, so items runs on over the groups while j
        // starts again in the next.
        for (int j = 0; j < datas->GetNodeCount(); ++j, ++items) {
            EXPECT_EQ(datas->GetNode(j)->GetAttribute("numerator"), "0");
            EXPECT_EQ(datas->GetNode(j)->GetAttribute("denominator"), "0");
        }
    }
    // Without this total the loops would also pass on a report that holds no figures.
    EXPECT_EQ(items, 19);
}

TEST(ServerMigration, ADatabaseOfTheFirstSchemaKeepsItsRecords)
{
    TSerixServerOptions options;
    options.Email.clear();
    TSerixServerProcess server(options);
    // The server has to be down before the reset, so that it does not hold the database while the
    // old tables are made by hand.
    server.Stop();
    server.ResetDatabase();

    // The first schema as it was made, with one record of Centre A kept in it.
    const QByteArray document = ServerRecordDocument({.RecordId = 1, .PatientId = 1, .Agents = {"Flour"}});
    {
        QSqlDatabase db = server.OpenDatabase(QStringLiteral("first"));
        ASSERT_TRUE(db.isOpen());
        QSqlQuery query(db);
        // The order matters: a table comes after those it refers to, and Centre A is inserted
        // first so that the patient's centre 1 exists.
        for (const char* statement : {
                 "CREATE TABLE schemaversion (version INTEGER NOT NULL)",
                 "INSERT INTO schemaversion (version) VALUES (1)",
                 "CREATE TABLE centres (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE)",
                 "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL UNIQUE,"
                 " name TEXT NOT NULL, centre INTEGER NOT NULL REFERENCES centres(id), roles TEXT NOT NULL,"
                 " salt BLOB NOT NULL, iterations INTEGER NOT NULL, hash BLOB NOT NULL)",
                 "CREATE TABLE sessions (clientid TEXT PRIMARY KEY,"
                 " account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                 " sessionid TEXT NOT NULL, lastseen INTEGER NOT NULL)",
                 "CREATE TABLE patients (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " centre INTEGER NOT NULL REFERENCES centres(id))",
                 "CREATE TABLE records (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " patient INTEGER NOT NULL REFERENCES patients(id), centre INTEGER NOT NULL REFERENCES "
                 "centres(id),"
                 " creator INTEGER REFERENCES accounts(id) ON DELETE SET NULL, firstday REAL NOT NULL,"
                 " lastday REAL NOT NULL, positivereason INTEGER NOT NULL, negativereason INTEGER NOT NULL,"
                 " restdays INTEGER NOT NULL, document BLOB NOT NULL)",
                 "CREATE TABLE recordagents (record INTEGER NOT NULL REFERENCES records(id) ON DELETE "
                 "CASCADE,"
                 " name TEXT NOT NULL)",
                 "CREATE INDEX recordsbycentre ON records (centre, id)",
                 "CREATE INDEX recordsbypatient ON records (patient, firstday)",
                 "CREATE INDEX agentsbyrecord ON recordagents (record)",
                 "INSERT INTO centres (name) VALUES ('Centre A')",
                 "INSERT INTO patients (centre) VALUES (1)",
             }) {
            // The same schema in PostgreSQL's words.
            QString sql = QString::fromLatin1(statement);
            // Plain text replacements, so they depend on the exact spelling of the statements
            // above. SQLite's INTEGER holds 64 bits but PostgreSQL's only 32, hence the wider type
            // for lastseen.
            if (server.OnPostgres())
                sql.replace("INTEGER PRIMARY KEY AUTOINCREMENT",
                            "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                    .replace("BLOB", "BYTEA")
                    .replace("REAL", "DOUBLE PRECISION")
                    .replace("lastseen INTEGER", "lastseen BIGINT");
            ASSERT_TRUE(query.exec(sql)) << statement;
        }
        // The creator is NULL because no account exists yet. The row therefore also checks that a
        // record without a creator survives the move.
        ASSERT_TRUE(query.prepare("INSERT INTO records (patient, centre, creator, firstday, lastday, "
                                  "positivereason, negativereason, restdays, document)"
                                  " VALUES (1, 1, NULL, ?, ?, 0, 0, 2, ?)"));
        query.addBindValue(EncodeDate(2024, 1, 10));
        query.addBindValue(EncodeDate(2024, 1, 14));
        // The document is bound as bytes and unenciphered, and the download below has to return
        // exactly these bytes.
        query.addBindValue(document);
        ASSERT_TRUE(query.exec());
        ASSERT_TRUE(query.exec("INSERT INTO recordagents (record, name) VALUES (1, 'Flour')"));
        db.close();
    }
    // Comes after the block because the connection and its query must be destroyed before the name
    // is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("first"));

    // The account is added while the server is down, so this command is the first to meet the old
    // tables. The centre's name has to match the row inserted above, or the account would belong
    // to another centre and not see the record.
    ASSERT_EQ(server.AddUser("late@centre-a.example", "Late 4", "Centre A"), 0);
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    const TAccount account = LogOn(server, "late@centre-a.example", "Late 4");
    const TDownload got = Download(account.Client, "getspirometryrecord", 1);
    EXPECT_TRUE(got.Result);
    EXPECT_EQ(got.Document, document);
    // The agent is stored as Flour and asked for in lower case, so the search has to ignore case
    // on moved rows too.
    const TSerixValues outs = account.Client.Serix("searchbyagent", {TSerixValue::AnsiString("flour")});
    EXPECT_EQ(static_cast<const tserixopenfiles*>(outs.at(1).AsObject())->Count(), 1);
    // Its readings are counted when the audit first needs them.
    const TSerixValues audit = account.Client.Serix("getAuditData", {Ids({1}), Ids({1})});
    TXmlDocument data;
    data.LoadFromBytes(*audit.at(2).AsBinary());
    // Stays null when no item has the title, and the ASSERT after the loop then stops the test
    // before the attributes are read.
    const TXmlNode* perDay = nullptr;
    for (const TXmlNode* item : data.GetRoot()->GetNode(0)->FindNode("datas")->FindNodes("data"))
        if (item->GetAttribute("title") == "Readings per day")
            perDay = item;
    ASSERT_NE(perDay, nullptr);
    // The record covers 10 to 14 January, which is 5 days, with 20 readings in all: 4 a day.
    EXPECT_EQ(perDay->GetAttribute("numerator"), "20");
    EXPECT_EQ(perDay->GetAttribute("denominator"), "5");
    // A new record follows the old one, and the database is of the present schema.
    EXPECT_EQ(SaveRecord(account.Client, TServerRecordSpec{.PatientId = 1}), 2);
    // Stopped first, so that the tables are read directly with no server at work on them.
    server.Stop();
    {
        QSqlDatabase db = server.OpenDatabase(QStringLiteral("peek"));
        ASSERT_TRUE(db.isOpen());
        QSqlQuery query(QStringLiteral("SELECT MAX(version) FROM schemaversion"), db);
        ASSERT_TRUE(query.next());
        // The highest version is read because a moved database may keep the row of version 1
        // beside the new one.
        EXPECT_EQ(query.value(0).toInt(), 2);
        // These two columns are not in the tables made above, so the move must have added them.
        // The 20 and 5 show that the counts are also stored in the row and not just worked out for
        // the audit.
        QSqlQuery readings(QStringLiteral("SELECT readings, readingdays FROM records WHERE id = 1"), db);
        ASSERT_TRUE(readings.next());
        EXPECT_EQ(readings.value(0).toInt(), 20);
        EXPECT_EQ(readings.value(1).toInt(), 5);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
}
