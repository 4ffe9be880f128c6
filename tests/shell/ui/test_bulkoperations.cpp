// Bulk runs on real worker threads, and the operations over many records that they run.

#include "DoAll.h"
#include "FileController.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "Patients.h"
#include "SerixConstants.h"
#include "VornListBox.h"
#include "VornProgressBar.h"
#include "answering.h"
#include "fakedeviceservices.h"
#include "filecontrollertestsupport.h"
#include "interpretation.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "uCurrentPatientMDI.h"
#include "umemo.h"
#include "uocfchoose.h"
#include "workexposures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <atomic>
#include <tuple>

namespace
{
// Relies on the application object, whose thread is the main one, so it can be used only while
// that object exists.
bool InMainThread()
{
    return QThread::currentThread() == qApp->thread();
}

// A log written from both threads; each entry says on which it was written.
class TThreadLog
{
public:
    void Add(const QString& entry)
    {
        QMutexLocker lock(&FMutex);
        // The thread is looked up in the call itself, so an entry reads like "started@worker" and
        // the tests can check order and thread with one comparison.
        FEntries << entry + (InMainThread() ? QStringLiteral("@main") : QStringLiteral("@worker"));
    }
    QStringList Entries()
    {
        QMutexLocker lock(&FMutex);
        // Returned by value and copied while the lock is held, so the caller can read it while a
        // worker goes on adding.
        return FEntries;
    }

private:
    QMutex FMutex;
    QStringList FEntries;
};

// Message boxes answered Yes, each written to the log.
class TLoggedBoxes
{
public:
    // The presenter is global. Installing a new one hands back the previous one, which the
    // destructor restores. The lambda keeps a reference to the log, so the log must be declared
    // before this object.
    explicit TLoggedBoxes(TThreadLog& log)
        : FPrevious(SetMessageBoxPresenter([&log](const QString&, const QString& text, unsigned) {
              log.Add(QStringLiteral("box ") + text);
              return IDYES;
          }))
    {
    }
    ~TLoggedBoxes() { SetMessageBoxPresenter(std::move(FPrevious)); }

private:
    TMessageBoxPresenter FPrevious;
};

// Waits, serving the main thread, until every run has freed itself; `tick` runs in between.
void WaitForRuns(const std::function<void()>& tick = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    // The limit of 20 seconds turns a run that never ends into a failed check instead of a hanging
    // test.
    while (TDoAll::GetLiveCount() > 0 && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents alone leaves deferred deletions waiting when no event loop is running, so
        // objects released with deleteLater would never go away and the count would not reach 0.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (tick)
            tick();
    }
    ASSERT_EQ(TDoAll::GetLiveCount(), 0);
}

// Serves the main thread while it waits, because workers may need it to get on. After 20 seconds
// the condition is asked once more, and that answer is returned.
bool WaitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

// Acts on the first modal window of the type once it is open (whenever a worker has it opened).
template <class T> void ActWhenOpen(const std::function<void(T*)>& act)
{
    // Polls every 5 ms, because the window opens later, from inside a nested event loop. The timer
    // outlives this function, so whatever act refers to must live until the window has been
    // handled.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (T* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before act is called: act may serve events itself, and a second tick would
            // then act on the same window again.
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}

// The main window as a run sees it: two bars, the first disabling its window while shown.
class TRunWindow : public IPatientsMainForm
{
public:
    // Both bars are children of the window, which frees them. The window is declared before them,
    // so it exists by the time they are constructed.
    TRunWindow() : primary(new TVornProgressBar(&window)), secondary(new TVornProgressBar(&window))
    {
        secondary->SetDisableParent(false);
        window.show();
    }
    // Lends the primary bar while it is hidden, then the secondary, then none. Requests are
    // counted even when barsBusy refuses them, so a test can tell "asked and refused" from "never
    // asked".
    TVornProgressBar* GetFreeProgressBar() override
    {
        ++barRequests;
        if (barsBusy)
            return nullptr;
        if (primary->isHidden())
            return primary;
        return secondary->isHidden() ? secondary : nullptr;
    }
    void AddRecentFile(const QString&) override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void BeginRecordsHeld() override { ++held, ++holds; }
    void EndRecordsHeld() override { --held; }

    QWidget window;
    TVornProgressBar* primary;
    TVornProgressBar* secondary;
    bool barsBusy = false;
    int barRequests = 0;
    // Holds open at this moment; it has to be back at 0 when a run is over.
    int held = 0;
    // Holds begun in total, which shows that a hold was taken even after it has been released.
    int holds = 0;
};

// Three records in use, sorted by their titles: P1, P2, P3.
class BulkRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Patients().SetMainForm(&window);
        controller.AddRecord(MakeRecord({"/r/a.SXF", "P1", "Ann A"}));
        controller.AddRecord(MakeRecord({"/r/b.SXF", "P2", "Bob B"}));
        controller.AddRecord(MakeRecord({"/r/c.SXF", "P3", "Cat C"}));
        controller.ListenToAllRecords();
        controller.AddListener(&listener);
        // Adding the records may already have told the listener something, so the log is emptied
        // last and each test starts counting from nothing.
        told.clear();
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, the listener before the controller, so the
        // controller must forget the listener first.
        controller.RemoveListener(&listener);
        Patients().SetMainForm(nullptr);
    }
    static QString IdOf(TSpirometryRecordContainer& record)
    {
        return record.GetRecordReadOnly()->GetDemographic()->GetPatientID();
    }

    // The order matters: the window outlives the controller that works with it, and told exists
    // before the listener that keeps a reference to it.
    TRunWindow window;
    TFileController controller;
    QStringList told;
    TLoggingListener listener{QStringLiteral("L"), told};
};

