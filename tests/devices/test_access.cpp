/*
 * Writes small Access files from JSON descriptions and reads them back through TAccessDatabase,
 * from a path or from bytes in memory. The same helpers make the values written and the values
 * expected, so long texts and blobs can be compared in full without being stored. ReadTable gives
 * a dataset that is opened and then walked row by row. The refusal tests damage, cut or limit such
 * files, or take stored fixture files, and expect an EAccessError that names the table or column
 * at fault.
 */
#include "accessfixtures.h"
#include "sxaccess.h"
#include "sxdatetime.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{

// Repeats the alphabet, so Letters(28) ends in "zab". A piece that is lost or put in the wrong
// place changes the text, which a run of one letter would hide.
QString Letters(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'a' + i % 26);
    return text;
}

// Starts 11, 48, 85 and wraps at 256: i = 7 gives 270, stored as 14. As 37 is odd, any 256 bytes
// in a row hold each value once, zero included, so code that stops at a zero byte would show.
QByteArray Bytes(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += char((i * 37 + 11) & 0xFF);
    return bytes;
}

// JSON has no type for raw bytes, so blobs are passed to the file writer as hex text.
QJsonValue Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

const TDateTime Morning = EncodeDateTime(2024, 3, 5, 7, 30, 15, 250);
// In a negative date-time the whole part counts days back from 30/12/1899, but the fraction still
// runs forward: day -1 is the 29th, and 0.25 of a day makes it 06:00.
const TDateTime BeforeEpoch = -1.25; // 29/12/1899 06:00
// One millisecond is a very small fraction of a day next to a day number above 36000, so this
// value shows whether the time is cut to seconds.
const TDateTime FirstMillisecond = EncodeDateTime(2000, 1, 1, 0, 0, 0, 1);

QJsonArray AllTypes()
{
    const QJsonArray columns{
        AccessColumn("Id", "long"),    AccessColumn("Name", "text", 50), AccessColumn("Flag", "boolean"),
        AccessColumn("B", "byte"),     AccessColumn("I", "integer"),     AccessColumn("L", "long"),
        AccessColumn("S", "single"),   AccessColumn("D", "double"),      AccessColumn("When", "datetime"),
        AccessColumn("Notes", "memo"), AccessColumn("Curve", "ole")};
    // Row 1 has low limits and a memo and blob longer than a 4096-byte page, row 2 is null
    // wherever it can be, row 3 has high limits and very short long values, and row 4 has long
    // values of middle size.
    const QJsonArray rows{
        QJsonArray{1, "Smith, Jo", true, 255, -32768, -2147483647, 1.5, -8.5, Morning, Letters(5000),
                   Hex(Bytes(9000))},
        QJsonArray{2, QJsonValue(), false, QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue(),
                   QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()},
        QJsonArray{3, QStringLiteral("Ünïcödé €"), true, 0, 32767, 2147483647, -0.25, 1e-300, BeforeEpoch,
                   "short memo", Hex(QByteArray("\x00\x01\xfe\xff", 4))},
        QJsonArray{4, "Doe", false, 7, 0, 0, 0, 0, FirstMillisecond, Letters(1500), Hex(Bytes(1000))},
    };
    return {AccessTable("AllTypes", columns, rows)};
}

// The same columns in the same order as AllTypes but in other letter case, so each read also
// checks that names are matched without regard to case.
const QStringList AllColumns{"id", "NAME", "Flag", "b", "i", "l", "s", "d", "when", "notes", "curve"};

QJsonArray EasyOneTables(int rows)
{
    // Row i of both tables shares SerNr and RecNum. For i = 5 the test is Patient 5 on day
    // 45001.25 with SerNr 1005 and AutoQCOn off, and its trial has a PEF of -13.5 and is accepted.
    // Quarter days and halves are exact in binary, so they can be compared without a tolerance.
    QJsonArray tests, trials;
    for (int i = 0; i < rows; ++i) {
        tests.append(QJsonArray{QStringLiteral("Patient %1").arg(i % 7), 45000.0 + i / 4.0,
                                QStringLiteral("0730____1700"), 1000 + i, i, i % 2 == 0});
        trials.append(QJsonArray{1000 + i, i, 45000.0 + i / 4.0, -8.5 - i, i % 3 != 0});
    }
    return {AccessTable("TestDescr",
                        {AccessColumn("Name", "text", 100), AccessColumn("Date", "datetime"),
                         AccessColumn("PatientID", "text", 20), AccessColumn("SerNr", "long"),
                         AccessColumn("RecNum", "long"), AccessColumn("AutoQCOn", "boolean")},
                        tests),
            AccessTable("Trial",
                        {AccessColumn("SerNr", "long"), AccessColumn("RecNum", "long"),
                         AccessColumn("Date", "datetime"), AccessColumn("PEF", "double"),
                         AccessColumn("Accept", "boolean")},
                        trials)};
}

} // namespace

