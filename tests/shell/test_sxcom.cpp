/*
 * Checks the program's options and the INI file they are kept in. TProgramInformation reads and
 * writes the file by key and value name; TProgramOptions and TSerixOptions turn the stored texts
 * into typed values on loading and back on saving. The SettingsStore tests mostly write a file in
 * a temporary folder, open a store on it and compare what the options report, or save and read the
 * texts back. The rest covers starting Excel and connecting to the EPR, with fakes placed in the
 * service registry.
 */
#include "SXCom.h"
#include "SerixConstants.h"
#include "SerixConstantsSaveRegistry.h"
#include "WindowsAPI.h"
#include "answering.h"
#include "fakedeviceservices.h"
#include "personaldetailsfile.h"
#include "sxmessagebox.h"
#include "sxstringlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

QStringList Names(const TStringList& list)
{
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetString(i);
    return names;
}

// Gives each test its own folder, which QTemporaryDir deletes when the test ends.
class SettingsStore : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // QSettings caches a file by name, so a test that rewrites the file moves to a new name.
    int file = 0;
    QString FileName() const { return dir.filePath(QString("SERIX/SXutil%1.ini").arg(file)); }
    void WriteFile(const QByteArray& text)
    {
        QDir().mkpath(dir.filePath("SERIX"));
        // From here file is the local QFile and hides the number, which FileName still reads from
        // the fixture.
        QFile file(FileName());
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString ReadFile() const
    {
        QFile file(FileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void Touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

// Records every write of the store, in order.
class TRecordingStore : public TProgramInformation
{
public:
    using TProgramInformation::TProgramInformation;
    QStringList Writes;
    // The name is noted before the base class writes, so a write that fails is listed too. The key
    // is left out, so the list shows the order and not the place.
    bool WriteInteger(const QString& key, const QString& name, int value) override
    {
        Writes << name;
        return TProgramInformation::WriteInteger(key, name, value);
    }
    bool WriteString(const QString& key, const QString& name, const QString& value) override
    {
        Writes << name;
        return TProgramInformation::WriteString(key, name, value);
    }
};

TEST_F(SettingsStore, EmptyStoreGivesTheDefaults)
{
    TProgramInformation store(FileName());
    TProgramOptions options(&store);
    EXPECT_EQ(options.GetDefaultDirectory(), GetMyDocumentsFolder() + "/");
    EXPECT_EQ(options.GetFilePrefix(), "A");
    EXPECT_EQ(options.GetExcelVersion(), 1);
    EXPECT_FALSE(options.GetReversePrinting());
    EXPECT_FALSE(options.GetPrintCompatibility());
    EXPECT_FALSE(options.GetUse());
    EXPECT_FALSE(options.GetEPRMode());
    EXPECT_FALSE(options.GetRecordsDatabase());
    EXPECT_EQ(options.Getpersonaldetailsfilename(), GetMyDocumentsFolder() + "/serixpatientdetails.spd");
    EXPECT_EQ(options.Getwebserviceurl(), "http://127.0.0.1:8099/cgi-bin/serixserver.exe/BIN");
    EXPECT_EQ(options.GetHelpSiteAddress(), "https://serix.invalid");
    EXPECT_FALSE(QFile::exists(FileName())); // nothing is written before the exit
}

TEST_F(SettingsStore, StoredTextsLoadAsThePartSays)
{
    // before changes the options after the first load, and check then looks at the result of a
    // second one. A null before means that one load is enough.
    struct Case {
        const char* name;
        QByteArray lines;
        std::function<void(TProgramOptions&)> before;
        std::function<void(const TProgramOptions&)> check;
    };
    // The printing flags are stored as Yes or No, but Use as a Boolean such as 1. The text maybe
    // therefore leaves Use as it was, and that case sets it to true first because false could not
    // be told from the default. The backslashes in the keys separate nested groups in the INI
    // format of QSettings.
    const std::vector<Case> cases = {
        {"Yes in lower case keeps the flag", "SERIX\\Options\\Printing\\ReversePrinting=yes\n",
         [](TProgramOptions& o) { o.SetReversePrinting(true); },
         [](const TProgramOptions& o) { EXPECT_TRUE(o.GetReversePrinting()); }},
        {"No clears the flag", "SERIX\\Options\\Printing\\ReversePrinting=No\n",
         [](TProgramOptions& o) { o.SetReversePrinting(true); },
         [](const TProgramOptions& o) { EXPECT_FALSE(o.GetReversePrinting()); }},
        {"Yes sets compatibility", "SERIX\\Options\\Printing\\PrintCompatibility=Yes\n", nullptr,
         [](const TProgramOptions& o) { EXPECT_TRUE(o.GetPrintCompatibility()); }},
        {"a text where a Boolean is stored keeps the field", "SERIX\\Options\\EPR\\Use=maybe\n",
         [](TProgramOptions& o) { o.SetUse(true); },
         [](const TProgramOptions& o) { EXPECT_TRUE(o.GetUse()); }},
        {"a Boolean 1 sets Use", "SERIX\\Options\\EPR\\Use=1\n", nullptr,
         [](const TProgramOptions& o) { EXPECT_TRUE(o.GetUse()); }},
        {"names match in any case", "serix\\options\\FILES\\fileprefix=B\n", nullptr,
         [](const TProgramOptions& o) { EXPECT_EQ(o.GetFilePrefix(), "B"); }},
        {"the folder is right-trimmed and ends with a separator",
         "SERIX\\Options\\Files\\DefaultDirectory=/data/records  \n", nullptr,
         [](const TProgramOptions& o) { EXPECT_EQ(o.GetDefaultDirectory(), "/data/records/"); }},
        {"None is version 0", "SERIX\\Options\\Versions\\Excel=None\n", nullptr,
         [](const TProgramOptions& o) { EXPECT_EQ(o.GetExcelVersion(), 0); }},
        {"Unknown is version 0", "SERIX\\Options\\Versions\\Excel=Unknown\n", nullptr,
         [](const TProgramOptions& o) { EXPECT_EQ(o.GetExcelVersion(), 0); }},
        {"dbpath comes from the second root", "SERIXDB\\dbpath=/srv/serixdb\nSERIX\\dbpath=/wrong\n", nullptr,
         [](const TProgramOptions& o) {
             EXPECT_EQ(o.Getdbpath(), "/srv/serixdb");
             EXPECT_TRUE(o.GetRecordsDatabase());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++file;
        WriteFile("[SOFTWARE]\n" + c.lines);
        TProgramInformation store(FileName());
        TProgramOptions options(&store);
        // The constructor has already loaded the file. Load runs again here to show whether the
        // stored text overwrites the value set by before or leaves it.
        if (c.before) {
            c.before(options);
            options.Load();
        }
        c.check(options);
    }
}

TEST_F(SettingsStore, StoreRaisesOnAWrongTypeAndListsNamesSortedWithoutCase)
{
    WriteFile(
        "[SOFTWARE]\nSERIX\\Options\\Count=twelve\nSERIX\\Options\\beta\\x=1\nSERIX\\Options\\Alpha\\x=1\n"
        "SERIX\\Options\\Gamma\\x=1\nSERIX\\Options\\zed=1\nSERIX\\Options\\Able=2\n");
    TProgramInformation store(FileName());
    try {
        // Names are found without regard to case, and the message repeats the spelling that was
        // asked for: count, where the file has Count.
        store.ReadInteger("Options", "count", 0);
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'count'");
    }
    EXPECT_EQ(store.ReadInteger("options", "ABLE", 0), 2);
    EXPECT_EQ(store.ReadInteger("Options", "missing", 7), 7);
    TStringList names;
    // GetKeyNames lists the groups below the key, GetValueNames the values directly in it. An
    // ordering by character code would put Gamma before beta.
    store.GetKeyNames("Options", names);
    EXPECT_EQ(Names(names), QStringList({"Alpha", "beta", "Gamma"}));
    // The list is used again without clearing, so the call has to replace its contents.
    store.GetValueNames("Options", names);
    EXPECT_EQ(Names(names), QStringList({"Able", "Count", "zed"}));
}

TEST_F(SettingsStore, DeletePath)
{
    TProgramInformation store(FileName());
    store.WriteString("Options\\KeyNameValues\\Jobs\\values", "Baker", "");
    store.WriteBool("Options\\KeyNameValues\\Jobs", "restrict", true);
    store.WriteString("Options", "UserName", "Dr Who");
    try {
        // An empty path would mean the whole store. It raises before anything is removed, as the
        // user name read afterwards shows.
        store.DeletePath("");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TProgramInformation.DeletePath: Not allowed to delete the root node");
    }
    EXPECT_EQ(store.ReadString("Options", "UserName", ""), "Dr Who");
    // The path matches in another letter case and takes the whole branch with it, Jobs and its
    // values included.
    EXPECT_TRUE(store.DeletePath("options\\keynamevalues"));
    TStringList names;
    store.GetKeyNames("Options", names);
    // Options itself stays because it still holds UserName, but it has no groups left.
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_EQ(store.ReadString("Options", "UserName", ""), "Dr Who");
    EXPECT_FALSE(store.DeletePath("Options\\KeyNameValues"));
}

TEST_F(SettingsStore, AutomaticFileNames)
{
    struct Case {
        const char* name;
        QStringList inDefault;
        QStringList inDatabase; // under dbpath + "/Serix Files/"
        bool withDatabase;
        const char* expected;
    };
    // The number is the lowest one that no record file with the prefix uses, whatever its
    // extension or letter case. With 1, 2 and 4 taken the gap at 3 is filled; with 1 in the
    // default folder and 2 in the database folder the answer is 3 again. The prefix is the default
    // A, since the files store none.
    const std::vector<Case> cases = {
        {"nothing there", {}, {}, false, "A1.sxf"},
        {"A1.SXF taken", {"A1.SXF"}, {}, false, "A2.sxf"},
        {"A1.sxf taken, in lower case", {"A1.sxf"}, {}, false, "A2.sxf"},
        {"each extension counts", {"A1.sd1", "A2.SDF", "A4.SXF"}, {}, false, "A3.sxf"},
        {"other prefixes and extensions do not", {"B1.SXF", "A1.txt"}, {}, false, "A1.sxf"},
        {"the database folder counts when set", {"A1.SDF"}, {"A2.SXF"}, true, "A3.sxf"},
        {"the database folder is ignored without dbpath", {}, {"A1.SXF"}, false, "A1.sxf"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own pair of folders, records0 and db0 for the first, so files made for
        // one case cannot take numbers in the next.
        const QString records = dir.filePath(QString("records%1").arg(round));
        const QString db = dir.filePath(QString("db%1").arg(round++));
        QDir().mkpath(records);
        for (const QString& f : c.inDefault)
            Touch(records + "/" + f);
        for (const QString& f : c.inDatabase)
            Touch(db + "/Serix Files/" + f);
        QByteArray ini = "[SOFTWARE]\nSERIX\\Options\\Files\\DefaultDirectory=" + records.toUtf8() + "\n";
        if (c.withDatabase)
            ini += "SERIXDB\\dbpath=" + db.toUtf8() + "\n";
        ++file;
        WriteFile(ini);
        TProgramInformation store(FileName());
        TProgramOptions options(&store);
        EXPECT_EQ(options.GetAutoFileName(".sxf"), records + "/" + c.expected);
    }
}

TEST_F(SettingsStore, SaveWritesInItsOrderAndReadsBack)
{
    TRecordingStore store(FileName());
    {
        TProgramOptions options(&store);
        options.SetExcelVersion(0);
        options.SetReversePrinting(true);
        options.SetUserName("Dr Who");
        options.SetUse(true);
        options.Setwebserviceurl("http://127.0.0.1:9000/cgi-bin/serixserver.exe/BIN");
        options.Save();
    }
    // The order is fixed, and values left at their defaults are written too. Use is a Boolean, yet
    // it shows up here, so its write passes through one of the two recorded methods.
    EXPECT_EQ(store.Writes,
              QStringList({"Excel", "DefaultDirectory", "FilePrefix", "ReversePrinting", "PrintCompatibility",
                           "UserName", "UserEmail", "EPRConnectionString", "DemographicConnectionString",
                           "personaldetailsfilename", "webserviceurl", "notificationregion", "Use"}));
    ASSERT_TRUE(store.Flush());
    // The file holds connection strings and the user's details, so access is for the owner alone.
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(FileName()) & others, 0);
    TProgramInformation again(FileName());
    TProgramOptions options(&again);
    EXPECT_EQ(options.GetExcelVersion(), 0);
    EXPECT_TRUE(options.GetReversePrinting());
    EXPECT_EQ(options.GetUserName(), "Dr Who");
    EXPECT_TRUE(options.GetUse());
    EXPECT_EQ(options.Getwebserviceurl(), "http://127.0.0.1:9000/cgi-bin/serixserver.exe/BIN");
    // None and Unknown both load as version 0, but None is the text that is saved.
    EXPECT_EQ(again.ReadString("Options\\Versions", "Excel", ""), "None");
    EXPECT_EQ(again.ReadString("Options\\Printing", "ReversePrinting", ""), "Yes");
}

TEST_F(SettingsStore, AnalysisOptionsLoadAndSaveWithTheirPickLists)
{
    // Pick values are encoded twice because QSettings treats slashes and backslashes in a key as
    // separators. QSettings turns a%252Fb%3Dc%255Cd into a%2Fb=c%5Cd, and LoadSerixOptions brings
    // that to a/b=c\d.
    WriteFile("[SOFTWARE]\n"
              "SERIX\\Options\\Analysis\\HideComplexScores=Yes\n"
              "SERIX\\Options\\Analysis\\SerialPlotDaysPerScreen=many\n"
              "SERIX\\Options\\Analysis\\SerialPlotCentimetresPerDay=2.5\n"
              "SERIX\\Options\\UIMode=Research Mode\n"
              "SERIX\\Options\\KeyNameValues\\Jobs\\restrict=1\n"
              "SERIX\\Options\\KeyNameValues\\Jobs\\values\\a%252Fb%3Dc%255Cd=\n"
              "SERIX\\Options\\KeyNameValues\\Jobs\\values\\Baker=\n"
              "SERIX\\Options\\KeyNameValues\\agents\\values\\Flour=\n");
    TSerixOptions options;
    {
        TProgramInformation store(FileName());
        LoadSerixOptions(store, options);
    }
    EXPECT_TRUE(options.GetHideComplexScores());
    EXPECT_TRUE(options.GetHideHourlyErrorBars()); // the default
    // The stored text many is not a number, so the default of 7 stays and the load goes on with
    // the other options.
    EXPECT_EQ(options.GetSerialPlotDaysPerScreen(), 7);
    EXPECT_FLOAT_EQ(options.GetSerialPlotCentimetresPerDay(), 2.5f);
    EXPECT_EQ(options.GetUIMode(), uimResearch);
    ASSERT_EQ(options.GetKeyNameValues().GetCount(), 2);
    // The lists come in order without regard to case. By character code Jobs would stand before
    // agents.
    const TKeyNameValues* agents = options.GetKeyNameValues().GetItem(0);
    const TKeyNameValues* jobs = options.GetKeyNameValues().GetItem(1);
    EXPECT_EQ(agents->GetName(), "agents");
    EXPECT_FALSE(agents->GetRestrict());
    EXPECT_EQ(jobs->GetName(), "Jobs");
    EXPECT_TRUE(jobs->GetRestrict());
    ASSERT_EQ(jobs->GetValueCount(), 2);
    EXPECT_EQ(jobs->GetValue(0), "a/b=c\\d");
    EXPECT_EQ(jobs->GetValue(1), "Baker");

    // A pick value removed during the run does not come back.
    options.GetKeyNameValues().GetItem(1)->DeleteValue(1);
    {
        TProgramInformation store(FileName());
        // The file still holds Baker from the start, so saving has to remove stored values that
        // are gone from the list as well as write the others.
        SaveSerixOptions(store, options);
        ASSERT_TRUE(store.Flush());
    }
    TSerixOptions again;
    TProgramInformation store(FileName());
    LoadSerixOptions(store, again);
    EXPECT_EQ(again.GetUIMode(), uimResearch);
    EXPECT_EQ(store.ReadString("Options", "UIMode", ""), "Research Mode");
    ASSERT_EQ(again.GetKeyNameValues().GetCount(), 2);
    const TKeyNameValues* jobsAgain = again.GetKeyNameValues().GetItem(1);
    ASSERT_EQ(jobsAgain->GetValueCount(), 1);
    EXPECT_EQ(jobsAgain->GetValue(0), "a/b=c\\d");
    EXPECT_TRUE(jobsAgain->GetRestrict());
}

TEST_F(SettingsStore, TheProgramsSettingsLoadAtTheStartAndAreWrittenAtTheEnd)
{
    WriteFile("[SOFTWARE]\nSERIX\\Options\\UIMode=Advanced Mode\n"
              "SERIX\\Options\\Internet\\personaldetailsfilename=/data/details.spd\n"
              "SERIX\\Options\\Internet\\helpsiteaddress=https://help.invalid\n");
    // From here the settings live in process-wide objects that ProgramOptions, SerixOptions and
    // the free functions below give access to.
    StartProgramSettings(FileName());
    EXPECT_EQ(SerixOptions().GetUIMode(), uimAdvanced);
    EXPECT_EQ(PersonalDetailsFileName(), "/data/details.spd");
    EXPECT_EQ(HelpPageLink(4489), "https://help.invalid/occupational_asthma_pageview.aspx?id=4489");
    // Changed after the start, these two must be in the file after EndProgramSettings, next to the
    // values that were loaded and left alone.
    ProgramOptions().SetUserName("Dr Who");
    SerixOptions().SetSerialPlotDaysPerPage(21);
    EXPECT_TRUE(EndProgramSettings());
    // The store is gone after the end, so code that runs later must expect a null pointer.
    EXPECT_EQ(ProgramInformation(), nullptr);

    TProgramInformation store(FileName());
    EXPECT_EQ(store.ReadString("Options", "UserName", ""), "Dr Who");
    EXPECT_EQ(store.ReadString("Options\\Analysis", "SerialPlotDaysPerPage", ""), "21");
    EXPECT_EQ(store.ReadString("Options", "UIMode", ""), "Advanced Mode");
    EXPECT_EQ(store.ReadString("Options\\Internet", "helpsiteaddress", ""), "https://help.invalid");
    // The objects outlast this test. Without the reset the help address and the file name above
    // would leak into tests that run later in the same process.
    SerixOptions().SetDefaults();
    SetPersonalDetailsFileName(QString());
    SetHelpSiteAddress(QString());
}

// The record report's help paragraph, referral clinic and "Cannot set as recommended" link: neutral
// defaults, read from the store, the link falling back to the record report's help page.
TEST_F(SettingsStore, TheRecordReportsTextsAreDeploymentSettings)
{
    TProgramOptions defaults(nullptr);
    defaults.SetDefaults();
    EXPECT_TRUE(defaults.GetReportHelpText().contains("\"Help - Serix Website\""));
    EXPECT_EQ(defaults.GetReferralClinic(),
              "Example Occupational Lung Disease Clinic, 1 Example Road, Example Town.");
    EXPECT_EQ(defaults.GetSetAsRecommendedHelpLink(), HelpPageLink(4496));

    WriteFile("[SOFTWARE]\nSERIX\\Options\\reporthelptext=Ask us\n"
              "SERIX\\Options\\referralclinic=Chest Clinic\n"
              "SERIX\\Options\\setasrecommendedhelplink=https://help.invalid/recommended\n");
    TProgramInformation store(FileName());
    TProgramOptions options(&store);
    options.SetDefaults();
    options.Load();
    EXPECT_EQ(options.GetReportHelpText(), "Ask us");
    EXPECT_EQ(options.GetReferralClinic(), "Chest Clinic");
    EXPECT_EQ(options.GetSetAsRecommendedHelpLink(), "https://help.invalid/recommended");
}

TEST(ProgramOptions, ExcelProgram)
{
    TProgramOptions options(nullptr);
    options.SetExcelVersion(0);
    try {
        options.GetExcelProgram();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Unknown Excel Version, use \"Tools - Options\" to choose the correct version");
    }
    options.SetExcelVersion(1);
    // With no spreadsheet service registered the getter still returns an object and the failure
    // waits until Start, so callers have to handle an exception from both.
    auto missing = options.GetExcelProgram();
    try {
        missing->Start();
        FAIL() << "no exception";
    } catch (const EVornComInvalidProgram& e) {
        EXPECT_EQ(e.Message(),
                  "Couldn't Start Excel. Check that it is installed and that the version number is "
                  "specified correctly in the options.");
    }
    auto programs = std::make_shared<TFakeSpreadsheetPrograms>();
    TScopedService<ISpreadsheetPrograms> slot(programs);
    // The service is looked up at the call, so the same options now return what the registered
    // service makes.
    auto client = options.GetExcelProgram();
    EXPECT_EQ(programs->Made, 1);
    EXPECT_NE(dynamic_cast<TFakeSpreadsheet*>(client.get()), nullptr);
}

// TearDown sets EPRSwitch back to true, because its value outlasts a test and one test turns it
// off. shown is a reference to the texts recorded by boxes, so it must be declared after boxes.
class ConnectEPRTest : public ::testing::Test
{
protected:
    TAnsweringBoxes boxes;
    QStringList& shown = boxes.texts;
    void TearDown() override { EPRSwitch() = true; }
};

TEST_F(ConnectEPRTest, Outcomes)
{
    // The trailing space joins the text to the reason given by the module.
    const QString eprFailure = "Cannot connect to the EPR, please check the connection string. ";
    struct Case {
        const char* name;
        std::function<void(TFakeEPR&)> setUp;
        bool connected;
        QStringList messages;
    };
    // Each case but the first breaks one thing, which gives one message and no connection. A
    // minversion of 3 asks for an upgrade, while the word two is no number and counts as an
    // invalid version.
    const std::vector<Case> cases = {
        {"both reached", nullptr, true, {}},
        {"minversion above 2",
         [](TFakeEPR& m) { m.Settings["minversion"] = "3"; },
         false,
         {"The database has been changed. Please upgrade to the latest version of Serix to access the EPR."}},
        {"minversion not a number",
         [](TFakeEPR& m) { m.Settings["minversion"] = "two"; },
         false,
         {"The database does not contain a valid version. Please get Vorn to sort it out."}},
        {"EPR unreachable",
         [](TFakeEPR& m) { m.EPRFailure = "Login timeout expired"; },
         false,
         {eprFailure + "Login timeout expired"}},
        {"demographics unreachable",
         [](TFakeEPR& m) { m.DemographicFailure = "No such host"; },
         false,
         {"Cannot connect to the Demographic database, please check the connection string. No such host"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        auto module = std::make_shared<TFakeEPR>();
        if (c.setUp)
            c.setUp(*module);
        TScopedService<IdmEPR> slot(module);
        TProgramOptions options(nullptr);
        options.SetUse(true);
        options.SetDemographicConnectionString("Data Source=demo");
        QList<bool> busy;
        options.OnBusy = [&busy](bool b) { busy << b; };
        options.ConnectEPR();
        EXPECT_EQ(options.GetEPRConnected(), c.connected);
        EXPECT_EQ(shown, c.messages);
        // OnBusy is called with true and then false on failure too, so a busy sign does not stay
        // on.
        EXPECT_EQ(busy, QList<bool>({true, false}));
        // An empty option takes the built-in string; a set one goes to the module.
        EXPECT_EQ(options.GetEPRConnectionString(), DefaultEPRConnectionString("localhost"));
        EXPECT_TRUE(module->Calls.contains("SetDemographicConnectionString Data Source=demo"));
        if (c.connected)
            EXPECT_EQ(options.GetEPRRootPath(), "/epr/root");
    }
}

TEST_F(ConnectEPRTest, NothingHappensUnlessAskedAndAModuleIsNeeded)
{
    TProgramOptions options(nullptr);
    options.ConnectEPR(); // Use off
    options.SetUse(true);
    EPRSwitch() = false;
    options.ConnectEPR();
    EXPECT_TRUE(shown.isEmpty());
    // Neither call got far enough to fill in the built-in connection string. Use and EPRSwitch
    // must both be on for an attempt.
    EXPECT_TRUE(options.GetEPRConnectionString().isEmpty());

    EPRSwitch() = true;
    // With both on, a missing module is reported like an unreachable EPR: the same opening words,
    // then its own reason.
    options.ConnectEPR(); // no module in this build
    EXPECT_EQ(shown, QStringList({"Cannot connect to the EPR, please check the connection string. "
                                  "This build of Serix has no EPR database module."}));
    EXPECT_FALSE(options.GetEPRConnected());
}

} // namespace
