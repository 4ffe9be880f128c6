// The analysis tests over the day-worker fixture: one doctored value of each command's file of correct
// values gives the command's lead text and the values found and expected; files that end early, hold
// a line too many or a keyword that is not one fail.

#include "FileIO.h"
#include "fixturerecords.h"
#include "scriptsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

// Runs analysis commands as one-line scripts against a copied day-worker record and checks the
// lines they write. The fixture's tests share one path: ReadLines takes a command's values, the
// test may change them, RunWith writes them to values.txt and starts the script, and the result
// and collected lines are compared with the expected ones. The files in the fixtures folder are
// just read; changed values go to a temporary folder that belongs to one test. The last test
// stands apart, as it needs a record with another meter type.
const QString Fixtures = QStringLiteral(SX_FIXTURES_DIR "/scripts/");

// Gives the lines of a file without their CR LF, or an empty list if the file cannot be opened.
// WriteLines is the counterpart: a file that ends in CR LF is written back byte for byte when its
// lines are unchanged.
QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lines part at CR LF pairs, so a lone LF would stay inside a line.
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    // A final CR LF leaves an empty string after the last split. If it stayed, WriteLines would
    // add a blank line, and negative line numbers in Doctor would count from that string instead
    // of the last real line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Ends the last line with CR LF too. An empty list therefore gives a file of one blank line, not a
// file without bytes; the empty DAYEXCLUDE case runs on such a file.
void WriteLines(const QString& fileName, const QStringList& lines)
{
    WriteTextFile(fileName, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

// Replaces value `token` (counted from 0, values parted by blanks and tabs) of line `line`.
QStringList Doctor(QStringList lines, int line, int token, const QString& value)
{
    // A negative line counts from the end: -1 is the last line and -2 the one before it. The line
    // must exist after this step, as it is used as an index unchecked.
    if (line < 0)
        line += int(lines.size());
    // Splits at the empty positions before and after each blank or tab, so the separators become
    // parts of their own and the join below restores them unchanged. "8 500" gives "8", " " and
    // "500".
    QStringList parts = lines[line].split(QRegularExpression(QStringLiteral("(?=[ \\t])|(?<=[ \\t])")));
    int seen = -1;
    // Separators stop the condition before ++seen, so just the values are counted, the first as 0.
    // A token past the last value leaves the line as it was. The new value may be empty, which
    // takes a value away, or hold a separator itself, which adds one.
    for (QString& part : parts)
        if (part != QLatin1String(" ") && part != QLatin1String("\t") && ++seen == token) {
            part = value;
            break;
        }
    lines[line] = parts.join(QString());
    return lines;
}

// GoogleTest makes a new object of this class for each test, so no test sees the values, script or
// record copy of another.
class AnalysisTests : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so a missing record copy shows up as
    // a setup failure and not as odd script output.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        ASSERT_TRUE(QFile::copy(Fixtures + "dayworker.sxf", folder + "/dayworker.sxf"));
    }
    // Runs the command over the record and the given lines as its file of correct values.
    TScriptRun RunWith(const QString& command, const QStringList& lines)
    {
        // Replaces the values of an earlier call, so a test may call this in a loop.
        WriteLines(folder + "/values.txt", lines);
        // The script names both files without a path; the runner looks for them in the folder of
        // the script, which is why the record is copied there.
        return RunScriptText(folder, (command + " \"dayworker.sxf\" \"values.txt\"").toLatin1());
    }
    // The file names are in lower case, which matters on file systems that tell case apart:
    // AVWORKREST is looked up as dw_avworkrest.txt.
    static QString FileOf(const QString& command) { return Fixtures + "dw_" + command.toLower() + ".txt"; }

    // Deletes the folder with all its files when the test object goes.
    QTemporaryDir dir;
    QString folder;
};

// The counterpart of the doctored cases: for these commands the same files pass when nothing is
// changed, so a failure there comes from the doctored value and not from the copying.
TEST_F(AnalysisTests, TheFixtureValuesPass)
{
    // The list holds character pointers; each round makes a temporary QString that lives until the
    // round ends.
    for (const QString& command : {"AVWORKREST", "SERIX2SCORE", "TIMEPOINTV2FROMWAKING"}) {
        SCOPED_TRACE(command.toStdString());
        const TScriptRun run = RunWith(command, ReadLines(FileOf(command)));
        EXPECT_TRUE(run.Result);
        EXPECT_EQ(run.Lines, QStringList{"Test successful"});
    }
}