// One row of the run table. Zero in falseAt, raiseAt or cancelAt means that it never happens, as
// records are counted from 1.
struct TRunCase {
    const char* name;
    bool oneRecord;
    int ask;      // 1 yes, 0 no, -1 the question raises
    int falseAt;  // the per-record step answers false at this record (from 1)
    int raiseAt;  // ... raises at this record
    int cancelAt; // the user confirms Cancel while this record is worked on
    bool barsBusy;
    QStringList expected;
    int listenersTold; // RecordsChanged once the run is over
    int barRequests;
};

const QString CancelQuestion = QStringLiteral("box Are you sure you wish to cancel the operation@main");

// Checks the whole protocol of a run. The question is put on the main thread, Started and the
// records run on the worker, Finished goes back to the main thread and Ended to the worker, and an
// error is shown last. Each way of stopping early must still pass through the closing steps.
TEST_F(BulkRunTest, RunsCallTheirCallbacksOnTheirThreadsAndAlwaysClose)
{
    // A refusal leaves the question alone in the log, while a question that raises still gets
    // Ended and its error box. Runs over many records log "held 1", the controller's update count,
    // and end in a single RecordsChanged. A run on one record logs "held 0", tells the listeners
    // nothing and asks for no bar. With both bars busy a bar is asked for once and the run goes on
    // without it.
    const TRunCase cases[] = {
        {"cancel confirmed during record 2 of 3",
         false,
         1,
         0,
         0,
         2,
         false,
         {"ask@main", "started@worker", "record P1 held 1@worker", "record P2 held 1@worker", CancelQuestion,
          "finished@main", "ended@worker"},
         1,
         1},
        {"false on record 1",
         false,
         1,
         1,
         0,
         0,
         false,
         {"ask@main", "started@worker", "record P1 held 1@worker", "finished@main", "ended@worker"},
         1,
         1},
        {"asked first answers false", false, 0, 0, 0, 0, false, {"ask@main"}, 0, 0},
        {"the question raises: a refusal whose error is shown",
         false,
         -1,
         0,
         0,
         0,
         false,
         {"ask@main", "ended@worker", "box question failed@main"},
         0,
         0},
        {"record 2 raises: closed, finished, then the error",
         false,
         1,
         0,
         2,
         0,
         false,
         {"ask@main", "started@worker", "record P1 held 1@worker", "record P2 held 1@worker", "finished@main",
          "ended@worker", "box record failed@main"},
         1,
         1},
        {"both bars busy",
         false,
         1,
         0,
         0,
         0,
         true,
         {"ask@main", "started@worker", "record P1 held 1@worker", "record P2 held 1@worker",
          "record P3 held 1@worker", "finished@main", "ended@worker"},
         1,
         1},
        {"one record",
         true,
         1,
         0,
         0,
         0,
         false,
         {"ask P1@main", "started@worker", "record P1 held 0@worker", "finished@main", "ended@worker"},
         0,
         0},
        {"one record that raises",
         true,
         1,
         0,
         1,
         0,
         false,
         {"ask P1@main", "started@worker", "record P1 held 0@worker", "finished@main", "ended@worker",
          "box record failed@main"},
         0,
         0},
        {"one record refused", true, 0, 0, 0, 0, false, {"ask P1@main"}, 0, 0},
    };
    for (const TRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        TThreadLog log;
        TLoggedBoxes boxes(log);
        window.barsBusy = c.barsBusy;
        window.barRequests = 0;
        window.holds = 0;
        told.clear();
        // Set on one thread and read on the other: the worker says that it has reached the record,
        // and the main thread says that Cancel has been clicked.
        std::atomic<bool> atCancel{false};
        std::atomic<bool> clicked{false};
        // A plain int is enough, since it is touched only in PerRecord, on the run's one worker.
        int record = 0;

        TDoAllCallbacks callbacks;
        auto ask = [&, c]() {
            if (c.ask < 0)
                throw Exception(QStringLiteral("question failed"));
            return c.ask == 1;
        };
        callbacks.AskedFirstForRecord = [&, ask](TSpirometryRecordContainer& one) {
            log.Add("ask " + IdOf(one));
            return ask();
        };
        callbacks.AskedFirstForChosenRecords = [&, ask] {
            log.Add(QStringLiteral("ask"));
            return ask();
        };
        callbacks.Started = [&] { log.Add(QStringLiteral("started")); };
        callbacks.PerRecord = [&, c](TSpirometryRecordContainer& one, const THandOver& handOver,
                                     TVornThread&) {
            ++record;
            int held = -1;
            // The count belongs to the controller, so it is read by way of the hand-over. The
            // hand-over must not return before the call has run, or held would still be -1 in the
            // log.
            handOver([&] { held = controller.GetUpdateCount(); });
            log.Add(QStringLiteral("record %1 held %2").arg(IdOf(one)).arg(held));
            if (record == c.cancelAt) {
                atCancel = true;
                // Keeps the worker in this record until Cancel has been confirmed, at most 200000
                // waits of 100 microseconds, or 20 seconds. The cancel therefore falls in record 2
                // and P3 is never started.
                for (int i = 0; i < 200000 && !clicked; ++i)
                    QThread::usleep(100);
            }
            if (record == c.raiseAt)
                throw Exception(QStringLiteral("record failed"));
            return record != c.falseAt;
        };
        callbacks.Finished = [&] { log.Add(QStringLiteral("finished")); };
        callbacks.Ended = [&] { log.Add(QStringLiteral("ended")); };

        if (c.oneRecord)
            controller.DoOnRecord(RecordOfEntry(*controller.DstList, 0), callbacks);
        else
            ASSERT_TRUE(controller.DoOnChosenRecords(callbacks));
        // Called on the main thread between events. CancelClick returns after its question has
        // been answered Yes, and only then is the worker released, so the question stands in the
        // log before "finished".
        WaitForRuns([&] {
            if (atCancel && !clicked) {
                window.primary->CancelClick();
                clicked = true;
            }
        });

        EXPECT_EQ(log.Entries(), c.expected);
        EXPECT_EQ(told.size(), c.listenersTold) << told.join(',').toStdString();
        EXPECT_EQ(window.barRequests, c.barRequests);
        EXPECT_EQ(controller.GetUpdateCount(), 0);
        EXPECT_FALSE(window.primary->isVisible());
        EXPECT_FALSE(window.secondary->isVisible());
        // Holds for each row, the refused ones too: the hold is taken before the question is put
        // and given back whatever the answer.
        EXPECT_EQ(window.holds, 1);
        EXPECT_EQ(window.held, 0);
    }
}

