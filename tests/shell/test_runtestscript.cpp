// The script runner: its command language, quoted arguments, missing files, the audit-data comparison
// and the comparison texts.

#include "fakeserverclient.h"
#include "fixturerecords.h"
#include "scriptsupport.h"

#include "SXCom.h"
#include "localbackups.h"
#include "personaldetailsfile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{

// Runs small scripts in a temporary folder and compares the result and the lines written with the
// expected ones. The fixture fills the folder with a record, a values file and two XML files for
// the scripts to name. Most tests go through RunScriptText; those that load audit data before a
// run or look at settings after it make their own runner. Server calls are answered by a fake
// client, which also notes the file names in force during a call. The last test calls the
// comparison methods directly, after an empty script has given the runner its message processor.
class ScriptRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        WriteRecordFile(folder + "/worker.sxf", MakeDayWorkerRecord);
        // The scripts that name this file fail before any value is compared, so it just has to
        // exist.
        WriteTextFile(folder + "/values.txt", "1\n2\n");
        // The numbers here are the correct values in the audit messages: 3 of 10 for Records and 2
        // of 4 for Patients.
        WriteTextFile(
            folder + "/audit.xml",
            "<report><centre><datas><data title=\"Records\" numerator=\"3\" denominator=\"10\"/>"
            "<data title=\"Patients\" numerator=\"2\" denominator=\"4\"/></datas></centre></report>");
        // Ends with both elements still open, so it is not well-formed XML.
        WriteTextFile(folder + "/broken.xml", "<report><datas>");
    }
    // "%F" in an expected line stands for the script folder with its separator.
    QStringList Expected(const QStringList& lines) const
    {
        QStringList result;
        // The copy is needed because replace changes the string it is called on, and the expected
        // lines are const.
        for (const QString& line : lines)
            result << QString(line).replace("%F", folder + "/");
        return result;
    }

    // Removes the folder and what the scripts left in it when the test ends.
    QTemporaryDir dir;
    QString folder;
};

// One script with its expected result and output; the lines may hold %F, as the test passes them
// through Expected.
struct ScriptCase {
    const char* name;
    const char* script;
    bool result;
    QStringList lines;
};

// Written for TCallLogin in place of a call. The line still counts as passed, also where there is
// no records-server client.
const QString LoginNotice = "The test script does not log in automatically in released versions of Serix for "
                            "security reasons. Make sure you are logged in before running the script.";

// A failed line does not stop the script: the lines after it still run, but the result stays
// false.
TEST_F(ScriptRunner, CommandsWriteTheirLinesAndTheRunIsTheAndOfAllLines)
{
    // ECHO drops the one blank that follows it, so "ECHO  two blanks" keeps its second blank,
    // while ECHO alone writes a single blank. A server call needs four arguments and an analysis
    // test two; fewer give a range check error, and an argument without its closing mark does not
    // count. Unknown commands are reported in upper case, whereas the other errors quote the
    // script line as written.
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
        {"without the records-server client a call fails, the next line runs",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" \"TCallCheckServerOnline\" \"true\"\nECHO next",
         false,
         {"Records server: This build of Serix has no records-server client.", "Test failed", "next"}},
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

// The file exists but cannot be parsed, which gives another message than a missing file.
TEST_F(ScriptRunner, AnAuditFileThatIsNotXMLIsReportedWithItsError)
{
    const TScriptRun run = RunScriptText(folder, "TESTXMLSERIXAUDITCENTERREPORTDATA \"broken.xml\"");
    EXPECT_FALSE(run.Result);
    // Stops the test here if there is no line, as the next check reads the first one.
    ASSERT_EQ(run.Lines.size(), 1);
    // Just the start is compared; the wording of the XML error after it is left open.
    EXPECT_TRUE(
        run.Lines[0].startsWith("Error opening: broken.xml, for command: TESTXMLSERIXAUDITCENTERREPORTDATA "
                                "\"broken.xml\", error returned: "))
        << run.Lines[0].toStdString();
}

// Uses a runner of its own because RunScriptText would create the script file first.
TEST_F(ScriptRunner, AMissingScriptCannotBeLoaded)
{
    TCollectLines lines;
    TRunTestScript runner;
    EXPECT_FALSE(runner.Run(folder + "/none.sts", lines));
    EXPECT_EQ(lines.Lines, QStringList{"Error loading required script."});
}

TEST_F(ScriptRunner, AScriptWithAByteOrderMarkReadsItsFirstCommand)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and the E of
    // ECHO is one. The mark must be dropped, or the first word would not be ECHO. The bytes C3 A9
    // must come out as one character, so the script is read as UTF-8.
    const TScriptRun run = RunScriptText(folder, "\xEF\xBB\xBF"
                                                 "ECHO caf\xC3\xA9\r\n");
    EXPECT_TRUE(run.Result);
    EXPECT_EQ(run.Lines, QStringList{QString::fromUtf8("caf\xC3\xA9")});
}

