/*
 * Drives the whole program object from start-up to exit against a temporary settings file and a
 * fake EPR module, and checks the order of its steps, what reaches the file and when the main
 * window may close. The fixture gives the program its callbacks; the recording store and the step
 * callback append to one shared log, so a write can be placed between two steps. The first test
 * runs the real event loop, while the others call Start and then act on the form and the
 * controller themselves. Settings a test needs must be written before Start, and the program has
 * to go before the fixture members its callbacks use.
 */
#include "FileController.h"
#include "MainForm.h"
#include "MainFormCloseQuery.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "SerixProgram.h"
#include "answering.h"
#include "fakedeviceservices.h"
#include "filecontrollertestsupport.h"
#include "services/ServiceRegistry.h"
#include "sxformat.h"
#include "uDatabaseThreads.h"
#include "ufOptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace
{
// Every write of the store goes into the log the program's steps go to.
class TRecordingStore : public TProgramInformation
{
public:
    // The log is held by reference, so the list must outlive the store.
    TRecordingStore(const QString& fileName, QStringList& log) : TProgramInformation(fileName), FLog(log) {}
    bool WriteInteger(const QString& key, const QString& name, int value) override
    {
        // Logged before the base class is called, so an attempt shows up even if the write fails.
        // Key "Options\Files" with name "FilePrefix" becomes "write Options\Files\FilePrefix".
        FLog << QStringLiteral("write ") + key + u'\\' + name;
        return TProgramInformation::WriteInteger(key, name, value);
    }
    bool WriteString(const QString& key, const QString& name, const QString& value) override
    {
        FLog << QStringLiteral("write ") + key + u'\\' + name;
        return TProgramInformation::WriteString(key, name, value);
    }
    bool DeletePath(const QString& key) override
    {
        // The entry begins with "write " like the others, so Writes() counts a deletion as a write
        // too.
        FLog << QStringLiteral("write delete ") + key;
        return TProgramInformation::DeletePath(key);
    }

private:
    QStringList& FLog;
};

// The EPR module, telling whether the window was disabled and busy while it connected.
class TWatchingEPR : public TFakeEPR
{
public:
    void ConnectEPRDatabase() override
    {
        // Sampled before the fake connects, so the state is kept even when that call ends in the
        // failure a test has set. Without a main window the result is false.
        windowEnabled = MainForm() && MainForm()->isEnabled();
        busyCursor = QApplication::overrideCursor() != nullptr;
        TFakeEPR::ConnectEPRDatabase();
    }
    // Both start at the opposite of what the connection test expects, so a connection that never
    // ran cannot pass its checks.
    bool windowEnabled = true;
    bool busyCursor = false;
};

// One folder, settings file and fake EPR serve a whole test, so a second start within it sees the
// settings and the recorded calls of the first.
class SerixProgramTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath("settings.ini");
        epr = std::make_shared<TWatchingEPR>();
        epr->Settings[QStringLiteral("minversion")] = QStringLiteral("1");
    }
    void TearDown() override
    {
        // The program goes first, while the log and the EPR module its callbacks use still exist.
        // The current folder belongs to the process, so it is put back for the next test.
        program.reset();
        SerixOptions().SetUIMode(uimBasic);
        QDir::setCurrent(startFolder);
    }

    void WriteSetting(const QString& path, const QVariant& value)
    {
        // The local QSettings writes the file when it is destroyed at the end of this method, so
        // the value is on disk before Start reads it.
        QSettings file(settings, QSettings::IniFormat);
        file.setValue(QStringLiteral("SOFTWARE/SERIX/") + path, value);
    }

    TSerixProgram::TSetup Setup(bool runLoop = false)
    {
        TSerixProgram::TSetup setup;
        setup.SettingsFileName = settings;
        // The lambdas capture the fixture and run later, during start and exit, so the returned
        // setup must not be used after the fixture is gone.
        setup.OpenStore = [this](const QString& fileName) {
            return std::make_unique<TRecordingStore>(fileName, log);
        };
        // Registered through the program's own callback and not in SetUp, so the module comes and
        // goes at the point in the sequence where the program does this.
        setup.RegisterServices = [this] { Services().Register<IdmEPR>(epr); };
        setup.UnregisterServices = [] { Services().Unregister<IdmEPR>(); };
        setup.OnStep = [this](const QString& step) {
            // Only the first step reported while the settings file exists is kept; once the list
            // has an entry, later steps are passed over.
            if (QFile::exists(settings) && stepsWithFile.isEmpty())
                stepsWithFile << step;
            log << step;
        };
        setup.RunEventLoop = runLoop;
        return setup;
    }

    // Made and run up to the event loop, which the test stands in for.
    void Start()
    {
        // The new program is built before the assignment would destroy an old one, so a test that
        // starts twice resets the pointer first and never has two alive.
        program = std::make_unique<TSerixProgram>(Setup());
        program->Initialise();
        program->Run();
        // Both pointers are borrowed from the program and dangle once it is reset; the next Start
        // fetches new ones.
        form = program->GetMainForm();
        controller = program->GetFileController();
        form->show();
    }

    TSpirometryRecordContainer* Add(const QString& fileName, bool changed)
    {
        auto record =
            MakeRecord({.fileName = fileName, .patientID = QString(), .fullName = QStringLiteral("Ann")});
        // Taken before the move, which leaves the local pointer empty; the controller owns the
        // record from then on.
        TSpirometryRecordContainer* added = record.get();
        controller->AddRecord(std::move(record), true);
        controller->ListenToAllRecords();
        controller->Changed();
        // Set last, so the flag has the wanted value whatever the steps above did to it.
        added->GetRecord()->SetNeedsSaving(changed);
        return added;
    }

    // Members are destroyed in reverse, so the folder outlasts everything below it that may still
    // use a file in it.
    QTemporaryDir dir;
    QString settings;
    // Read when the fixture is constructed, before a start can change the current folder.
    QString startFolder = QDir::currentPath();
    QStringList log;
    QStringList stepsWithFile;
    std::shared_ptr<TWatchingEPR> epr;
    std::unique_ptr<TSerixProgram> program;
    TMainForm* form = nullptr;
    TFileController* controller = nullptr;
};