// The bar is read from within each record's step. It shows the number of records already finished,
// 0, 1 and 2 of 3, so it moves on after a step and not before it.
TEST_F(BulkRunTest, ABarIsLentForTheRunAndStepsOncePerRecord)
{
    std::vector<std::tuple<bool, int, int>> seen; // visible, value, maximum
    TDoAllCallbacks callbacks;
    callbacks.PerRecord = [&](TSpirometryRecordContainer&, const THandOver& handOver, TVornThread&) {
        // Widgets may be touched only on the main thread, so the worker hands this over. The
        // vector is filled there too and is read after the run has ended.
        handOver([&] {
            seen.emplace_back(window.primary->isVisible(), window.primary->PbWait->value(),
                              window.primary->PbWait->maximum());
        });
        return true;
    };
    ASSERT_TRUE(controller.DoOnChosenRecords(callbacks));
    WaitForRuns();
    const std::vector<std::tuple<bool, int, int>> expected{{true, 0, 3}, {true, 1, 3}, {true, 2, 3}};
    EXPECT_EQ(seen, expected);
}

TEST_F(BulkRunTest, NoRecordInUseStartsNothing)
{
    TThreadLog log;
    TLoggedBoxes boxes(log);
    // Moves every record out of the list in use, which is where a run takes its records from.
    controller.actnAllLeft->trigger();
    TDoAllCallbacks callbacks;
    callbacks.AskedFirstForChosenRecords = [&] {
        log.Add(QStringLiteral("ask"));
        return true;
    };
    EXPECT_FALSE(controller.DoOnChosenRecords(callbacks));
    EXPECT_EQ(TDoAll::GetLiveCount(), 0);
    // The one entry is the notice to the user. No "ask" beside it means that the callback's
    // question was never reached.
    EXPECT_EQ(log.Entries(), QStringList{"box " + TFileController::NotChosenText() + "@main"});
    EXPECT_EQ(window.holds, 0);
}

// ---------------------------------------------------------------------------------------------------
// The main window while runs hold records

class TStubRecordWindow : public TfCurrentSerialSpirometryRecordMDI
{
public:
    explicit TStubRecordWindow(TVornMDIFrame* frame) : TfCurrentSerialSpirometryRecordMDI(frame) {}
    void RecordChanged(TRecordChangeCode code) override
    {
        // Counts the notices that reach the window, so a test can tell one combined notice from
        // one for each change.
        ++changes;
        // Once a call has come from another thread this stays false, so a single check at the end
        // covers all the calls.
        onMainThread = onMainThread && InMainThread();
        TfCurrentSerialSpirometryRecordMDI::RecordChanged(code);
    }
    int changes = 0;
    bool onMainThread = true;
};

class MainWindowRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller and its records come before the main window, and TearDown frees them in
        // the opposite order, so no window outlives the record it shows.
        controller = std::make_unique<TFileController>();
        controller->AddRecord(MakeRecord({"/r/a.SXF", "P1", "Ann A"}));
        controller->AddRecord(MakeRecord({"/r/b.SXF", "P2", "Bob B"}));
        controller->ListenToAllRecords();
        form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(dir.filePath("mru.ini")));
        form->show();
        form->UpdateActions();
    }
    void TearDown() override
    {
        form.reset();
        controller.reset();
    }
    // Enabled as a user would find it: the control and everything around it.
    static bool Usable(QWidget* widget) { return widget->isEnabled(); }

    QTemporaryDir dir;
    std::unique_ptr<TFileController> controller;
    std::unique_ptr<TMainForm> form;
};