TEST_F(ScriptRunner, AuditDataAreComparedByTitleAtAnyDepth)
{
    // Written once for all cases, since only the data loaded into the runner differ.
    WriteTextFile(folder + "/script.sts", "TESTXMLSERIXAUDITCENTERREPORTDATA \"audit.xml\"");
    // The returned data are the values found, and audit.xml holds the correct ones. Titles match
    // in any case and at any depth, as the Records element inside x shows. A numerator left out
    // and a denominator of "x" both count as 0 and are then compared like other numbers.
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
        // Has to come before Run, which compares against the data the runner holds at that time.
        runner.GetAuditData().LoadFromString(c.returned);
        EXPECT_EQ(runner.Run(folder + "/script.sts", lines), c.result);
        EXPECT_EQ(lines.Lines, c.lines);
    }
}

// The breaks are written as character references because an XML parser turns a plain CR in an
// attribute into a blank; a reference keeps it.
TEST_F(ScriptRunner, LinesKeepTheirCrBreaks)
{
    // Only windows break a text's lines at CR; a run writes its lines as the texts hold them.
    WriteTextFile(folder + "/audit.xml", "<report><centre><datas><data title=\"Records&#13;&#13;of 2007\" "
                                         "numerator=\"3\" denominator=\"10\"/></datas></centre></report>");
    WriteTextFile(folder + "/script.sts", "TESTXMLSERIXAUDITCENTERREPORTDATA \"audit.xml\"");
    TCollectLines lines;
    TRunTestScript runner;
    // The title must hold the same two CRs as the one in audit.xml to be found. Only the numerator
    // differs, so one error line is expected.
    runner.GetAuditData().LoadFromString(
        "<r><data title=\"Records&#13;&#13;of 2007\" numerator=\"4\" denominator=\"10\"/></r>");
    EXPECT_FALSE(runner.Run(folder + "/script.sts", lines));
    EXPECT_EQ(lines.Lines,
              (QStringList{"Incorrect numerator for Records\r\rof 2007Value found 4, correct value 3.",
                           "Test failed"}));
}