TEST(AccessDatabase, EveryTypeReadsBackValueForValue)
{
    QTemporaryDir dir;
    const QString path = WriteAccessFile(dir, "types.mdb", AllTypes());
    TAccessDatabase db(path);
    EXPECT_EQ(db.TableNames(), QStringList{"AllTypes"});
    auto data = db.ReadTable("alltypes", AllColumns);
    // The dataset must be opened before its rows are counted or read.
    data->Open();
    ASSERT_EQ(data->GetRecordCount(), 4);
    EXPECT_EQ(data->Fields(1).GetFieldName(), "NAME"); // named as asked
    EXPECT_EQ(data->FieldByName("Flag").GetDataType(), TFieldType::ftBoolean);
    EXPECT_EQ(data->FieldByName("when").GetDataType(), TFieldType::ftDateTime);
    EXPECT_EQ(data->FieldByName("curve").GetDataType(), TFieldType::ftBlob);

    EXPECT_EQ(data->FieldByName("id").AsInteger(), 1);
    EXPECT_EQ(data->FieldByName("name").AsString(), "Smith, Jo");
    EXPECT_TRUE(data->FieldByName("flag").AsBoolean());
    EXPECT_EQ(data->FieldByName("b").AsInteger(), 255);
    EXPECT_EQ(data->FieldByName("i").AsInteger(), -32768);
    EXPECT_EQ(data->FieldByName("l").AsInteger(), -2147483647);
    // 1.5 and the -0.25 of row 3 are exact in single precision, so widening them to double changes
    // nothing and equality holds.
    EXPECT_EQ(data->FieldByName("s").AsFloat(), 1.5);
    EXPECT_EQ(data->FieldByName("d").AsFloat(), -8.5);
    // Compared in whole milliseconds, because a time of day is rarely an exact binary fraction.
    // BeforeEpoch is exact, so further down it is compared directly.
    EXPECT_EQ(DateTimeToMSecs(data->FieldByName("when").AsDateTime()), DateTimeToMSecs(Morning));
    EXPECT_EQ(data->FieldByName("notes").AsString(), Letters(5000));
    EXPECT_EQ(data->FieldByName("curve").AsBytes(), Bytes(9000));

    data->Next();
    EXPECT_EQ(data->FieldByName("id").AsInteger(), 2);
    // Leaves out the id, which has a value in each row, and Flag, which is checked on its own
    // below.
    for (const char* name : {"name", "b", "i", "l", "s", "d", "when", "notes", "curve"})
        EXPECT_TRUE(data->FieldByName(name).IsNull()) << name;
    EXPECT_FALSE(data->FieldByName("flag").AsBoolean());
    EXPECT_FALSE(data->FieldByName("flag").IsNull()); // Yes/No is never null

    data->Next();
    EXPECT_EQ(data->FieldByName("name").AsString(), QStringLiteral("Ünïcödé €"));
    EXPECT_EQ(data->FieldByName("i").AsInteger(), 32767);
    EXPECT_EQ(data->FieldByName("l").AsInteger(), 2147483647);
    EXPECT_EQ(data->FieldByName("s").AsFloat(), -0.25);
    // Far below the range of single precision, where it would become 0; it proves that the column
    // is read as a double.
    EXPECT_EQ(data->FieldByName("d").AsFloat(), 1e-300);
    EXPECT_EQ(data->FieldByName("when").AsDateTime(), BeforeEpoch);
    EXPECT_EQ(data->FieldByName("notes").AsString(), "short memo");
    // The length is given because the data starts with a zero byte; without it the constructor
    // would take the text as ended and make an empty array.
    EXPECT_EQ(data->FieldByName("curve").AsBytes(), QByteArray("\x00\x01\xfe\xff", 4));

    data->Next();
    EXPECT_FALSE(data->FieldByName("flag").AsBoolean());
    EXPECT_EQ(DateTimeToMSecs(data->FieldByName("when").AsDateTime()), DateTimeToMSecs(FirstMillisecond));
    EXPECT_EQ(data->FieldByName("notes").AsString(), Letters(1500));
    EXPECT_EQ(data->FieldByName("curve").AsBytes(), Bytes(1000));

    // mdbtools' own reader lists the same rows.
    const QStringList lines = QString::fromUtf8(RunProgram("mdb-export", {"-b", "hex", path, "AllTypes"}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header line and four rows; the empty part after the last line break has been skipped.
    ASSERT_EQ(lines.size(), 5);
    // The prefix stops before the date and the suffix checked below starts at the memo, so the
    // date format of mdb-export does not matter. Yes/No values appear as 1 and 0, and nulls as
    // empty fields.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,\"Smith, Jo\",1,255,-32768,-2147483647,1.5,-8.5,")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,,0,,,,,,,,")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3,\"Ünïcödé €\",1,0,32767,2147483647,-0.25,")));
    // The export writes hex in capitals, while toHex gives small letters, hence toUpper.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",\"") + Letters(5000) + QStringLiteral("\",\"") +
                                  QString::fromLatin1(Bytes(9000).toHex().toUpper()) + QLatin1Char('"')));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(",\"short memo\",\"0001FEFF\"")));
    EXPECT_TRUE(lines[4].contains(QStringLiteral(",\"") + Letters(1500) + QStringLiteral("\",")));
}

