#include "ComponentUtils.h"
#include "VornProgressBar.h"
#include "VornThread.h"
#include "answering.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <atomic>

// The result is the next multiple of 5000 ms strictly above the estimate, so 20000 gives 25000 and
// 0 gives 5000. A value already shown gives way only when the estimate is far enough from it: with
// 15000 shown, 17000 and 10000 change nothing, while 20000 and 9999 do.
TEST(ProgressBarTimeLeft, IsAMultipleOfFiveSecondsAndIgnoresSmallMoves)
{
    struct Case {
        qint64 estimate;
        qint64 shown;
        qint64 expected;
    };
    const Case cases[] = {
        {3000, 0, 5000},       {12000, 0, 15000},     {17000, 15000, 15000},
        {11000, 15000, 15000}, {20000, 15000, 25000}, {10000, 15000, 15000},
        {9999, 15000, 10000},  {0, 0, 5000},          {125000, 0, 130000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextShownTimeLeft(c.estimate, c.shown), c.expected) << c.estimate << " " << c.shown;
}

namespace
{
// The window owns the buttons and the bar as child widgets, so the raw pointers stay valid as long
// as this object does.
struct TWindowWithBar {
    TWindowWithBar()
    {
        auto* layout = new QVBoxLayout(&window);
        other = new QPushButton(QStringLiteral("Other"), &window);
        replaced = new QPushButton(QStringLiteral("Status"), &window);
        bar = new TVornProgressBar(&window);
        layout->addWidget(other);
        layout->addWidget(replaced);
        layout->addWidget(bar);
        bar->SetControlToReplace(replaced);
        // The clock reads the member by reference through this, so a test moves time on by adding
        // milliseconds to now.
        bar->SetClock([this] { return now; });
        window.resize(400, 100);
        window.show();
    }
    QWidget window;
    QPushButton* other;
    QPushButton* replaced;
    TVornProgressBar* bar;
    qint64 now = 1000000;
};
} // namespace

TEST(ProgressBar, MainThreadRunWithoutCancelDisablesTheWindowUntilFinish)
{
    TWindowWithBar w;
    EXPECT_FALSE(w.bar->isVisible());
    EXPECT_EQ(w.bar->height(), 19);
    w.bar->Start(0, 10, false, true);
    EXPECT_TRUE(w.bar->isVisible());
    EXPECT_FALSE(w.bar->BtnCancel->isVisible());
    EXPECT_TRUE(w.bar->LblTimeLeft->isVisible());
    EXPECT_FALSE(w.other->isEnabled());
    EXPECT_FALSE(w.replaced->isVisible());
    w.now += 2000;
    w.bar->StepIt();
    // One step of ten took 2000 ms, so nine more need 18000 ms, which is shown as the next
    // multiple of five seconds.
    EXPECT_EQ(w.bar->LblTimeLeft->text(), QStringLiteral("20 seconds"));
    w.bar->Finish();
    EXPECT_FALSE(w.bar->isVisible());
    EXPECT_TRUE(w.other->isEnabled());
    EXPECT_TRUE(w.replaced->isVisible());
}

TEST(ProgressBar, SteppingPastMaxStartsAgainWithoutTimeLeft)
{
    TWindowWithBar w;
    w.bar->Start(0, 3, true, true);
    for (int i = 0; i < 3; ++i)
        w.bar->StepIt();
    EXPECT_EQ(w.bar->PbWait->value(), 3);
    EXPECT_TRUE(w.bar->IsTimeLeftShown());
    // The fourth step on a range of 0 to 3 wraps to the minimum and then counts, hence the value
    // 1. An estimate would mean nothing after a wrap, so the time left disappears for the rest of
    // the run.
    w.bar->StepIt();
    EXPECT_EQ(w.bar->PbWait->value(), 1);
    EXPECT_FALSE(w.bar->IsTimeLeftShown());
    EXPECT_FALSE(w.bar->LblTimeLeft->isVisible());
    w.bar->Finish();
}

TEST(ProgressBar, TimeLeftIsNotRecomputedAtZeroOrMax)
{
    TWindowWithBar w;
    w.bar->Start(0, 2, false, true);
    w.now += 60000;
    // Position 0 gives no rate to work from and position 2 is the maximum, so neither step yields
    // an estimate, even with a minute gone by.
    w.bar->StepBy(0);
    EXPECT_EQ(w.bar->GetShownTimeLeft(), 0);
    w.bar->StepBy(2);
    EXPECT_EQ(w.bar->GetShownTimeLeft(), 0);
    w.bar->Finish();
}

TEST(ProgressBar, CancelQuestionAndMessage)
{
    TWindowWithBar w;
    TAnsweringBoxes boxes(IDNO);
    w.bar->Start(0, 100, true, true);
    EXPECT_TRUE(w.bar->BtnCancel->isVisible());
    EXPECT_TRUE(w.bar->BtnCancel->isEnabled());
    EXPECT_TRUE(IsEffectivelyEnabled(w.bar->BtnCancel));

    // No: the run goes on and the time in the question does not count.
    boxes.onAsk = [&] { w.now += 3600000; };
    // The handler adds an hour while the question is open. Half the range is then done in 1000
    // counted ms, which leaves 1000 ms and shows 5000. Had the hour counted, the result would be
    // above 3600000.
    w.bar->CancelClick();
    EXPECT_FALSE(w.bar->GetCancelled());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Are you sure you wish to cancel the operation"));
    EXPECT_EQ(boxes.captions[0], ApplicationTitle());
    EXPECT_EQ(boxes.flags[0] & MB_TYPEMASK, unsigned(MB_YESNO));
    EXPECT_EQ(boxes.flags[0] & MB_DEFMASK, unsigned(MB_DEFBUTTON2));
    boxes.onAsk = nullptr;
    w.now += 1000;
    w.bar->StepBy(50);
    EXPECT_EQ(w.bar->GetShownTimeLeft(), 5000);

    boxes.answer = IDYES;
    w.bar->CancelClick();
    EXPECT_TRUE(w.bar->GetCancelled());
    // A click after a confirmed cancel no longer asks but only informs, which is why the third
    // recorded box has an OK button alone.
    w.bar->CancelClick();
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts[2],
              QStringLiteral("The process will be cancelled at the next available opportunity."));
    EXPECT_EQ(boxes.flags[2] & MB_TYPEMASK, unsigned(MB_OK));
    w.bar->Finish();
    // The cancelled state outlives Finish, so a caller can still read it after the run. The next
    // Start clears it.
    EXPECT_TRUE(w.bar->GetCancelled());
    w.bar->Start(0, 100, true, true);
    EXPECT_FALSE(w.bar->GetCancelled());
    w.bar->Finish();
}