// One change to a command's values file and the line it should lead to.
// ValuesWithinTheTolerancePass uses the same type but leaves the text empty, as it expects no
// error line.
struct DoctoredCase {
    const char* command;
    // Counted from 0, or from the end if negative, as Doctor takes it.
    int line;
    int token;
    const char* value;
    const char* text;
};

TEST_F(AnalysisTests, ADoctoredValueGivesTheLeadTextAndBothValues)
{
    const QString complex = " for complex 01/01/2007 - 12/01/2007. ";
    // The value found comes from the record and the correct value from the doctored file, so "9"
    // in place of an 8 reads "Value found 8, correct value 9". Replacing a value by "1010 5" gives
    // the file one more area than was calculated, hence "Too few areas"; an empty value gives it
    // one less, hence "Too many areas". For QUALITY, "no" is written as 0 and the true value found
    // as -1.
    const DoctoredCase cases[] = {
        {"MILLERCORRECT", 0, 0, "401",
         "Error: Incorrect value at 01/01/2007 07. Value found 400.0000, correct value 401.0000."},
        {"NUMBERPREFERENCE", 12, 0, "0.6",
         "Error: Tens number preference for digit 2. Value found 0.4286, correct value 0.6000."},
        {"AVERAGEHOUR", 3, 1, "9",
         "Error: Incorrect mode start work time for work shift. Value found 8, correct value 9."},
        {"AVERAGEHOUR", 2, 3, "481",
         "Error: Incorrect Average PEF between 06:30 and 08:30 for rest shift. Value found 480.0000, correct "
         "value 481.0000."},
        {"AVERAGEHOUR", 2, 11, "1",
         "Error: Incorrect Average PEF between 22:30 and 00:30 for rest shift. Value found 0.0000, correct "
         "value 1.0000."},
        {"AVERAGEHOURAREAS", 0, 11, "987",
         "Error: Incorrect Area for 22:30 and 24:30 for rest shift. Value found 988.0000, correct value "
         "987.0000."},
        {"AVERAGEHOURAREAS", 5, 4, "150",
         "Error: Incorrect Area between work and rest  for 06:30 and 08:30.Value found 160.0000, correct "
         "value 150.0000."},
        {"AVERAGEHOURFROMWAKING", 0, 2, "501",
         "Error: Incorrect Average PEF from waking between 4 and 6 hours for rest shift. Value found "
         "500.0000, correct value "
         "501.0000."},
        {"AVERAGEHOURFROMWAKING", 0, 0, "0",
         "Error: Incorrect PEF count from waking between 0 and 2 hours for rest shift. Value found 8, "
         "correct value 0."},
        {"AVERAGEHOURFROMWAKINGAREAS", 0, 0, "971",
         "Error: Incorrect Area from waking between 0 and 2 hours for rest shift. Value found 970.0000, "
         "correct value 971.0000."},
        {"AVERAGEHOURFROMWAKINGAREAS", 0, 6, "1010 5",
         "Error: Too few areas under the Pef by time from waking graph for rest shift."},
        {"AVERAGEHOURFROMWAKINGAREAS", 1, 6, "",
         "Error: Too many areas under the Pef by time from waking graph for work shift."},
        {"AVERAGEHOURFROMWAKINGAREAS", 5, 1, "161",
         "Error: Incorrect Area difference from waking for work shift. Value found 160.0000, correct value "
         "161.0000."},
        {"AVERAGEHOURFROMWAKINGAREAS", 6, 7, "160 0 1",
         "Error: Too few area differences under the Pef by time from waking graph for day shift."},
        {"AVERAGEBYDAYOFPERIOD", 0, 1, "501",
         "Error: Incorrect average PEF for day 0 in rest shift. Value found 500.0000, correct value "
         "501.0000."},
        {"AVERAGEBYDAYOFPERIOD", 2, 0, "5",
         "Error: Incorrect number of days used to make average for day 0 in work shift. Value found 4, "
         "correct value 5."},
        {"DIURNALVARIATION", 0, 0, "9",
         "Error: Diurnal variation by predicted PEF incorrect for day 0. Value found 8.0000, correct value "
         "9.0000."},
        {"DIURNALVARIATION", 28, 1, "7",
         "Error: mean whole record DV by predicted PEF incorrect. Value found 8.0000, correct value 7.0000."},
        {"DIURNALVARIATION", 39, 2, "1",
         "Error: max night shift DV by whole record mean incorrect. Value found 0.0000, correct value "
         "1.0000."},
        {"TIMEPOINT", 0, 1, "27",
         "Error: incorrect dof for one way anova. Value found 28, correct value 27."},
        {"TIMEPOINT", 0, 0, "2",
         "Error: incorrect estimated pooled standard deviation for One Way Anova. Value found 0.0000, "
         "correct value 2.0000."},
        {"TIMEPOINT", 1, 2, "5",
         "Error: incorrect required drop in timepoint calculations. Value found 0.0000, correct value "
         "5.0000."},
        {"TIMEPOINT", 2, 6, "No",
         "Error: incorrect significant drop  at point 3 in timepoint calculations. Value found Yes, correct "
         "value No."},
        {"TIMEPOINTFROMWAKING", 1, 1, "2.5",
         "Error: incorrect T Distribution Statistic in timepoint from waking calculations. Value found "
         "2.3599, correct value "
         "2.5000."},
        {"TIMEPOINTFROMWAKING", 2, 11, "",
         "There are more drop comparisons calculated than the correct number in the timepoint from waking "
         "calculations. "
         "Number calculated: 8"},
        {"TIMEPOINTV2", 2, 5, "3",
         "Error: incorrect required drop to be significant at point 5 in timepoint version 2 calculations. "
         "Value found "
         "0.0000, correct value 3.0000."},
        {"TIMEPOINTV2", 1, 0, "0.9",
         "Error: incorrect T Distribution Probability in timepoint calculations. Value found 0.9830, correct "
         "value 0.9000."},
        {"TIMEPOINTV2FROMWAKING", 2, 2, "1",
         "Error: incorrect required drop to be significant at point 2 in timepoint version 2 from waking "
         "calculations. "
         "Value found 0.0000, correct value 1.0000."},
        {"TIMEPOINTV2FROMWAKING", 3, 12, "Yes\tNo",
         "There are less drop comparisons calculated than the correct number in the timepoint version 2 from "
         "waking "
         "calculations. Number calculated: 8"},
        {"QUALITY", 0, 0, "no", "Error: Quality incorrect. Value found -1, correct value 0."},
        {"SERIX2SCORE", 0, 0, "02/01/2007",
         "Error: Incorrect starting period for complex 01/01/2007 - 12/01/2007. Value found 01/01/2007 "
         "00:00, correct value "
         "02/01/2007 00:00."},
        {"SERIX2SCORE", 2, 0, "501",
         "Error: incorrect a value  for complex 01/01/2007 - 12/01/2007. Value found 500.0000, correct value "
         "501.0000."},
        {"SERIX2SCORE", 4, 0, "421",
         "Error: incorrect c value for complex 01/01/2007 - 12/01/2007. Value found 420.0000, correct value "
         "421.0000."},
        {"SERIX2SCORE", 12, 1, "-5",
         "Error: Incorrect value for coefficient 1 of a minus b for complex 01/01/2007 - 12/01/2007. Value "
         "found -5.4400, "
         "correct value -5.0000."},
        {"SERIX2SCORE", 12, 0, "81",
         "Error: Incorrect value for a minus b for complex 01/01/2007 - 12/01/2007. Value found 80.0000, "
         "correct value "
         "81.0000."},
        {"SERIX2SCORE", 19, 3, "7",
         "Error: Incorrect 4's total for complex 01/01/2007 - 12/01/2007. Value found 7.1250, correct value "
         "7.0000."},
        {"SERIX2SCORE", 20, 0, "3",
         "Error: Incorrect score for complex 01/01/2007 - 12/01/2007. Value found 4.0000, correct value "
         "3.0000."},
        {"SERIX2SCORE", -2, 0, "3",
         "Error: Incorrect highest 3 consecutive complex score. Value found 4.0000, correct value 3.0000."},
        {"AVWORKREST", 1, 0, "456.25",
         "Error: Incorrect value of whole record mean rest PEF. Value found 500.0000, correct value "
         "456.2500."},
        {"INTERPRETATION", 1, 3, "5",
         "Error: Incorrect period start date / time. Value found 01/01/2007 00:00, correct value 01/01/2007 "
         "05:00."},
        {"252", 0, 0, "0", "Error: Incorrect type of shift for Value found 1, correct value 0."},
        {"252", 5, 2, "501", "Error: Incorrect mean for Value found 500.0000, correct value 501.0000."},
        {"WORKEXPOSURE", 0, 3, "9",
         "Error: Incorrect start time for Bakery. Value found 01/01/2007 08:00, correct value 01/01/2007 "
         "09:00."},
        {"DAYEXCLUDE", 27, 0, "3",
         "Error: Incorrect number of readings for day 27. Value found 4, correct value 3."},
        {"EXTREMEREADINGS", 0, 0, "450",
         "Error: Incorrect Whole record meanValue found 442.8571, correct value 450.0000."},
        {"EXTREMEREADINGS", 1, 1, "17:04:00",
         "Error: Incorrect Date / Time of extreme reading. Value found 06/01/2007 17:00, correct value "
         "06/01/2007 17:04."},
        {"HOURLYERRORBARS", 4, 5, "421",
         "Error: Incorrect 6th work mean. Value found 420.0000, correct value 421.0000."},
        {"HOURLYERRORBARS", 1, 3, "1",
         "Error: Incorrect 4th rest Standard error of the mean. Value found 0.0000, correct value 1.0000."},
        {"HOURLYFROMWAKINGERRORBARS", 7, 0, "399",
         "Error: Incorrect 1st work upper limit. Value found 400.0000, correct value 399.0000."},
        {"SLEEPINGLENGTHS", 1, 0, "8:02:00",
         "Error: Incorrect time sleeping on 2nd day. Value found 30/12/1899 07:59, correct value 30/12/1899 "
         "08:02."},
        {"WORKINGLENGTHS", 5, 0, "1:00:00",
         "Error: Incorrect time working on 6th day. Value found 30/12/1899 00:00, correct value 30/12/1899 "
         "01:00."},
    };
    // Doctor changes its own copy of freshly read lines, so the cases do not build on each other
    // and may stand in any order.
    for (const DoctoredCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.text);
        const TScriptRun run =
            RunWith(c.command, Doctor(ReadLines(FileOf(c.command)), c.line, c.token, c.value));
        EXPECT_FALSE(run.Result);
        // The whole output is compared, so a second error line set off by the same change would
        // fail the case too.
        EXPECT_EQ(run.Lines, (QStringList{c.text, "Test failed"}));
    }
}