TEST(AccessDatabase, ReadsTheTablesOfBothImportersInTableOrder)
{
    QTemporaryDir dir;
    const int count = 300; // several data pages each
    // The file is read inside the lambda and closed when it returns, so the database works only on
    // the bytes in memory.
    const auto db = TAccessDatabase::FromBytes([&] {
        QFile file(WriteAccessFile(dir, "easyone.mdb", EasyOneTables(count)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }());
    EXPECT_EQ(db->TableNames(), (QStringList{"TestDescr", "Trial"}));
    EXPECT_TRUE(db->HasTable("testdescr"));

    // The columns are asked for in another order and letter case than in the table; the fields are
    // then found by name.
    auto tests = db->ReadTable("TestDescr", {"name", "patientid", "SERNR", "RecNum", "autoqcon", "date"});
    EXPECT_EQ(tests->GetFieldCount(), 6); // only the columns asked for
    tests->Open();
    ASSERT_EQ(tests->GetRecordCount(), count);
    // i counts along with the rows and gives the expected values, so the rows must come in the
    // order they were written.
    for (int i = 0; !tests->Eof(); ++i, tests->Next()) {
        // Stops at the first row out of place; otherwise one lost row would make each row after it
        // fail as well.
        ASSERT_EQ(tests->FieldByName("SerNr").AsInteger(), 1000 + i);
        EXPECT_EQ(tests->FieldByName("recnum").AsInteger(), i);
        EXPECT_EQ(tests->FieldByName("name").AsString(), QStringLiteral("Patient %1").arg(i % 7));
        EXPECT_EQ(tests->FieldByName("patientid").AsString(), "0730____1700");
        EXPECT_EQ(tests->FieldByName("autoqcon").AsBoolean(), i % 2 == 0);
        EXPECT_EQ(tests->FieldByName("date").AsDateTime(), 45000.0 + i / 4.0);
    }

    auto trials = db->ReadTable("trial", {"PEF", "Accept", "RecNum"});
    trials->Open();
    // Asserted before the loop, which would pass without checking anything if the dataset were
    // empty.
    ASSERT_EQ(trials->GetRecordCount(), count);
    for (int i = 0; !trials->Eof(); ++i, trials->Next()) {
        ASSERT_EQ(trials->FieldByName("recnum").AsInteger(), i);
        EXPECT_EQ(trials->FieldByName("pef").AsFloat(), -8.5 - i);
        EXPECT_EQ(trials->FieldByName("accept").AsBoolean(), i % 3 != 0);
    }
}

TEST(AccessDatabase, RefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    const QString path = WriteAccessFile(dir, "easyone.mdb", EasyOneTables(300));
    const QString types = WriteAccessFile(dir, "types.mdb", AllTypes());
    // Given as text because standard JSON has no NaN and Qt's JSON types would not write one. The
    // first row is valid, so the damage is in the second. Day 3000000 is past 2958465, the last
    // day of the year 9999.
    const QString odd = WriteAccessFile(dir, "odd.mdb", R"({"tables": [{"name": "Odd",
        "columns": [{"name": "D", "type": "double"}, {"name": "When", "type": "datetime"}],
        "rows": [[1, 2], [NaN, 3000000]]}]})");
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    // Each read must raise an EAccessError whose message contains the given part; the label says
    // in a failure which case it was.
    struct TCase {
        const char* what;
        std::function<void()> read;
        const char* message;
    };
    // The cuts are counted in pages of 4096 bytes. Six pages and 100 bytes still allow the catalog
    // to be read, so the error comes from the table; two pages and 10 bytes already fail in
    // FromBytes.
    const TCase cases[] = {
        {"a table of the other importer", [&] { TAccessDatabase(path).ReadTable("PATIENT_DETAILS", {"id"}); },
         "Table 'PATIENT_DETAILS' not found"},
        {"a missing column",
         [&] {
             // SerNr exists, so the error must name the one column that is missing.
             TAccessDatabase(path).ReadTable("Trial", {"SerNr", "CurveFV"});
         },
         "Column 'CurveFV' not found in table 'Trial'"},
        {"a truncated file",
         [&] { TAccessDatabase::FromBytes(bytes.left(6 * 4096 + 100))->ReadTable("Trial", {"SerNr"}); },
         "Table 'Trial' is damaged"},
        {"a file cut inside its catalog", [&] { TAccessDatabase::FromBytes(bytes.left(2 * 4096 + 10)); },
         "cannot"},
        {"a text file named .mdb",
         [&] {
             QFile text(dir.filePath("notes.mdb"));
             // A failed assertion only leaves the lambda. The loop below would then also report
             // that nothing was raised, so the case cannot pass by accident.
             ASSERT_TRUE(text.open(QIODevice::WriteOnly));
             // 29 bytes repeated 400 times make 11600, more than two pages, so the file is refused
             // for its contents and not for being short.
             text.write(QByteArray("Name,Date\r\nSmith,01/02/2003\r\n").repeated(400));
             text.close();
             TAccessDatabase db(text.fileName());
         },
         "cannot be opened as an Access database"},
        {"a missing file", [&] { TAccessDatabase(dir.filePath("none.mdb")); }, "cannot be opened"},
        {"a double that is no number", [&] { TAccessDatabase(odd).ReadTable("Odd", {"D"}); },
         "column 'D' in table 'Odd' is damaged"},
        {"a date-time after the year 9999", [&] { TAccessDatabase(odd).ReadTable("Odd", {"When"}); },
         "column 'When' in table 'Odd' is damaged"},
        {"a value over its cap",
         [&] {
             TAccessDatabase db(types);
             // The longest memo has 5000 letters and so exceeds the cap. The limit is set after
             // opening and before ReadTable, which is the call that raises.
             db.SetMaxValueBytes(4000);
             db.ReadTable("AllTypes", {"Notes"});
         },
         "column 'Notes' in table 'AllTypes' is larger than 4000 bytes"},
        {"a table over its cap",
         [&] {
             TAccessDatabase db(types);
             // The first blob alone has 9000 bytes, so the table passes its cap in the first row.
             db.SetMaxTableBytes(5000);
             db.ReadTable("AllTypes", {"Curve"});
         },
         "Table 'AllTypes' is larger than 5000 bytes"},
    };
    for (const TCase& c : cases) {
        try {
            c.read();
            // Reached only if the read came back without an exception.
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const EAccessError& e) {
            // Only part of the message is compared, as some of the expected texts are just its key
            // words.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
    }
}