// The writes in the log from index from up to, but not including, index to.
QStringList Writes(const QStringList& log, int from, int to)
{
    QStringList writes;
    for (int i = from; i < to; ++i)
        if (log[i].startsWith(QLatin1String("write ")))
            writes << log[i];
    return writes;
}

TEST_F(SerixProgramTest, ObjectsAreMadeInOrderReleasedInReverseAndTheSettingsWrittenThriceAtExit)
{
    QStringList writesWhileRunning;
    bool fileWhileRunning = true;
    TSerixProgram::TSetup setup = Setup(true);
    setup.OnMainFormCreated = [&](TMainForm& main) {
        // The zero timer fires only once the event loop runs, so the two snapshots cover the whole
        // start-up. Closing the window then lets Run return.
        QTimer::singleShot(0, &main, [&] {
            writesWhileRunning = Writes(log, 0, int(log.size()));
            fileWhileRunning = QFile::exists(settings);
            // Gives the main window a recently used file to write when it is released.
            main.AddRecentFile(dir.filePath("ann.sxf"));
            main.close();
        });
    };
    {
        // The block ends the program's life before the log is examined, so steps taken in its
        // destructor are included.
        TSerixProgram run(std::move(setup));
        run.Initialise();
        EXPECT_EQ(run.Run(), 0);
        // Run releases the window and the controller itself; both are gone before Finalise is
        // called.
        EXPECT_EQ(MainForm(), nullptr);
        EXPECT_EQ(FileController(), nullptr);
        EXPECT_TRUE(run.Finalise());
    }
    EXPECT_TRUE(writesWhileRunning.isEmpty()) << writesWhileRunning.join('\n').toStdString();
    EXPECT_FALSE(fileWhileRunning);

    QStringList steps;
    // Log index of each step. A log of "create a", "write x", "release a" gives 0 and 2, then 3
    // for the end, so the range 0 to 2 holds the write that belongs to "create a".
    std::vector<int> at;
    for (int i = 0; i < log.size(); ++i)
        if (!log[i].startsWith(QLatin1String("write "))) {
            steps << log[i];
            at.push_back(i);
        }
    // The end of the log closes the range of the last step, so at[i + 1] is valid for every step.
    at.push_back(int(log.size()));
    QStringList expected;
    const QStringList names = TSerixProgram::ObjectNames();
    for (const QString& name : names)
        expected << "create " + name;
    expected << "create main window"
             << "create file controller"
             << "release main window"
             << "release file controller";
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        expected << "release " + *name;
    EXPECT_EQ(steps, expected);

    // Writes follow only the main window (its recently used files), the analysis options and the
    // program options; the file is written once the store goes.
    QStringList writers;
    for (int i = 0; i < steps.size(); ++i)
        if (!Writes(log, at[i], at[i + 1]).isEmpty())
            writers << steps[i];
    EXPECT_EQ(writers,
              (QStringList{"release main window", "release analysis options", "release program options"}));
    const int mainWindow = int(steps.indexOf("release main window"));
    for (const QString& write : Writes(log, at[mainWindow], at[mainWindow + 1]))
        EXPECT_TRUE(write.contains(QLatin1String("MRU"))) << write.toStdString();
    // The file was absent at every earlier step, the three that wrote included: their writes
    // stayed in memory.
    EXPECT_EQ(stepsWithFile, QStringList{"release service registrations"});

    QSettings file(settings, QSettings::IniFormat);
    EXPECT_EQ(file.value("SOFTWARE/SERIX/MRU/Files/0").toString(), dir.filePath("ann.sxf"));
    EXPECT_TRUE(file.contains("SOFTWARE/SERIX/Options/Files/FilePrefix"));
}