// Keeps two runs going at once, one on a single record and one over both, and lets them end one at
// a time. The commands must stay disabled until the second has ended, so counting the holds
// matters: a plain on/off flag would be cleared by the first.
TEST_F(MainWindowRunTest, NoCommandTillTheLastRunLetsItsRecordsGoAndCancelStaysLive)
{
    ASSERT_EQ(Patients().GetMainForm(), form.get());
    ASSERT_TRUE(form->actnExit->isEnabled());
    std::atomic<int> inside{0};
    std::atomic<bool> releaseOne{false};
    std::atomic<bool> releaseChosen{false};
    // Makes a step that waits inside its record until the flag is set, for 20 seconds at most. It
    // refers to the flag, so each run has its own and can be released separately.
    auto waitingStep = [&](std::atomic<bool>& release) {
        return [&](TSpirometryRecordContainer&, const THandOver&, TVornThread&) {
            ++inside;
            for (int i = 0; i < 200000 && !release; ++i)
                QThread::usleep(100);
            return true;
        };
    };
    TDoAllCallbacks one;
    one.PerRecord = waitingStep(releaseOne);
    TDoAllCallbacks chosen;
    chosen.PerRecord = waitingStep(releaseChosen);

    controller->DoOnRecord(RecordOfEntry(*controller->DstList, 0), one);
    ASSERT_TRUE(controller->DoOnChosenRecords(chosen));
    // Both workers must be inside a record before anything is checked, otherwise a run that had
    // not yet begun could make the checks pass or fail by chance.
    ASSERT_TRUE(WaitUntil([&] { return inside == 2; }));

    // True only if everything listed is disabled, so one command left live is enough to fail the
    // check.
    auto commandsHeld = [&] {
        return !Usable(form->mbMain) && !Usable(form->GetMdiArea()) && !Usable(form->tbMain) &&
               !form->actnExit->isEnabled() && !form->actnHelp->isEnabled();
    };
    form->UpdateActions(); // the idle update gives nothing back meanwhile
    EXPECT_TRUE(commandsHeld());
    // Nor does the window's own close button close the records under the runs.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(controller->GetTotalCount(), 2);
    EXPECT_TRUE(form->pbPrimary->isVisible());
    // Qt disables a widget along with its parents, so this also shows that the bar lies outside
    // everything that was disabled.
    EXPECT_TRUE(Usable(form->pbPrimary->BtnCancel));

    // The one-record run ends first: the window still holds for the other.
    releaseOne = true;
    // A live count of 1 means that the one-record run has freed itself, while the other still
    // waits in its first record.
    ASSERT_TRUE(WaitUntil([&] { return TDoAll::GetLiveCount() == 1; }));
    EXPECT_TRUE(commandsHeld());
    form->UpdateActions();
    EXPECT_TRUE(commandsHeld());
    EXPECT_TRUE(Usable(form->pbPrimary->BtnCancel));

    // The flag stays set, so the second record of this run passes through its step without
    // waiting.
    releaseChosen = true;
    WaitForRuns();
    EXPECT_TRUE(Usable(form->mbMain));
    EXPECT_TRUE(Usable(form->GetMdiArea()));
    EXPECT_TRUE(Usable(form->tbMain));
    EXPECT_TRUE(form->actnExit->isEnabled());
    EXPECT_FALSE(form->pbPrimary->isVisible());
}

// One run adds ten events to the record, yet its window must be told once, on the main thread. The
// dialog, too, is shown once for the whole run and not for each record.
TEST_F(MainWindowRunTest, AnEventsRunTellsARecordWindowOnceOnTheMainThread)
{
    auto dialog = std::make_shared<TFakeSetEventOptions>();
    // Applied to the options when the dialog is shown, as though the user had ticked the wake-up
    // box.
    dialog->Change = [](TSetEventsOptions& options) { options.AddWake = true; };
    TScopedService<IfSetEventOptions> slot(dialog);
    Patients().GetEventOptions() = TSetEventsOptions();
    TAnsweringBoxes boxes;

    TSpirometryRecordContainer* record = RecordOfEntry(*controller->DstList, 0);
    auto* window = new TStubRecordWindow(form.get());
    window->SetRecordContainer(record);
    // Giving the window its record may itself have caused a notice, so counting starts here.
    window->changes = 0;
    const int eventsBefore = record->GetRecordReadOnly()->GetTimeline()->GetEventCount();

    ASSERT_TRUE(controller->DoOnChosenRecords(Patients().StandardEventsCallbacks()));
    WaitForRuns();

    EXPECT_EQ(dialog->Shown, 1);
    EXPECT_EQ(window->changes, 1);
    EXPECT_TRUE(window->onMainThread);
    // MakeRecord's ten days, each with a wake-up at 07:58 now.
    EXPECT_EQ(record->GetRecordReadOnly()->GetTimeline()->GetEventCount(), eventsBefore + 10);
    EXPECT_TRUE(record->GetRecordReadOnly()->GetNeedsSaving());
    EXPECT_EQ(boxes.texts, QStringList{TOperationsTexts::EventsFinished()});
    // The run left the record needing to be saved; closing this way avoids a question about that.
    window->CloseWithoutQuery();
}

// ---------------------------------------------------------------------------------------------------
// Standard event times

// From Monday 1 January 2024, readings at 10:00, 14:00 and 19:00 each day, and the events given.
struct TDayEvent {
    int day;
    TEventType kind;
    int hour;
    int minute;
};

// Days are counted from 0, so an event on day 1 falls on 2 January. The readings matter even when
// no events are given, because they are what gives the record its days.
std::unique_ptr<TSpirometryRecordContainer> MakeDaysRecord(int days, const std::vector<TDayEvent>& events)
{
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetRecord();
    record->GetDemographic()->SetMeterType(mtMiniWrightLinear);
    TSpirometryList* timeline = record->GetTimeline();
    const TDateTime monday = EncodeDate(2024, 1, 1);
    for (int d = 0; d < days; ++d)
        for (int hour : {10, 14, 19})
            timeline->AddReading(monday + d + EncodeTime(hour, 0, 0, 0), 1, {rtPEF}, {400}, {T3SYes});
    for (const TDayEvent& e : events) {
        const TDateTime time = monday + e.day + EncodeTime(e.hour, e.minute, 0, 0);
        // Start of work has its own call, since it carries a work exposure; index 0 shows up as
        // "S0" in the expected texts.
        if (e.kind == etStartWork)
            timeline->AddStartWork(0, time);
        else
            timeline->AddEvent(e.kind, time);
    }
    return container;
}

