/*
 * Tests the text-file and spreadsheet exports of spirometry records by building small records,
 * running each export and comparing the whole output with text or cells written out by hand. The
 * fixtures fill two records once, and the text tests hand pointers to them to a writer, read the
 * file back and compare its bytes or its split fields. The spreadsheet tests pass a fake sheet
 * that keeps its cells in a map by row and column, so absent cells can be checked as well as
 * present ones. The last tests run the same exports through the main window, where the answer to a
 * modal dialog has to be arranged before the call that opens it.
 */
#include "answering.h"
#include "fakedeviceservices.h"
#include "filecontrollertestsupport.h"
#include "modalwindows.h"

#include "Demographic.h"
#include "FileIO.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "MainFormExports.h"
#include "SerixOpinion.h"
#include "VornProgressBar.h"
#include "interpretation.h"
#include "sxformat.h"
#include "sxstringlist.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
// Keeps each message as "title: text" and drops the third argument. An export that is expected to
// say nothing is checked by comparing the list with an empty one.
class TMessages : public TProcessUserMessage
{
public:
    QStringList lines;
    void ProcessMessage(const QString& title, const QString& text, const QString&) override
    {
        lines << title + QStringLiteral(": ") + text;
    }
};

// One blow's two values in the order AddReading passes them on: PEF first, then FEV1. The brace
// lists in the tests, such as {400, 3.0f}, rely on this order.
struct TBlow {
    Single Pef;
    Single Fev1;
};

// Adds one reading at the given time with the given blows. The number of blows is passed as a
// quint8, so a list must stay at 255 blows or fewer for the count to match.
void AddReading(TSpirometryRecord& record, TDateTime time, const std::vector<TBlow>& blows)
{
    TSpirometryReading* reading =
        record.GetTimeline()
            ->AddReading(time, quint8(blows.size()), {0, 1}, {0, 0}, {T3SYes, T3SYes})
            ->GetReading();
    for (const TBlow& blow : blows)
        reading->AddBlow(T3SYes, {blow.Pef, blow.Fev1}, {0, 1}, nullptr, nullptr);
    // Runs after the last blow is added, because the reading's own values are worked out from the
    // blows it holds at that moment.
    reading->RecalculateFromBlows();
}

// Two records: the first of a patient whose family name holds a comma and a double quote, over one
// Monday with readings of two, one and three blows; the second of another patient, one reading.
class ExportsTest : public ::testing::Test
{
protected:
    // Lays out Anne's day in time order: wake-up 07:00, work from 08:00 to 16:00, bed at 23:00,
    // with readings at 07:15, 12:00 and 17:30. The expected texts of the tests below are worked
    // out from these values, so a change here changes them all.
    ExportsTest()
    {
        TSpirometryRecord& a = *first.GetRecord();
        a.SetFileName(QStringLiteral("/data/records/ANNE1.SXF"));
        a.GetDemographic()->SetFirstName(QStringLiteral("Anne"));
        a.GetDemographic()->SetFamilyName(QStringLiteral("O\"Neil, Jr"));
        a.GetDemographic()->SetPatientID(QStringLiteral("P1"));
        a.GetDemographic()->SetDOB(EncodeDate(1960, 3, 4));
        const TDateTime monday = EncodeDate(2007, 1, 1);
        a.GetTimeline()->AddEvent(etWakeUp, monday + EncodeTime(7, 0, 0, 0));
        AddReading(a, monday + EncodeTime(7, 15, 0, 0), {{400, 3.0f}, {500, 3.5f}});
        a.GetTimeline()->AddStartWork(0, monday + EncodeTime(8, 0, 0, 0));
        AddReading(a, monday + EncodeTime(12, 0, 0, 0), {{420, 3.25f}});
        a.GetTimeline()->AddEvent(etEndWork, monday + EncodeTime(16, 0, 0, 0));
        // The middle blow has a PEF of 450 but an FEV1 of 0. The blow and reading exports write
        // that 0 as a number, while the summary leaves it out of the FEV1 variability.
        AddReading(a, monday + EncodeTime(17, 30, 0, 0), {{300, 2.5f}, {450, 0}, {600, 3.0f}});
        a.GetTimeline()->AddEvent(etGoToBed, monday + EncodeTime(23, 0, 0, 0));

        TSpirometryRecord& b = *second.GetRecord();
        b.SetFileName(QStringLiteral("/data/records/BOB.SXF"));
        b.GetDemographic()->SetFirstName(QStringLiteral("Bob"));
        b.GetDemographic()->SetFamilyName(QStringLiteral("Jones"));
        b.GetDemographic()->SetPatientID(QStringLiteral("P2"));
        b.GetDemographic()->SetDOB(EncodeDate(1970, 12, 25));
        AddReading(b, EncodeDate(2007, 2, 5) + EncodeTime(9, 0, 0, 0), {{250, 2.0f}, {200, 1.5f}});
        // These are plain pointers into the two containers, which own the records. A later change
        // to a record through its container is therefore seen by the exports, which the derived
        // fixture relies on.
        records = {first.GetRecordReadOnly(), second.GetRecordReadOnly()};
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    // A file that cannot be opened gives "(missing)" and not an empty array, so a comparison can
    // tell it from a file that exists but is empty.
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Writes both records with the given writer and returns the file's bytes, requiring the
    // success text and no messages on the way. The checks are EXPECT, so the bytes are returned
    // and compared even after one of them fails.
    QByteArray Export(const TExportWriter& writer)
    {
        const QString path = Path(QStringLiteral("out.csv"));
        EXPECT_EQ(ExportRecordsToFile(path, records, writer, &messages), TExportTexts::Success());
        EXPECT_EQ(messages.lines, QStringList());
        return Bytes(path);
    }

    // The folder and what the tests write in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    TSpirometryRecordContainer first, second;
    std::vector<const TSpirometryRecordReadOnly*> records;
    TMessages messages;
};

// A line split as a spreadsheet's CSV reader splits it: commas inside double quotes do not separate.
QStringList CsvFields(const QString& line)
{
    // Starts with one empty field, so there is one more field than there are separating commas.
    // The text "a,b," gives "a", "b" and an empty third field, which is why lines ending in a
    // comma count one extra.
    QStringList fields{QString()};
    bool quoted = false;
    for (const QChar c : line) {
        // The quote marks themselves are dropped, and each one switches the state. A doubled quote
        // inside a field would vanish, which does not matter here as the exports turn inner double
        // quotes into apostrophes. Spaces after a comma are kept.
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            fields << QString();
        else
            fields.last() += c;
    }
    return fields;
}

// Joins the lines with a CR LF after each, the last included. In the calls below, neighbouring
// literals with no comma between them form one line, so a comma added or lost there changes the
// number of lines expected.
QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}
} // namespace