TEST_F(SerixProgramTest, AValueThatCannotBeReadKeepsItsDefaultAndStartUpGoesOn)
{
    // Neither "Maybe" here nor "perhaps" below can be read as a switch, so both options stay
    // false, and with Use false no EPR call is made.
    WriteSetting("Options/Printing/ReversePrinting", "Maybe");
    WriteSetting("Options/Printing/PrintCompatibility", "No");
    WriteSetting("Options/EPR/Use", "perhaps");
    Start();
    EXPECT_FALSE(ProgramOptions().GetReversePrinting());
    EXPECT_FALSE(ProgramOptions().GetPrintCompatibility());
    EXPECT_FALSE(ProgramOptions().GetUse());
    EXPECT_TRUE(epr->Calls.isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SerixProgramTest, TheTitleDateFormatAndFolderHoldWhateverTheMachinesSettings)
{
    // A default-constructed QLocale copies the current default, so it must be taken before the
    // German one is set.
    const QLocale locale;
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string lcAll = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Returns null where the German locale is not installed, and the test stops there.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    FormatSettings().ShortDateFormat = QStringLiteral("dd.mm.yy");
    WriteSetting("Options/Files/DefaultDirectory", dir.filePath("missing"));

    Start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Serix Brevo-1 version"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Serix Brevo-1 version"));
    // The configured folder does not exist, so the current one stays.
    EXPECT_EQ(QDir::currentPath(), startFolder);
    TSpirometryRecordContainer* record = Add(dir.filePath("ann.sxf"), false);
    // The short date format set above would have given 01.01.24.
    EXPECT_TRUE(record->GetRecordReadOnly()->GetTitleWithDates().contains(QLatin1String("01/01/2024")))
        << record->GetRecordReadOnly()->GetTitleWithDates().toStdString();

    QLocale::setDefault(locale);
    if (lcAll.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", lcAll.c_str(), 1);
    std::setlocale(LC_ALL, "C");
}

TEST_F(SerixProgramTest, AnExistingDefaultDirectoryBecomesTheCurrentOne)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("records"));
    WriteSetting("Options/Files/DefaultDirectory", dir.filePath("records"));
    Start();
    // The current folder is reported with symbolic links resolved, so the expected path is
    // resolved as well.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.filePath("records")).canonicalPath());
}