// "dd hh:nn K" per event: W wake up, S start work with its exposure index, E end work, B go to bed.
QStringList EventTexts(const TSpirometryRecordReadOnly& record)
{
    QStringList texts;
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        QString kind;
        switch (item->GetKind()) {
        case etWakeUp:
            kind = QStringLiteral("W");
            break;
        case etStartWork:
            kind = QStringLiteral("S%1").arg(timeline->GetStartWork(i)->GetWorkExposureIndex());
            break;
        case etEndWork:
            kind = QStringLiteral("E");
            break;
        case etGoToBed:
            kind = QStringLiteral("B");
            break;
        default:
            // Continues the loop over the items and not the switch, so readings and other kinds
            // leave no text.
            continue;
        }
        texts << FormatDateTime(QStringLiteral("dd hh:nn "), item->GetDateTime()) + kind;
    }
    return texts;
}

// These tests have no worker, so a handed-over call is simply made on the spot.
const THandOver Direct = [](const std::function<void()>& call) { call(); };

// Passed where a TVornThread is required; the tests that use it never start it.
class TIdleThread : public TVornThread
{
protected:
    void run() override {}
};

// One row of the table: set changes the start values, events are what the record already holds,
// and expected lists all its events afterwards.
struct TEventsCase {
    const char* name;
    std::function<void(TSetEventsOptions&)> set;
    int days;
    std::vector<TDayEvent> events;
    QStringList expected;
};

// Added events stand slightly outside the time that was set: waking at 08:00 gives 07:58, starting
// work at 09:00 gives 08:59, ending at 17:00 gives 17:01 and bed at 22:00 gives 22:02.
TEST(StandardEvents, AddedAsTheSettingsSayOverTheDaysAsTheyWere)
{
    // A wake-up at 09:30 lies after the normal 08:59, so work starts a minute later, at 09:31;
    // after one at 08:30 the 08:59 stands. In the row for the week, 1 January is a Monday, so the
    // 6th and 7th get no start of work.
    const TEventsCase cases[] = {
        {"wake and bed at the start values",
         [](TSetEventsOptions& o) { o.AddWake = o.AddBed = true; },
         2,
         {},
         {"01 07:58 W", "01 22:02 B", "02 07:58 W", "02 22:02 B"}},
        {"start work after a later wake-up, else a minute early",
         [](TSetEventsOptions& o) { o.AddStartWork = true; },
         2,
         {{0, etWakeUp, 9, 30}, {1, etWakeUp, 8, 30}},
         {"01 09:30 W", "01 09:31 S0", "02 08:30 W", "02 08:59 S0"}},
        {"night work ends the next morning",
         [](TSetEventsOptions& o) {
             // The end lies before the start, so it belongs to the following day: the work begun
             // on the 1st ends on the 2nd at 06:01.
             o.AddEndWork = true;
             o.StartWorkTime = EncodeTime(22, 0, 0, 0);
             o.EndWorkTime = EncodeTime(6, 0, 0, 0);
         },
         2,
         {},
         {"02 06:01 E", "03 06:01 E"}},
        {"add mode 1 removes a wake-up and adds none where the day had one",
         [](TSetEventsOptions& o) {
             // The day is judged as it was before anything was removed. Day 1 had a wake-up, so it
             // loses the 07:00 one and gets no new one; day 2 had none and gets 07:58.
             o.AddMode = 1;
             o.RemoveWake = o.AddWake = true;
         },
         2,
         {{0, etWakeUp, 7, 0}},
         {"02 07:58 W"}},
        {"add mode 1 adds the missing end of work only",
         [](TSetEventsOptions& o) {
             // Mode 1 looks at each kind separately: the start at 08:00 is kept and not doubled,
             // while the end that is missing is added.
             o.AddMode = 1;
             o.AddStartWork = o.AddEndWork = true;
         },
         1,
         {{0, etStartWork, 8, 0}},
         {"01 08:00 S0", "01 17:01 E"}},
        {"add mode 2 adds nothing to a day with any of the four",
         [](TSetEventsOptions& o) {
             // In mode 2 one event of the four kinds blocks the whole day: going to bed at 23:00
             // also keeps the wake-up out of day 1.
             o.AddMode = 2;
             o.AddWake = o.AddBed = true;
         },
         2,
         {{0, etGoToBed, 23, 0}},
         {"01 23:00 B", "02 07:58 W", "02 22:02 B"}},
        {"work days of the week, Monday to Friday",
         [](TSetEventsOptions& o) { o.AddStartWork = true; },
         7,
         {},
         {"01 08:59 S0", "02 08:59 S0", "03 08:59 S0", "04 08:59 S0", "05 08:59 S0"}},
        {"a pattern of 3 work and 2 rest days from the first day",
         [](TSetEventsOptions& o) {
             // Three and two make a cycle of five days, so over eight days work falls on 1 to 3
             // and again on 6 to 8.
             o.AddStartWork = true;
             o.UsePattern = 1;
             o.WorkDays = 3;
             o.RestDays = 2;
         },
         8,
         {},
         {"01 08:59 S0", "02 08:59 S0", "03 08:59 S0", "06 08:59 S0", "07 08:59 S0", "08 08:59 S0"}},
        {"a pattern of no days has no work day",
         [](TSetEventsOptions& o) {
             // The cycle has length 0 here and must not be divided by. No day counts as a work
             // day, yet the wake-up is still added, as it does not depend on work days.
             o.AddStartWork = o.AddWake = true;
             o.UsePattern = 1;
         },
         1,
         {},
         {"01 07:58 W"}},
    };
    for (const TEventsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSetEventsOptions& options = Patients().GetEventOptions();
        // The options are one shared object, so they go back to the start values before each row
        // and once more after the last.
        options = TSetEventsOptions();
        c.set(options);
        // Has to come after the settings and before the events are added, because it moves an end
        // of work that lies before the start on to the next day.
        Patients().PrepareEventTimes();
        auto record = MakeDaysRecord(c.days, c.events);
        TIdleThread thread;
        EXPECT_TRUE(Patients().AddStandardEvents(*record, Direct, thread));
        EXPECT_EQ(EventTexts(*record->GetRecordReadOnly()), c.expected);
        // Any update begun on the record must have been ended again, or it would go on holding
        // back its notices.
        EXPECT_EQ(record->GetRecordReadOnly()->GetUpdateCount(), 0);
    }
    Patients().GetEventOptions() = TSetEventsOptions();
}