TEST(ProgressBar, ClickingTheLinkAsks)
{
    TWindowWithBar w;
    TAnsweringBoxes boxes(IDYES);
    w.bar->Start(0, 10, true, false);
    QTest::mouseClick(w.bar->BtnCancel, Qt::LeftButton);
    EXPECT_TRUE(w.bar->GetCancelled());
    w.bar->Finish();
}

namespace
{
class TStepper : public TVornThread
{
public:
    explicit TStepper(TVornProgressBar* bar) : FBar(bar) {}
    std::atomic<int> steps{0};
    std::atomic<int> posted{0};
    std::atomic<int> ran{0};
    // The worker waits at step 10 until the test has clicked Cancel, so the click never comes too late.
    std::atomic<bool> atGate{false};
    std::atomic<bool> clicked{false};

protected:
    void run() override
    {
        Report([this] { FBar->Start(0, 50, true, true, this); });
        for (int i = 0; i < 50; ++i) {
            if (i == 10) {
                atGate = true;
                while (!clicked)
                    QThread::usleep(100);
            }
            ++steps;
            Report([this] { FBar->StepIt(); });
            bool cancelled = false;
            // The flag is a local captured by reference and read on the next line, which relies on
            // Synchronize returning only after the call has run.
            Report([&] { cancelled = FBar->GetCancelled(); });
            if (cancelled)
                break;
        }
        // Reached after a cancel as well as after a full run, so the window is enabled again in
        // both cases.
        Report([this] { FBar->Finish(); });
    }

private:
    void Report(const std::function<void()>& call)
    {
        // Counted before the hand-over, while ran is counted inside it. A posted value above ran
        // therefore means that a report is waiting for the main thread.
        ++posted;
        Synchronize([&] {
            ++ran;
            call();
        });
    }
    TVornProgressBar* FBar;
};
} // namespace