// Within a run the personal details file and the backup folder are replaced by ones of the run's
// own, so that calls which restore or save them leave the user's files alone.
TEST_F(ScriptRunner, EachServerCallNameMakesItsCallWithThePatientDetailsAndBackupsOfTheRunsOwn)
{
    // The runner is not handed this client, yet its calls arrive here, so the object must live as
    // long as the runs.
    TFakeServerClient client;
    // Taken before the first run, to check that runs use other names and that these are back in
    // force afterwards.
    const QString userDetails = PersonalDetailsFileName();
    const QString userBackups = LocalBackupFolder();
    QStringList seen;
    // Called while the run is still going on, the one time its own file names can be seen. Adds
    // three names for each call and always reports success.
    client.answer = [&](IProcessUserMessage& processor) {
        seen << PersonalDetailsFileName() << ProgramOptions().Getpersonaldetailsfilename()
             << LocalBackupFolder();
        processor.ProcessMessage("Call", "its own message", QString());
        return true;
    };
    // The name a script uses and the name the client notes for the call it receives.
    const struct {
        const char* call;
        const char* made;
    } cases[] = {
        {"TCallCheckServerOnline", "CheckServerOnline"},
        {"TCallListPersonalDetailsBackups", "ListPersonalDetailsBackups"},
        {"TListRecordsByCurrentUser", "ListRecordsByCurrentUser"},
        {"TListRecordsByUser", "ListRecordsByUser"},
        {"TListRecordsByPositiveGoldStandard", "ListRecordsByPositiveGoldStandard"},
        {"TListRecordsByNegativeGoldStandard", "ListRecordsByNegativeGoldStandard"},
        {"TListRecordsByAgent", "ListRecordsByAgent"},
        {"TCallRestorePersonalDetails", "RestorePersonalDetails"},
        {"TCallBackupPersonalDetails", "BackupPersonalDetails"},
        {"TCallOpenSpirometryRecord", "OpenSpirometryRecord"},
        {"TCallOpenPatientsLatestSpirometryRecord", "OpenPatientsLatestSpirometryRecord"},
        {"TCallSaveSpirometryRecord", "SaveSpirometryRecord"},
        {"TCallOpenPatientAnonymousDetails", "OpenPatientAnonymousDetails"},
        {"TCallSavePatientAnonymousDetails", "SavePatientAnonymousDetails"},
        {"TCallGetAuditDetails", "GetAuditDetails"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The client and the list outlive a round, so both are emptied before the next one.
        client.calls.clear();
        seen.clear();
        // Both lines make the same call, with different services and formats. The last argument is
        // the result expected: the client answers true, so "-1" succeeds and "0" fails. The single
        // arg fills both places of %1.
        const TScriptRun run = RunScriptText(
            folder, QStringLiteral("TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"SOAP\" \"%1\" \"-1\"\n"
                                   "TESTSERIXSERVERCALL \"TServiceAuthenticationProxy\" \"BIN\" \"%1\" \"0\"")
                        .arg(c.call)
                        .toUtf8());
        EXPECT_EQ(client.calls, QStringList({c.made, c.made}));
        EXPECT_EQ(run.Lines, QStringList({"Call: its own message", "Test successful", "Call: its own message",
                                          "Test failed"}));
        // Two calls with three names each; the checks below index into the list.
        ASSERT_EQ(seen.size(), 6);
        EXPECT_NE(seen[0], userDetails);
        // The program options must give the same file as the function, or code that reads one of
        // them would still reach the user's file.
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_TRUE(seen[2].startsWith(QFileInfo(seen[0]).path())) << seen[2].toStdString();
        // The second call must see the same three names as the first, so what one script line
        // stores is there for the next.
        EXPECT_EQ(seen.mid(3), seen.mid(0, 3)) << "one folder for the whole run";
    }
    EXPECT_EQ(PersonalDetailsFileName(), userDetails);
    EXPECT_EQ(LocalBackupFolder(), userBackups);
    // The list still holds the names of the last case, as it is emptied at the start of a round
    // and not at its end.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(seen[0]).path())) << "the run's folder goes with it";
}

TEST_F(ScriptRunner, TheScriptsSettingsFileGivesTheServersIdsAndOneThatDoesNotReadRunsNoLine)
{
    // Never run, so it shows the settings that hold without a settings file.
    TRunTestScript defaults;
    EXPECT_EQ(defaults.GetSettings().RecordID, 498);
    EXPECT_EQ(defaults.GetSettings().PatientID, 318);
    EXPECT_EQ(defaults.GetSettings().UserID, 2121);
    EXPECT_EQ(defaults.GetSettings().BackupID, 19);
    EXPECT_EQ(defaults.GetSettings().AuditRecordIDs, QList<qint32>({1320, 1321, 1322, 1323, 1324, 1325}));
    EXPECT_EQ(defaults.GetSettings().AuditPatientIDs, QList<qint32>({906, 907, 908, 909}));
    // The extension is looked for after the last slash, so the dot in the folder name a.b is not
    // taken for one; a script without an extension gets .ini added.
    EXPECT_EQ(TTestScriptSettings::FileNameFor("/a.b/script.sts"), "/a.b/script.ini");
    EXPECT_EQ(TTestScriptSettings::FileNameFor("/a.b/script"), "/a.b/script.ini");

    // RecordID=1 stands in another section and is passed over, so 7 is read. Section and setting
    // names match in any case, blanks around names and values are dropped, and list numbers may be
    // parted by a comma or a blank.
    WriteTextFile(folder + "/script.ini", "; ours\r\n[Other]\nRecordID=1\n[testscript]\n recordid = 7 \n"
                                          "PatientID=-8\nUserID=9\nBackupID=10\nAuditRecordIDs=11, 12 13\n"
                                          "AuditPatientIDs=\nPassPhrase= two words \n");
    WriteTextFile(folder + "/script.sts", "ECHO ran");
    TCollectLines lines;
    TRunTestScript runner;
    EXPECT_TRUE(runner.Run(folder + "/script.sts", lines));
    EXPECT_EQ(lines.Lines, QStringList{"ran"});
    // Run reads the settings, so they are looked at after it.
    const TTestScriptSettings& read = runner.GetSettings();
    EXPECT_EQ(read.RecordID, 7);
    EXPECT_EQ(read.PatientID, -8);
    EXPECT_EQ(read.UserID, 9);
    EXPECT_EQ(read.BackupID, 10);
    EXPECT_EQ(read.AuditRecordIDs, QList<qint32>({11, 12, 13}));
    // A setting that is present but empty clears the default list instead of keeping it.
    EXPECT_TRUE(read.AuditPatientIDs.isEmpty());
    EXPECT_EQ(read.PassPhrase, "two words");

    // A semicolon does not part the numbers of a list, so "1;2" is refused as one value. In the
    // last case the valid RecordId does not save the file: one unknown name is enough to refuse
    // it.
    const struct {
        const char* settings;
        const char* message;
    } bad[] = {
        {"[TestScript]\nRecordID=4x\n", "setting RecordID: '4x' is not a valid integer value"},
        {"[TestScript]\nAuditPatientIDs=1;2\n",
         "setting AuditPatientIDs: '1;2' is not a valid integer value"},
        {"[TestScript]\nRecordId=1\nPassword=x\n", "setting Password: not a setting of test scripts"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.settings);
        WriteTextFile(folder + "/script.ini", c.settings);
        TCollectLines badLines;
        TRunTestScript badRunner;
        EXPECT_FALSE(badRunner.Run(folder + "/script.sts", badLines));
        // The script would write "ran"; since the settings error is the only line, the script line
        // was not carried out.
        EXPECT_EQ(badLines.Lines,
                  QStringList{QStringLiteral("Error in the settings file \"%1/script.ini\", ").arg(folder) +
                              c.message});
    }
}

TEST(ScriptComparisons, WriteTheLeadThenTheValueFoundAndTheCorrectValue)
{
    // The runner goes on writing to this object after Run has returned, so it must outlive the
    // comparisons.
    TCollectLines lines;
    TRunTestScript runner;
    // The runner writes to the processor of its run; an empty script hands it over.
    QTemporaryDir dir;
    WriteTextFile(dir.path() + "/s.sts", "");
    ASSERT_TRUE(runner.Run(dir.path() + "/s.sts", lines));
    // A TDateTime counts days, with the time as a fraction, so dates, times and multiples of a
    // minute can simply be added. This one is 02/01/2007 08:05.
    const TDateTime t = EncodeDate(2007, 1, 2) + EncodeTime(8, 5, 0, 0);
    const TDateTime minute = EncodeTime(0, 1, 0, 0);
    // The comparisons run while the array is filled, in the order of the list, so their lines come
    // in that order too. A null text marks a match. With a tolerance of 0.001, 1.0005 matches 1
    // and 1.0015 does not; with three minutes, 08:07 matches 08:05 and 08:09 does not.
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
    // A match must write nothing, so the output holds just the texts of the failed comparisons.
    EXPECT_EQ(lines.Lines, expected);
}

} // namespace