TEST(StandardEvents, AnExposureTheRecordLacksIsAddedOnceAndCarriedByEveryStartWork)
{
    TSetEventsOptions& options = Patients().GetEventOptions();
    options = TSetEventsOptions();
    options.AddStartWork = true;
    options.Exposure = QStringLiteral("Flour");
    auto record = MakeDaysRecord(2, {});
    const TWorkExposureListReadOnly* exposures =
        record->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetWorkExposures();
    // The record may have exposures of its own already, so the new one is expected at this index
    // and not at 0.
    const int before = exposures->GetCount();
    TIdleThread thread;
    Patients().AddStandardEvents(*record, Direct, thread);
    options.Exposure = QStringLiteral("FLOUR"); // found again, without regard to case
    // Nothing here prevents duplicates of events, so each day now has two starts of work at 08:59.
    // Both carry the same index, since the exposure was found and not added again.
    Patients().AddStandardEvents(*record, Direct, thread);

    ASSERT_EQ(exposures->GetCount(), before + 1);
    EXPECT_EQ(exposures->GetItem(before)->GetName(), QStringLiteral("Flour"));
    EXPECT_TRUE(exposures->GetItem(before)->GetIncluded());
    // The colours are given out in turn and start over after six, so index 7 would get the same
    // colour as index 1.
    EXPECT_EQ(exposures->GetItem(before)->GetColour(), WorkExposureColours[before % 6]);
    const QString index = QString::number(before);
    EXPECT_EQ(EventTexts(*record->GetRecordReadOnly()),
              (QStringList{"01 08:59 S" + index, "01 08:59 S" + index, "02 08:59 S" + index,
                           "02 08:59 S" + index}));
    options = TSetEventsOptions();
}

TEST(StandardEvents, TheQuestionOffersTimesOfDayAndKeepsTheSettingsUnlessOK)
{
    auto dialog = std::make_shared<TFakeSetEventOptions>();
    TScopedService<IfSetEventOptions> slot(dialog);
    TSetEventsOptions& options = Patients().GetEventOptions();
    options = TSetEventsOptions();
    options.StartWorkTime = EncodeTime(22, 0, 0, 0);
    options.EndWorkTime = EncodeTime(6, 0, 0, 0);
    Patients().PrepareEventTimes();
    // 06:00 lies before the start at 22:00, so a whole day has been added. Both sides are turned
    // into milliseconds because the times are fractions of a day and might differ in the last
    // digits.
    EXPECT_EQ(DateTimeToMSecs(options.EndWorkTime), DateTimeToMSecs(1 + EncodeTime(6, 0, 0, 0)));

    dialog->Result = mrCancel;
    dialog->Change = [](TSetEventsOptions& o) { o.AddBed = true; };
    EXPECT_FALSE(Patients().AskEventOptions());
    // The dialog is given the plain time of day, without the added day, and a copy of the options:
    // its change to AddBed is lost on Cancel.
    EXPECT_EQ(DateTimeToMSecs(dialog->Loaded.EndWorkTime), DateTimeToMSecs(EncodeTime(6, 0, 0, 0)));
    EXPECT_FALSE(options.AddBed);

    dialog->Result = mrOK;
    EXPECT_TRUE(Patients().AskEventOptions());
    EXPECT_TRUE(options.AddBed);
    // After OK the options hold a time of day again, so PrepareEventTimes has to run once more
    // before events are added.
    EXPECT_EQ(DateTimeToMSecs(options.EndWorkTime), DateTimeToMSecs(EncodeTime(6, 0, 0, 0)));
    options = TSetEventsOptions();
}

TEST(StandardEvents, TheStartValues)
{
    const TSetEventsOptions options;
    const QStringList times{FormatDateTime(QStringLiteral("hh:nn"), options.WakeTime),
                            FormatDateTime(QStringLiteral("hh:nn"), options.StartWorkTime),
                            FormatDateTime(QStringLiteral("hh:nn"), options.EndWorkTime),
                            FormatDateTime(QStringLiteral("hh:nn"), options.BedTime)};
    // The tests above change only the settings they need and count on these for the rest; the
    // wake-up at 07:58, for one, comes from the 08:00 here.
    EXPECT_EQ(times, (QStringList{"08:00", "09:00", "17:00", "22:00"}));
    EXPECT_FALSE(options.StartAfterWake || options.AddWake || options.AddStartWork || options.AddEndWork ||
                 options.AddBed || options.RemoveWake || options.RemoveStartWork || options.RemoveEndWork ||
                 options.RemoveBed || options.Saturday || options.Sunday);
    EXPECT_TRUE(options.Monday && options.Tuesday && options.Wednesday && options.Thursday && options.Friday);
    EXPECT_EQ(options.WorkDays + options.RestDays + options.UsePattern + options.AddMode, 0);
    EXPECT_TRUE(options.Exposure.isEmpty());
}

