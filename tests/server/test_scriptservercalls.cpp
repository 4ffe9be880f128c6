// Test scripts' server calls: `sxscript` logged on to a real records server that the client calls seeded,
// with the ids the server gave in the script's settings file.
#include "loggedonclient.h"

#include "AnonymousPatientDetails.h"
#include "internetpersonaldetails.h"
#include "userixservercallasync.h"
#include "uspirometryrecord.h"
#include "xmldocument.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace
{
// SetUp stores the backup under this phrase and Settings() hands the same one to the script, so
// both must go on using this constant. The fixture test also checks that it never shows up in the
// script's output.
const QString PassPhrase = QStringLiteral("Weekly test 7");

// A file that cannot be opened gives "(missing)" and not empty bytes, so a comparison fails with a
// readable reason and an absent file is not mistaken for an empty one.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Replaces what the file held before. The assertion leaves this function only, which is why it
// returns void; a caller carries on after a failure here.
void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    // QFile does not create parent folders, so opening would fail in a home or script folder that
    // is not there yet.
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}

struct TSxscriptRun {
    // Stays -1 for a process that did not start, so that this cannot pass for the 0 or 1 the tests
    // expect.
    int ExitCode = -1;
    QString Output;
};

class ScriptServerCalls : public TLoggedOnClient
{
protected:
    // The order counts: the patient details and the backup file's name need the ids that the
    // record saves bring back.
    void SetUp() override
    {
        TLoggedOnClient::SetUp();
        // A fatal failure in the base class ends only its own SetUp. Without this test the seeding
        // would go on with no log-on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(FScripts.isValid() && FUserHome.isValid());
        const std::optional<TSerixLoginInfo> login = TCurrentLoginInfo().Get();
        ASSERT_TRUE(login);
        FUserID = login->UserID.toInt();

        // The two fixture records, each of a new patient.
        for (const char* name : {"dayworker.sxf", "nightworker.sxf"}) {
            // The day worker must stay first, since the rest of the fixture takes index 0 to be
            // that record and patient.
            TSpirometryRecordContainer container;
            container.GetRecord()->SetFileName(QStringLiteral(SX_FIXTURES_DIR "/scripts/") + name);
            container.GetRecord()->LoadFromFile(*FStore);
            auto save = std::make_shared<TCallSaveSpirometryRecord>(container);
            ASSERT_TRUE(Run(save)) << name;
            // The ids are read after the call has run, because they come from the server and not
            // from the fixture file.
            FRecordIDs << save->GetReplacedRecordID();
            FPatientIDs << save->GetReplacedPatientID();
        }
        // The day worker's anonymous details.
        TAnonymousPatientDetailsContainer anonymous;
        TAnonymousPatientDetails* details = anonymous.GetEditable();
        // The same patient id goes into the personal details below, which travel in the same call.
        // The audit fixture holds fixed figures, such as a numerator of 1 for "Atopy entered", so
        // a change to these values has to be checked against it.
        details->SetDatabasePatientID(FPatientIDs[0]);
        details->SetSmoking(stExSmoker);
        details->SetAtopy(T4SYes);
        details->SetPD20AtWork(QStringLiteral("2.5"));
        details->SetOccupationHistory(vsByVisit2);
        details->SetSerialPEFs(vsByVisit1);
        details->SetSpecificIgE(vsAfterVisit3);
        TInternetPersonalDetails personal;
        personal.SetInternetPatientID(FPatientIDs[0]);
        ASSERT_TRUE(Run(std::make_shared<TCallSavePatientAnonymousDetails>(anonymous, personal)));
        // A backup under the test pass phrase.
        const std::unique_ptr<TXmlDocument> backup = NewPersonalDetailsDocument();
        ASSERT_TRUE(
            Run(std::make_shared<TCallBackupPersonalDetails>(QStringLiteral("Seeded"), PassPhrase, *backup)));
        // The backup's id is looked up in the server's table. Exactly one row is required, or the
        // first one might not be the backup just made.
        const auto backups = Stored(QStringLiteral("SELECT id, description FROM backups"));
        ASSERT_EQ(backups.size(), 1u);
        FBackupID = backups.begin()->first;

        // What the user keeps, which no script may touch: a patient-details file, and a local backup of
        // the record the script opens and saves.
        WriteAll(UserDetailsFile(), "the user's own patient details");
        WriteAll(UserBackupFile(), "the user's own backup");
    }

