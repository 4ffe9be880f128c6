// The Mini Wright Digital meter window against the stand-in of the meter program (Serixmwd beside the
// test program), run as a real child process.

#include "FileIO.h"
#include "HelpPages.h"
#include "SerixConstants.h"
#include "WindowsAPI.h"
#include "answering.h"
#include "meterwindowtesting.h"
#include "personaldetailsfile.h"
#include "ufmwd.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace
{

using Brevo1Testing::Lines;
using Brevo1Testing::WaitFor;

// Runs the meter window as a modal dialog against a child process and checks what reaches the
// record, the message boxes and the process list. SetUp steers the child through environment
// variables: where it notes its arguments and process id, which document it writes and how long it
// sleeps. Run queues the test's steps, opens the window and closes it again, while Click presses a
// button and waits for the exchange to end. Environment, timings and program path are shared by
// the whole test program, so TearDown puts them back.
const QByteArray ThreeReadings = R"(<?xml version="1.0"?>
<MemoryDownload>
  <Reading><pef>450</pef><fev1>3.1</fev1><dateandtime>01/03/2024 08:00:00</dateandtime></Reading>
  <Reading><pef>0</pef><fev1>0</fev1><dateandtime>01/03/2024 09:00:00</dateandtime></Reading>
  <Reading><pef>500</pef><fev1>3.3</fev1><dateandtime>29/02/2024 21:15:00</dateandtime></Reading>
</MemoryDownload>)";

class MwdWindow : public ::testing::Test
{
protected:
    // The child inherits the environment when it starts, so all of this has to be set before a
    // button is clicked.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(GetProgramFolder() + QStringLiteral("Serixmwd")).isExecutable());
        // Timings returns a reference to shared values, so they are kept here for TearDown to
        // restore.
        FSavedTimings = Tfmwd::Timings();
        Tfmwd::Timings() = {10000, 20, 0};
        // A blank in the exchange file's path.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("app data")));
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("app data")).toUtf8());
        qputenv("SERIXMWD_ARGUMENTS", Path("arguments.json").toUtf8());
        qputenv("SERIXMWD_PID", Path("pid").toUtf8());
        qunsetenv("SERIXMWD_SLEEP");
        qunsetenv("SERIXMWD_DOCUMENT");
        // Has the same time as the first reading of ThreeReadings but a PEF of 440 instead of 450,
        // so skipping it shows that readings are matched by time and not by value.
        record().AddReading(EncodeDate(2024, 3, 1) + EncodeTime(8, 0, 0, 0), {rtPEF, rtFEV1}, {440, 3});
    }
    void TearDown() override
    {
        // One test shortens the timeout and another replaces the program path; left in place,
        // either would carry over into the next test.
        Tfmwd::Timings() = FSavedTimings;
        Tfmwd::MeterProgram().clear();
        for (const char* name :
             {"XDG_DATA_HOME", "SERIXMWD_ARGUMENTS", "SERIXMWD_PID", "SERIXMWD_SLEEP", "SERIXMWD_DOCUMENT"})
            qunsetenv(name);
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The document the stand-in writes into the exchange file.
    void Answer(const QByteArray& document)
    {
        // The document goes into a file of its own, and the child is told just its path. It has to
        // be called before the click that starts the child.
        QFile file(Path("document.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(document);
        qputenv("SERIXMWD_DOCUMENT", Path("document.xml").toUtf8());
    }
    QStringList Arguments() const
    {
        QFile file(Path("arguments.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList list;
        for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array())
            list << value.toString();
        return list;
    }
    // Runs Execute; the steps run inside the modal window, which Finished then closes.
    TDateTime Run(const std::function<void(Tfmwd&)>& steps)
    {
        // Execute blocks until the window closes, so the steps are queued first and run from the
        // window's own event loop. Capturing by reference works because this function is still
        // waiting in Execute at that time.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<Tfmwd*>(QApplication::activeModalWidget());
            if (!form)
                return;
            steps(*form);
            // Steps may return with an exchange still going, so the close button is not clicked
            // before the window is idle.
            WaitFor([&] { return !form->IsBusy(); });
            QTest::mouseClick(form->Button3, Qt::LeftButton);
        });
        return Tfmwd::Execute(nullptr, record());
    }
    // Clicks the button and waits until the window is no longer busy.
    static void Click(Tfmwd& form, QPushButton* button, int ms = 5000)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        WaitFor([&] { return !form.IsBusy(); }, ms);
    }

    // The record that the window writes to; Timeline gives the read-only view of the same
    // container.
    TSpirometryRecord& record() { return *container.GetRecord(); }
    const TSpirometryListReadOnly& Timeline() const { return *container.GetRecordReadOnly()->GetTimeline(); }

    QTemporaryDir dir;
    TSpirometryRecordContainer container;
    TAnsweringBoxes boxes;

private:
    TMwdTimings FSavedTimings;
};