// ---------------------------------------------------------------------------------------------------
// Anonymising

TEST(Anonymise, TheSamePatientSharesAnAliasAndEveryCallStartsAgain)
{
    TSpirometryRecordListContainer list;
    // The records belong to the unique pointers. A list that freed its objects would delete them a
    // second time.
    list.GetList()->SetFreeObjects(false);
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> records;
    // The first and third names differ only in case and count as one patient. All three have the
    // same patient id, yet Bob gets an alias of his own, so the name decides.
    for (const char* name : {"Ann Alder", "Bob Birch", "ann alder"}) {
        records.push_back(MakeRecord({"/r/x.SXF", "ID", name}));
        records.back()->GetRecord()->GetDemographic()->SetWorkplace(QStringLiteral("Bakery"));
        list.GetList()->Add(static_cast<TVornContainerListObject*>(records.back().get()));
    }
    auto headers = [&] {
        QStringList texts;
        for (const auto& record : records) {
            const TDemographicReadOnly* header = record->GetRecordReadOnly()->GetDemographic();
            texts << header->GetFullName() + "|" + header->GetPatientID() + "|" + header->GetWorkplace();
        }
        return texts;
    };
    Patients().Anonymise(*list.GetReadOnly());
    EXPECT_EQ(headers(), (QStringList{"Anom001|Anom|Anom", "Anom002|Anom|Anom", "Anom001|Anom|Anom"}));

    TSpirometryRecordListContainer other;
    other.GetList()->SetFreeObjects(false);
    other.GetList()->Add(static_cast<TVornContainerListObject*>(records[1].get()));
    // Bob was Anom002 in the longer list and becomes Anom001 here, because both the numbering and
    // the known names start afresh with each call.
    Patients().Anonymise(*other.GetReadOnly());
    EXPECT_EQ(headers()[1], QStringLiteral("Anom001|Anom|Anom"));
}

TEST(Anonymise, StopsAtAReadOnlyRecordKeepingWhatCameBefore)
{
    TSpirometryRecordListContainer list;
    list.GetList()->SetFreeObjects(false);
    auto first = MakeRecord({"/r/a.SXF", "P1", "Ann Alder"});
    auto locked = MakeRecord({"/r/b.SXF", "P2", "Bob Birch"});
    // Set on the second record, so that one record has already been changed when the error comes.
    locked->GetRecord()->SetReadOnly(true);
    for (auto* record : {first.get(), locked.get()})
        list.GetList()->Add(static_cast<TVornContainerListObject*>(record));
    try {
        Patients().Anonymise(*list.GetReadOnly());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("This record is read only."));
    }
    // Nothing is rolled back: the record before the locked one keeps its alias, and the locked one
    // keeps its name.
    EXPECT_EQ(first->GetRecordReadOnly()->GetDemographic()->GetFullName(), QStringLiteral("Anom001"));
    EXPECT_EQ(locked->GetRecordReadOnly()->GetDemographic()->GetFullName(), QStringLiteral("Bob Birch"));
}

// ---------------------------------------------------------------------------------------------------
// Export into a new Corvane 5370 database

class ExportTest : public BulkRunTest
{
protected:
    void SetUp() override
    {
        // Comes first, because the steps below change one of the records it adds.
        BulkRunTest::SetUp();
        module = std::make_shared<TFakeCorvaneDB>();
        // The module's rule: no patient id, or "P3" for this test's clash; "P4" cannot be written.
        module->Export = [](const TSpirometryRecordReadOnly& record, TStringList& sameId,
                            TStringList& converted) {
            // P1 raises, an empty id goes into sameId and any other id into converted, so the
            // three records of the fixture give one of each outcome.
            const QString id = record.GetDemographic()->GetPatientID();
            if (id == QLatin1String("P1"))
                throw Exception(QStringLiteral("disk full"));
            (id.isEmpty() ? sameId : converted).Add(record.GetTitleWithDates());
            return true;
        };
        RecordOfEntry(*controller.DstList, 1)->GetRecord()->GetDemographic()->SetPatientID(QString());
        // The export settings are shared by all tests, so the file name of an earlier one is
        // cleared here, and TearDown puts the version back to 0.
        Patients().GetExportInfo().Version = 2;
        Patients().GetExportInfo().FileName.clear();
    }
    void TearDown() override
    {
        Patients().GetExportInfo().Version = 0;
        BulkRunTest::TearDown();
    }
    QString Title(int index)
    {
        // Asks the record for its title at each call, so the expected lines follow changes such as
        // the removed patient id.
        return RecordOfEntry(*controller.DstList, index)->GetRecordReadOnly()->GetTitleWithDates();
    }

    QTemporaryDir dir;
    std::shared_ptr<TFakeCorvaneDB> module;
};