    QString UserDetailsFile() const { return FUserHome.filePath("Documents/serixpatientdetails.spd"); }
    // Named after the first record's id, so record 12 gives 12.seb. It can be used only once SetUp
    // has saved the records.
    QString UserBackupFile() const
    {
        return FUserHome.filePath(QStringLiteral(".local/share/Serix/%1.seb").arg(FRecordIDs[0]));
    }

    // The settings file of the script with the server's ids, and the lines given.
    QByteArray Settings(const QByteArray& more = QByteArray()) const
    {
        // Ids 3 and 4 become "3, 4"; an empty list becomes an empty text.
        const auto list = [](const QList<qint32>& ids) {
            QStringList texts;
            for (qint32 id : ids)
                texts << QString::number(id);
            return texts.join(", ").toUtf8();
        };
        // The extra lines come last so that they can repeat a key. With a seeded backup id of 1
        // the unknown-backup case has BackupID=1 and later BackupID=1001, and it relies on the
        // second one counting.
        return "[TestScript]\nRecordID=" + QByteArray::number(FRecordIDs[0]) +
               "\nPatientID=" + QByteArray::number(FPatientIDs[0]) +
               "\nUserID=" + QByteArray::number(FUserID) + "\nBackupID=" + QByteArray::number(FBackupID) +
               "\nAuditRecordIDs=" + list(FRecordIDs) + "\nAuditPatientIDs=" + list(FPatientIDs) +
               "\nPassPhrase=" + PassPhrase.toUtf8() + "\n" + more;
    }

    // sxscript on the script in a folder of its own with its settings, as the user of the test's home;
    // logged on unless told not to.
    TSxscriptRun RunScript(const QString& name, const QByteArray& script, const QByteArray& settings,
                           bool logOn = true)
    {
        // The folder may exist already: the doctored test puts its audit files there first, and
        // mkpath leaves them alone. Each run within a test needs a name of its own to keep its
        // files apart.
        const QString folder = FScripts.filePath(name);
        QDir().mkpath(folder);
        WriteAll(folder + "/script.sts", script);
        // No argument names the settings; they lie beside the script under the same base name.
        WriteAll(folder + "/script.ini", settings);
        // Scripts name their audit files without a path, so the expected data are put next to the
        // script. QFile::copy does not overwrite a file that is already there.
        for (const char* file : {"server_audit.xml"})
            QFile::copy(QStringLiteral(SX_FIXTURES_DIR "/scripts/") + file, folder + "/" + file);
        QStringList args{"--server", FServer.BinUrl()};
        if (logOn)
            args << "--email" << FServer.Options().Email;
        args << folder + "/script.sts";

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over folders derived from HOME. If one were set on the
        // machine, the script could reach the real user's files in spite of the HOME given below.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
            environment.remove(name);
        environment.insert("HOME", FUserHome.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        // Errors and normal output arrive in one stream, so the tests can check a single text for
        // both.
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments go as a list without a shell, so folders named after cases, such as "a
        // wrong numerator", keep their spaces.
        process.start(QStringLiteral(SX_BINARY_DIR "/src/app/sxscript"), args);
        TSxscriptRun run;
        if (!process.waitForStarted(10000))
            return run;
        // The password goes through standard input and stays off the command line. It is written
        // without a log-on too; closing the channel then gives end of input, so a further read
        // does not wait for ever.
        process.write((FServer.Options().Password + "\n").toUtf8());
        process.closeWriteChannel();
        // A script that hangs must not hold up the whole test run, so it gets one minute.
        if (!process.waitForFinished(60000))
            process.kill();
        run.Output = QString::fromUtf8(process.readAll());
        // An exit code means something only after a normal exit, so a crash is reported as -1.
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return run;
    }

    // Both folders are deleted with the fixture object, which is built anew for each test, so no
    // file is carried from one test to the next.
    QTemporaryDir FScripts;
    // Kept apart from the scripts, so that the listings of the home show only what was put there
    // for the user or by the script.
    QTemporaryDir FUserHome;
    // Runs parallel to FPatientIDs: index 0 is the day worker in both, index 1 the night worker.
    QList<qint32> FRecordIDs;
    QList<qint32> FPatientIDs;
    qint32 FUserID = 0;
    qint32 FBackupID = 0;
};

QByteArray FixtureScript()
{
    return ReadAll(QStringLiteral(SX_FIXTURES_DIR "/scripts/server.sts"));
}

// The fixture's expected audit data with one text replaced.
QByteArray DoctoredAudit(const QByteArray& from, const QByteArray& to)
{
    QByteArray audit = ReadAll(QStringLiteral(SX_FIXTURES_DIR "/scripts/server_audit.xml"));
    // If the text were not there, replace would change nothing and the case would run on the
    // genuine figures. The function returns a value, so a fatal assertion cannot be used here.
    EXPECT_TRUE(audit.contains(from));
    return audit.replace(from, to);
}
} // namespace

