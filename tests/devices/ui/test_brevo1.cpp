// The Brevo-1 meter window against the meter simulator on pseudo-terminal pairs.

#include "../brevo1testing.h"
#include "answering.h"
#include "brevo1meter/brevo1meterfixture.h"
#include "meterwindowtesting.h"
#include "sxformat.h"
#include "ufbrevo1.h"
#include "ufbrevo1tcomport.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace Brevo1Testing;

// Only the start of ST is fixed; the time after it differs in each run, so the tests search for
// these bytes.
const QByteArray STStart = Hex("02 43 56 53 54");

// This is a piece of a script without its outer braces, so a test can add a clock or faults to it.
// Times are year, month, day, hour, minute and second with two digits each: 240715083000 is 15
// July 2024, 08:30:00.
const QByteArray TwoRecords = R"("memory": [{"time": "240715083000"}, {"time": "240716120000"}])";

// The timings, the port enumerator and the data folder are global to the program. SetUp changes
// all three and TearDown puts them back, so the tests cannot run side by side in one process.
class Brevo1Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window's trace and log files then land in a temporary folder and not in the user's
        // own data.
        qputenv("XDG_DATA_HOME", FData.path().toUtf8());
        FSavedTimings = Tfbrevo1::Timings();
        TBrevo1MeterTimings& t = Tfbrevo1::Timings();
        t.TickMs = 10; // 10 ticks 100 ms, 50 ticks 500 ms
        t.DeferredDelay = 20;
        t.ClockWait = 200;
        // The list is read anew at each call, so a test can change Ports while a window is open
        // and play a port that appears or vanishes.
        SetSerialPortEnumerator([this] {
            std::vector<TSerialPortDescription> ports;
            for (const QString& path : Ports)
                ports.push_back({path, {}, {}});
            return ports;
        });
    }
    void TearDown() override
    {
        Tfbrevo1::Timings() = FSavedTimings;
        // The enumerator captures the fixture and must not outlive it.
        SetSerialPortEnumerator(nullptr);
        qunsetenv("XDG_DATA_HOME");
    }

    // Clicks and waits until the window is no longer busy.
    static bool RunToTheEnd(Tfbrevo1& form, QPushButton* button, int ms = 5000)
    {
        // The click starts the exchange before it returns, so the wait cannot mistake a window
        // that has yet to start for one that has finished. The result is false if the time runs
        // out.
        QTest::mouseClick(button, Qt::LeftButton);
        return WaitFor([&] { return !form.IsExchanging(); }, ms);
    }

    QStringList Ports; // what the system lists
    TAnsweringBoxes boxes;
    TSpirometryRecordContainer container;

private:
    QTemporaryDir FData;
    TBrevo1MeterTimings FSavedTimings;
};

TEST_F(Brevo1Window, AutoDetectionStopsAtTheFirstPortThatAnswers)
{
    TBrevo1MeterSimulator a("{}"), b("{}");
    ASSERT_TRUE(a.IsStarted() && b.IsStarted());
    // The list is sorted ignoring case.
    TBrevo1MeterSimulator* first =
        QString::compare(a.AppPort(), b.AppPort(), Qt::CaseInsensitive) < 0 ? &a : &b;
    TBrevo1MeterSimulator* second = first == &a ? &b : &a;
    // The port that is tried first ignores DI, so detection has to give it up and go on to the
    // second.
    ASSERT_TRUE(first->Restart(R"({"faults": [{"command": "DI", "silent": true}]})"));
    // Given in reverse, so the order seen in the window must come from its own sorting.
    Ports = {second->AppPort(), first->AppPort()};

    Tfbrevo1 form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Corvane Brevo-1");
    EXPECT_EQ(form.cbcomport->currentData().toString(), first->AppPort());
    ASSERT_TRUE(RunToTheEnd(form, form.bautodetect));

    EXPECT_EQ(Lines(form.mresults),
              QStringList({"Analysing " + first->AppPort(), "Analysing " + second->AppPort(),
                           "Found " + second->AppPort()}));
    EXPECT_EQ(form.cbcomport->currentData().toString(), second->AppPort());
    EXPECT_TRUE(form.PortIsOpen());
    EXPECT_TRUE(boxes.texts.isEmpty());
    // Each port gets DI once: there is no second try on the silent one and nothing more to the one
    // that answered.
    EXPECT_EQ(first->Received(), DI);
    EXPECT_EQ(second->Received(), DI);

    // No port at all: the message at once.
    Ports.clear();
    // The port found before is still open at this point; the new run must close it and clear the
    // old result lines.
    ASSERT_TRUE(RunToTheEnd(form, form.bautodetect));
    EXPECT_EQ(boxes.texts, QStringList({Tfbrevo1::CouldNotDetectMessage}));
    EXPECT_TRUE(Lines(form.mresults).isEmpty());
    EXPECT_FALSE(form.PortIsOpen());
}

