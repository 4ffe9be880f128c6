/*
 * Checks the reading and writing of Corvane databases, each a patient table and three more Paradox
 * tables in a folder named after it, in a version 1 and a version 2 layout. The template tables
 * and the table class are checked first. Import tests fill a database row by row, run it through a
 * module and compare the records, timelines and messages that come out. Export tests go the other
 * way: they compare the raw rows written and then import them again. Damaged tables must give no
 * records and a single message.
 */
#include "FileIO.h"
#include "corvanefixtures.h"
#include "sxparadox.h"
#include "udmCorvaneDBv2.h"
#include "uspirometrytimeline.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace CorvaneFixtures;

namespace
{

// The tests hold both versions through the version 1 class, so a call reaches version 2 behaviour
// only where the method is virtual. Any number but 2 gives version 1.
std::unique_ptr<TdmCorvaneDB> Module(int version)
{
    if (version == 2)
        return std::make_unique<TdmCorvaneDBv2>();
    return std::make_unique<TdmCorvaneDB>();
}

// Describes each column by name, type letter and, for text, width, such as "Patient Id A13" or
// "Birth Date D". The columns can be read without Open, which Rows calls before it walks the
// records.
QStringList ColumnNames(const QString& fileName)
{
    TParadoxTable table(fileName, false);
    QStringList names;
    // The number of the type picks its letter from the string: A at 1, D at 2, S at 3 and N at 6.
    // A question mark in a result shows a type outside these four, and a number above 6 would
    // point past the letters.
    for (const TParadoxColumn& column : table.GetColumns())
        names << QStringLiteral("%1 %2%3")
                     .arg(column.Name)
                     .arg(QLatin1Char("?ADS??N"[int(column.Type)]))
                     .arg(column.Type == TParadoxType::ptAlpha ? QString::number(column.Width) : QString());
    return names;
}

// The rows of a table as "column=value" texts of the columns asked for.
QStringList Rows(const QString& fileName, const QStringList& columns)
{
    TParadoxTable table(fileName, false);
    table.Open();
    QStringList rows;
    // Open leaves the table on its first row, so each row is read before Next. A table without
    // rows gives an empty list.
    for (; !table.Eof(); table.Next()) {
        QStringList values;
        for (const QString& column : columns)
            values << column + u'=' + table.FieldByName(column).AsString();
        rows << values.join(u' ');
    }
    return rows;
}

} // namespace

TEST(CorvaneTemplates, HoldTheColumnsOfEachVersionInOrder)
{
    const QString v1 = GetProgramFolder() + QStringLiteral("Templates/Corvanev1/");
    const QString v2 = GetProgramFolder() + QStringLiteral("Templates/Corvanev2/");
    // The spelling counts, "Bronchile" and "Refering" included: the tests below fill their rows by
    // these very names.
    const QStringList patient{"Patient Id A13",
                              "Last Name A21",
                              "Middle Name A4",
                              "First Name A16",
                              "Bronchile Provocation A81",
                              "General Comments A81",
                              "Refering Physician A81",
                              "Birth Date D",
                              "Height S",
                              "Weight S",
                              "Race S",
                              "Sex S",
                              "Smoker S",
                              "Smoke Day S",
                              "Smoke Year S",
                              "Smoke Quit S"};
    EXPECT_EQ(ColumnNames(v1 + "default.db"), patient);
    EXPECT_EQ(ColumnNames(v2 + "default.db"), patient);
    const QStringList sequence{"Patient Id A13",     "Sequence Ref S", "Load Date D", "Load Time A8",
                               "First Date D",       "First Time A8",  "Last Date D", "Last Time A8",
                               "Number of Events S", "Just Tests S"};
    EXPECT_EQ(ColumnNames(v1 + "default/EPFMSeq.db"), sequence);
    EXPECT_EQ(ColumnNames(v2 + "default/EPFMSeq.db"), sequence);
    // Not const, because version 2 has the same columns and one more at the end. The << in the
    // second check appends to this list, so the version 1 check has to come first.
    QStringList tests{"PatID A13", "Date D",    "Time A8",   "PEF N",     "Repro S",
                      "Good S",    "FEV1 N",    "SeqRef N",  "Answer1 S", "Answer2 S",
                      "Answer3 S", "Answer4 S", "Answer5 S", "Answer6 S"};
    EXPECT_EQ(ColumnNames(v1 + "default/EPFMTst.db"), tests);
    EXPECT_EQ(ColumnNames(v2 + "default/EPFMTst.db"), tests << "Blows A1");
    QStringList diary{"Patient Id A13", "LastSeqRef S",     "Alarm1 A6",     "Alarm2 A6",
                      "Alarm3 A6",      "Alarm4 A6",        "NumAlarms S",   "BestPEF S",
                      "NumZones S",     "ZoneGYLimit N",    "ZoneYRLimit N", "ZoneRPLimit N",
                      "ManualPEF S",    "Percent S",        "ActionG A81",   "ActionY A81",
                      "ActionR A81",    "ActionP A81",      "Question1 A81", "Question2 A81",
                      "Question3 A81",  "Question4 A81",    "Question5 A81", "Question6 A81",
                      "Questions N",    "SymptomScoring S", "Unit Id A8",    "Setup PatClear S"};
    EXPECT_EQ(ColumnNames(v1 + "default/EPFMPat.db"), diary);
    // Version 2 puts seven columns after those of version 1, the altitude and six event texts.
    // They are appended only once the version 1 table has been compared.
    diary << "Altitude S"
          << "Event1 A81"
          << "Event2 A81"
          << "Event3 A81"
          << "Event4 A81"
          << "Event5 A81"
          << "Event6 A81";
    EXPECT_EQ(ColumnNames(v2 + "default/EPFMPat.db"), diary);
    TParadoxTable table(v2 + "default.db", false);
    table.Open();
    // In Windows code page 1252 each character takes one byte, so a column such as A13 holds 13
    // characters.
    EXPECT_EQ(table.GetCodePage(), 1252);
    EXPECT_EQ(table.GetRecordCount(), 0);
}