TEST_F(ExportTest, TheSummaryListsEachOutcomeAndTheStartProblemsComeFirst)
{
    // The counts come first and then the titles, both in the order failed, same id, converted.
    const QStringList summary{
        "Summary of files converted",
        "",
        " 1\tfile(s) caused an unknown error while converting",
        " 1\tfile(s) that had the same Patient ID as a previous file but a different name and hence were not "
        "converted",
        " 1\tfile(s) converted successfully",
        "",
        "List of files converted",
        "",
        " Files that caused an unknown error while converting",
        "   " + Title(0),
        "",
        " Files that had the same Patient ID as a previous file but a different name and hence were not "
        "converted",
        "   " + Title(1),
        "",
        " Files that have been converted successfully",
        "   " + Title(2),
        "",
    };
    // The failure to make the database does not stop the run in this test: the second row expects
    // three lines about it and then the same summary as the first.
    const struct {
        const char* name;
        QString failure;
        QStringList expected;
    } cases[] = {
        {"the database was made", QString(), summary},
        {"the database could not be made", QStringLiteral("no template"),
         QStringList{"Error Initalising Corvane Transfer:", " no template", ""} + summary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScopedService<IdmCorvaneDBv2> slot(module);
        // Both rows use the same module, so the calls of the row before are cleared.
        module->Calls.clear();
        module->CreateFailure = c.failure;
        const QString fileName = dir.filePath(QStringLiteral("export.db"));
        QStringList shown;
        QString caption;
        // Both watchers are started before the run, as the dialogs hold up the code that opens
        // them. They poll side by side, and each passes over windows of the other type.
        ActWhenOpen<TOCFileChoose>([&](TOCFileChoose* dialog) {
            dialog->SetFilename(fileName);
            dialog->BtnOK->click();
        });
        ActWhenOpen<TFrmMemo>([&](TFrmMemo* memo) {
            shown = memo->GetLines();
            caption = memo->windowTitle();
            memo->BtnOK->click();
        });
        ASSERT_TRUE(controller.DoOnChosenRecords(Patients().ExportCallbacks()));
        WaitForRuns();
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(caption, QStringLiteral("Results of operation ..."));
        // The module is called for all three records although the first one raised: its error is
        // counted for the summary and does not end the run. FinishExport follows even when the
        // database could not be made.
        EXPECT_EQ(module->Calls, (QStringList{"CreateDatabase " + fileName, "ExportRecord", "ExportRecord",
                                              "ExportRecord", "FinishExport"}));
        EXPECT_EQ(Patients().GetExportInfo().FileName, fileName);
        // Both flags must be down again after a run, so that the next export does not begin with
        // the state of this one.
        EXPECT_FALSE(Patients().GetExportInfo().Converted);
        EXPECT_FALSE(Patients().GetExportInfo().Messages);
    }
}

TEST_F(ExportTest, AReadOnlyRecordEndsTheRunAndItsErrorIsShownAfterTheSummary)
{
    TScopedService<IdmCorvaneDBv2> slot(module);
    // Unlike an error from the module, a read-only record ends the run. Record 1 has been handled
    // by then, and record 3 is never reached.
    RecordOfEntry(*controller.DstList, 1)->GetRecord()->SetReadOnly(true);
    TThreadLog log;
    TLoggedBoxes boxes(log);
    QStringList shown;
    ActWhenOpen<TOCFileChoose>([&](TOCFileChoose* dialog) {
        dialog->SetFilename(dir.filePath(QStringLiteral("export.db")));
        dialog->BtnOK->click();
    });
    ActWhenOpen<TFrmMemo>([&](TFrmMemo* memo) {
        shown = memo->GetLines();
        log.Add(QStringLiteral("summary"));
        memo->BtnOK->click();
    });
    ASSERT_TRUE(controller.DoOnChosenRecords(Patients().ExportCallbacks()));
    WaitForRuns();
    // The summary is written to the same log as the boxes, which is what proves that it comes
    // before the error.
    EXPECT_EQ(log.Entries(), (QStringList{"summary@main", "box This record is read only.@main"}));
    EXPECT_TRUE(shown.contains("   " + Title(0)));
    EXPECT_FALSE(shown.contains("   " + Title(2)));
    // The one call is for the first record, which raised. The second was refused before the module
    // was called for it.
    EXPECT_EQ(module->Calls.count(QStringLiteral("ExportRecord")), 1);
}

TEST_F(ExportTest, ACancelledChoiceOrAKeptFileStartsNothing)
{
    TScopedService<IdmCorvaneDBv2> slot(module);
    const QString fileName = dir.filePath(QStringLiteral("kept.db"));
    {
        // The inner block closes the file before the export asks about it.
        QFile existing(fileName);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    TAnsweringYesNoCancelAll no(ycaNo);
    // The first pass cancels the file dialog. The second confirms it and then answers No to the
    // question about overwriting.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "the file is kept" : "cancelled");
        ActWhenOpen<TOCFileChoose>([&, confirm](TOCFileChoose* dialog) {
            dialog->SetFilename(fileName);
            (confirm ? dialog->BtnOK : dialog->BtnCancel)->click();
        });
        // Called directly, without a run, so the answer itself can be checked; false is what keeps
        // a run from starting.
        EXPECT_FALSE(Patients().AskExport());
        EXPECT_FALSE(Patients().GetExportInfo().Converted);
        EXPECT_TRUE(module->Calls.isEmpty());
    }
    // One question for two passes: cancelling the dialog must not ask about overwriting.
    EXPECT_EQ(no.questions, QStringList{fileName + " already exists, Overwrite?"});
    QFile existing(fileName);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old"));
}
} // namespace