// The first character is the sign: a space for zero and positive numbers, a minus for negative
// ones. NAN and the infinities get a leading space as well, so minus infinity is " -INF" with
// both. The comparison is on the text, as NaN would not compare equal to itself as a number.
TEST(DefaultRealText, WritesOneDigitFourteenDecimalsAndFourExponentDigits)
{
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {456.25L, " 4.56250000000000E+0002"},
        {-0.5L, "-5.00000000000000E-0001"},
        {0.0L, " 0.00000000000000E+0000"},
        {1e-7L, " 1.00000000000000E-0007"},
        {123456789.125L, " 1.23456789125000E+0008"},
        {std::numeric_limits<long double>::quiet_NaN(), " NAN"},
        {std::numeric_limits<long double>::infinity(), " +INF"},
        {-std::numeric_limits<long double>::infinity(), " -INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultRealText(c.value), QString::fromLatin1(c.text)) << double(c.value);
}

// A comma, a double quote or a line break brings on the quotes; a space or an apostrophe does not.
// Inside the quotes a double quote becomes an apostrophe, so say "hi" comes out as "say 'hi'",
// while a line break is kept as it is.
TEST(ExportField, QuotesOnlyWhatWouldSplitAColumn)
{
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"Smith", "Smith"},
        {"O'Neil Jr", "O'Neil Jr"},
        {"Smith, Jr", "\"Smith, Jr\""},
        {"say \"hi\"", "\"say 'hi'\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportField(QString::fromLatin1(c.text)), QString::fromLatin1(c.field)) << c.text;
    // Unlike ExportField, this puts the quotes on even when nothing in the text would split a
    // column.
    EXPECT_EQ(QuotedExportText(QStringLiteral("plain")), QStringLiteral("\"plain\""));
}

// The Day Number column counts the readings of a record from 1: Anne's 12:00 reading has one blow
// and gets no line, yet the 17:30 reading is number 3. The Blow Number counts from 0 within each
// reading, and both start again for Bob.
TEST_F(ExportsTest, BlowLinesSkipOneBlowReadingsButCountThem)
{
    EXPECT_EQ(
        Export(BlowExportWriter()),
        Lines({"ID,Surname,First Name,Start Date,End Date,SXF,Session Date,Session Time,Day Number,Blow "
               "Number,PEF,FEV1",
               "P1, \"O'Neil, Jr\", Anne, 01/01/2007, 01/01/2007, ANNE1,01/01/2007,07:15:00,1,0, "
               "4.00000000000000E+0002, 3.00000000000000E+0000",
               "P1, \"O'Neil, Jr\", Anne, 01/01/2007, 01/01/2007, ANNE1,01/01/2007,07:15:00,1,1, "
               "5.00000000000000E+0002, 3.50000000000000E+0000",
               "P1, \"O'Neil, Jr\", Anne, 01/01/2007, 01/01/2007, ANNE1,01/01/2007,17:30:00,3,0, "
               "3.00000000000000E+0002, 2.50000000000000E+0000",
               "P1, \"O'Neil, Jr\", Anne, 01/01/2007, 01/01/2007, ANNE1,01/01/2007,17:30:00,3,1, "
               "4.50000000000000E+0002, 0.00000000000000E+0000",
               "P1, \"O'Neil, Jr\", Anne, 01/01/2007, 01/01/2007, ANNE1,01/01/2007,17:30:00,3,2, "
               "6.00000000000000E+0002, 3.00000000000000E+0000",
               "P2, Jones, Bob, 05/02/2007, 05/02/2007, BOB,05/02/2007,09:00:00,1,0, "
               "2.50000000000000E+0002, 2.00000000000000E+0000",
               "P2, Jones, Bob, 05/02/2007, 05/02/2007, BOB,05/02/2007,09:00:00,1,1, "
               "2.00000000000000E+0002, 1.50000000000000E+0000"}));
}

TEST_F(ExportsTest, ReadingLinesLeaveMissingBlowsEmpty)
{
    const QByteArray bytes = Export(ReadingExportWriter());
    // Each value is followed by its comma, and a missing blow leaves the comma alone, for five PEF
    // and then five FEV1 places. With two blows, the second PEF is followed by four commas: its
    // own and three for the missing blows. Here the Day Number is 0 on every line, and the Session
    // Number counts the readings from 1, the one-blow reading included.
    EXPECT_EQ(
        bytes,
        Lines({"ID,Surname,First Name,Start Date,End Date,SXF,Session Date,Session Time,Day Number,Session "
               "Number,PEF1,PEF2,PEF3,PEF4,PEF5,FEV11,FEV12, FEV13, FEV14, FEV15",
               "P1, \"O'Neil, Jr\", Anne, 01/01/2007, 01/01/2007, ANNE1,01/01/2007,07:15:00,0,1, "
               "4.00000000000000E+0002, 5.00000000000000E+0002,,,, 3.00000000000000E+0000, "
               "3.50000000000000E+0000,,,,",
               "P1, \"O'Neil, Jr\", Anne, 01/01/2007, 01/01/2007, ANNE1,01/01/2007,12:00:00,0,2, "
               "4.20000000000000E+0002,,,,, 3.25000000000000E+0000,,,,,",
               "P1, \"O'Neil, Jr\", Anne, 01/01/2007, 01/01/2007, ANNE1,01/01/2007,17:30:00,0,3, "
               "3.00000000000000E+0002, 4.50000000000000E+0002, 6.00000000000000E+0002,,, "
               "2.50000000000000E+0000, 0.00000000000000E+0000, 3.00000000000000E+0000,,,",
               "P2, Jones, Bob, 05/02/2007, 05/02/2007, BOB,05/02/2007,09:00:00,0,1, "
               "2.50000000000000E+0002, 2.00000000000000E+0002,,,, 2.00000000000000E+0000, "
               "1.50000000000000E+0000,,,,"}));
    // Every line has the same number of columns for a CSV reader; the heading has one less, as the
    // lines end in a comma.
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(1))
        EXPECT_EQ(CsvFields(line).size(), CsvFields(lines[0]).size() + 1) << line.toStdString();
}

