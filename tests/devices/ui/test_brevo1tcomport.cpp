// The Brevo-1 import window against the meter simulator on pseudo-terminal pairs.

#include "../brevo1testing.h"
#include "HelpPages.h"
#include "WindowsAPI.h"
#include "answering.h"
#include "brevo1meter/brevo1meterfixture.h"
#include "meterwindowtesting.h"
#include "personaldetailsfile.h"
#include "sxformat.h"
#include "ufbrevo1tcomport.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

using namespace Brevo1Testing;

// Three readings in memory; the third is the earliest: 20:00 UTC is 21:00 in London's summer.
const QByteArray ThreeRecords = R"("memory": [{"time": "240715083000"},
                                              {"time": "240716120000", "pef": "480"},
                                              {"time": "240714200000"}])";

// The timings and the port enumerator are global to the process, so each test gets its own
// settings in SetUp and TearDown puts the former state back. The message boxes and the record
// container are members, so they are fresh for each test and outlive a form created in a test
// body.
class Brevo1Import : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy has to be taken before the next lines, because they write through a reference
        // to the same global timings. Saved later, it would hold the test values and TearDown
        // would restore those.
        FSavedTimings = Tfbrevo1tcomport::Timings();
        TBrevo1ImportTimings& t = Tfbrevo1tcomport::Timings();
        t.IdentifyTimeout = 300;
        t.FoundWait = 20;
        t.NextPortWait = 20;
        t.ReplyTimeout = 600;
        t.CloseTimeout = 20;
        t.CloseWait = 20;
    }
    void TearDown() override
    {
        // Timings() yields a reference, so this assignment changes the global object itself. The
        // enumerator is dropped as well, since some tests install one that refers to their own
        // local rows, which are gone once the test body has ended.
        Tfbrevo1tcomport::Timings() = FSavedTimings;
        SetSerialPortEnumerator(nullptr);
    }

    // The system describes none of these ports, as without device data.
    static void UsePorts(const QStringList& paths)
    {
        // The paths are captured by value because the enumerator is called long after UsePorts has
        // returned. The ports are handed over in the caller's order, so any sorting seen in a test
        // was done by the window.
        SetSerialPortEnumerator([paths] {
            std::vector<TSerialPortDescription> ports;
            for (const QString& path : paths)
                ports.push_back({path, {}, {}});
            return ports;
        });
    }

    // Clicks the button and waits until the exchange is over: the port stays closed once it is.
    static bool RunToTheEnd(Tfbrevo1tcomport& form, QPushButton* button)
    {
        // The click has to open the port before it returns. Otherwise the wait below would find
        // the port closed and report the end at once. For the same reason a click that opens no
        // port also gives true, while an exchange still running after 10000 gives false.
        QTest::mouseClick(button, Qt::LeftButton);
        return WaitFor([&] { return !form.PortIsOpen(); }, 10000);
    }

    // Both accessors reach the same container: Record for handing to the window, Timeline for
    // checking what the import put there.
    TSpirometryRecord& Record() { return *container.GetRecord(); }
    const TSpirometryListReadOnly& Timeline() { return *container.GetRecordReadOnly()->GetTimeline(); }

    TAnsweringBoxes boxes;
    TSpirometryRecordContainer container;

private:
    TBrevo1ImportTimings FSavedTimings;
};

// Runs Execute; the steps run inside the modal window, which Finished then closes.
TDateTime RunExecute(TSpirometryRecord& record, const std::function<void(Tfbrevo1tcomport&)>& steps,
                     Tfbrevo1tcomport** shown = nullptr)
{
    // Execute blocks until its window closes, so the steps are queued first and are run by the
    // event loop of the modal window. The captured references stay valid meanwhile, as this
    // function is still waiting in Execute.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<Tfbrevo1tcomport*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // The pointer is stored before the steps run, so the caller has it even if a step gives up
        // early. An ASSERT inside the steps leaves just that lambda, and the window is still
        // closed below.
        if (shown)
            *shown = form;
        steps(*form);
        // The window refuses to close while its port is open, so a click on Button1 during an
        // exchange would be lost and Execute would go on waiting.
        WaitFor([&] { return !form->PortIsOpen(); });
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    });
    return Tfbrevo1tcomport::Execute(nullptr, record);
}