TEST(ParadoxTable, ValuesNullsAndTextRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Mixed.DB");
    // The offset of the damaged date further down depends on this order and on the width of Name.
    CreateParadoxTable(file, {{"Name", TParadoxType::ptAlpha, 5},
                              {"Day", TParadoxType::ptDate, 4},
                              {"Count", TParadoxType::ptShort, 2},
                              {"Value", TParadoxType::ptNumber, 8}});
    {
        // The writing table lives in its own scope, so it is gone before the file is opened again
        // for reading.
        TParadoxTable table(file, true);
        // Column names match in any case. The name is cut to the 5 characters of its column, and
        // the 0.75 of a day is dropped because a date column holds whole days.
        table.Insert({{"name", QStringLiteral("Zoë Smith")},
                      {"DAY", EncodeDate(1950, 2, 28) + 0.75},
                      {"count", -7},
                      {"value", -0.125}});
        table.Insert({{"Count", 0}, {"Value", 0.0}});
        // 40000 is above 32767, the largest value of a 16-bit column. Neither failed insert may
        // leave a row behind, which the record count of 2 confirms.
        EXPECT_THROW(table.Insert({{"Count", 40000}}), EParadoxError);
        EXPECT_THROW(table.Insert({{"Nothing", 1}}), EParadoxError);
    }
    // The table is found without its extension and in any case, and the path comes back as the
    // file is spelt on disk. A name that is not there gives an empty string.
    EXPECT_EQ(FindParadoxTable(dir.path(), "MIXED"), file);
    EXPECT_EQ(FindParadoxTable(dir.path(), "Other"), QString());
    TParadoxTable table(file, false);
    table.Open();
    ASSERT_EQ(table.GetRecordCount(), 2);
    EXPECT_EQ(table.FieldByName("NAME").AsString(), QStringLiteral("Zoë S"));
    EXPECT_EQ(table.FieldByName("Day").AsDateTime(), EncodeDate(1950, 2, 28));
    EXPECT_EQ(table.FieldByName("Count").AsInteger(), -7);
    EXPECT_EQ(table.FieldByName("Value").AsFloat(), -0.125);
    table.Next();
    // Nulls read as empty and 0; a 0 written is not null.
    EXPECT_TRUE(table.FieldByName("Name").IsNull());
    EXPECT_TRUE(table.FieldByName("Day").IsNull());
    EXPECT_EQ(table.FieldByName("Day").AsDateTime(), 0);
    EXPECT_FALSE(table.FieldByName("Count").IsNull());
    EXPECT_FALSE(table.FieldByName("Value").IsNull());

    // A day far past the year 9999 (the first row's date, after the header and the block's head) is none.
    {
        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
        // 2048 bytes of header, 6 of the block's head and 5 of Name put the date at offset 2059.
        // The end of the scope closes the file, so the four new bytes are written before it is
        // read again.
        raw.seek(2048 + 6 + 5);
        raw.write(QByteArray(4, char(0xFF)));
    }
    TParadoxTable damaged(file, false);
    damaged.Open();
    EXPECT_TRUE(damaged.FieldByName("Day").IsNull());
    // Only the date is lost; the fields after it in the same row still read.
    EXPECT_EQ(damaged.FieldByName("Count").AsInteger(), -7);
}