TEST_F(Brevo1Window, APortGoneSinceTheListIsNotUsed)
{
    TBrevo1MeterSimulator meter("{" + TwoRecords + "}");
    ASSERT_TRUE(meter.IsStarted());
    Ports = {meter.AppPort()};
    Tfbrevo1 form;
    form.show();
    // The window has already filled its list, so it still offers a port that the system no longer
    // names. It has to ask again when the import starts.
    Ports.clear();
    ASSERT_TRUE(RunToTheEnd(form, form.bimport));
    EXPECT_EQ(boxes.texts,
              QStringList({meter.AppPort() + " is no longer available, please try another port."}));
    // Leaves time for stray bytes to arrive before checking that none were sent.
    QTest::qWait(50);
    EXPECT_TRUE(meter.Received().isEmpty());
    EXPECT_FALSE(form.PortIsOpen());
    EXPECT_TRUE(form.actnImport->isEnabled());
}

TEST_F(Brevo1Window, ImportAsksForTheClockFirstAndEndsAsTheMeterAnswers)
{
    struct TRow {
        const char* Name;
        QByteArray Script;
        QByteArray Received;
        QStringList Results; // after "Using"
        QStringList Shown;
        int Readings;
        bool PortOpen;
    };
    const QString reset = Tfbrevo1::ClockResetMessage;
    // Received is what the window sends. The clock reset and the clock come before the memory, so
    // a fault in either ends the import before VM goes out. Two good records draw three ACKs,
    // while a corrupt second one draws an ACK and then a Reject, keeps the first reading and
    // leaves the port open. In the row with month 13, the second record is acknowledged before its
    // date is found impossible, and the port is closed.
    const TRow rows[] = {
        {"two records",
         "{" + TwoRecords + R"(, "clockreset": "1003007", "clock": "240715093000"})",
         RO + GT + VM + ACK + ACK + ACK,
         {reset, "Loaded Spirometry Reading: 1", "Loaded Spirometry Reading: 2"},
         {"2 readings loaded from the Brevo-1"},
         2,
         true},
        {"corrupt clock",
         "{" + TwoRecords + R"(, "faults": [{"command": "GT", "corrupt": true}]})",
         RO + GT,
         {},
         {Tfbrevo1::CorruptedDataMessage},
         0,
         false},
        {"corrupt clock reset",
         R"({"faults": [{"command": "RO", "lengthdelta": -1, "corrupt": true}]})",
         RO,
         {},
         {Tfbrevo1::CorruptedDataMessage},
         0,
         false},
        {"corrupt record 2",
         "{" + TwoRecords + R"(, "faults": [{"command": "VM", "reply": 2, "corrupt": true}]})",
         RO + GT + VM + ACK + Reject,
         {"Loaded Spirometry Reading: 1"},
         {"Invalid data returned by Brevo-1. First 1 records read successfully"},
         1,
         true},
        {"impossible date",
         R"({"memory": [{"time": "240715083000"}, {"time": "241315083000"}]})",
         RO + GT + VM + ACK + ACK,
         {"Loaded Spirometry Reading: 1"},
         {"Invalid argument to date encode"},
         1,
         false},
        {"silent after the clock",
         R"({"faults": [{"command": "VM", "silent": true}]})",
         RO + GT + VM,
         {},
         {Tfbrevo1tcomport::TimeoutMessage},
         0,
         false},
    };
    for (const TRow& row : rows) {
        // Each row gets its own meter, record and window, so nothing carries over from the row
        // before.
        TBrevo1MeterSimulator meter(row.Script);
        ASSERT_TRUE(meter.IsStarted()) << row.Name;
        Ports = {meter.AppPort()};
        TSpirometryRecordContainer record;
        boxes.texts.clear();
        Tfbrevo1 form;
        form.SetRecord(record.GetRecord());
        form.show();
        ASSERT_TRUE(RunToTheEnd(form, form.bimport)) << row.Name;
        // The window can finish before the simulator has taken in the last bytes, so the test
        // waits for the expected number of them.
        ASSERT_TRUE(meter.WaitForReceived(row.Received.size())) << row.Name;
        QTest::qWait(50); // nothing more goes out
        // Compared as hex text so that a failure can be read.
        EXPECT_EQ(meter.Received().toHex(' '), row.Received.toHex(' ')) << row.Name;
        EXPECT_EQ(Lines(form.mresults), QStringList({"Using " + meter.AppPort()}) + row.Results) << row.Name;
        EXPECT_EQ(boxes.texts, row.Shown) << row.Name;
        EXPECT_EQ(record.GetRecordReadOnly()->GetTimeline()->GetCount(), row.Readings) << row.Name;
        EXPECT_EQ(form.PortIsOpen(), row.PortOpen) << row.Name;
        EXPECT_TRUE(form.actnImport->isEnabled()) << row.Name;
        // Only the first row has two readings. They come out an hour later than stored, 08:30 as
        // 09:30 and 12:00 as 13:00, while the meter's clock is given unchanged. The clock reset
        // "1003007" splits into 1 for a reset, 003 for the first record affected and 007 for the
        // last.
        if (row.Readings == 2) {
            const TSpirometryListReadOnly& timeline = *record.GetRecordReadOnly()->GetTimeline();
            EXPECT_EQ(DateTimeToText(timeline.GetReading(0)->GetDateTime()), "15/07/2024 09:30:00");
            EXPECT_EQ(DateTimeToText(timeline.GetReading(1)->GetDateTime()), "16/07/2024 13:00:00");
            EXPECT_EQ(DateTimeToText(form.GetEarliestTime()), "15/07/2024 09:30:00");
            EXPECT_TRUE(form.GetClockReset().Reset);
            EXPECT_EQ(form.GetClockReset().FirstAffected, 3);
            EXPECT_EQ(form.GetClockReset().LastAffected, 7);
            EXPECT_EQ(DateTimeToText(form.GetMeterTime()), "15/07/2024 09:30:00");
        }
    }
}