TEST_F(ExportsTest, SummaryLinesHoldTheBlowVariability)
{
    // Anne: PEF blows 400/500 (mean 450, sd 70.71, cov 0.157135) and 300/450/600 (mean 450, sd 150,
    // cov 1/3); FEV1 3/3.5 (cov 0.108786) and 2.5/3 (the 0 left out; cov 0.128565). Bob: one reading, PEF
    // 250/200 (cov 0.157135), FEV1 2/1.5 (cov 0.202031).
    const QByteArray bytes = Export(SummaryExportWriter());
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // The split keeps empty parts here, so the four pieces are the heading, the two records and
    // the empty text after the last line end.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              QStringLiteral("SXF,Surname,First Name,Patient ID,Start Date,End Date,DOB,COV Blows PEF min,"
                             "COV Blows PEF max,COV Blows PEF mean,Max Blow PEF mean,Max Blow PEF sd,"
                             "Max Blow PEF COV,COV Blows FEV1 min,COV Blows FEV1 max,COV Blows FEV1 mean,"
                             "Max Blow FEV1 mean,Max Blow FEV1 sd,Max Blow FEV1 COV"));
    // The Max Blow columns take the best blow of each reading that has more than one. Anne's best
    // PEFs are 500 and 600, so the mean is 550, the sd 70.71 and the COV 0.128565; the lone 420 at
    // noon would have lowered the mean to 506.67. The COV mean is the plain average of the
    // readings: (0.157135 + 0.333333) / 2 = 0.245234. Dates are day first, so 4 March 1960 is
    // 04/03/1960.
    EXPECT_EQ(lines[1],
              QStringLiteral("ANNE1,\"O'Neil, Jr\",Anne,P1,01/01/2007,01/01/2007,04/03/1960,"
                             " 1.57134840263677E-0001,  3.33333333333333E-0001,  2.45234086798505E-0001, "
                             " 5.50000000000000E+0002,  7.07106781186548E+0001,  1.28564869306645E-0001, "
                             " 1.08785658644084E-0001,  1.28564869306645E-0001,  1.18675263975365E-0001, "
                             " 3.25000000000000E+0000,  3.53553390593274E-0001,  1.08785658644084E-0001, "));
    // Bob has one reading, so the lowest, highest and mean COV are the same number. The sd over a
    // single best blow is written as 0, and its COV too.
    EXPECT_EQ(lines[2],
              QStringLiteral("BOB,Jones,Bob,P2,05/02/2007,05/02/2007,25/12/1970,"
                             " 1.57134840263677E-0001,  1.57134840263677E-0001,  1.57134840263677E-0001, "
                             " 2.50000000000000E+0002,  0.00000000000000E+0000,  0.00000000000000E+0000, "
                             " 2.02030508910442E-0001,  2.02030508910442E-0001,  2.02030508910442E-0001, "
                             " 2.00000000000000E+0000,  0.00000000000000E+0000,  0.00000000000000E+0000, "));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(CsvFields(lines[1]).size(), CsvFields(lines[0]).size() + 1);
}