// Inputs on which the fuzz target once found a fault: values the dataset could not show, and tables
// (one of them the catalog) whose page map libmdb would have read from nowhere.
TEST(AccessDatabase, FuzzFindingsAreRefusedAsDamaged)
{
    // A null table means that FromBytes itself must raise, because the damage is in the catalog;
    // in the other cases the file opens and ReadTable must raise.
    struct TCase {
        const char* file;
        const char* table;
        QStringList columns;
        const char* message;
    };
    const TCase cases[] = {
        {"double-not-a-number.mdb",
         "TestDescr",
         {"Name", "height"},
         "The value of column 'height' in table 'TestDescr' is damaged"},
        {"date-out-of-range.mdb",
         "TestDescr",
         {"Name", "Date"},
         "The value of column 'Date' in table 'TestDescr' is damaged"},
        {"empty-usage-map.mdb",
         "TEST_RESULTS",
         {"INDEX"},
         "The definition of table 'TEST_RESULTS' is damaged"},
        {"catalog-empty-usage-map.mdb", nullptr, {}, "The catalog of the Access database cannot be read"},
    };
    for (const TCase& c : cases) {
        QFile file(QStringLiteral(SX_FIXTURES_DIR "/fuzz/fuzz_access/") + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        try {
            // The two calls share one try block, so either may raise; the exact message tells
            // which of them did.
            const auto db = TAccessDatabase::FromBytes(file.readAll());
            if (c.table)
                db->ReadTable(c.table, c.columns);
            ADD_FAILURE() << c.file << ": read without an error";
        } catch (const EAccessError& e) {
            // The whole message is compared here, not a part, so each input must be refused for
            // its own reason and not for some other damage.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.file;
        }
    }
}