TEST_F(Brevo1Window, ClearingTheMemorySetsTheClockAfterTheWait)
{
    // Twice the fixture's value, so the wait stands out clearly from the time the rest of the
    // exchange takes.
    Tfbrevo1::Timings().ClockWait = 400;
    TBrevo1MeterSimulator meter("{}");
    ASSERT_TRUE(meter.IsStarted());
    Ports = {meter.AppPort()};
    Tfbrevo1 form;
    form.show();
    // The only wait of the exchange lies between the ACK to CM and ST; it holds the window.
    QElapsedTimer sinceClick;
    sinceClick.start();
    QTest::mouseClick(form.bclearmemory, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return meter.Received().contains(STStart); }));
    EXPECT_GE(sinceClick.elapsed(), 400);
    ASSERT_TRUE(WaitFor([&] { return !form.IsExchanging(); }));

    const QByteArray received = meter.Received();
    // ST has 19 bytes: five fixed ones, twelve digits of time, one more byte and the check byte.
    // The size also shows that nothing follows it.
    ASSERT_EQ(received.size(), UT.size() + CM.size() + 19);
    EXPECT_EQ(received.left(UT.size() + CM.size()), UT + CM);
    const QByteArray st = received.mid(UT.size() + CM.size());
    EXPECT_TRUE(st.startsWith(STStart));
    // The check byte is the exclusive or of the 18 bytes before it.
    EXPECT_EQ(st.back(), Xor(st.left(18)));
    // The year is sent with two digits, so the century is put in front before parsing.
    const QDateTime sent = QDateTime::fromString("20" + QString::fromLatin1(st.mid(5, 12)), "yyyyMMddHHmmss");
    // Parsing gives a local time, so the same date and time are taken again as UTC, which is what
    // the meter is sent.
    const QDateTime sentUtc(sent.date(), sent.time(), QTimeZone::utc());
    EXPECT_LE(std::abs(sentUtc.secsTo(QDateTime::currentDateTimeUtc())), 2) << st.toStdString();
    EXPECT_EQ(Lines(form.mresults), QStringList({"Sending current time to Brevo-1", "Memory Cleared."}));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(form.PortIsOpen());

    // The meter acknowledges neither UT nor CM.
    for (const char* command : {"UT", "CM"}) {
        // The window stays open over the restart, so this also shows that it can use the port
        // again after a failed exchange.
        ASSERT_TRUE(
            meter.Restart(QByteArray(R"({"faults": [{"command": ")") + command + R"(", "noack": true}]})"));
        boxes.texts.clear();
        ASSERT_TRUE(RunToTheEnd(form, form.bclearmemory)) << command;
        EXPECT_EQ(boxes.texts, QStringList({Tfbrevo1tcomport::TimeoutMessage})) << command;
        // Each step waits for the acknowledgement of the one before: without one for UT the memory
        // is not cleared, and without one for CM the clock is not set.
        EXPECT_EQ(meter.Received(), QByteArray(command) == "UT" ? UT : UT + CM) << command;
        EXPECT_FALSE(form.PortIsOpen()) << command;
    }
}