TEST_F(ExportsTest, AFailurePartWayLeavesTheEarlierFileWhole)
{
    const QString path = Path(QStringLiteral("out.csv"));
    {
        // The inner block closes the old file, which flushes it to disk before the export works on
        // the same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier export\r\n");
    }
    TExportWriter writer = BlowExportWriter();
    int rows = 0;
    // The original row writer is copied before writer.Row is replaced. Calling writer.Row from
    // inside the lambda would call the lambda itself without end.
    const TExportRowWriter blows = writer.Row;
    writer.Row = [&](TTextFile& file, const TSpirometryRecordReadOnly& record,
                     const TCalculateSerix2bScore& score) {
        // Anne's row has already been written when Bob's throws, so the export fails with part of
        // its output made.
        if (++rows == 2)
            throw Exception(QStringLiteral("disk full"));
        blows(file, record, score);
    };
    EXPECT_EQ(ExportRecordsToFile(path, records, writer, &messages), TExportTexts::Failure());
    // Shows that the failure really came from the second row and that no further row was tried
    // after it.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(Bytes(path), QByteArray("earlier export\r\n"));
    // A file that cannot be made at all fails the same way.
    EXPECT_EQ(ExportRecordsToFile(Path(QStringLiteral("no/such/folder/out.csv")), records, BlowExportWriter(),
                                  &messages),
              TExportTexts::Failure());
}

// A row needs a reading after the wake-up and at least 30 minutes before the start of work, and
// another at least four hours after that start. The four days test the limits: 07:40 before an
// 08:00 start is too late, 07:30 is just in time, 12:00 is just late enough, and 11:59 is a minute
// too early.
TEST_F(ExportsTest, PrePostShiftRowsNeedHalfAnHourBeforeAndFourHoursAfterTheStartOfWork)
{
    TSpirometryRecordContainer shifts;
    TSpirometryRecord& r = *shifts.GetRecord();
    r.GetDemographic()->SetFirstName(QStringLiteral("Carl"));
    r.GetDemographic()->SetFamilyName(QStringLiteral("Day"));
    r.GetDemographic()->SetPatientID(QStringLiteral("P3"));
    // A TDateTime counts in days, so adding 1 gives the same time on the next day, and EncodeTime
    // adds the part of a day.
    const TDateTime day1 = EncodeDate(2007, 3, 5), day2 = day1 + 1, day3 = day1 + 2, day4 = day1 + 3;
    // Day 1: the last reading 20 minutes before work: no row.
    r.GetTimeline()->AddEvent(etWakeUp, day1 + EncodeTime(7, 0, 0, 0));
    AddReading(r, day1 + EncodeTime(7, 40, 0, 0), {{400, 3}});
    r.GetTimeline()->AddStartWork(0, day1 + EncodeTime(8, 0, 0, 0));
    AddReading(r, day1 + EncodeTime(13, 0, 0, 0), {{380, 3}});
    r.GetTimeline()->AddEvent(etEndWork, day1 + EncodeTime(16, 0, 0, 0));
    // Day 2: 30 minutes before and exactly four hours after: a row.
    r.GetTimeline()->AddEvent(etWakeUp, day2 + EncodeTime(7, 0, 0, 0));
    AddReading(r, day2 + EncodeTime(7, 30, 0, 0), {{410, 3}});
    r.GetTimeline()->AddStartWork(0, day2 + EncodeTime(8, 0, 0, 0));
    AddReading(r, day2 + EncodeTime(12, 0, 0, 0), {{390, 3}});
    r.GetTimeline()->AddEvent(etEndWork, day2 + EncodeTime(16, 0, 0, 0));
    // Day 3: the post-shift reading under four hours after the start: no row.
    AddReading(r, day3 + EncodeTime(7, 0, 0, 0), {{420, 3}});
    r.GetTimeline()->AddEvent(etWakeUp, day3 + EncodeTime(7, 10, 0, 0));
    // This reading, 40 minutes before work and after the wake-up, meets the pre-shift rule. The
    // missing row therefore rests on the 11:59 reading, not on the one at 07:00 before the
    // wake-up.
    AddReading(r, day3 + EncodeTime(7, 20, 0, 0), {{425, 3}});
    r.GetTimeline()->AddStartWork(0, day3 + EncodeTime(8, 0, 0, 0));
    AddReading(r, day3 + EncodeTime(11, 59, 0, 0), {{395, 3}});
    r.GetTimeline()->AddEvent(etEndWork, day3 + EncodeTime(16, 0, 0, 0));
    // Day 4: the reading before work is earlier than the wake-up: no row; then a start with no end.
    AddReading(r, day4 + EncodeTime(6, 0, 0, 0), {{430, 3}});
    r.GetTimeline()->AddEvent(etWakeUp, day4 + EncodeTime(7, 0, 0, 0));
    r.GetTimeline()->AddStartWork(0, day4 + EncodeTime(8, 0, 0, 0));
    AddReading(r, day4 + EncodeTime(14, 0, 0, 0), {{370, 3}});
    r.GetTimeline()->AddEvent(etEndWork, day4 + EncodeTime(16, 0, 0, 0));
    r.GetTimeline()->AddStartWork(0, day4 + EncodeTime(20, 0, 0, 0));

    // Another record with no wake-up at all: the shift is written when the rest holds; a night shift.
    TSpirometryRecordContainer sleepless;
    TSpirometryRecord& n = *sleepless.GetRecord();
    n.GetDemographic()->SetFamilyName(QStringLiteral("Night"));
    // The readings are two hours before the 22:00 start and seven hours after it, so both limits
    // hold. The shift ends on the next date, which shows that times are compared with their dates.
    AddReading(n, day1 + EncodeTime(20, 0, 0, 0), {{350, 3}});
    n.GetTimeline()->AddStartWork(0, day1 + EncodeTime(22, 0, 0, 0));
    AddReading(n, day2 + EncodeTime(5, 0, 0, 0), {{330, 3}});
    n.GetTimeline()->AddEvent(etEndWork, day2 + EncodeTime(6, 0, 0, 0));

    TFakeSpreadsheet sheet;
    QStringList log;
    sheet.Log = &log;
    ExportPrePostShiftTo(sheet, {shifts.GetRecordReadOnly(), sleepless.GetRecordReadOnly()});
    // The sheet is hidden straight after the start and shown again at the end of the export.
    EXPECT_EQ(log, QStringList({"Start", "SetVisible 0", "SetVisible 1"}));
    EXPECT_EQ(sheet.Sheets, QStringList{"Pre Post Shift"});
    // The expected cells are gathered in one map and compared whole, so a row for day 1, 3 or 4,
    // or any stray cell, fails the test. Rows and columns count from 1, with the headings in row
    // 1.
    QMap<QPair<int, int>, QVariant> expected;
    const QStringList headings{"Surname",
                               "First name",
                               "Patient ID",
                               "Shift",
                               "Start work Time",
                               "Pre shift reading time",
                               "Pre shift PEF",
                               "End work Time",
                               "Post shift reading time",
                               "Post shift reading"};
    for (int c = 0; c < headings.size(); ++c)
        expected[{1, c + 1}] = headings[c];
    // The first "Day" is the surname and the fourth value is the kind of shift; the night row
    // below repeats "Night" in the same way. Times stay date-time values and the PEFs stay
    // numbers, not formatted text.
    const QVariantList row{QStringLiteral("Day"),
                           QStringLiteral("Carl"),
                           QStringLiteral("P3"),
                           QStringLiteral("Day"),
                           day2 + EncodeTime(8, 0, 0, 0),
                           day2 + EncodeTime(7, 30, 0, 0),
                           410.0,
                           day2 + EncodeTime(16, 0, 0, 0),
                           day2 + EncodeTime(12, 0, 0, 0),
                           390.0};
    for (int c = 0; c < row.size(); ++c)
        expected[{2, c + 1}] = row[c];
    // The first name and patient ID were not set, and they are expected as empty strings in their
    // cells, not as cells left out.
    const QVariantList night{QStringLiteral("Night"),
                             QString(),
                             QString(),
                             QStringLiteral("Night"),
                             day1 + EncodeTime(22, 0, 0, 0),
                             day1 + EncodeTime(20, 0, 0, 0),
                             350.0,
                             day2 + EncodeTime(6, 0, 0, 0),
                             day2 + EncodeTime(5, 0, 0, 0),
                             330.0};
    for (int c = 0; c < night.size(); ++c)
        expected[{3, c + 1}] = night[c];
    EXPECT_EQ(sheet.Cells, expected);
}