TEST_F(MwdWindow, DownloadsReadingsOnceIntoTheRecord)
{
    Answer(ThreeReadings);
    const QString exchange = Tfmwd::ExchangeFileName();
    EXPECT_EQ(exchange, dir.filePath(QStringLiteral("app data/Serix/mwd.xml")));
    QStringList first, second;
    const TDateTime earliest = Run([&](Tfmwd& form) {
        EXPECT_EQ(form.windowTitle(), "Clement Clarke Mini Wright Digital Import");
        EXPECT_EQ(form.GetHelpUrl(), HelpPageLink(HelpPages::MiniWrightDigitalImport));
        EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_TRUE(form.mresults->isReadOnly());
        // The window holds one update open for as long as it is shown; the count is back at 0
        // after Run.
        EXPECT_EQ(record().GetUpdateCount(), 1);
        Click(form, form.Button1);
        first = Lines(form.mresults);
        // The second download gives three lines and not six, so the list is emptied before each
        // one. The reading loaded the first time now counts as existing.
        Click(form, form.Button1);
        second = Lines(form.mresults);
    });
    // The path with its blank is one argument.
    EXPECT_EQ(Arguments(), (QStringList{"memorydownload", exchange}));
    // The numbers are places in the document, counted from 1: the one reading loaded is number 3,
    // after a duplicate and one with both values 0.
    EXPECT_EQ(first,
              (QStringList{"Reading 1 already exists at 01/03/2024 08:00:00, skipping this reading.",
                           "No values found, cannot not import reading", "Loaded Spirometry Reading: 3"}));
    EXPECT_EQ(second,
              (QStringList{"Reading 1 already exists at 01/03/2024 08:00:00, skipping this reading.",
                           "No values found, cannot not import reading",
                           "Reading 3 already exists at 29/02/2024 21:15:00, skipping this reading."}));
    EXPECT_EQ(boxes.texts, (QStringList{"1 records converted out of 3", "0 records converted out of 3"}));
    ASSERT_EQ(Timeline().GetCount(), 2);
    // The timeline is in order of time, so the new reading of 29 February comes before the stored
    // one of 1 March.
    EXPECT_FLOAT_EQ(Timeline().GetReading(0)->GetValue(rtPEF), 500);
    EXPECT_FLOAT_EQ(Timeline().GetReading(0)->GetValue(rtFEV1), 3.3f);
    // The result is the time of the reading that was added, not of those skipped.
    EXPECT_EQ(earliest, EncodeDate(2024, 2, 29) + EncodeTime(21, 15, 0, 0));
    EXPECT_EQ(record().GetUpdateCount(), 0);

    // Shown again: no time found yet, the list empty.
    boxes.texts.clear();
    QStringList shown;
    EXPECT_EQ(Run([&](Tfmwd& form) { shown = Lines(form.mresults); }), 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(MwdWindow, TheMeterProgramsAnswersAreShown)
{
    struct Case {
        const char* document; // nullptr: the program writes nothing
        bool clearing;
        const char* shown;
    };
    const QString cannotRead = "Cannot communiate with Mini Wright Digital: Unable to read file \"" +
                               Tfmwd::ExchangeFileName() + "\"";
    const Case cases[] = {
        {"<Error>The meter did not answer</Error>", false, "The meter did not answer"},
        {"<Error>The meter did not answer</Error>", true, "The meter did not answer"},
        {"<Message>Memory cleared</Message>", true, "Memory cleared"},
        {nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        if (c.document)
            Answer(c.document);
        else
            qunsetenv("SERIXMWD_DOCUMENT");
        // The boxes gather texts over all runs, so each pass starts with an empty list.
        boxes.texts.clear();
        Run([&](Tfmwd& form) { Click(form, c.clearing ? form.Button2 : form.Button1); });
        EXPECT_EQ(Arguments().value(0), c.clearing ? "memoryerase" : "memorydownload");
        EXPECT_EQ(boxes.texts, QStringList{c.shown ? QString::fromUtf8(c.shown) : cannotRead})
            << (c.document ? c.document : "nothing written");
    }
    EXPECT_EQ(Timeline().GetCount(), 1);
}

TEST_F(MwdWindow, ATimeoutWhileClearingStopsThePollsAndEndsTheChild)
{
    // Long enough for the stand-in to start and note its process id on a busy machine.
    Tfmwd::Timings().Timeout = 1500;
    Answer("<Message>Memory cleared</Message>");
    qputenv("SERIXMWD_SLEEP", "5");
    // Starts as true, so the test also fails if the steps never run. The timers are read inside
    // the steps, while the form still exists.
    bool polling = true;
    Run([&](Tfmwd& form) {
        Click(form, form.Button2);
        polling = form.texe.isActive() || form.tdelete.isActive() || form.ttimeout.isActive();
        EXPECT_FALSE(form.MeterProgramRunning());
        // Nothing from the exchange file follows.
        QTest::qWait(200);
    });
    EXPECT_FALSE(polling);
    EXPECT_EQ(boxes.texts, QStringList{Tfmwd::TimeoutMessage});
    QFile pidFile(Path("pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().toInt());
    // Unreadable text becomes 0, and kill with process id 0 addresses the caller's own group,
    // which would make the next check meaningless.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and just asks whether the process exists, so a result other than 0
    // means that the child has gone.
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_FALSE(QFile::exists(Tfmwd::ExchangeFileName()));
}

TEST_F(MwdWindow, AnotherMeterProgramRunningDoesNotHoldTheWindow)
{
    // A program of that name, as the system's process list sees it.
    const QString otherProgram = Path("Serixmwd");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), otherProgram));
    QProcess other;
    // Sleeps for 30 seconds, longer than the 4 seconds the window is given below.
    other.start(otherProgram, {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(IsProcessRunning(QStringLiteral("Serixmwd"), false));

    Answer(ThreeReadings);
    bool done = false;
    Run([&](Tfmwd& form) {
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // Waits here instead of using Click, which drops the outcome of the wait.
        done = WaitFor([&] { return !form.IsBusy(); }, 4000);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(boxes.texts, QStringList{"1 records converted out of 3"});
    // The window ends its own child and leaves the other process of that name alone.
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

TEST_F(MwdWindow, WithoutTheMeterProgramOrWithAnExchangeFileThatStaysNothingStarts)
{
    Tfmwd::MeterProgram() = Path("missing/Serixmwd");
    Run([&](Tfmwd& form) {
        Click(form, form.Button1);
        EXPECT_FALSE(form.IsBusy());
    });
    EXPECT_EQ(boxes.texts, QStringList{Tfmwd::LaunchFailure});
    // Back to the default program, so that the failures below come from the exchange file and not
    // from the launch.
    Tfmwd::MeterProgram().clear();

    // A folder in the exchange file's place cannot be deleted.
    const QString exchange = Tfmwd::ExchangeFileName();
    // Creates mwd.xml itself as a folder with another folder inside it.
    ASSERT_TRUE(QDir().mkpath(exchange + QStringLiteral("/inside")));
    boxes.texts.clear();
    Run([&](Tfmwd& form) {
        Click(form, form.Button1);
        Click(form, form.Button2);
    });
    EXPECT_EQ(
        boxes.texts,
        (QStringList{"Unable to delete existing file (" + exchange + ") ready for Mini Wright data",
                     "Unable to delete existing file (" + exchange + ") ready for Mini Wright messages"}));
    EXPECT_TRUE(Arguments().isEmpty());
    EXPECT_EQ(Timeline().GetCount(), 1);
}

} // namespace
