// The script runner: its command language, quoted arguments, missing files, the audit-data comparison
// and the comparison texts.

#include "fixturerecords.h"
#include "scriptsupport.h"

#include <gtest/gtest.h>

namespace
{

class ScriptRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        WriteRecordFile(folder + "/worker.sxf", MakeDayWorkerRecord);
        WriteTextFile(folder + "/values.txt", "1\n2\n");
        WriteTextFile(
            folder + "/audit.xml",
            "<report><centre><datas><data title=\"Records\" numerator=\"3\" denominator=\"10\"/>"
            "<data title=\"Patients\" numerator=\"2\" denominator=\"4\"/></datas></centre></report>");
        WriteTextFile(folder + "/broken.xml", "<report><datas>");
    }
    // "%F" in an expected line stands for the script folder with its separator.
    QStringList Expected(const QStringList& lines) const
    {
        QStringList result;
        for (const QString& line : lines)
            result << QString(line).replace("%F", folder + "/");
        return result;
    }

    QTemporaryDir dir;
    QString folder;
};

struct ScriptCase {
    const char* name;
    const char* script;
    bool result;
    QStringList lines;
};

const QString LoginNotice = "The test script does not log in automatically in released versions of Serix for "
                            "security reasons. Make sure you are logged in before running the script.";