TEST_F(Brevo1Window, TheLinkWatchStopsAReadWhoseMeterIsGone)
{
    // Fifty ticks now last 5 seconds. The read has to end within 2 seconds of losing the meter, so
    // an ordinary timeout cannot be what ends it.
    Tfbrevo1::Timings().TickMs = 100; // 50 ticks: longer than the meter's pause
    auto meter = std::make_unique<TBrevo1MeterSimulator>(
        "{" + TwoRecords + R"(, "faults": [{"command": "VM", "reply": 2, "delay": 3}]})");
    ASSERT_TRUE(meter->IsStarted());
    const QString port = meter->AppPort();
    Ports = {port};
    Tfbrevo1 form;
    form.SetRecord(container.GetRecord());
    form.show();
    QTest::mouseClick(form.bimport, Qt::LeftButton);
    // Once the first record is listed, the window is waiting for the delayed second one, which is
    // the moment to take the meter away.
    ASSERT_TRUE(WaitFor([&] { return Lines(form.mresults).contains("Loaded Spirometry Reading: 1"); }));
    meter.reset();
    QElapsedTimer sinceGone;
    sinceGone.start();
    ASSERT_TRUE(WaitFor([&] { return !form.IsExchanging(); }, 3000));
    EXPECT_LE(sinceGone.elapsed(), 2000);
    EXPECT_FALSE(form.PortIsOpen());
    // Ports still names the port, yet the window no longer offers it. The reading that arrived
    // before the loss is kept.
    EXPECT_EQ(form.cbcomport->count(), 0);
    EXPECT_EQ(container.GetRecordReadOnly()->GetTimeline()->GetCount(), 1);
}

TEST_F(Brevo1Window, ExecuteRefusesToCloseWhileBusyAndReturnsTheEarliestTime)
{
    TBrevo1MeterSimulator meter("{" + TwoRecords + "}");
    ASSERT_TRUE(meter.IsStarted());
    Ports = {meter.AppPort()};
    Tfbrevo1* shown = nullptr;
    // Execute blocks in its own event loop, so the steps are queued beforehand and run inside that
    // loop once the window is shown.
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<Tfbrevo1*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        QTest::mouseClick(shown->bimport, Qt::LeftButton);
        EXPECT_TRUE(shown->IsExchanging());
        // All three actions are off during an exchange, so a second one cannot be started on the
        // same port.
        for (QAction* action : {shown->actnAutoDetect, shown->actnImport, shown->actnClearMemory})
            EXPECT_FALSE(action->isEnabled());
        // Escape and the close button are separate ways out of a dialog, and both must be refused
        // while the meter is answering.
        QTest::keyClick(shown, Qt::Key_Escape);
        shown->close();
        EXPECT_TRUE(shown->isVisible());
        WaitFor([&] { return !shown->IsExchanging(); });
        EXPECT_TRUE(shown->PortIsOpen());
        // With the exchange over, closing works, which ends the loop and lets Execute return.
        shown->close();
    });
    const TDateTime earliest = Tfbrevo1::Execute(nullptr, *container.GetRecord());
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->PortIsOpen());
    EXPECT_EQ(DateTimeToText(earliest), "15/07/2024 09:30:00");
    // Loading readings does not count as an update of the record.
    EXPECT_EQ(container.GetRecordReadOnly()->GetUpdateCount(), 0);

    QFile trace(Tfbrevo1::TraceFileName()), log(Tfbrevo1::LogFileName());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray traced = trace.readAll();
    // Control bytes are written as numbers in brackets. The last one is the check byte: 2, C, V,
    // R, O and 3 combined by exclusive or give 9.
    EXPECT_TRUE(traced.startsWith("To Brevo-1: [2]CVRO[3][9]\n")) << traced.toStdString();
    EXPECT_TRUE(traced.contains("From Brevo-1: [2]VCGT")) << traced.toStdString();
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains(meter.AppPort().toUtf8() + " after open")) << logged.toStdString();
    EXPECT_TRUE(logged.contains(meter.AppPort().toUtf8() + " after close")) << logged.toStdString();
}

} // namespace