TEST_F(Brevo1Import, ImportsTheMemoryAndAReusedWindowStartsAtNothing)
{
    // ThreeRecords is a bare "memory" member without braces, which lets other tests append a
    // "faults" member to it before closing the object.
    TBrevo1MeterSimulator meter("{" + ThreeRecords + "}");
    ASSERT_TRUE(meter.IsStarted());
    UsePorts({meter.AppPort()});
    const QString port = meter.AppPort();

    Tfbrevo1tcomport* first = nullptr;
    QStringList results;
    const TDateTime earliest = RunExecute(
        Record(),
        [&](Tfbrevo1tcomport& form) {
            // Execute holds the record in an update for as long as the window is open: the count
            // is 1 here and must be back to 0 after Execute has returned.
            EXPECT_EQ(Record().GetUpdateCount(), 1);
            EXPECT_EQ(form.windowTitle(), "Corvane Brevo-1 Import");
            EXPECT_EQ(form.GetHelpUrl(), HelpPageLink(HelpPages::Brevo1Import));
            RunToTheEnd(form, form.bimport);
            // The lines are copied while the window is open, because the same window is used again
            // later and then starts empty.
            results = Lines(form.mresults);
            // The 4 stands for the single-byte ACKs: three readings take one each, and one more
            // goes out before XR. The wait is needed because the last bytes may reach the
            // simulator after the port has closed.
            ASSERT_TRUE(meter.WaitForReceived(DI.size() + VM.size() + 4 + XR.size()));
        },
        &first);

    EXPECT_EQ(results, QStringList({"Analysing " + port, "Found " + port, "Loaded Spirometry Reading: 1",
                                    "Loaded Spirometry Reading: 2", "Loaded Spirometry Reading: 3"}));
    EXPECT_EQ(boxes.texts, QStringList({"3 readings loaded from the Brevo-1"}));
    EXPECT_EQ(meter.Received().toHex(' '), (DI + VM + ACK.repeated(4) + XR).toHex(' '));
    // The result is the smallest time, not that of the first reading, which would be 15/07/2024
    // 09:30:00.
    EXPECT_EQ(DateTimeToText(earliest), "14/07/2024 21:00:00");
    ASSERT_EQ(Timeline().GetCount(), 3);
    EXPECT_EQ(Record().GetUpdateCount(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->PortIsOpen());

    // The same window again, closed at once: nothing read this time.
    Tfbrevo1tcomport* second = nullptr;
    // A result of 0 means that no reading was read. Had the window kept its earliest time from the
    // first run, 14/07/2024 21:00:00 would come back here.
    EXPECT_EQ(RunExecute(
                  Record(), [](Tfbrevo1tcomport&) {}, &second),
              0);
    // The equal pointers prove that Execute reuses its window, which is what makes the reset
    // checked above necessary.
    EXPECT_EQ(second, first);
}

TEST_F(Brevo1Import, ASecondImportOfTheSameMemoryAddsNothing)
{
    TBrevo1MeterSimulator meter("{" + ThreeRecords + "}");
    ASSERT_TRUE(meter.IsStarted());
    UsePorts({meter.AppPort()});
    Tfbrevo1tcomport form;
    // A form created directly, without Execute, has to be given its record before an import.
    form.SetRecord(&Record());
    form.show();
    ASSERT_TRUE(RunToTheEnd(form, form.bimport));
    ASSERT_EQ(Timeline().GetCount(), 3);
    const TDateTime firstEarliest = form.GetEarliestTime();

    ASSERT_TRUE(RunToTheEnd(form, form.bimport));
    EXPECT_EQ(Timeline().GetCount(), 3);
    // The first two lines, "Analysing" and "Found", are skipped. Exactly three lines may remain,
    // so the results of the first run must have been cleared. The times are local: 08:30 UTC in
    // July becomes 09:30.
    EXPECT_EQ(Lines(form.mresults).mid(2),
              QStringList({"Reading 1 already exists at 15/07/2024 09:30:00, skipping this reading.",
                           "Reading 2 already exists at 16/07/2024 13:00:00, skipping this reading.",
                           "Reading 3 already exists at 14/07/2024 21:00:00, skipping this reading."}));
    EXPECT_EQ(boxes.texts.last(), "3 readings loaded from the Brevo-1");
    // Skipped readings still count as read, and the count starts anew with each run: 3, not 0 and
    // not 6.
    EXPECT_EQ(form.GetRecordsRead(), 3);
    EXPECT_EQ(form.GetEarliestTime(), firstEarliest);
}

// Each exchange: what the meter got, the results after "Analysing" and "Found", the boxes shown.
TEST_F(Brevo1Import, ExchangesEndAsTheMeterAnswers)
{
    // Received holds the exact bytes expected at the meter, Shown the message boxes in order, and
    // Readings the size of the timeline afterwards. Clear chooses the button to click.
    struct TRow {
        const char* Name;
        QByteArray Script;
        bool Clear;
        QByteArray Received;
        QStringList Results;
        QStringList Shown;
        int Readings;
    };
    const QString timeout = Tfbrevo1tcomport::TimeoutMessage;
    // Readings taken before a failure are kept. A corrupt record is answered with Reject and the
    // exchange still ends with XR, whereas after a timeout nothing more is sent. A record with a
    // bad number is acknowledged but dropped, and the numbering counts loaded readings alone: the
    // second record in memory becomes "Reading: 1".
    const TRow rows[] = {
        {"corrupt checksum at record 2",
         "{" + ThreeRecords + R"(, "faults": [{"command": "VM", "reply": 2, "corrupt": true}]})",
         false,
         DI + VM + ACK + Reject + XR,
         {"Loaded Spirometry Reading: 1"},
         {"Invalid data returned by Brevo-1. First 1 records read successfully"},
         1},
        {"silence after record 1",
         "{" + ThreeRecords + R"(, "faults": [{"command": "VM", "reply": 2, "silent": true}]})",
         false,
         DI + VM + ACK,
         {"Loaded Spirometry Reading: 1", timeout},
         {timeout},
         1},
        {"a field not a number",
         R"({"memory": [{"pef": "5x2"}, {"time": "240716120000"}]})",
         false,
         DI + VM + ACK + ACK + ACK + XR,
         {"'5x2' is not a valid integer value", "Loaded Spirometry Reading: 1"},
         {"1 readings loaded from the Brevo-1"},
         1},
        {"clear", "{" + ThreeRecords + "}", true, DI + CM + XR, {"Memory Cleared"}, {}, 0},
        {"clear without ACK",
         R"({"faults": [{"command": "CM", "noack": true}]})",
         true,
         DI + CM,
         {timeout},
         {timeout},
         0},
        // The identify reply's checksum is the ACK byte: it is no ACK to CM.
        {"identify reply ending in ACK",
         R"({"identity": "BRV000123Y", "faults": [{"command": "CM", "noack": true}]})",
         true,
         DI + CM,
         {timeout},
         {timeout},
         0},
    };
    for (const TRow& row : rows) {
        TBrevo1MeterSimulator meter(row.Script);
        ASSERT_TRUE(meter.IsStarted()) << row.Name;
        UsePorts({meter.AppPort()});
        // Each row gets its own record, since the fixture's container would carry readings over
        // and spoil the counts. The boxes are shared between rows, so their texts are cleared
        // instead.
        TSpirometryRecordContainer record;
        boxes.texts.clear();
        Tfbrevo1tcomport form;
        form.SetRecord(record.GetRecord());
        form.show();
        ASSERT_TRUE(RunToTheEnd(form, row.Clear ? form.bclearmemory : form.bimport)) << row.Name;
        ASSERT_TRUE(meter.WaitForReceived(row.Received.size())) << row.Name;
        QTest::qWait(50); // nothing more goes out
        // The comparison is made after the pause, so that surplus bytes fail the test too. Hex
        // keeps control bytes readable in the failure message.
        EXPECT_EQ(meter.Received().toHex(' '), row.Received.toHex(' ')) << row.Name;
        EXPECT_EQ(Lines(form.mresults),
                  QStringList({"Analysing " + meter.AppPort(), "Found " + meter.AppPort()}) + row.Results)
            << row.Name;
        EXPECT_EQ(boxes.texts, row.Shown) << row.Name;
        EXPECT_EQ(record.GetRecordReadOnly()->GetTimeline()->GetCount(), row.Readings) << row.Name;
        // Import must be available again after every outcome, timeouts included, or the user could
        // not try once more.
        EXPECT_TRUE(form.actnImport->isEnabled()) << row.Name;
    }
}

TEST_F(Brevo1Import, SearchesEveryPortInTurnAndPassesOverOneThatDoesNotOpen)
{
    // Two silent ports are waited out one after the other, and both have to fit into the 10000
    // that RunToTheEnd allows.
    Tfbrevo1tcomport::Timings().IdentifyTimeout = 10;
    const QByteArray silent = R"({"faults": [{"command": "DI", "silent": true}]})";
    TBrevo1MeterSimulator meterA(silent), meterB(silent);
    ASSERT_TRUE(meterA.IsStarted() && meterB.IsStarted());
    const QString missing = QDir::tempPath() + "/0-no-such-port";
    QStringList sorted = {meterA.AppPort(), meterB.AppPort(), missing};
    sorted.sort(Qt::CaseInsensitive);
    // The ports are given in an order that differs from the sorted one expected below, with the
    // missing port in the middle.
    UsePorts({meterB.AppPort(), missing, meterA.AppPort()});

    Tfbrevo1tcomport form;
    form.SetRecord(&Record());
    form.show();
    ASSERT_TRUE(RunToTheEnd(form, form.bimport));

    QStringList expected;
    // The port that cannot be opened gets its "Analysing" line like the others and no further
    // message. The search then goes on to the next one.
    for (const QString& port : sorted)
        expected << "Analysing " + port;
    expected << Tfbrevo1tcomport::NoDevicesMessage;
    EXPECT_EQ(Lines(form.mresults), expected);
    EXPECT_EQ(boxes.texts, QStringList({Tfbrevo1tcomport::NoDevicesMessage}));
    // Each silent port must receive exactly 51 identify frames and nothing else before the search
    // moves on.
    for (const TBrevo1MeterSimulator* meter : {&meterA, &meterB})
        EXPECT_TRUE(meter->Received() == DI.repeated(51))
            << meter->Received().count(DI) << " identify frames";
    QStringList items;
    for (int i = 0; i < form.cbcomport->count(); ++i)
        items << form.cbcomport->itemText(i);
    EXPECT_EQ(items, sorted);

    // No port at all: the message at once, nothing tried.
    UsePorts({});
    boxes.texts.clear();
    // A plain click is enough here: without a port there is no exchange to wait for. The empty
    // results below also show that the lines of the previous search were cleared.
    QTest::mouseClick(form.bclearmemory, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList({Tfbrevo1tcomport::NoDevicesMessage}));
    EXPECT_TRUE(Lines(form.mresults).isEmpty());
    EXPECT_FALSE(form.PortIsOpen());
}

TEST_F(Brevo1Import, MetersAreListedByTheirDescription)
{
    struct TRow {
        std::vector<TSerialPortDescription> Ports;
        QStringList Listed; // empty with Raises
        bool Raises;
    };
    // The meter's name may stand in the second or the third field, in any case and with text
    // around it, and matches keep the enumerator's order. Described ports without a meter give an
    // empty list. If no port has a description, or there is no port, the call raises, which tells
    // "cannot know" apart from "no meter".
    const TRow rows[] = {
        {{{"/dev/ttyUSB1", "USB Serial Port", "FTDI"},
          {"/dev/ttyUSB0", "Corvane Model 6100", ""},
          {"/dev/ttyACM0", "", "CORVANE MODEL 6100 (COM3)"},
          {"/dev/ttyS0", "", ""}},
         {"/dev/ttyUSB0", "/dev/ttyACM0"},
         false},
        {{{"/dev/ttyUSB1", "USB Serial Port", "FTDI"}}, {}, false},
        {{{"/dev/ttyS1", "", ""}, {"/dev/ttyS0", "", ""}}, {}, true},
        {{}, {}, true},
    };
    for (const TRow& row : rows) {
        SetSerialPortEnumerator([&row] { return row.Ports; });
        QStringList list;
        if (row.Raises) {
            EXPECT_THROW(Tfbrevo1tcomport::ListMeterPortsByWmi(list), ESerialPortError);
        } else {
            Tfbrevo1tcomport::ListMeterPortsByWmi(list);
            EXPECT_EQ(list, row.Listed);
        }
    }

    // Undescribed ports are all listed, sorted; described ones only when they are meters.
    Tfbrevo1tcomport form;
    // ListMeterPorts catches that error and falls back to listing all ports, sorted: ttyS1 and
    // ttyS0 go in, ttyS0 comes first.
    SetSerialPortEnumerator([&] { return rows[2].Ports; });
    form.ListMeterPorts();
    ASSERT_EQ(form.cbcomport->count(), 2);
    EXPECT_EQ(form.cbcomport->itemText(0), "/dev/ttyS0");
    SetSerialPortEnumerator([&] { return rows[1].Ports; });
    form.ListMeterPorts();
    EXPECT_EQ(form.cbcomport->count(), 0);
    // A single box is expected, from the second call; the fallback listing shows none.
    EXPECT_EQ(boxes.texts, QStringList({Tfbrevo1tcomport::NoDevicesMessage}));
}

TEST_F(Brevo1Import, WhileThePortIsOpenNothingElseRunsAndTheWindowStays)
{
    // The meter identifies itself but stays silent on VM, so the port remains open until this
    // timeout. It has to be long enough for all the checks below to run first.
    Tfbrevo1tcomport::Timings().ReplyTimeout = 1500;
    TBrevo1MeterSimulator meter(R"({"faults": [{"command": "VM", "silent": true}]})");
    ASSERT_TRUE(meter.IsStarted());
    UsePorts({meter.AppPort()});
    Tfbrevo1tcomport form;
    form.SetRecord(&Record());
    form.show();
    QTest::mouseClick(form.bimport, Qt::LeftButton);
    ASSERT_TRUE(form.PortIsOpen());
    ASSERT_TRUE(meter.WaitForReceived(DI.size() + VM.size()));

    EXPECT_FALSE(form.actnImport->isEnabled());
    EXPECT_FALSE(form.actnClear->isEnabled());
    EXPECT_FALSE(form.bimport->isEnabled());
    EXPECT_FALSE(form.bclearmemory->isEnabled());
    // The button, Escape and close() are separate ways to dismiss a dialog, and each must be
    // refused while the port is open.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    form.close();
    EXPECT_TRUE(form.isVisible());

    ASSERT_TRUE(WaitFor([&] { return !form.PortIsOpen(); }));
    EXPECT_TRUE(form.bimport->isEnabled());
    EXPECT_EQ(boxes.texts, QStringList({Tfbrevo1tcomport::TimeoutMessage}));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // The result 1 is QDialog::Accepted, so Button1 closes the window by accepting it.
    EXPECT_EQ(form.result(), 1);
}

TEST_F(Brevo1Import, TheTraceAndPortListShowOnlyForDebugging)
{
    TBrevo1MeterSimulator meter("{}");
    ASSERT_TRUE(meter.IsStarted());
    UsePorts({meter.AppPort()});
    Tfbrevo1tcomport form;
    form.show();
    // Key events for a shortcut need an active window, hence the wait before Ctrl+Alt+D is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The expected start state depends on how the test itself is run; the shortcut must flip it
    // either way.
    const bool debugging = IsDebuggerPresent();
    EXPECT_EQ(form.mtrace->isVisible(), debugging);
    EXPECT_EQ(form.cbcomport->isVisible(), debugging);
    EXPECT_EQ(form.lcomport->isVisible(), debugging);
    QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(form.mtrace->isVisible(), !debugging);
    EXPECT_EQ(form.cbcomport->isVisible(), !debugging);
    EXPECT_EQ(form.lcomport->isVisible(), !debugging);

    ASSERT_TRUE(RunToTheEnd(form, form.bclearmemory));
    const QStringList trace = Lines(form.mtrace);
    EXPECT_TRUE(trace.contains("To Brevo-1: [2]CVDI[3][25]"));
    EXPECT_TRUE(trace.contains("To Brevo-1: [2]CVCM[3][26]"));
    EXPECT_TRUE(trace.contains("To Brevo-1: [2]CVXR[3][30]"));
    EXPECT_TRUE(trace.contains("[6]"));
    for (const char* event : {"before open", "after open", "before close", "after close"})
        EXPECT_TRUE(trace.contains(event)) << event;
}

} // namespace
