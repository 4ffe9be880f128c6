/*
 * Feeds export text to ReadPiko1File and checks the blows, messages and meter type that come out.
 * Each test builds its lines on a column line and passes them to Read, which runs the reader into
 * a fresh container and flattens the timeline into plain strings. The tests then compare whole
 * lists, so a missing, extra or reordered reading or message fails them.
 */
#include "Demographic.h"
#include "FileIO.h"
#include "piko1file.h"
#include "recorders.h"
#include "sxformat.h"
#include "uspirometryrecord.h"

#include <gtest/gtest.h>

namespace
{
// Ends with its own line break, so a test can append blow lines directly.
const QString Columns = QStringLiteral("Date/Time,PEF,FEV1,\r\n");

// Holds copies of what the tests compare, because the container and processor live only as long as
// the call to Read.
struct TRead {
    QStringList readings; // "dd/mm/yyyy hh:nn PEF FEV1"
    QStringList messages;
    // Comes from a search for "error" in the messages; invalid blows alone leave it false.
    bool error = false;
    TMeterType meter = mtUnknown;
};

// The file name only labels the content, which is passed as text. Value 0 of a reading is PEF and
// value 1 is FEV1.
TRead Read(const QString& content)
{
    TTextFile file;
    file.OpenForReadingText(QStringLiteral("export.PK1"), content);
    TSpirometryRecordContainer container;
    TRecordingProcessor processor;
    ReadPiko1File(file, *container.GetEditable(), processor);
    TRead read;
    const TSpirometryListReadOnly* timeline = container.GetRecordReadOnly()->GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryReadingReadOnly* reading = timeline->GetReading(i);
        // A failed expectation here does not stop the loop, so the list is still filled for the
        // caller's comparison.
        EXPECT_EQ(reading->GetNBlows(), 1);
        // In this format mm is the month and nn the minutes. The 'g' format drops trailing zeros,
        // so 3.00 appears as "3".
        read.readings << FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                        timeline->GetTimelineItem(i)->GetDateTime()) +
                             QStringLiteral(" %1 %2")
                                 .arg(reading->GetValue(0), 0, 'g', 6)
                                 .arg(reading->GetValue(1), 0, 'g', 6);
    }
    read.messages = processor.Texts;
    read.error = processor.ContainsText(QStringLiteral("error"));
    read.meter = container.GetRecordReadOnly()->GetDemographic()->GetMeterType();
    return read;
}

// The line must be given as the reader reports it, with one comma added at its end: the input "x"
// is reported as "x,".
QString Invalid(const QString& line)
{
    return TPiko1Texts::InvalidBlow() + line;
}
} // namespace

TEST(Piko1File, ExportsOfOneBlowWithOrWithoutTheirEmptyLastLine)
{
    const QString blow = QStringLiteral("01/02/2010 08:30,450,3.25,");
    const QString expected = QStringLiteral("01/02/2010 08:30 450 3.25");
    struct Case {
        const char* name;
        QString content;
    };
    // The variants differ in line ends, closing commas and column order, yet must give the same
    // reading. In the last one the columns are found by name regardless of case, and the unknown
    // column x is ignored.
    const Case cases[] = {
        {"empty last line", Columns + blow + QStringLiteral("\r\n\r\n")},
        {"line break at the end", Columns + blow + QStringLiteral("\r\n")},
        {"no line break at the end", Columns + blow},
        {"no comma after the column line or the blow",
         QStringLiteral("Date/Time,PEF,FEV1\n01/02/2010 08:30,450,3.25")},
        {"columns in another order and case",
         QStringLiteral("fev1,date/time,x,pef\n3.25,01/02/2010 08:30,,450\n")},
    };
    for (const Case& c : cases) {
        const TRead read = Read(c.content);
        EXPECT_EQ(read.readings, QStringList{expected}) << c.name;
        EXPECT_TRUE(read.messages.isEmpty()) << c.name << read.messages.join(u'|').toStdString();
        EXPECT_EQ(read.meter, mtFerrarisPiko1) << c.name;
    }
}