TEST_F(AnalysisTests, ValuesWithinTheTolerancePass)
{
    // The tolerance depends on the kind of value. Number preference is found as 0.4286: the 0.5
    // here is 0.0714 away and passes, while the 0.6 of the doctored cases is 0.1714 away and
    // fails. The year 07 is read as 2007, so the starting period is still the same day.
    const DoctoredCase cases[] = {
        {"AVWORKREST", 0, 0, "420.0009", ""},  {"NUMBERPREFERENCE", 12, 0, "0.5", ""},
        {"WORKEXPOSURE", 0, 4, "2", ""},       {"SLEEPINGLENGTHS", 1, 0, "7:59:00", ""},
        {"SERIX2SCORE", 0, 0, "01/01/07", ""},
    };
    for (const DoctoredCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.value);
        const TScriptRun run =
            RunWith(c.command, Doctor(ReadLines(FileOf(c.command)), c.line, c.token, c.value));
        EXPECT_TRUE(run.Result);
        EXPECT_EQ(run.Lines, QStringList{"Test successful"});
    }
}

// The messages speak from the side of the calculated values: a file with too few lines makes a
// calculated day "Extra", one with too many makes it "Missing".
TEST_F(AnalysisTests, FilesOfTheWrongLengthFail)
{
    const QString endedEarly = "Error: The file of correct values ended before every value was read.";
    QStringList sleeping = ReadLines(FileOf("SLEEPINGLENGTHS"));
    QStringList areas = ReadLines(FileOf("AVERAGEHOURAREAS"));
    QStringList extremes = ReadLines(FileOf("EXTREMEREADINGS"));
    // An empty output list marks a case of which just the last two lines are checked.
    const struct {
        const char* name;
        const char* command;
        QStringList lines;
        QStringList output;
    } cases[] = {
        {"a day short", "SLEEPINGLENGTHS", sleeping.mid(0, 27), {" Extra day", "Test failed"}},
        {"a day too many",
         "SLEEPINGLENGTHS",
         sleeping + QStringList{"8:00:00"},
         {" Missing day", "Test failed"}},
        {"a reading short", "EXTREMEREADINGS", extremes.mid(0, 8), {" Extra extreme reading", "Test failed"}},
        {"a reading too many",
         "EXTREMEREADINGS",
         extremes + QStringList{"29/01/2007 17:00:00"},
         {" Missing extreme reading", "Test failed"}},
        // The values left out are all 0, which a file that ended would read.
        {"zeros cut off", "AVERAGEHOURAREAS", areas.mid(0, 7), {endedEarly, "Test failed"}},
        {"empty", "DAYEXCLUDE", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TScriptRun run = RunWith(c.command, c.lines);
        EXPECT_FALSE(run.Result);
        // Other lines may come before the two that are checked here, so their number and wording
        // are left open.
        if (!c.output.isEmpty())
            EXPECT_EQ(run.Lines, c.output);
        else
            EXPECT_EQ(run.Lines.mid(run.Lines.size() - 2), (QStringList{endedEarly, "Test failed"}));
    }
}

// An unreadable value ends the command with a single error line that quotes the script line.
// Unlike a wrong value, it brings no "Test failed" line.
TEST_F(AnalysisTests, AKeywordThatIsNotOneFailsTheLine)
{
    // "Not Sure" is one keyword of two words. Replacing its first word leaves the second in place,
    // so "Perhaps" is reported as "Perhaps Sure". The Yes/No message gives the word in upper case,
    // the other one as it was written.
    const struct {
        const char* command;
        int line;
        int token;
        const char* value;
        const char* message;
    } cases[] = {
        {"QUALITY", 0, 0, "Maybe", "\"Yes\" or \"No\" expected, \"MAYBE\" found"},
        {"TIMEPOINT", 2, 0, "Perhaps", "\"Not Sure\", \"Yes\" or \"No\" expected, \"Perhaps Sure\" found"},
        {"SERIX2SCORE", 0, 0, "1st", "'1st' is not a valid date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const TScriptRun run =
            RunWith(c.command, Doctor(ReadLines(FileOf(c.command)), c.line, c.token, c.value));
        EXPECT_FALSE(run.Result);
        EXPECT_EQ(run.Lines,
                  QStringList{QString("Error performing test \"%1 \"dayworker.sxf\" \"values.txt\"\": %2")
                                  .arg(c.command, c.message)});
        // The results file is closed and the field separators are the default again.
        EXPECT_EQ(FieldSeparators(), " \r\n");
    }
}

} // namespace

namespace
{

// Has a suite name of its own because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(AnalysisTestsOtherRecords, AMeterThatCannotBeLinearisedIsReportedAndPasses)
{
    QTemporaryDir dir;
    // The meter type is set after the day-worker data, so nothing that MakeDayWorkerRecord fills
    // in can replace it.
    WriteRecordFile(dir.path() + "/nonlinear.sxf", [](TSpirometryRecord& record) {
        MakeDayWorkerRecord(record);
        record.GetDemographic()->SetMeterType(mtOtherNonLinear);
    });
    // The file has to exist, as a missing results file fails the line, but it may be empty because
    // no value is compared.
    WriteTextFile(dir.path() + "/values.txt", "");
    const TScriptRun run = RunScriptText(dir.path(), "MILLERCORRECT \"nonlinear.sxf\" \"values.txt\"");
    // A record that cannot be linearised counts as a pass: the notice is written, yet the run
    // stays true.
    EXPECT_TRUE(run.Result);
    EXPECT_EQ(run.Lines, (QStringList{"Error - could not linearise records", "Test successful"}));
}

} // namespace