// One test row of patient P1 (and a row of a patient the database does not hold) read by a version.
TEST(CorvaneImport, TestRows)
{
    // What one timeline item should hold. Events give only Kind, as their other members are not
    // compared.
    struct TItem {
        int Kind;
        double PEF = 0, FEV1 = 0;
        int Status = 0, Blows = 0;
    };
    // In version 1 Good 0 marks an event and PEF holds its code: 2 wake up, 3 start work, 5 go to
    // bed, with fractions cut off, so 5.9 is 5. The message for an unknown code names the code
    // less one, so 10 is reported as type 9. With Good 1 or 2 the row is a reading, an FEV1 of 20
    // stands for none and reads as 0, and Repro becomes the number of blows.
    const struct {
        int version;
        const char* time;
        TRow row;
        // In version 2 a row is an event when neither PEF nor FEV1 holds a value (0, or 20 for
        // FEV1), and Good is then the event code: 3 is end work, 7 is unknown. A value in either
        // makes it a reading, as with PEF 0 and FEV1 2.5.
        std::vector<TItem> items;
        // The number before the colon is the position of the patient's message group. A time that
        // cannot be read gives two messages, one for the time itself and one because the date then
        // used lies before 1900.
        QStringList messages;
    } cases[] = {
        {1, "07:30", {{"Good", 0}, {"PEF", 2.0}}, {{etWakeUp}}, {}},
        {1, "22:05", {{"Good", 0}, {"PEF", 5.9}}, {{etGoToBed}}, {}},
        {1,
         "09:00",
         {{"Good", 1}, {"PEF", 480.0}, {"FEV1", 20.0}, {"Repro", 3}},
         {{etReading, 480, 0, 1, 3}},
         {}},
        {1,
         "09:00",
         {{"Good", 2}, {"PEF", 400.0}, {"FEV1", 3.25}, {"Repro", 150}},
         {{etReading, 400, 3.25, 3, 150}},
         {}},
        {1, "9:7", {{"Good", 0}, {"PEF", 3.0}}, {{etStartWork}}, {}},
        {1,
         "25:00",
         {{"Good", 0}, {"PEF", 2.0}},
         {},
         {"0: Invalid date for PEF record - record ignored",
          "0: Dates before 1900 are not allowed While reading in a PEF record"}},
        {1,
         "08:00",
         {{"Good", 0}, {"PEF", 10.0}},
         {},
         {"0: Unknown Event Type 9 in FactoryCreate. While reading in a PEF record"}},
        {2, "17:30", {{"Good", 3}, {"PEF", 0.0}, {"FEV1", 20.0}}, {{etEndWork}}, {}},
        {2,
         "17:30",
         {{"Good", 7}, {"PEF", 0.0}, {"FEV1", 0.0}},
         {},
         {"0: V2PFRToSerixPFR: Invalid code: 7 While reading in a PEF record"}},
        {2,
         "09:00",
         {{"Good", 1}, {"PEF", 0.0}, {"FEV1", 2.5}, {"Repro", 2}},
         {{etReading, 0, 2.5, 1, 2}},
         {}},
        {2, "09:00", {{"Good", 0}, {"PEF", 350.0}, {"FEV1", 20.0}}, {{etReading, 350, 0, 3, 0}}, {}},
        {2,
         "",
         {{"Good", 1}},
         {},
         {"0: Invalid date for PEF record",
          "0: Dates before 1900 are not allowed While reading in a PEF record"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("v%1 %2").arg(c.version).arg(c.time).toStdString());
        TCorvaneDatabase db(c.version);
        db.AddPatient("P1", "Ann", "Lee");
        // P9 has no patient row. In version 2 a Good of 7 without values would give an "Invalid
        // code" message, so the expected messages also show that this row is passed over in
        // silence.
        db.AddTest("P9", "10:00", {{"Good", 7}});
        db.AddTest("P1", c.time, c.row);
        // The next row is read whatever the one before gave.
        db.AddTest("P1", "23:59", {{"Good", c.version == 1 ? 0 : 4}, {"PEF", c.version == 1 ? 5.0 : 0.0}});
        // The module is a temporary that is destroyed at the end of this statement, so the
        // imported records have to stand without it.
        const auto imported = Import(*Module(c.version), db.GetFileName());
        ASSERT_EQ(imported->Records.size(), 1u);
        EXPECT_EQ(imported->AllMessages(), c.messages);
        const TSpirometryList* timeline = imported->Record(0).GetTimeline();
        // One more than the case lists, for the closing go to bed row. A row that fails adds no
        // item.
        ASSERT_EQ(timeline->GetCount(), int(c.items.size()) + 1);
        for (size_t i = 0; i < c.items.size(); ++i) {
            const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(int(i));
            EXPECT_EQ(item->GetKind(), c.items[i].Kind);
            // The cases give only a time; the day comes from the fixture and is the same for every
            // row.
            EXPECT_EQ(DateOf(item->GetDateTime()), EncodeDate(2024, 3, 4));
            if (item->GetKind() != etReading)
                continue;
            const TSpirometryReadingReadOnly* reading = item->AsReading();
            // Value 0 is PEF and value 1 is FEV1.
            EXPECT_FLOAT_EQ(reading->GetValue(0), float(c.items[i].PEF));
            EXPECT_FLOAT_EQ(reading->GetValue(1), float(c.items[i].FEV1));
            EXPECT_EQ(int(reading->GetStatus()), c.items[i].Status);
            EXPECT_EQ(int(reading->GetNBlows()), c.items[i].Blows);
        }
        EXPECT_EQ(timeline->GetTimelineItem(timeline->GetCount() - 1)->GetKind(), etGoToBed);
    }
}

TEST(CorvaneImport, PatientRowsBecomeNamedRecords)
{
    TCorvaneDatabase db(1);
    // Height is stored in centimetres and comes out in metres, 170 as 1.7. Smoker runs the other
    // way round from what one might expect: 0 is a smoker, as Ann is, and 1 is not, as with Bob.
    // Sex 1 is female and 0 male.
    db.AddPatient("A1", "Ann", "Lee",
                  {{"Middle Name", "May"},
                   {"Birth Date", EncodeDate(1960, 5, 6)},
                   {"Height", 170},
                   {"Weight", 71},
                   {"Race", 2},
                   {"Sex", 1},
                   {"Smoker", 0},
                   {"Smoke Day", 10},
                   {"Smoke Year", 20},
                   {"Smoke Quit", 1990},
                   {"Bronchile Provocation", "none"},
                   {"General Comments", "baker"},
                   {"Refering Physician", "Dr Z"}});
    // An empty last name and a missing birth date do not stop the import; DOBEntered is then
    // false.
    db.AddPatient("B2", "Bob", "", {{"Sex", 0}, {"Smoker", 1}});
    db.AddTest("B2", "08:00", {{"Good", 1}, {"PEF", 500.0}});
    TdmCorvaneDB module;
    // Folder, prefix and first number. It is set before the import, which numbers the files in the
    // order of the patients: corv7 for Ann, then corv8 for Bob.
    module.SetRecordNaming("/records", "corv", 7);
    const auto imported = Import(module, db.GetFileName());
    ASSERT_EQ(imported->Records.size(), 2u);
    const TSpirometryRecord& ann = imported->Record(0);
    const TDemographic* header = ann.GetDemographic();
    EXPECT_EQ(header->GetPatientID(), "A1");
    EXPECT_EQ(header->GetFullName(), "Ann May Lee");
    EXPECT_EQ(header->GetMeterType(), mtCorvaneDiary);
    EXPECT_EQ(header->GetDOB(), EncodeDate(1960, 5, 6));
    EXPECT_FLOAT_EQ(header->GetHeight(), 1.7f);
    EXPECT_EQ(header->GetSex(), sexFemale);
    const TCorvaneHeader* device = ann.GetCorvaneHeader();
    EXPECT_EQ(device->GetWeight(), 71);
    EXPECT_EQ(device->GetRace(), 2);
    EXPECT_TRUE(device->GetSmoker());
    EXPECT_EQ(device->GetSmokeQuit(), 1990);
    EXPECT_EQ(device->GetGeneralComments(), "baker");
    EXPECT_EQ(device->GetReferringPhysician(), "Dr Z");
    EXPECT_EQ(ann.GetFileName(), "/records/corv7.sxf");
    EXPECT_TRUE(ann.GetNeedsSaving());
    EXPECT_EQ(ann.GetUpdateCount(), 0);
    const TSpirometryRecord& bob = imported->Record(1);
    EXPECT_EQ(bob.GetFileName(), "/records/corv8.sxf");
    EXPECT_EQ(bob.GetDemographic()->GetSex(), sexMale);
    EXPECT_FALSE(bob.GetCorvaneHeader()->GetSmoker());
    EXPECT_FALSE(bob.GetDemographic()->GetDOBEntered());
    EXPECT_EQ(bob.GetTimeline()->GetCount(), 1);
    EXPECT_EQ(imported->Titles[1], bob.GetTitleWithDates());
    // Each patient gets a message group even when nothing went wrong, so the position of a group
    // matches that of its patient.
    EXPECT_EQ(imported->Messages->GetChildCount(), 2);
}

// A v1 database opens as v1 only; damaged tables do not open and nothing is read.
TEST(CorvaneImport, DatabasesThatDoNotOpen)
{
    TCorvaneDatabase v1(1);
    v1.AddPatient("A1", "Ann", "Lee");
    TdmCorvaneDB one;
    TdmCorvaneDBv2 two;
    EXPECT_TRUE(one.CanOpenCorvaneDatabase(v1.GetFileName()));
    EXPECT_FALSE(two.CanOpenCorvaneDatabase(v1.GetFileName()));
    // No rows are added here: an empty database opens as well.
    TCorvaneDatabase v2(2);
    EXPECT_TRUE(two.CanOpenCorvaneDatabase(v2.GetFileName()));

    const struct {
        const char* what;
        // The functions return void because ASSERT_TRUE needs that. A failed assertion leaves only
        // the function, and the loop below still goes on with that case.
        std::function<void(const TCorvaneDatabase&)> damage;
    } cases[] = {
        {"widths over the record size",
         [](const TCorvaneDatabase& db) {
             QFile file(db.GetFileName());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // The first column's width in the header's list of column types and widths.
             file.seek(0x79);
             // With 200 in place of 13 for Patient Id, the widths add up to more than the record
             // size given in the header.
             file.write(QByteArray(1, char(200)));
         }},
        {"a truncated table",
         [](const TCorvaneDatabase& db) {
             // A version 1 test row takes 65 bytes, so 300 of them fill some 19500. The 2048 bytes
             // cut from the end therefore take rows away and leave the header whole.
             for (int i = 0; i < 300; ++i)
                 db.AddTest("A1", "08:00", {{"Good", 1}, {"PEF", 400.0}});
             QFile file(db.TableFileName(ctEPFMTst));
             ASSERT_TRUE(file.resize(file.size() - 2048));
         }},
        {"a text file",
         [](const TCorvaneDatabase& db) {
             QFile file(db.GetFileName());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("Patient Id,Last Name\r\nA1,Lee\r\n");
         }},
        {"a missing table", [](const TCorvaneDatabase& db) { QFile::remove(db.TableFileName(ctEPFMSeq)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCorvaneDatabase db(1);
        db.AddPatient("A1", "Ann", "Lee");
        c.damage(db);
        EXPECT_FALSE(one.CanOpenCorvaneDatabase(db.GetFileName()));
        // Import runs although the check has just refused the database: it must come to the same
        // refusal itself, with one message and no records.
        const auto imported = Import(one, db.GetFileName());
        EXPECT_TRUE(imported->Records.empty());
        EXPECT_EQ(imported->AllMessages(),
                  QStringList{"Database tables are not the format expected for a Corvane database"});
        EXPECT_TRUE(imported->Messages->ContainsText("error"));
        // The message sits on the top node. Groups belong to patients, and no patient was read.
        EXPECT_EQ(imported->Messages->GetChildCount(), 0);
    }
}

// A failed patient row loses only itself; later patients' test rows keep to their own group.
TEST(CorvaneImport, TestRowMessagesStayWithTheirPatientAfterAFailedPatientRow)
{
    TCorvaneDatabase db(2);
    // A patient table whose Height is text, so that a row with a word there cannot be read.
    std::vector<TParadoxColumn> columns = CorvaneColumns(2, ctPatient);
    for (TParadoxColumn& column : columns)
        if (column.Name == "Height")
            column = {"Height", TParadoxType::ptAlpha, 8};
    // The fixture has already made a patient table under this name. It is removed so that the
    // changed one can take its place, and AddPatient then writes to the new file.
    QFile::remove(db.GetFileName());
    CreateParadoxTable(db.GetFileName(), columns);
    db.AddPatient("A1", "Ann", "Lee", {{"Height", "tall"}});
    db.AddPatient("B2", "Bob", "Ray", {{"Height", "180"}});
    db.AddTest("A1", "08:00", {{"Good", 1}, {"PEF", 400.0}});
    // Without PEF and FEV1 this is an event row, and 9 is not an event code.
    db.AddTest("B2", "08:00", {{"Good", 9}});
    TdmCorvaneDBv2 module;
    const auto imported = Import(module, db.GetFileName());
    // The failed patient gives no record but keeps message group 0, so B2 is record 0 and yet has
    // group 1. The test row of A1 adds no message of its own.
    ASSERT_EQ(imported->Records.size(), 1u);
    EXPECT_EQ(imported->Record(0).GetDemographic()->GetPatientID(), "B2");
    const QStringList messages = imported->AllMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("0: Unexpected Error: ")) << messages[0].toStdString();
    EXPECT_EQ(messages[1], "1: V2PFRToSerixPFR: Invalid code: 9 While reading in a PEF record");
}

namespace
{
// A record of Ann May Lee: wake up, a reading without FEV1, start work, one with FEV1, medication, end
// work and go to bed, on 2024-03-04.
std::unique_ptr<TSpirometryRecordContainer> AnnsRecord(const QString& id, const QString& middle = "May")
{
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetRecord();
    TDemographic* header = record->GetDemographic();
    header->SetPatientID(id);
    header->SetFirstName("Ann");
    header->SetMiddleNames(middle);
    header->SetFamilyName("Lee");
    header->SetHeight(1.7f);
    header->SetSex(sexFemale);
    header->SetDOB(EncodeDate(1960, 5, 6));
    // Goes out as 70: the weight column holds whole numbers, and the half is cut off.
    record->GetCorvaneHeader()->SetWeight(70.5f);
    record->GetCorvaneHeader()->SetSmoker(true);
    const TDateTime day = EncodeDate(2024, 3, 4);
    TSpirometryList* timeline = record->GetTimeline();
    timeline->AddEvent(etWakeUp, day + EncodeTime(7, 0, 0, 0));
    // The three lists run side by side: value types, values and qualities. Type 0 is PEF and type
    // 1 FEV1, so this reading has no FEV1, while the one at 12:15 has both.
    timeline->AddReading(day + EncodeTime(7, 30, 0, 0), 3, {0}, {480}, {T3SYes});
    timeline->AddEvent(etStartWork, day + EncodeTime(9, 0, 0, 0));
    timeline->AddReading(day + EncodeTime(12, 15, 0, 0), 3, {0, 1}, {450, 3.25f}, {T3SYes, T3SYes});
    timeline->AddEvent(etMedication, day + EncodeTime(13, 0, 0, 0));
    timeline->AddEvent(etEndWork, day + EncodeTime(17, 0, 0, 0));
    timeline->AddEvent(etGoToBed, day + EncodeTime(22, 45, 0, 0));
    return container;
}
} // namespace

TEST(CorvaneExport, RoundTripsInBothVersions)
{
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        QTemporaryDir dir;
        const QString file = dir.filePath("Export.db");
        auto module = Module(version);
        module->CreateDatabase(file);
        const auto ann = AnnsRecord("A1");
        // This one repeats A1 under the same name and becomes a second sequence of that patient.
        // The next has the same id with another middle name, and the one after it only blanks as
        // its id. Those two are put in sameId and not written, though ExportRecord returns true
        // for them too.
        const auto again = AnnsRecord("A1");
        const auto other = AnnsRecord("A1", "Kay");
        const auto nobody = AnnsRecord("  ");
        // The column for the middle name holds 4 characters, so "Elizabeth" is stored as "Eliz".
        // The second record of L1 must still be taken for the same patient and not land in sameId.
        const auto longName = AnnsRecord("L1", "Elizabeth");
        const auto longNameAgain = AnnsRecord("L1", "Elizabeth");
        TStringList sameId, converted;
        for (const auto* record : {&ann, &again, &other, &nobody, &longName, &longNameAgain})
            EXPECT_TRUE(module->ExportRecord(*(*record)->GetRecordReadOnly(), sameId, converted));
        // Comes after the last record and before the tables are opened for reading.
        module->FinishExport();
        EXPECT_EQ(converted.GetCount(), 4);
        ASSERT_EQ(sameId.GetCount(), 2);
        EXPECT_EQ(sameId.GetString(0), other->GetRecordReadOnly()->GetTitleWithDates());
        EXPECT_EQ(sameId.GetString(1), nobody->GetRecordReadOnly()->GetTitleWithDates());

        // Two rows for four converted records, because a patient is written once. The smoker set
        // in AnnsRecord appears as 0.
        EXPECT_EQ(
            Rows(file, {"Patient Id", "First Name", "Middle Name", "Height", "Weight", "Sex", "Smoker"}),
            QStringList(
                {"Patient Id=A1 First Name=Ann Middle Name=May Height=170 Weight=70 Sex=1 Smoker=0",
                 "Patient Id=L1 First Name=Ann Middle Name=Eliz Height=170 Weight=70 Sex=1 Smoker=0"}));
        // The other three tables lie in a folder named like the database without its extension.
        const QString folder = dir.filePath("Export/");
        // AnnsRecord sets none of these, so the row shows the defaults that the export gives a new
        // patient.
        EXPECT_EQ(
            Rows(FindParadoxTable(folder, "EPFMPAT"),
                 {"Patient Id", "BestPEF", "ZoneYRLimit", "Alarm4", "ActionP", "Question6", "Questions",
                  "Unit Id", "Setup PatClear"}),
            QStringList({"Patient Id=A1 BestPEF=500 ZoneYRLimit=250 Alarm4=20:00 ActionP=Please enter "
                         "instructions for Purple Zone. Question6=Please enter question here. Questions=19 "
                         "Unit Id=EP00000 Setup PatClear=1",
                         "Patient Id=L1 BestPEF=500 ZoneYRLimit=250 Alarm4=20:00 ActionP=Please enter "
                         "instructions for Purple Zone. Question6=Please enter question here. Questions=19 "
                         "Unit Id=EP00000 Setup PatClear=1"}));
        // Version 2 has no code for medication, so that event is left out and 6 of the 7 items are
        // counted. Just Tests counts the two readings in either version.
        const QString events = version == 1 ? "7" : "6";
        const QStringList sequences =
            Rows(FindParadoxTable(folder, "EPFMSEQ"),
                 {"Patient Id", "Sequence Ref", "First Time", "Last Time", "Number of Events", "Just Tests"});
        EXPECT_EQ(sequences[0],
                  "Patient Id=A1 Sequence Ref=0 First Time=07:00 Last Time=22:45 Number of Events=" + events +
                      " Just Tests=2");
        EXPECT_EQ(sequences[1],
                  "Patient Id=A1 Sequence Ref=1 First Time=07:00 Last Time=22:45 Number of Events=" + events +
                      " Just Tests=2");
        // Two patients with two sequences each. For A1 the first record has Sequence Ref 0 and the
        // second 1.
        EXPECT_EQ(sequences.size(), 4);
        const QStringList tests = Rows(FindParadoxTable(folder, "EPFMTST"),
                                       {"Time", "PEF", "FEV1", "Repro", "Good", "SeqRef", "Answer6"});
        // Version 1 writes an event with Good 0 and its code in PEF, here 2, 3, 6, 4 and 5. The
        // 07:30 reading has no FEV1 and gets 20, which the import turns back into 0.
        QStringList expected{"Time=07:00 PEF=2 FEV1=0 Repro=0 Good=0 SeqRef=0 Answer6=99",
                             "Time=07:30 PEF=480 FEV1=20 Repro=150 Good=1 SeqRef=0 Answer6=99",
                             "Time=09:00 PEF=3 FEV1=0 Repro=0 Good=0 SeqRef=0 Answer6=99",
                             "Time=12:15 PEF=450 FEV1=3.25 Repro=150 Good=1 SeqRef=0 Answer6=99",
                             "Time=13:00 PEF=6 FEV1=0 Repro=0 Good=0 SeqRef=0 Answer6=99",
                             "Time=17:00 PEF=4 FEV1=0 Repro=0 Good=0 SeqRef=0 Answer6=99",
                             "Time=22:45 PEF=5 FEV1=0 Repro=0 Good=0 SeqRef=0 Answer6=99"};
        // Version 2 leaves both values of an event at 0 and writes the code, 1 to 4, to Good. Wake
        // up and a good reading thus share Good 1, and only the values tell them apart.
        if (version == 2)
            expected = QStringList{"Time=07:00 PEF=0 FEV1=0 Repro=0 Good=1 SeqRef=0 Answer6=99",
                                   "Time=07:30 PEF=480 FEV1=20 Repro=150 Good=1 SeqRef=0 Answer6=99",
                                   "Time=09:00 PEF=0 FEV1=0 Repro=0 Good=2 SeqRef=0 Answer6=99",
                                   "Time=12:15 PEF=450 FEV1=3.25 Repro=150 Good=1 SeqRef=0 Answer6=99",
                                   "Time=17:00 PEF=0 FEV1=0 Repro=0 Good=3 SeqRef=0 Answer6=99",
                                   "Time=22:45 PEF=0 FEV1=0 Repro=0 Good=4 SeqRef=0 Answer6=99"};
        EXPECT_EQ(tests.mid(0, expected.size()), expected);
        EXPECT_EQ(tests.size(), expected.size() * 4);

        // Read back: one record per patient with both sequences' rows, and no message.
        const auto imported = Import(*Module(version), file);
        EXPECT_TRUE(imported->AllMessages().isEmpty()) << imported->AllMessages().join("|").toStdString();
        ASSERT_EQ(imported->Records.size(), 2u);
        const TSpirometryRecord& back = imported->Record(0);
        EXPECT_FLOAT_EQ(back.GetDemographic()->GetHeight(), 1.7f);
        EXPECT_EQ(back.GetDemographic()->GetDOB(), EncodeDate(1960, 5, 6));
        EXPECT_EQ(back.GetCorvaneHeader()->GetWeight(), 70);
        EXPECT_TRUE(back.GetCorvaneHeader()->GetSmoker());
        const TSpirometryList* timeline = back.GetTimeline();
        // Both sequences hold the same times. The import keeps items with equal times, so each one
        // is there twice.
        ASSERT_EQ(timeline->GetCount(), 2 * expected.size());
        // The index counts all items, not just readings, and they lie in pairs by time: 0 and 1
        // wake up, 2 and 3 the 07:30 readings, 4 and 5 start work, 6 and 7 the 12:15 readings, 8
        // and 9 medication in version 1.
        const TSpirometryReadingReadOnly* first = timeline->GetReading(2);
        EXPECT_FLOAT_EQ(first->GetValue(0), 480);
        EXPECT_FLOAT_EQ(first->GetValue(1), 0);
        // AnnsRecord sets 3 blows, but the row carries a Repro of 150, and the import takes the
        // number of blows from Repro.
        EXPECT_EQ(first->GetNBlows(), 150);
        EXPECT_EQ(first->GetStatus(), rsCheckedAndGood);
        EXPECT_FLOAT_EQ(timeline->GetReading(6)->GetValue(1), 3.25f);
        if (version == 1)
            EXPECT_EQ(timeline->GetTimelineItem(8)->GetKind(), etMedication);
    }
}

TEST(CorvaneExport, WithoutADatabaseEveryRecordFails)
{
    TdmCorvaneDBv2 module;
    const auto ann = AnnsRecord("A1");
    TStringList sameId, converted;
    // No database has been created for this module yet, so there is nothing to write to. The
    // failure must not keep the same module from creating one afterwards.
    EXPECT_THROW(module.ExportRecord(*ann->GetRecordReadOnly(), sameId, converted), Exception);
    QTemporaryDir dir;
    EXPECT_NO_THROW(module.CreateDatabase(dir.filePath("X.db")));
    // Exported rows are added to this file, so it must not be write protected.
    EXPECT_TRUE(QFileInfo(dir.filePath("X/EPFMTst.db")).isWritable());
}

// Inputs of the fuzz target (the four tables joined by "\n--table--\n") that once kept pxlib's open
// walking data blocks: a chain of blocks in a loop, and tables marked encrypted (by either key).
TEST(CorvaneImport, FuzzFindingsDoNotOpen)
{
    for (const char* name : {"block-chain-loop", "encrypted-sequence-table", "encrypted-patient-table"}) {
        SCOPED_TRACE(name);
        QFile input(QStringLiteral(SX_FIXTURES_DIR "/fuzz/fuzz_corvanedb/") + QLatin1String(name));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        // Begins as a complete version 2 database, whose files are then overwritten with the parts
        // of the input. An input with fewer parts leaves the remaining tables as they were.
        TCorvaneDatabase db(2);
        qsizetype from = 0;
        // The order in which the input holds its four tables.
        for (TCorvaneTable table : {ctPatient, ctEPFMPat, ctEPFMSeq, ctEPFMTst}) {
            // A negative value of from means that the last part has been written, which ends the
            // loop below.
            const qsizetype at = from < 0 ? -1 : bytes.indexOf("\n--table--\n", from);
            if (from < 0)
                break;
            QFile file(db.TableFileName(table));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A length of -1 takes all that is left, for the last part, which has no separator
            // behind it.
            file.write(bytes.mid(from, at < 0 ? -1 : at - from));
            // 11 is the length of the separator: nine characters between two line breaks.
            from = at < 0 ? -1 : at + 11;
        }
        TdmCorvaneDBv2 module;
        const auto imported = Import(module, db.GetFileName());
        EXPECT_TRUE(imported->Records.empty());
        EXPECT_EQ(imported->AllMessages(),
                  QStringList{"Database tables are not the format expected for a Corvane database"});
    }
}