TEST(Piko1File, FieldsCutToTheirWidths)
{
    struct Case {
        const char* pef;
        const char* fev1;
        const char* reading; // empty: the line is an invalid blow
    };
    // PEF is cut to three characters and FEV1 to four: "3.256" gives 3.25. A cut that would change
    // the whole number, as 1000 to 100, makes the line invalid instead.
    const Case cases[] = {
        {"450.0", "3.256", "450 3.25"},
        {"45", "3", "45 3"},
        {"450 ", "3.25 ", "450 3.25"},
        {"1000", "3.25", ""}, // would read 100
        {" 450", "3.25", ""}, // would read 45
        {"450", "12345", ""}, // would read 1234
        {"85x", "3.25", ""},
        {"abc", "3.25", ""},
        {"450", "", ""},
        {"450", "9e99", ""}, // no single-precision value
    };
    for (const Case& c : cases) {
        const QString line =
            QStringLiteral("01/02/2010 08:30,%1,%2").arg(QLatin1String(c.pef), QLatin1String(c.fev1));
        // The good second blow shows that reading goes on after an invalid line.
        const TRead read = Read(Columns + line + QStringLiteral("\r\n02/02/2010 09:00,400,3.00,\r\n"));
        QStringList expected;
        // An empty literal starts with its terminating zero, so this is false for the invalid
        // cases.
        if (*c.reading)
            expected << QStringLiteral("01/02/2010 08:30 ") + QLatin1String(c.reading);
        expected << QStringLiteral("02/02/2010 09:00 400 3");
        EXPECT_EQ(read.readings, expected) << c.pef << " " << c.fev1;
        const QStringList messages = *c.reading ? QStringList() : QStringList{Invalid(line + u',')};
        EXPECT_EQ(read.messages, messages) << c.pef << " " << c.fev1;
        EXPECT_FALSE(read.error);
    }
}

TEST(Piko1File, LinesWithoutABlowArePassedOver)
{
    // Empty and blank lines are skipped silently. "x", the impossible day and hour, and the year
    // 1899 each give a message.
    const TRead read = Read(Columns + QStringLiteral("01/02/2010 08:30,450,3.25,\r\n"
                                                     "\r\n"
                                                     "   \r\n"
                                                     "x\r\n"
                                                     "31/02/2010 08:30,450,3.25,\r\n"
                                                     "01/02/1899 08:30,450,3.25,\r\n"
                                                     "01/02/2010 25:30,450,3.25,\r\n"
                                                     "02/02/2010 20:05,380,2.9,\r\n"));
    EXPECT_EQ(read.readings, (QStringList{QStringLiteral("01/02/2010 08:30 450 3.25"),
                                          QStringLiteral("02/02/2010 20:05 380 2.9")}));
    // These lines already end with a comma, so the reported text ends with two. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(read.messages, (QStringList{Invalid(QStringLiteral("x,")),
                                          Invalid(QStringLiteral("31/02/2010 08:30,450,3.25,,")),
                                          Invalid(QStringLiteral("01/02/1899 08:30,450,3.25,,")),
                                          Invalid(QStringLiteral("01/02/2010 25:30,450,3.25,,"))}));
    EXPECT_FALSE(read.error);
}

TEST(Piko1File, MissingColumnsAreReportedAsAnError)
{
    // A title line before the column line hides the first name: nothing is found to be a blow.
    TRead read = Read(QStringLiteral("Piko-1 export\r\n") + Columns +
                      QStringLiteral("01/02/2010 08:30,450,3.25,\r\n"));
    EXPECT_TRUE(read.readings.isEmpty());
    EXPECT_EQ(read.messages, QStringList{TPiko1Texts::MissingColumns()});
    EXPECT_TRUE(read.error);
    // The meter type is set even when the columns are not found.
    EXPECT_EQ(read.meter, mtFerrarisPiko1);

    // Without FEV1 the blows are found but none can be read.
    read = Read(QStringLiteral("Date/Time,PEF\r\n01/02/2010 08:30,450,\r\n"));
    EXPECT_TRUE(read.readings.isEmpty());
    // The order matters: the missing columns are reported once, before the lines that could not be
    // read.
    EXPECT_EQ(read.messages, (QStringList{TPiko1Texts::MissingColumns(),
                                          Invalid(QStringLiteral("01/02/2010 08:30,450,,"))}));
    EXPECT_TRUE(read.error);

    // A column line alone is an export without blows.
    read = Read(Columns);
    EXPECT_TRUE(read.readings.isEmpty());
    EXPECT_TRUE(read.messages.isEmpty());
}