TEST_F(ScriptServerCalls, EveryCallOfTheFixtureScriptSucceedsAndTheAuditDataMatchTheHandWorkedFile)
{
    const TSxscriptRun run = RunScript("fixture", FixtureScript(), Settings());
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    // The summary must be the very last output, with nothing printed after it.
    EXPECT_TRUE(run.Output.endsWith("Tests run successfully.\n")) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains("Test failed")) << run.Output.toStdString();
    // One verdict for every call but the log-on, and one for the audit data.
    EXPECT_EQ(run.Output.count("Test successful"), 16) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(PassPhrase));

    // The saves stored patient details and the backup folder was looked at, but not the user's.
    EXPECT_EQ(ReadAll(UserDetailsFile()), "the user's own patient details");
    EXPECT_EQ(ReadAll(UserBackupFile()), "the user's own backup");
    // The listing is compared whole, so a patient-details file stored under another name in the
    // user's folder would fail the test as well.
    EXPECT_EQ(QDir(FUserHome.filePath("Documents")).entryList(QDir::Files),
              QStringList{"serixpatientdetails.spd"});
    EXPECT_EQ(QDir(FUserHome.filePath(".local/share/Serix")).entryList(QDir::Files),
              QStringList{QFileInfo(UserBackupFile()).fileName()});
    // The record came back to the server as the same record of the same patient.
    const auto patients = Stored(QStringLiteral("SELECT id, patient FROM records"));
    // A record saved back as a new one would make a third row. The size is asserted before at() is
    // used on the rows.
    ASSERT_EQ(patients.size(), 2u);
    EXPECT_EQ(patients.at(FRecordIDs[0]).toInt(), FPatientIDs[0]);
    // One more than the backup seeded in SetUp.
    EXPECT_EQ(Stored(QStringLiteral("SELECT id, description FROM backups")).size(), 2u);
}