// The export lets the error out as an exception whose text is the opening message followed by the
// start failure. No cell may have been written by then.
TEST_F(ExportsTest, ASpreadsheetThatDoesNotStartIsReportedAsAnErrorOpeningIt)
{
    TFakeSpreadsheet sheet;
    sheet.FailStart = true;
    try {
        ExportPrePostShiftTo(sheet, records);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), TExportTexts::ErrorOpeningExcel() + TSpecificComObject::StartFailure);
    }
    EXPECT_TRUE(sheet.Cells.isEmpty());
}

namespace
{
// The demographics lines of the fixture, with a workplace and an exposure holding commas, an opinion
// for the second record only and supplemental information "Employer" in the first only.
class DemographicsExportTest : public ExportsTest
{
protected:
    // Runs after the ExportsTest constructor, so the record pointers are already in place and see
    // the values added here.
    DemographicsExportTest()
    {
        TDemographic* a = first.GetRecord()->GetDemographic();
        a->SetWorkplace(QStringLiteral("Bakery, \"North\" site"));
        a->SetExposure(QStringLiteral("flour, enzymes"));
        a->SetAge(46);
        a->SetHeight(165.5f);
        // Each supplemental entry is "name=value". Smoker is added before Employer on purpose of
        // the column check: the heading has Employer first, so the columns do not follow the order
        // of adding.
        TStringList supplemental;
        supplemental.Add(QStringLiteral("Smoker=no"));
        supplemental.Add(QStringLiteral("Employer=Acme \"Bread\""));
        a->SetSupplementalInformations(supplemental);
        TDemographic* b = second.GetRecord()->GetDemographic();
        b->SetWorkplace(QStringLiteral("Garage"));
        b->SetExposure(QStringLiteral("isocyanates"));
        TStringList smoker;
        smoker.Add(QStringLiteral("Smoker=yes"));
        b->SetSupplementalInformations(smoker);
        auto opinion = std::make_unique<TSerixOpinionContainer>();
        opinion->GetOpinion()->SetScore(TExpertScore(4));
        // The record's opinion list takes over the container, and the local pointer is empty after
        // the move.
        second.GetRecord()->GetOpinions()->Add(std::move(opinion));
    }