TEST_F(ScriptRunner, CommandsWriteTheirLinesAndTheRunIsTheAndOfAllLines)
{
    const ScriptCase cases[] = {
        {"empty", "", true, {}},
        {"remarks", "REM one\nrem two\r\nREM\n", true, {}},
        {"echo in any case", "echo hello\nECHO  two blanks\n", true, {"hello", " two blanks"}},
        {"echo alone", "ECHO\n", true, {" "}},
        {"blank lines are no command", "\n   \nECHO a\n\n", true, {"a"}},
        {"no final line break", "ECHO a\nECHO b", true, {"a", "b"}},
        {"log-in call",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" \"TCallLogin\" \"true\"",
         true,
         {LoginNotice}},
        {"other server calls need the client, the next line runs",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" \"TCallCheckServerOnline\" \"true\"\nECHO next",
         false,
         {"Error performing test \"TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" "
          "\"TCallCheckServerOnline\" "
          "\"true\"\": TESTSERIXSERVERCALL needs the records-server client, which this build does not have "
          "yet.",
          "next"}},
        {"server call with too few arguments",
         "TESTSERIXSERVERCALL \"a\" \"b\" \"c\"",
         false,
         {"Error performing test \"TESTSERIXSERVERCALL \"a\" \"b\" \"c\"\": Range check error"}},
        {"analysis test with one argument",
         "AVWORKREST \"worker.sxf\"",
         false,
         {"Error performing test \"AVWORKREST \"worker.sxf\"\": Range check error"}},
        {"analysis test with an unclosed mark",
         "AVWORKREST \"worker.sxf\" \"values.txt",
         false,
         {"Error performing test \"AVWORKREST \"worker.sxf\" \"values.txt\": Range check error"}},
        {"missing record file",
         "AVWORKREST \"none.sxf\" \"values.txt\"",
         false,
         {"Could not find file: %Fnone.sxf, for command: AVWORKREST \"none.sxf\" \"values.txt\""}},
        {"missing results file",
         "AVWORKREST \"worker.sxf\" \"none.txt\"",
         false,
         {"Could not find file: %Fnone.txt, for command: AVWORKREST \"worker.sxf\" \"none.txt\""}},
        {"unknown analysis command",
         "NOSUCHTEST \"worker.sxf\" \"values.txt\"",
         false,
         {"Error - unknown command", " Command found: NOSUCHTEST", "Test failed"}},
        {"missing audit file has no comma",
         "TESTXMLSERIXAUDITCENTERREPORTDATA \"none.xml\"",
         false,
         {"Could not find file: %Fnone.xmlfor command: TESTXMLSERIXAUDITCENTERREPORTDATA \"none.xml\""}},
        {"unknown XML command",
         "testxmlother \"audit.xml\"",
         false,
         {"Error - unknown command", " Command found: TESTXMLOTHER", "Test failed"}},
        {"audit titles missing from the server's data",
         "TESTXMLSERIXAUDITCENTERREPORTDATA \"audit.xml\"",
         false,
         {"Records not found in data returned from server", "Patients not found in data returned from server",
          "Test failed"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TScriptRun run = RunScriptText(folder, c.script);
        EXPECT_EQ(run.Result, c.result);
        EXPECT_EQ(run.Lines, Expected(c.lines));
    }
}

TEST_F(ScriptRunner, AnAuditFileThatIsNotXMLIsReportedWithItsError)
{
    const TScriptRun run = RunScriptText(folder, "TESTXMLSERIXAUDITCENTERREPORTDATA \"broken.xml\"");
    EXPECT_FALSE(run.Result);
    ASSERT_EQ(run.Lines.size(), 1);
    EXPECT_TRUE(
        run.Lines[0].startsWith("Error opening: broken.xml, for command: TESTXMLSERIXAUDITCENTERREPORTDATA "
                                "\"broken.xml\", error returned: "))
        << run.Lines[0].toStdString();
}

TEST_F(ScriptRunner, AMissingScriptCannotBeLoaded)
{
    TCollectLines lines;
    TRunTestScript runner;
    EXPECT_FALSE(runner.Run(folder + "/none.sts", lines));
    EXPECT_EQ(lines.Lines, QStringList{"Error loading required script."});
}

TEST_F(ScriptRunner, AScriptWithAByteOrderMarkReadsItsFirstCommand)
{
    const TScriptRun run = RunScriptText(folder, "\xEF\xBB\xBF"
                                                 "ECHO caf\xC3\xA9\r\n");
    EXPECT_TRUE(run.Result);
    EXPECT_EQ(run.Lines, QStringList{QString::fromUtf8("caf\xC3\xA9")});
}

TEST_F(ScriptRunner, AuditDataAreComparedByTitleAtAnyDepth)
{
    WriteTextFile(folder + "/script.sts", "TESTXMLSERIXAUDITCENTERREPORTDATA \"audit.xml\"");
    struct {
        const char* name;
        const char* returned;
        bool result;
        QStringList lines;
    } cases[] = {
        {"all equal, titles in any case",
         "<r><x><data title=\"records\" numerator=\"3\" denominator=\"10\"/></x>"
         "<data title=\"Patients\" numerator=\"2\" denominator=\"4\"/></r>",
         true,
         {"Test successful"}},
        {"numerator and denominator differ",
         "<r><data title=\"Records\" numerator=\"4\" denominator=\"11\"/>"
         "<data title=\"Patients\" numerator=\"2\" denominator=\"4\"/></r>",
         false,
         {"Incorrect numerator for RecordsValue found 4, correct value 3.",
          "Incorrect denominator for RecordsValue found 11, correct value 10.", "Test failed"}},
        {"missing and unreadable numbers read as 0",
         "<r><data title=\"Records\" denominator=\"x\"/><data title=\"Patients\" numerator=\"2\" "
         "denominator=\"4\"/></r>",
         false,
         {"Incorrect numerator for RecordsValue found 0, correct value 3.",
          "Incorrect denominator for RecordsValue found 0, correct value 10.", "Test failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCollectLines lines;
        TRunTestScript runner;
        runner.GetAuditData().LoadFromString(c.returned);
        EXPECT_EQ(runner.Run(folder + "/script.sts", lines), c.result);
        EXPECT_EQ(lines.Lines, c.lines);
    }
}

TEST_F(ScriptRunner, LinesKeepTheirCrBreaks)
{
    // Only windows break a text's lines at CR; a run writes its lines as the texts hold them.
    WriteTextFile(folder + "/audit.xml", "<report><centre><datas><data title=\"Records&#13;&#13;of 2007\" "
                                         "numerator=\"3\" denominator=\"10\"/></datas></centre></report>");
    WriteTextFile(folder + "/script.sts", "TESTXMLSERIXAUDITCENTERREPORTDATA \"audit.xml\"");
    TCollectLines lines;
    TRunTestScript runner;
    runner.GetAuditData().LoadFromString(
        "<r><data title=\"Records&#13;&#13;of 2007\" numerator=\"4\" denominator=\"10\"/></r>");
    EXPECT_FALSE(runner.Run(folder + "/script.sts", lines));
    EXPECT_EQ(lines.Lines,
              (QStringList{"Incorrect numerator for Records\r\rof 2007Value found 4, correct value 3.",
                           "Test failed"}));
}

TEST(ScriptComparisons, WriteTheLeadThenTheValueFoundAndTheCorrectValue)
{
    TCollectLines lines;
    TRunTestScript runner;
    // The runner writes to the processor of its run; an empty script hands it over.
    QTemporaryDir dir;
    WriteTextFile(dir.path() + "/s.sts", "");
    ASSERT_TRUE(runner.Run(dir.path() + "/s.sts", lines));
    const TDateTime t = EncodeDate(2007, 1, 2) + EncodeTime(8, 5, 0, 0);
    const TDateTime minute = EncodeTime(0, 1, 0, 0);
    struct {
        bool result;
        const char* text;
    } cases[] = {
        {runner.CompareInteger(3, 3, "I. "), nullptr},
        {runner.CompareInteger(-3, 4, "I. "), "I. Value found -3, correct value 4."},
        {runner.CompareReal(1.0005, 1, 0.001, "R. "), nullptr},
        {runner.CompareReal(1.0015, 1, 0.001, "R. "), "R. Value found 1.0015, correct value 1.0000."},
        {runner.CompareReal(456.25, 398.5, 0.001, "R. "), "R. Value found 456.2500, correct value 398.5000."},
        {runner.CompareDateTime(t + 2 * minute, t, 3 * minute, "D. "), nullptr},
        {runner.CompareDateTime(t + 4 * minute, t, 3 * minute, "D. "),
         "D. Value found 02/01/2007 08:09, correct value 02/01/2007 08:05."},
        {runner.CompareBoolean(true, true, "B. "), nullptr},
        {runner.CompareBoolean(true, false, "B. "), "B. Value found -1, correct value 0."},
        {runner.CompareT3S(T3SNotSure, T3SNotSure, "S. "), nullptr},
        {runner.CompareT3S(T3SNotSure, T3SYes, "S. "), "S. Value found Not Sure, correct value Yes."},
        {runner.CompareT3S(T3SNo, T3SYes, "S. "), "S. Value found No, correct value Yes."},
        {runner.CompareText("a b", "a b", "T. "), nullptr},
        {runner.CompareText("a b", "a  b", "T. "), "T. Value found a b, correct value a  b."},
    };
    QStringList expected;
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.text == nullptr) << (c.text ? c.text : "match");
        if (c.text)
            expected << c.text;
    }
    EXPECT_EQ(lines.Lines, expected);
}

} // namespace