TEST_F(ScriptServerCalls, DoctoredLinesFailOrSucceedWithTheirTexts)
{
    // Only the first line of the message is looked for, so the check does not depend on how its
    // line breaks are printed.
    const QString sessionLost = SerixServerCallTexts::SessionNotFound().section("\r\n", 0, 0);
    const struct {
        const char* name;
        QByteArray script;
        QByteArray settings; // added to the server's ids
        bool logOn;
        // The code tells whether the outcome was the one the script expected, not whether the call
        // worked: a restore that fails where "false" was given ends in "Test successful" and 0.
        int exitCode;
        QStringList texts; // found in the output in this order
    } cases[] = {
        {"restore of an unknown backup expected to fail",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" \"TCallRestorePersonalDetails\" \"false\"\n",
         "BackupID=" + QByteArray::number(FBackupID + 1000) + "\n",
         true,
         0,
         {"Could not retrieve the backup: This backup is not on the Serix Server.", "Test successful"}},
        {"a wrong numerator",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" \"TCallGetAuditDetails\" \"true\"\n"
         "TESTXMLSERIXAUDITCENTERREPORTDATA \"doctored.xml\"\n",
         "",
         true,
         1,
         {"Test successful",
          "Incorrect numerator for Atopy enteredValue found 1, correct value 2.\nTest failed"}},
        {"a title the server lacks",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" \"TCallGetAuditDetails\" \"true\"\n"
         "TESTXMLSERIXAUDITCENTERREPORTDATA \"untitled.xml\"\n",
         "",
         true,
         1,
         {"Test successful",
          "Records of five weeks or more not found in data returned from server\nTest failed"}},
        {"an unknown proxy, and the next line runs",
         "TESTSERIXSERVERCALL \"TServiceRecordsProxy\" \"BIN\" \"TCallCheckServerOnline\" \"true\"\nECHO "
         "next\n",
         "",
         true,
         1,
         {"Error performing test \"TESTSERIXSERVERCALL \"TServiceRecordsProxy\" \"BIN\" "
          "\"TCallCheckServerOnline\" "
          "\"true\"\": \"TServiceRecordsProxy\" is not a valid value for the serviceproxy, use "
          "TServiceSerixProxy "
          "or TServiceAuthenticationProxy\nnext\n"}},
        {"an unknown call, and the next line runs",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" \"TCallDeleteEverything\" \"true\"\nECHO next\n",
         "",
         true,
         1,
         {"Error performing test \"TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" "
          "\"TCallDeleteEverything\" "
          "\"true\"\": \"TCallDeleteEverything\" is not a valid value for the servercall.\nnext\n"}},
        {"an unknown format",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"XML\" \"TListRecordsByCurrentUser\" \"true\"\n",
         "",
         true,
         1,
         {"\": XML is not a valid message format, use \"BIN\" or \"SOAP\"\n"}},
        {"an expected outcome that is no Boolean",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" \"TListRecordsByCurrentUser\" \"maybe\"\n",
         "",
         true,
         1,
         {"Error performing test \"TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"BIN\" "
          "\"TListRecordsByCurrentUser\" "
          "\"maybe\"\": 'maybe' is not a valid boolean value\n"}},
        {"a call given the other service's proxy fails",
         "TESTSERIXSERVERCALL \"TServiceAuthenticationProxy\" \"BIN\" \"TCallOpenSpirometryRecord\" "
         "\"false\"\n",
         "",
         true,
         0,
         {"Unexpected Error: The call needs a proxy of the service \"serviceserix\", not of \"servicelogin\"",
          "Test successful"}},
        {"no log-on",
         "TESTSERIXSERVERCALL \"TServiceSerixProxy\" \"SOAP\" \"TListRecordsByCurrentUser\" \"true\"\n",
         "",
         false,
         1,
         {sessionLost, "Test failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = FScripts.filePath(c.name);
        // Written before the run, because the script reads them from its own folder. The server
        // still counts 1 while the file now claims 2, which gives "found 1, correct value 2".
        WriteAll(folder + "/doctored.xml", DoctoredAudit("title=\"Atopy entered\" numerator=\"1\"",
                                                         "title=\"Atopy entered\" numerator=\"2\""));
        // Here the title changes and not a number, so the line cannot be matched with anything the
        // server returned.
        WriteAll(folder + "/untitled.xml", DoctoredAudit("Records of four weeks", "Records of five weeks"));
        const TSxscriptRun run = RunScript(c.name, c.script, Settings(c.settings), c.logOn);
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Output.toStdString();
        // Each search starts behind the previous match, so the texts must occur in the given order
        // and cannot share characters.
        qsizetype from = 0;
        for (const QString& text : c.texts) {
            const qsizetype at = run.Output.indexOf(text, from);
            EXPECT_GE(at, 0) << text.toStdString() << "\nin:\n" << run.Output.toStdString();
            // After a miss the position stays, so the remaining texts are still looked for and
            // reported.
            if (at >= 0)
                from = at + text.size();
        }
    }
}