    // The bar may be null. The file must end in a complete line whatever result is expected, so a
    // cancelled export is held to that too. The empty piece after the last line end is dropped, so
    // the list holds the heading and one line per record.
    QStringList ExportLines(TVornProgressBar* bar, const QString& expected = TExportTexts::Success())
    {
        const QString path = Path(QStringLiteral("demographics.csv"));
        EXPECT_EQ(ExportDemographicsToFile(path, records, bar, &messages), expected);
        const QByteArray bytes = Bytes(path);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};
} // namespace

TEST_F(DemographicsExportTest, EveryLineHasTheHeadingsColumns)
{
    const QStringList lines = ExportLines(nullptr);
    ASSERT_EQ(lines.size(), 3);
    const QStringList heading = CsvFields(lines[0]);
    // 51 + 103 columns, two supplemental names, and the empty field after the last comma.
    ASSERT_EQ(heading.size(), 51 + 103 + 2 + 1);
    // Indexes count from 0, so "Sets" at 50 closes the first 51 columns and "Most Positive
    // Opinion" at 51 opens the next 103. These end with "Interpretation" at 153, and the
    // supplemental names follow from 154.
    EXPECT_EQ(heading.mid(0, 4), QStringList({"SXF", "Surname", "First Name", "Patient ID"}));
    EXPECT_EQ(heading.mid(14, 2), QStringList({"Workplace", "Exposure"}));
    EXPECT_EQ(heading.mid(50, 2), QStringList({"Sets", "Most Positive Opinion"}));
    EXPECT_EQ(heading.mid(152, 5),
              QStringList({"Mode Night Wake", "Interpretation", "Employer", "Smoker", ""}));
    const QStringList anne = CsvFields(lines[1]);
    const QStringList bob = CsvFields(lines[2]);
    ASSERT_EQ(anne.size(), heading.size());
    ASSERT_EQ(bob.size(), heading.size());
    // The entries anne[8] and anne[10] to anne[13] stand for themselves, so this comparison says
    // nothing about those columns. The height keeps its leading space, which is the sign place of
    // the number.
    EXPECT_EQ(anne.mid(0, 16),
              QStringList({"ANNE1", "O'Neil, Jr", "Anne", "P1", "01/01/2007", "01/01/2007", "04/03/1960",
                           "46", anne[8], " 1.65500000000000E+0002", anne[10], anne[11], anne[12], anne[13],
                           "Bakery, 'North' site", "flour, enzymes"}));
    // CsvFields drops the quotes, so the quoting is checked on the raw line. First name, patient
    // ID and workplace are quoted even when plain, as with "Garage", while exposure is quoted when
    // its text needs it: isocyanates stands bare.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ANNE1,\"O'Neil, Jr\",\"Anne\",\"P1\",01/01/2007,")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"Bakery, 'North' site\",\"flour, enzymes\",")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",\"Garage\",isocyanates,")));
    EXPECT_EQ(anne[51], QStringLiteral("No score entered"));
    EXPECT_EQ(bob[51], QStringLiteral("Probable occupational asthma"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",No score entered, ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",Probable occupational asthma, ")));
    // The verdicts and drop locations in their words.
    for (const QStringList* line : {&anne, &bob}) {
        // Two spellings are in use: these three columns hold True or False, while the eight below
        // hold TRUE, FALSE or Not Sure. The check takes any of the allowed words, not a given
        // verdict.
        for (const int column : {53, 70, 115})
            EXPECT_TRUE((*line)[column] == "True" || (*line)[column] == "False") << column;
        for (const int column : {64, 68, 73, 77, 94, 97, 100, 103})
            EXPECT_TRUE(QStringList({"Not Sure", "TRUE", "FALSE"}).contains((*line)[column])) << column;
    }
    // The interpretation is compared with the record's own summary text, with its double quotes
    // turned into apostrophes as in the other fields.
    EXPECT_EQ(anne[153],
              first.GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetSummaryText().replace(
                  u'"', u'\''));
    // Supplemental values in quotes, empty where a record has none.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",\"Acme 'Bread'\",\"no\",")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",\"\",\"yes\",")));
}

TEST_F(DemographicsExportTest, CancelKeepsTheLinesWrittenAndSaysCancelled)
{
    TVornProgressBar bar;
    TAnsweringBoxes boxes(IDYES);
    // The bar lets events through as it steps, so the Cancel link is clicked during the first step.
    QTimer::singleShot(0, &bar, [&bar] { bar.CancelClick(); });
    const QStringList lines = ExportLines(&bar, TExportTexts::Cancelled());
    // The heading and Anne's line: the record in hand is finished before the export stops, and Bob
    // is not written. A cancel thus leaves a shorter file, where a failure leaves the earlier one.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ANNE1,")));
    EXPECT_TRUE(bar.isHidden());
}

// The folder "missing" does not exist, so the file cannot be made. The bar has to be hidden on
// this way out as well as after a normal end.
TEST_F(DemographicsExportTest, AnUnwritableFileFailsAndLeavesTheBarFinished)
{
    TVornProgressBar bar;
    EXPECT_EQ(ExportDemographicsToFile(Path(QStringLiteral("missing/d.csv")), records, &bar, &messages),
              TExportTexts::Failure());
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(ExportsTest, StudySheetSplitsEachPatientIntoTheThreePeriods)
{
    // Carl: records all screened out. Dora: one record with a day in each period, the last one a day
    // after the third period starts.
    TSpirometryRecordContainer carl1, carl2, dora;
    // Both records carry the same name and patient ID, which lets the export join them in one row
    // even though Dora's record stands between them in the list.
    for (auto* record : {carl1.GetRecord(), carl2.GetRecord()}) {
        record->GetDemographic()->SetFullName(QStringLiteral("Carl Screened"));
        record->GetDemographic()->SetPatientID(QStringLiteral("S1"));
    }
    TStringList screen1, screen2;
    // The names start with "q739 " in the record, and the sheet's headings show them without it,
    // as "Record Screen".
    screen1.Add(QStringLiteral("q739 Record Screen=too short"));
    screen2.Add(QStringLiteral("q739 Record Screen=wrong meter"));
    carl1.GetRecord()->GetDemographic()->SetSupplementalInformations(screen1);
    carl2.GetRecord()->GetDemographic()->SetSupplementalInformations(screen2);
    AddReading(*carl1.GetRecord(), EncodeDate(2004, 9, 1) + EncodeTime(8, 0, 0, 0), {{400, 3}});
    AddReading(*carl2.GetRecord(), EncodeDate(2004, 10, 1) + EncodeTime(8, 0, 0, 0), {{400, 3}});

    TSpirometryRecord& d = *dora.GetRecord();
    d.GetDemographic()->SetFullName(QStringLiteral("Dora Study"));
    d.GetDemographic()->SetPatientID(QStringLiteral("S2"));
    d.GetDemographic()->SetMeterType(mtMiniWrightLinear);
    TStringList supplemental;
    supplemental.Add(QStringLiteral("q739 Patient Screen=included"));
    supplemental.Add(QStringLiteral("q739 Pre Cleaning Post RPE=yes"));
    supplemental.Add(QStringLiteral("q739 Other=first note"));
    d.GetDemographic()->SetSupplementalInformations(supplemental);
    // Each period gets one day with readings of 400 and 420, so its mean is 410 and its first and
    // last dates are the same.
    for (const TDateTime day : {EncodeDate(2004, 8, 20), EncodeDate(2004, 10, 1), EncodeDate(2004, 12, 9)}) {
        AddReading(d, day + EncodeTime(8, 0, 0, 0), {{400, 3}});
        AddReading(d, day + EncodeTime(20, 0, 0, 0), {{420, 3}});
    }

    TFakeSpreadsheet sheet;
    QStringList log;
    sheet.Log = &log;
    ExportStudySheetTo(
        sheet, {carl1.GetRecordReadOnly(), dora.GetRecordReadOnly(), carl2.GetRecordReadOnly()}, &messages);
    EXPECT_EQ(log, QStringList({"Start", "SetVisible 0", "SetVisible 1"}));
    EXPECT_EQ(sheet.Sheets, QStringList{"Data"});
    // A cell that was not written comes back as an invalid QVariant, which differs from one
    // holding an empty string. The checks below use both.
    const auto cell = [&sheet](int row, int column) { return sheet.Cells.value({row, column}); };
    // Each period takes 23 columns: the start dates stand at 3, 26 and 49, the notes at 25, 48 and
    // 71. The supplemental columns follow from 72 to 79.
    const struct {
        int column;
        const char* heading;
    } headings[] = {{1, "Patient Name"},
                    {2, "PID"},
                    {3, "Start Date 1"},
                    {7, "Serix 2b"
                        " 1"},
                    {25, "Notes 1"},
                    {26, "Start Date 2"},
                    {48, "Notes 2"},
                    {49, "Start Date 3"},
                    {71, "Notes 3"},
                    {72, "Patient Screen"},
                    {75, "Pre Cleaning Post RPE"},
                    {79, "Record Screen"}};
    for (const auto& h : headings)
        EXPECT_EQ(cell(1, h.column), QVariant(QString::fromLatin1(h.heading))) << h.column;
    EXPECT_EQ(cell(1, 80), QVariant());

    // Carl's row: name, id and the record-screen texts only.
    int carlCells = 0;
    // The key is (row, column), and each cell in row 2 adds 1. Three cells in all means that
    // Carl's period columns were not written, not even as empty strings.
    for (auto it = sheet.Cells.cbegin(); it != sheet.Cells.cend(); ++it)
        carlCells += it.key().first == 2;
    EXPECT_EQ(carlCells, 3);
    EXPECT_EQ(cell(2, 1), QVariant(QStringLiteral("Carl Screened")));
    EXPECT_EQ(cell(2, 2), QVariant(QStringLiteral("S1")));
    // Each record's text is followed by " | ", the last one too, in the order of the records.
    EXPECT_EQ(cell(2, 79), QVariant(QStringLiteral("too short | wrong meter | ")));

    // Dora's row: each period's dates; the third keeps its last day.
    EXPECT_EQ(cell(3, 1), QVariant(QStringLiteral("Dora Study")));
    const struct {
        int column;
        TDateTime date;
    } dates[] = {{3, EncodeDate(2004, 8, 20)},  {4, EncodeDate(2004, 8, 20)},  {26, EncodeDate(2004, 10, 1)},
                 {27, EncodeDate(2004, 10, 1)}, {49, EncodeDate(2004, 12, 9)}, {50, EncodeDate(2004, 12, 9)}};
    for (const auto& date : dates)
        EXPECT_EQ(cell(3, date.column), QVariant(date.date)) << date.column;
    // The offsets are the starts of the three blocks, so d + 5 is column 5, 28 or 51. The notes at
    // d + 25 must stay unwritten.
    for (const int d : {0, 23, 46}) {
        EXPECT_EQ(cell(3, d + 5), QVariant(QStringLiteral("No score entered"))) << d;
        EXPECT_EQ(cell(3, d + 6), QVariant(QStringLiteral("Negative"))) << d;
        EXPECT_EQ(cell(3, d + 16), QVariant(410.0)) << d; // the mean of the period's readings
        EXPECT_EQ(cell(3, d + 25), QVariant()) << d;
    }
    EXPECT_EQ(cell(3, 72), QVariant(QStringLiteral("included")));
    // Supplemental columns without a value hold an empty string in Dora's row, while the notes
    // above hold no cell at all.
    EXPECT_EQ(cell(3, 73), QVariant(QString()));
    EXPECT_EQ(cell(3, 75), QVariant(QStringLiteral("yes")));
    // This column wraps its text in double quotes and keeps the separator after the last note.
    // Column 77 has the quotes even with nothing between them.
    EXPECT_EQ(cell(3, 76), QVariant(QStringLiteral("\"first note | \"")));
    EXPECT_EQ(cell(3, 77), QVariant(QStringLiteral("\"\"")));
    EXPECT_EQ(cell(3, 79), QVariant(QString()));
    EXPECT_EQ(messages.lines, QStringList());
}

namespace
{
// The main window over a file controller with records "A" and "B" in use, each with one reading.
class MainFormExportsTest : public ::testing::Test
{
protected:
    // The form listens before the records are added, and Changed comes last, so it is told of the
    // list once both records are in. They are added as B and then A so that the export's order can
    // be told from the order of adding.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        controller = std::make_unique<TFileController>();
        controller->SetRecordCloser(&closer);
        form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(dir.filePath("mru.ini")));
        controller->AddListener(form.get());
        for (const char* name : {"B", "A"}) {
            auto record = MakeRecord({.fileName = dir.filePath(QStringLiteral("%1.SXF").arg(name)),
                                      .patientID = QStringLiteral("ID") + name,
                                      .fullName = QString::fromLatin1(name)});
            AddReading(*record->GetRecord(), EncodeDate(2024, 1, 2) + EncodeTime(9, 0, 0, 0), {{300, 2}});
            // Cleared after the reading is added, so that the record starts the test as one with
            // nothing to save.
            record->GetRecord()->SetNeedsSaving(false);
            controller->AddRecord(std::move(record));
        }
        controller->ListenToAllRecords();
        controller->Changed();
    }
    void TearDown() override
    {
        // The form goes first, while the controller it listens to still exists. The closer is a
        // plain member that the controller points to, and it outlives both.
        form.reset();
        controller.reset();
    }
    // Answers the save dialog with a name typed, or Cancel when there is none.
    void WhenAsked(const QString& name)
    {
        // Has to be called before the export, which does not return while its dialog is open. The
        // name is captured by value because the lambda runs after this method has returned.
        WhenOpen<QFileDialog>([name](QFileDialog* dialog) {
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(name);
            // QFileDialog's accept is protected, so it is called by name through the meta-object,
            // which does not look at C++ access.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    QTemporaryDir dir;
    TRecordingCloser closer;
    TAnsweringBoxes boxes;
    std::unique_ptr<TFileController> controller;
    std::unique_ptr<TMainForm> form;
};
} // namespace

TEST_F(MainFormExportsTest, TheTextExportsAskForTheFileAndSayHowItWent)
{
    const QString path = dir.filePath(QStringLiteral("readings.CSV"));
    WhenAsked(path);
    form->ExportAllRecords(ReadingExportWriter());
    EXPECT_EQ(boxes.texts, QStringList{"Success"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // In the order of the list of all records.
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("IDA, , A, 01/01/2024, 10/01/2024, A,02/01/2024,09:00:00,")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("IDB, , B, ")));

    WhenAsked(dir.filePath(QStringLiteral("demographics.CSV")));
    form->ExportDemographics();
    // The texts pile up over the test, so the second export adds one more "Success". The count of
    // 2 after the cancelled runs below shows that they opened no box.
    EXPECT_EQ(boxes.texts, QStringList({"Success", "Success"}));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("demographics.CSV"))));
    EXPECT_TRUE(form->isEnabled());

    // Cancelled: nothing written, nothing said.
    WhenAsked(QString());
    form->ExportAllRecords(BlowExportWriter());
    WhenAsked(QString());
    form->ExportDemographics();
    EXPECT_EQ(boxes.texts.size(), 2);
}

TEST_F(MainFormExportsTest, WithoutASpreadsheetModuleTheSheetsFailToOpen)
{
    const QString expected = TExportTexts::ErrorOpeningExcel() + TSpecificComObject::StartFailure;
    // Both spreadsheet exports let the error out of the form to the caller, with the same text as
    // the fake sheet gives when it fails to start.
    for (const auto& run : std::initializer_list<std::function<void()>>{
             [this] { form->ExportPrePostShift(); }, [this] { form->ExportTorqwellSpreadsheet(); }}) {
        try {
            run();
            // Records the failure without leaving the test, so the second export is still tried
            // when the first one throws nothing.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
}