TEST(ProgressBar, WorkerStopsAfterAConfirmedCancelAndWaitsWhileAsked)
{
    TWindowWithBar w;
    TStepper worker(w.bar);
    TAnsweringBoxes boxes(IDYES);
    bool handOverRanWhileAsked = false;
    bool workerWaited = false;
    int stepsWhenAsked = -1;
    boxes.onAsk = [&] {
        // At the gate the worker has made one Start report and two for each of ten steps, so
        // posted and ran both stand at 21. The loop below waits, within a bound, for report 22.
        const int before = worker.ran;
        // Let the worker post its next report, then let the event loop run: it must stay held.
        for (int i = 0; i < 2000 && worker.posted == worker.ran; ++i)
            QThread::usleep(100);
        workerWaited = worker.posted > worker.ran;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        handOverRanWhileAsked = worker.ran != before;
        stepsWhenAsked = worker.steps;
    };
    worker.start();
    while (!worker.isFinished()) {
        // Reports run in the main thread, so calling wait() here without processing events would
        // leave both threads waiting for each other.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!worker.clicked && worker.atGate) {
            // Set before the click because CancelClick does not return until the question is
            // answered, and the worker has to leave its gate during that time.
            worker.clicked = true;
            w.bar->CancelClick();
        }
    }
    worker.wait();
    EXPECT_TRUE(worker.clicked);
    EXPECT_TRUE(workerWaited);
    EXPECT_FALSE(handOverRanWhileAsked);
    EXPECT_TRUE(w.bar->GetCancelled());
    // Once the answer is given, the worker stops at its next poll.
    EXPECT_GE(worker.steps, 10);
    // The step under way when the question opened may already be counted, and one more is allowed
    // before the worker polls the flag.
    EXPECT_LE(worker.steps, stepsWhenAsked + 1);
    EXPECT_LE(worker.steps, 12);
    EXPECT_FALSE(w.bar->isVisible());
    EXPECT_TRUE(w.other->isEnabled());
}

TEST(ProgressBar, WorkerMessagesGoThroughTheMainThread)
{
    TAnsweringBoxes boxes;
    class TTeller : public TVornThread
    {
    protected:
        void run() override { ShowMessageInMainThread(QStringLiteral("from the worker")); }
    } teller;
    teller.start();
    while (!teller.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    teller.wait();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("from the worker")});
}

TEST(ProgressBar, RandomBarStepsOnItsTimerAndEndsFull)
{
    QWidget window;
    auto* bar = new TVornRandomProgressBar(&window);
    window.show();
    bar->Start(0, 1000, false, false);
    EXPECT_TRUE(bar->GetTimer()->isActive());
    EXPECT_EQ(bar->GetTimer()->interval(), 250);
    bar->Pause();
    EXPECT_FALSE(bar->GetTimer()->isActive());
    bar->Resume();
    EXPECT_TRUE(bar->GetTimer()->isActive());
    // No timer step has been awaited, so the full value of 1000 comes from Finish itself.
    bar->Finish();
    EXPECT_FALSE(bar->GetTimer()->isActive());
    EXPECT_EQ(bar->PbWait->value(), 1000);
}

TEST(VornThread, AWorkerThatFreesItselfIsGoneOnceFinished)
{
    class TQuick : public TVornThread
    {
    protected:
        void run() override {}
    };
    // A QPointer turns null when its object is deleted, so the loop and the final check can test
    // it where a raw pointer would dangle.
    QPointer<TQuick> worker = new TQuick;
    worker->SetFreeOnTerminate(true);
    worker->start();
    worker->wait(); // deleted only by the main thread's event processing below
    for (int i = 0; i < 100 && worker; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Deferred deletes are requested by type because processEvents, called outside a running
        // event loop, does not deliver them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(worker.isNull());
}