TEST_F(SerixProgramTest, TheEPRIsConnectedOnlyWithTheSwitchAndUseOnWithTheWindowDisabledAndBusy)
{
    // Off by the option: nothing is tried.
    WriteSetting("Options/EPR/Use", 0);
    Start();
    EXPECT_TRUE(epr->Calls.isEmpty());
    program.reset();

    // The switch is on again at the next start, whatever it was; the window is disabled and busy
    // during the connection, and a failure is shown and the start goes on.
    EPRSwitch() = false;
    // Replaces the 0 written for the first start, as both use the same file.
    WriteSetting("Options/EPR/Use", 1);
    epr->EPRFailure = QStringLiteral("no such server");
    TAnsweringBoxes boxes;
    Start();
    EXPECT_TRUE(EPRSwitch());
    EXPECT_TRUE(epr->Calls.contains("ConnectEPRDatabase"));
    EXPECT_FALSE(epr->windowEnabled);
    EXPECT_TRUE(epr->busyCursor);
    // The failed connection must still undo both the disabling and the busy cursor.
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains("no such server")) << boxes.texts[0].toStdString();
    EXPECT_FALSE(ProgramOptions().GetEPRConnected());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SerixProgramTest, OptionsChangedInTheDialogReachTheFileOnlyAtAnOrderlyExit)
{
    Start();
    {
        TfOptions dialog(form);
        dialog.show();
        // Emptied first, so the typed text replaces the prefix and is not added to it.
        dialog.eFilePrefix->clear();
        QTest::keyClicks(dialog.eFilePrefix, "Ward");
        QTest::mouseClick(dialog.bOK, Qt::LeftButton);
    }
    EXPECT_EQ(ProgramOptions().GetFilePrefix(), QStringLiteral("Ward"));

    // What a start after the process was killed here would read.
    auto prefixInFile = [&] {
        // A second store on the same file sees only what was written to disk, not the running
        // program's values; "none" means the key is missing there.
        TProgramInformation next(settings);
        return next.ReadString("Options\\Files", "FilePrefix", "none");
    };
    EXPECT_EQ(prefixInFile(), QStringLiteral("none"));
    // The forms go before Finalise, and the file is checked while the program object still exists,
    // so the write does not wait for its destructor.
    program->DestroyForms();
    EXPECT_TRUE(program->Finalise());
    EXPECT_EQ(prefixInFile(), QStringLiteral("Ward"));
}

// The close query, answered by the message-box presenter.
TEST_F(SerixProgramTest, CloseQueryAsksOnlyAboutUnsavedRecordsAndKeepsWhatFailedToSave)
{
    struct TCase {
        const char* name;
        bool changed;
        int answer;
        bool inMissingFolder;
        bool closes;
        bool asked;
        bool written;
    };
    const TCase cases[] = {
        {"nothing unsaved", false, IDYES, false, true, false, false},
        {"unsaved, No", true, IDNO, false, true, true, false},
        {"unsaved, Yes", true, IDYES, false, true, true, true},
        {"unsaved, Yes, the save fails", true, IDYES, true, false, true, false},
    };
    // Each case gets a fresh program, since a closed window ends the previous one's use.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        const QString fileName =
            c.inMissingFolder ? dir.filePath("missing/ann.sxf") : dir.filePath("ann.sxf");
        // The folder is shared by the cases; removing the file makes its existence afterwards
        // prove a save in this case.
        QFile::remove(fileName);
        TSpirometryRecordContainer* record = Add(fileName, c.changed);
        TAnsweringBoxes boxes(c.answer);
        EXPECT_EQ(form->close(), c.closes);
        EXPECT_EQ(boxes.captions.contains(TCloseQueryTexts::SaveCaption()), c.asked);
        if (c.asked) {
            ASSERT_FALSE(boxes.texts.isEmpty());
            EXPECT_EQ(boxes.texts[0],
                      QStringLiteral("You have records open that have not been saved yet, do you "
                                     " to save these before closing?"));
            EXPECT_EQ(boxes.flags[0], unsigned(MB_YESNO | MB_ICONWARNING));
        }
        EXPECT_EQ(QFile::exists(fileName), c.written);
        EXPECT_EQ(controller->GetTotalCount(), c.closes ? 0 : 1);
        EXPECT_EQ(form->isVisible(), !c.closes);
        // Only a refused close leaves the record alive, so the pointer may be used only here.
        if (!c.closes) {
            EXPECT_EQ(form->GetCurrentRecord(), record);
            EXPECT_TRUE(record->GetRecordReadOnly()->GetNeedsSaving());
        }
        // Reset while the answering boxes are still installed, and before the next Start.
        program.reset();
    }
}

TEST_F(SerixProgramTest, CloseQueryRefusesWhileADatabaseThreadOrABulkRunIsAlive)
{
    Start();
    TSpirometryRecordContainer* record = Add(dir.filePath("ann.sxf"), true);
    // No means the unsaved record is dropped, which lets the final close succeed.
    TAnsweringBoxes boxes(IDNO);
    {
        // The thread object lives only for this block, and the close is refused while it exists.
        TAddDatabaseThread thread(record, form);
        EXPECT_FALSE(form->close());
    }
    form->BeginRecordsHeld();
    EXPECT_FALSE(form->close());
    form->EndRecordsHeld();
    // Two refusals, two texts: the question about unsaved records was not reached in either.
    EXPECT_EQ(boxes.texts, QStringList(2, TCloseQueryTexts::StillRunning()));
    EXPECT_EQ(controller->GetTotalCount(), 1);
    EXPECT_TRUE(form->close());
}
} // namespace
