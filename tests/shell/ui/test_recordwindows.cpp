/*
 * Drives record windows inside a real frame and MDI area, and checks what they warn about, when
 * they redraw, how they close and how they print. The fixture owns the frame and the objects that
 * record messages. A test fills a record, opens a window on it through the fixture, then compares
 * counters and recorded texts with exact values. The stub windows count calls instead of drawing,
 * and fake print dialogs, drawer and preview log theirs as strings. Much of the work is queued by
 * Qt, so a test has to deliver the pending events before it reads a result that depends on them.
 */
#include "Demographic.h"
#include "answering.h"
#include "fakereportservices.h"
#include "fixturerecords.h"
#include "personaldetailsfile.h"
#include "sxurl.h"
#include "uCalculateSerix2bScore.h"
#include "uCurrentPatientKeepsInterpretationMDI.h"
#include "uCurrentPatientMDI.h"
#include "uVornMDIFrame.h"
#include "vorntypedlists.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A frame with the main window's shared print dialog, which can be made unavailable.
class TStubFrame : public TVornMDIFrame
{
public:
    // One dialog serves the windows of a test, so an orientation set through one window is still
    // there for the next.
    TPrintDialog dialog;
    bool printerAvailable = true;
    TPrintDialog* GetPrintDialog() override { return printerAvailable ? &dialog : nullptr; }
};

// Replaces drawing with a counter, so a test can tell a refresh from a call that was ignored. The
// base UpdateDisplay is not called, so the window stays empty. Warnings, listening and closing
// still run the real code.
class TStubRecordWindow : public TfCurrentSerialSpirometryRecordMDI
{
public:
    using TfCurrentSerialSpirometryRecordMDI::TfCurrentSerialSpirometryRecordMDI;
    int displays = 0;
    int questions = 0;
    QStringList commands;
    void UpdateDisplay() override { ++displays; }
    void BeforeCommand(QAction* action) override { commands.append(action->text()); }

protected:
    bool CloseQuery() override
    {
        // Refusing keeps the window alive after an ordinary close. If the window disappears
        // nevertheless, it was closed by a route that does not depend on this answer.
        ++questions;
        return false;
    }
};

// Adds nothing but the inherited constructors, so unlike the other record stub it runs the real
// UpdateDisplay.
class TStubKeepsWindow : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI
{
public:
    using TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::
        TfCurrentSerialSpirometryRecordKeepsInterpretationMDI;
};

// A window that prints a report of the fake drawer, and may build it again into another document.
class TStubPrintingWindow : public TVornMDIChild
{
public:
    explicit TStubPrintingWindow(TVornMDIFrame* frame) : TVornMDIChild(frame) { SetCanPrint(true); }
    // The 5 is the page count. It comes back in the tests as MaxPage 5 and as "Print 1-5" when no
    // range is chosen.
    TFakePrinterDrawer drawer{5};
    // None of the three is ever written, so their values cannot tell one document from another.
    // What counts is which member is passed to FakeReportObject, and the tests compare the
    // resulting pointers.
    int documentTag = 0, rebuiltTag = 0, styleTag = 0;
    bool rebuild = false;
    void Print() override
    {
        TVornMDIChild::Print();
        // Nothing is checked between the two calls, so PrintReport itself has to cope with a frame
        // that returns no print dialog. The final false and true reappear in the drawer's log as
        // "reverse 0 separate 1".
        PrintReport(&drawer, FakeReportObject<TVornReportDocument>(documentTag),
                    FakeReportObject<TVornReportStyle>(styleTag), false, true);
    }
    void PrintPreview() override
    {
        TVornMDIChild::PrintPreview();
        // The final true and false reappear in the fake preview's log as "reverse 1 compatibility
        // 0", the opposite pair to the one used for printing.
        PreviewReport(&drawer, FakeReportObject<TVornReportDocument>(documentTag),
                      FakeReportObject<TVornReportStyle>(styleTag), true, false);
    }
    // Changes at most the document. The drawer and style references are left as the caller passed
    // them, and with rebuild false the document is too.
    void BuildPrinterReport(TPageSetup&, TVornReportDocument*& document, IVornReportPrinterDrawer*&,
                            TVornReportStyle*&) override
    {
        if (rebuild)
            document = FakeReportObject<TVornReportDocument>(rebuiltTag);
    }
};

// Runs what is waiting in the event queue, including deletions requested with deleteLater. A plain
// processEvents call leaves such deletions pending here, so they are sent explicitly in between.
// The last pass handles whatever the deletions have queued in turn.
void DeliverQueued()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void AddReading(TSpirometryRecord& record, TDateTime time, Single value)
{
    record.GetTimeline()->AddReading(time, 1, {rtPEF}, {value}, {T3SYes});
}

// The day worker with one reading at seven in the evening of the third day.
auto DayWorkerWithReading(Single value)
{
    // The value is captured by copy because the lambda outlives this call: the range test stores
    // it in a table and runs it later.
    return [value](TSpirometryRecord& record) {
        MakeDayWorkerRecord(record);
        // A TDateTime counts days, with the time as a fraction, so a date and a time can simply be
        // added. Here 19:00 adds 19/24 of a day to 3 January.
        AddReading(record, EncodeDate(2007, 1, 3) + EncodeTime(19, 0, 0, 0), value);
    };
}

// Two readings the given number of days apart, counting both days, and no events.
auto SpanningDays(int days)
{
    return [days](TSpirometryRecord& record) {
        record.GetDemographic()->SetMeterType(mtMiniWrightLinear);
        AddReading(record, EncodeDate(2000, 1, 1) + EncodeTime(12, 0, 0, 0), 400);
        // Both end days count, hence the minus one. For 2000 days the second reading falls 1999
        // days after 1 January 2000, on 22 June 2005. Both are at noon, so the distance is a whole
        // number of days, and 400 to 410 stays far from the range limit.
        AddReading(record, EncodeDate(2000, 1, 1) + days - 1 + EncodeTime(12, 0, 0, 0), 410);
    };
}

// The day worker who ends work on a Saturday without having started it.
void MakeOutOfOrderRecord(TSpirometryRecord& record)
{
    MakeDayWorkerRecord(record);
    record.GetTimeline()->AddEvent(etEndWork, EncodeDate(2007, 1, 6) + EncodeTime(10, 0, 0, 0));
}

// Compared as a whole string, spaces included, so a change of wording in the windows has to be
// repeated here.
const QString EventOrderWarning = QStringLiteral("The events (W, S, E, B) for this patient are not in the "
                                                 "correct order. Please return to the Data Sheet and "
                                                 "make corrections.");

class RecordWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.resize(900, 700);
        frame.show();
        frame.activateWindow();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // frame that never appeared on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    // Fills the record before any window listens to it. The changes made while filling therefore
    // cause no refresh or warning, and a test starts from exactly one display.
    template <class W = TStubRecordWindow, class F> W* Open(TSpirometryRecordContainer& record, F&& make)
    {
        make(*record.GetRecord());
        return Open<W>(record);
    }
    // Returns a window that is visible, active and attached to the record. The sub window takes
    // the window with it when deleted, so tests delete the sub window. The record is only
    // borrowed, and destroying it closes the window.
    template <class W = TStubRecordWindow> W* Open(TSpirometryRecordContainer& record)
    {
        auto* window = new W(&frame);
        window->show();
        // Must come before the record is attached, because a window in the background holds its
        // warnings back until it is activated, and tests read them straight after opening.
        frame.GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
        window->SetRecordContainer(&record);
        DeliverQueued();
        return window;
    }
    void Activate(TVornMDIChild* window)
    {
        frame.GetMdiArea()->setActiveSubWindow(window->GetSubWindow());
        DeliverQueued();
    }

    // Members are destroyed in reverse order, so the frame goes first and the two message
    // recorders outlive it. Declared after the frame, they would be gone while it is still
    // shutting down.
    TAnsweringMessageAndUrl shown;
    TAnsweringBoxes boxes;
    TStubFrame frame;
};

TEST_F(RecordWindows, TheRecordAlreadyShownAgainDoesNothingAndAChangeRefreshes)
{
    TSpirometryRecordContainer record;
    TStubRecordWindow* window = Open(record, MakeOutOfOrderRecord);
    ASSERT_EQ(shown.texts, QStringList({EventOrderWarning}));
    EXPECT_EQ(shown.captions, QStringList({ApplicationTitle()}));
    EXPECT_EQ(shown.links, QStringList({HelpPageLink(4518)}));
    EXPECT_EQ(shown.cancels, QList<bool>({false}));
    EXPECT_EQ(window->displays, 1);
    EXPECT_EQ(record.GetRecordReadOnly()->GetListenerCount(), 1);

    // Attaching the same container again must neither redraw nor warn, so both counters stay at 1.
    // The listener count above shows that the window registered once.
    window->SetRecordContainer(&record);
    DeliverQueued();
    EXPECT_EQ(window->displays, 1);
    EXPECT_EQ(shown.texts.size(), 1);

    record.GetRecord()->AddComment(QStringLiteral("Dr A"), QStringLiteral("holiday"), false,
                                   EncodeDate(2007, 1, 8), EncodeDate(2007, 1, 9));
    // Read without delivering events first: the record notifies its listeners during AddComment,
    // and the refresh with its repeated warning is done by the time the call returns.
    EXPECT_EQ(window->displays, 2);
    EXPECT_EQ(shown.texts.size(), 2);

    // Another record: the window leaves the first one's listeners.
    TSpirometryRecordContainer other;
    MakeDayWorkerRecord(*other.GetRecord());
    window->SetRecordContainer(&other);
    EXPECT_EQ(record.GetRecordReadOnly()->GetListenerCount(), 0);
    EXPECT_EQ(other.GetRecordReadOnly()->GetListenerCount(), 1);
    EXPECT_EQ(window->displays, 3);
    // The second record has its events in order, so the display count rises to 3 while the number
    // of warnings stays at 2.
    EXPECT_EQ(shown.texts.size(), 2);
    // The container outlives the window here, so the window has to take itself off the listeners
    // when destroyed, or the record would later notify a dead object.
    delete window->GetSubWindow();
    EXPECT_EQ(other.GetRecordReadOnly()->GetListenerCount(), 0);
}

TEST_F(RecordWindows, DestroyingTheRecordClosesTheWindowWithoutAQuestion)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    // QPointer turns null when its object is deleted, so the checks below can ask whether the
    // window still exists without touching freed memory.
    QPointer<TStubRecordWindow> window = Open(*record, MakeDayWorkerRecord);
    QPointer<QMdiSubWindow> sub = window->GetSubWindow();

    // The user closing it is asked (the stub refuses).
    sub->close();
    DeliverQueued();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->questions, 1);
    EXPECT_FALSE(window->IsClosing());

    record.reset();
    // The window is already marked as closing and has let go of the container, but the object
    // itself lives until the queued deletion is delivered. Since the stub refuses when asked, its
    // disappearance after that shows the refusal did not count.
    EXPECT_TRUE(window->IsClosing());
    EXPECT_EQ(window->GetRecordContainer(), nullptr);
    DeliverQueued();
    EXPECT_FALSE(window);
    EXPECT_FALSE(sub);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(shown.texts.isEmpty());
}

TEST_F(RecordWindows, EventsOutOfOrderStillDisplayWithTheirWarningUnlessSilenced)
{
    TSpirometryRecordContainer record;
    TStubRecordWindow* window = Open(record, MakeOutOfOrderRecord);
    EXPECT_TRUE(window->CanDisplay());
    EXPECT_FALSE(window->GetEventsInOrder());
    EXPECT_FALSE(window->GetInterpretationUnchanged());
    EXPECT_EQ(window->GetWarningText(), EventOrderWarning);
    EXPECT_EQ(shown.texts, QStringList({EventOrderWarning}));

    auto* silenced = new TStubRecordWindow(&frame);
    // Has to be set before the record is attached, as that is when the warning would be shown. The
    // Open helper attaches at once, so the window is built by hand.
    silenced->FNoEventOrderWarning = true;
    silenced->show();
    Activate(silenced);
    silenced->SetRecordContainer(&record);
    DeliverQueued();
    EXPECT_TRUE(silenced->CanDisplay());
    EXPECT_EQ(silenced->GetWarningText(), QString());
    // Still the single warning of the first window; the silenced one added none although it shows
    // the same faulty record.
    EXPECT_EQ(shown.texts.size(), 1);
}

TEST_F(RecordWindows, RangeAndLengthDecideTheDisplay)
{
    const QString tooLong =
        QStringLiteral("The record has more than 2000 days (ie. more than 5 years long).");
    const QString range = QStringLiteral(
        "The record has an unfeasibly large range of values (from 400 l/min to 2400 l/min). This would cause "
        "Serix to go very slowly so is not allowed. Please return to the data sheet to make corrections. ");
    struct Case {
        const char* name;
        std::function<void(TSpirometryRecord&)> make;
        bool checks;
        bool canDisplay;
        QString warning; // a part of the warning text, empty for none of these two
    };
    // The pairs sit on either side of the limits. The lowest value is 400, so 2400.0 gives a range
    // of 2000, which displays, and 2400.1 gives 2000.1, which does not; the warning prints the
    // latter as 2400. For the length, 1999 days display and 2000 do not. With the checks off the
    // same records display without a warning.
    const Case cases[] = {
        {"2000 l/min", DayWorkerWithReading(2400.0f), true, true, {}},
        {"2000.1 l/min", DayWorkerWithReading(2400.1f), true, false, range},
        {"2000.1 l/min unchecked", DayWorkerWithReading(2400.1f), false, true, {}},
        {"1999 days", SpanningDays(1999), true, true, {}},
        {"2000 days", SpanningDays(2000), true, false, tooLong},
        {"2000 days unchecked", SpanningDays(2000), false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpirometryRecordContainer record;
        c.make(*record.GetRecord());
        auto* window = new TStubRecordWindow(&frame);
        // Both checks are switched together and before attaching, so the first evaluation of the
        // record already uses them.
        window->FCheckRange = window->FCheckLength = c.checks;
        window->show();
        Activate(window);
        window->SetRecordContainer(&record);
        EXPECT_EQ(window->CanDisplay(), c.canDisplay);
        EXPECT_EQ(window->GetCanDisplayResult(), c.canDisplay);
        const QString text = window->GetWarningText();
        // Each text must be present exactly when it is the expected one. A range case therefore
        // also proves that the length warning is absent, and an empty expectation requires both to
        // be absent.
        for (const QString& part : {tooLong, range})
            EXPECT_EQ(text.contains(part), part == c.warning) << text.toStdString();
        delete window->GetSubWindow();
    }
}

TEST_F(RecordWindows, ABackgroundWindowShowsItsWarningsOnceWhenActivated)
{
    TSpirometryRecordContainer faulty, fine;
    TStubRecordWindow* background = Open(faulty, MakeOutOfOrderRecord);
    TStubRecordWindow* front = Open(fine, MakeDayWorkerRecord);
    ASSERT_EQ(shown.texts.size(), 1);
    ASSERT_EQ(frame.GetActiveChild(), front);

    // Notifies without changing anything, which is enough to make the background window refresh.
    // Its display count goes from 1 to 2, but the warning is held and GetNeedsRefresh stays true
    // until activation.
    faulty.GetRecordReadOnly()->NotifyListeners(rcTimeline);
    DeliverQueued();
    EXPECT_EQ(background->displays, 2);
    EXPECT_EQ(shown.texts.size(), 1);
    EXPECT_TRUE(background->GetNeedsRefresh());

    Activate(background);
    EXPECT_EQ(shown.texts, QStringList({EventOrderWarning, EventOrderWarning}));
    EXPECT_FALSE(background->GetNeedsRefresh());
    // Switching away and back must not repeat the warning, since the pending mark was cleared by
    // the first activation. The display count is still 2, so activation showed the held warning
    // without drawing again.
    Activate(front);
    Activate(background);
    EXPECT_EQ(shown.texts.size(), 2);
    EXPECT_EQ(background->displays, 2);
}

TEST_F(RecordWindows, AWindowKeepingItsInterpretationAdoptsTheInterpretersSettingsAndWarnsOnce)
{
    TSpirometryRecordContainer record;
    TStubKeepsWindow* keeps = Open<TStubKeepsWindow>(record, MakeOutOfOrderRecord);
    EXPECT_EQ(shown.texts, QStringList({EventOrderWarning}));
    EXPECT_FALSE(keeps->GetInterpretationUnchanged());
    // The interpreter had to alter the settings for this record, and the window took over the
    // altered version as its own. The record's settings are left as they were, which the next
    // check proves by the difference.
    EXPECT_TRUE(
        keeps->GetInterpretation()->SameAs(*keeps->GetScore()->GetInterpreter().GetInterpretationReadOnly()));
    EXPECT_FALSE(keeps->GetInterpretation()->SameAs(
        *record.GetRecordReadOnly()->GetDemographic()->GetInterpretation()));
    EXPECT_TRUE(keeps->CanChooseInterpretation());
    EXPECT_TRUE(keeps->KeepsOwnInterpretation());

    // The adopted settings now need no further change, so this second evaluation reports them
    // unchanged and the warning count stays at 1.
    keeps->OptionsChanged();
    DeliverQueued();
    EXPECT_TRUE(keeps->GetInterpretationUnchanged());
    EXPECT_EQ(shown.texts.size(), 1);

    // A window on the record's own settings warns at every refresh.
    TStubRecordWindow* plain = Open(record);
    plain->OptionsChanged();
    // Three in total: one from the keeping window, one from opening this window and one from its
    // OptionsChanged.
    EXPECT_EQ(shown.texts.size(), 3);

    // Given its settings back, the keeping window adapts them once more and says so once.
    Activate(keeps);
    TInterpretationContainer original;
    original.GetInterpretation()->Assign(*record.GetRecordReadOnly()->GetDemographic()->GetInterpretation());
    // The settings passed in are a copy of the record's own, so they need adapting again and the
    // count rises to 4. The refresh that follows finds them adapted and adds nothing. The window
    // was activated beforehand because in the background its warning would be held back.
    keeps->SetOwnInterpretation(*original.GetReadOnly());
    EXPECT_EQ(shown.texts.size(), 4);
    keeps->OptionsChanged();
    EXPECT_EQ(shown.texts.size(), 4);
}

TEST_F(RecordWindows, WholeRecordIsTheSuggestedDateRange)
{
    TSpirometryRecordContainer record;
    TStubRecordWindow* window = Open(record, MakeDayWorkerRecord);
    TVornDateRangeListContainer ranges;
    window->AddSuggestedDateRanges(*ranges.GetEditable());
    ASSERT_EQ(ranges.GetReadOnly()->GetCount(), 1);
    const TVornDateRangeReadOnly* range = ranges.GetReadOnly()->GetDateRange(0);
    EXPECT_EQ(range->GetText(), "Whole Record (1st to the 28th of January)");
    // Compared for equality with EncodeDate, which gives midnight, so a range that kept the time
    // of day of a reading would fail.
    EXPECT_EQ(range->GetStartDate(), EncodeDate(2007, 1, 1));
    EXPECT_EQ(range->GetEndDate(), EncodeDate(2007, 1, 28));
}

TEST_F(RecordWindows, ChildWindowsStartWithTheirDefaultsAndAnswerNoActions)
{
    auto* child = new TVornMDIChild(&frame);
    EXPECT_FALSE(child->GetCanPrint());
    EXPECT_FALSE(child->IsClosing());
    EXPECT_EQ(child->GetPageOrientation(), TPrinterOrientation::poPortrait);
    EXPECT_FALSE(child->GetOrientationApplied());
    EXPECT_EQ(child->dPageSetup.Paper.id(), QPageSize::A4);
    EXPECT_EQ(child->dPageSetup.Units, TMarginUnits::muMillimetres);
    for (int margin : {child->dPageSetup.MarginLeft, child->dPageSetup.MarginTop,
                       child->dPageSetup.MarginRight, child->dPageSetup.MarginBottom})
        EXPECT_EQ(margin, 2500);
    QAction cut(QStringLiteral("Cu&t"));
    // False means the window did not handle the action.
    EXPECT_FALSE(child->UpdateAction(&cut));
    EXPECT_FALSE(child->ExecuteAction(&cut));
    EXPECT_EQ(child->GetHelpAction()->text(), "Help");
    // Shown and hidden with its sub window.
    child->show();
    EXPECT_TRUE(child->GetSubWindow()->isVisible());
    // Hiding the child has to hide the sub window around it as well, otherwise an empty frame
    // would remain. The second show must bring both back, which is why each is checked.
    child->hide();
    EXPECT_FALSE(child->GetSubWindow()->isVisible());
    child->show();
    EXPECT_TRUE(child->GetSubWindow()->isVisible());
    EXPECT_TRUE(child->isVisible());
    delete child->GetSubWindow();
}

TEST_F(RecordWindows, ANewWindowBesideAnotherIsKeptInsideTheArea)
{
    // As the data sheet and then the record report: the second would be placed right of the first,
    // half outside the area.
    const QRect inside = frame.GetMdiArea()->viewport()->rect();
    auto* first = new TVornMDIChild(&frame);
    // Multiplied before dividing, because 6 / 10 alone is 0 in integer arithmetic. Two windows of
    // six tenths side by side need twelve tenths of the width: in an area 900 wide that is 1080,
    // so the second would stick out by 180.
    first->GetSubWindow()->resize(inside.width() * 6 / 10, inside.height() * 9 / 10);
    first->show();
    DeliverQueued();
    auto* second = new TVornMDIChild(&frame);
    second->GetSubWindow()->resize(inside.width() * 6 / 10, inside.height() / 2);
    second->show();
    DeliverQueued();
    EXPECT_TRUE(inside.contains(second->GetSubWindow()->geometry()));
    // One larger than the area is made to fit it.
    auto* large = new TVornMDIChild(&frame);
    large->GetSubWindow()->resize(inside.width() + 300, inside.height() + 200);
    large->show();
    DeliverQueued();
    EXPECT_TRUE(inside.contains(large->GetSubWindow()->geometry()));
    // Moved by the user afterwards, a window stays where it was put.
    second->GetSubWindow()->move(inside.width() - 50, 10);
    // Gives any placement still queued the chance to run. The window was left with 50 pixels
    // inside the area, so a correction applied after more than the first showing would move it
    // back.
    DeliverQueued();
    EXPECT_EQ(second->GetSubWindow()->x(), inside.width() - 50);
    for (TVornMDIChild* child : {first, second, large})
        delete child->GetSubWindow();
}

TEST_F(RecordWindows, BeforeCommandReachesEveryOpenChildOnce)
{
    TSpirometryRecordContainer record;
    MakeDayWorkerRecord(*record.GetRecord());
    TStubRecordWindow* first = Open(record);
    TStubRecordWindow* second = Open(record);
    // A QPointer, because this window is closed before the command and deleted later.
    // CloseWithoutQuery is needed since the stub refuses an ordinary close.
    QPointer<TStubRecordWindow> closed = Open(record);
    auto* plain = new TVornMDIChild(&frame);
    plain->show();
    closed->CloseWithoutQuery();
    QAction del(QStringLiteral("&Delete"));
    frame.BeforeCommand(&del);
    EXPECT_EQ(first->commands, QStringList({"&Delete"}));
    EXPECT_EQ(second->commands, QStringList({"&Delete"}));
    // The closed window still exists at this point, as its deletion is queued. The frame must
    // therefore skip it because it is closing and not because it is gone.
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->commands.isEmpty());
    DeliverQueued();
    EXPECT_FALSE(closed);
}

TEST_F(RecordWindows, NextAndPreviousFollowTheOrderFirstSeen)
{
    // With no child open, both calls must simply do nothing.
    frame.NextWindow();
    frame.PreviousWindow();
    // Activates each window as it opens, so the stacking is known: the last one opened is on top.
    auto open = [this](const char* name) {
        auto* child = new TVornMDIChild(&frame);
        child->setObjectName(QString::fromLatin1(name));
        child->show();
        Activate(child);
        return child;
    };
    auto active = [this] { return frame.GetActiveChild()->objectName(); };
    TVornMDIChild* a = open("A");
    TVornMDIChild* b = open("B");
    open("C");
    // Seen all at once, the topmost first: C, B, A.
    frame.NextWindow();
    // The order is fixed at the first call as C, B, A, with C active. Next goes to B, then A, then
    // wraps round to C, and previous from C wraps back to A. Activating a window restacks it, so
    // reading the stacking order anew at each step would give other results.
    EXPECT_EQ(active(), "B");
    frame.NextWindow();
    EXPECT_EQ(active(), "A");
    frame.NextWindow();
    EXPECT_EQ(active(), "C");
    frame.PreviousWindow();
    EXPECT_EQ(active(), "A");

    // B closes and D opens: C, A, D, whatever the stacking or the order of making.
    b->GetSubWindow()->close();
    DeliverQueued();
    open("D");
    // D is active and last in C, A, D, so next wraps to C, then goes to A and D, and previous
    // returns to A.
    frame.NextWindow();
    EXPECT_EQ(active(), "C");
    frame.NextWindow();
    EXPECT_EQ(active(), "A");
    frame.NextWindow();
    EXPECT_EQ(active(), "D");
    frame.PreviousWindow();
    EXPECT_EQ(active(), "A");
    Activate(a);
    frame.PreviousWindow();
    EXPECT_EQ(active(), "C");
    QStringList order;
    for (QMdiSubWindow* window : frame.GetChildWindowOrder())
        order.append(window->widget()->objectName());
    EXPECT_EQ(order, QStringList({"C", "A", "D"}));
}

TEST_F(RecordWindows, PrintingPrintsTheRangeChosenOrEveryPage)
{
    TAnsweringPrintDialogs dialogs;
    struct Case {
        const char* name;
        bool range;
        bool ok;
        QStringList calls;
    };
    // The report is prepared once to learn its page count for the dialog and again after the
    // dialog is accepted. A cancelled dialog therefore leaves a single Prepare and no Print.
    const Case cases[] = {
        {"range 2-3",
         true,
         true,
         {"Prepare portrait 2500", "Prepare portrait 2500",
          "Print 2-3 copies 2 collate 1 reverse 0 separate 1"}},
        {"all",
         false,
         true,
         {"Prepare portrait 2500", "Prepare portrait 2500",
          "Print 1-5 copies 2 collate 1 reverse 0 separate 1"}},
        {"cancelled", true, false, {"Prepare portrait 2500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.asked.clear();
        dialogs.printOK = c.ok;
        // The pages 2 to 3 are filled in even when no range is chosen, so the "all" case proves
        // that they are then ignored and pages 1 to 5 printed.
        dialogs.onPrint = [&c](TPrintChoices& choices, TPageSetup&) {
            choices.PageRange = c.range;
            choices.FromPage = 2;
            choices.ToPage = 3;
            choices.Copies = 2;
            choices.Collate = true;
        };
        auto* window = new TStubPrintingWindow(&frame);
        window->Print();
        EXPECT_EQ(window->drawer.Calls, c.calls);
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked[0].MinPage, 1);
        EXPECT_EQ(dialogs.asked[0].MaxPage, 5);
        // The fake records the choices as they were offered, before onPrint changes them, so the
        // full 1 to 5 is expected here and not 2 to 3.
        EXPECT_EQ(dialogs.asked[0].FromPage, 1);
        EXPECT_EQ(dialogs.asked[0].ToPage, 5);
        delete window->GetSubWindow();
    }

    // The report built again for the printer is the one printed; without a print dialog nothing happens.
    dialogs.printOK = true;
    auto* window = new TStubPrintingWindow(&frame);
    window->rebuild = true;
    window->Print();
    EXPECT_EQ(window->drawer.LastDocument, FakeReportObject<TVornReportDocument>(window->rebuiltTag));
    delete window->GetSubWindow();
    frame.printerAvailable = false;
    // Earlier prints left entries here. Cleared, the list shows that none of the three calls below
    // opens a dialog.
    dialogs.shown.clear();
    window = new TStubPrintingWindow(&frame);
    window->Print();
    window->PrintPreview();
    window->PrintSetup();
    EXPECT_TRUE(window->drawer.Calls.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(window->GetOrientationApplied());
}

TEST_F(RecordWindows, ALandscapeWindowTurnsThePrinterOnceAndTheUsersChangeStays)
{
    TAnsweringPrintDialogs dialogs;
    auto preview = std::make_shared<TFakeCRPreview>();
    TScopedService<IfCRPreview> previewSlot(preview);
    // Printing, previewing and page setup can each be the first use of the printer, and whichever
    // comes first has to apply the window's orientation.
    const std::function<void(TStubPrintingWindow*)> firsts[] = {
        [](TStubPrintingWindow* w) { w->Print(); },
        [](TStubPrintingWindow* w) { w->PrintPreview(); },
        [](TStubPrintingWindow* w) { w->PrintSetup(); },
    };
    for (const auto& first : firsts) {
        frame.dialog.SetOrientation(TPrinterOrientation::poPortrait);
        auto* window = new TStubPrintingWindow(&frame);
        window->SetPageOrientation(TPrinterOrientation::poLandscape);
        first(window);
        EXPECT_EQ(frame.dialog.GetOrientation(), TPrinterOrientation::poLandscape);
        EXPECT_TRUE(window->GetOrientationApplied());

        // Installed after the first action, so it acts for the user only in the second step. It
        // checks that the setup arrives as landscape, then turns it to portrait with a left margin
        // of 1000.
        dialogs.onPageSetup = [](TPageSetup& setup) {
            EXPECT_EQ(setup.Orientation, TPrinterOrientation::poLandscape);
            setup.Orientation = TPrinterOrientation::poPortrait;
            setup.MarginLeft = 1000;
        };
        window->PrintSetup();
        // Left in place, it would run during the round that begins with PrintSetup and turn the
        // printer to portrait before landscape is checked.
        dialogs.onPageSetup = nullptr;
        EXPECT_EQ(frame.dialog.GetOrientation(), TPrinterOrientation::poPortrait);
        window->drawer.Calls.clear();
        window->Print();
        window->PrintPreview();
        // The first entry comes from Print and the last from PrintPreview, so both prepare the
        // report with the user's orientation and margin. Neither applies the window's landscape a
        // second time.
        EXPECT_EQ(window->drawer.Calls.first(), "Prepare portrait 1000");
        EXPECT_EQ(window->drawer.Calls.last(), "Prepare portrait 1000");
        EXPECT_EQ(frame.dialog.GetOrientation(), TPrinterOrientation::poPortrait);
        delete window->GetSubWindow();
    }
    // A cancelled page setup changes nothing.
    auto* window = new TStubPrintingWindow(&frame);
    dialogs.pageSetupOK = false;
    // The setup is altered even though the dialog is then cancelled, so the window has to discard
    // the changed values.
    dialogs.onPageSetup = [](TPageSetup& setup) { setup.Orientation = TPrinterOrientation::poLandscape; };
    window->PrintSetup();
    EXPECT_EQ(frame.dialog.GetOrientation(), TPrinterOrientation::poPortrait);
    delete window->GetSubWindow();
}

TEST_F(RecordWindows, PreviewShowsThePreparedReportWithTheWindowsRebuild)
{
    auto preview = std::make_shared<TFakeCRPreview>();
    auto* window = new TStubPrintingWindow(&frame);
    window->setObjectName(QStringLiteral("plot"));
    window->PrintPreview(); // no report engine: nothing to show
    EXPECT_EQ(window->drawer.Calls, QStringList({"Prepare portrait 2500"}));

    TScopedService<IfCRPreview> previewSlot(preview);
    window->rebuild = true;
    // Runs inside PrintPreview while the window is alive. It calls the rebuild function as a
    // preview would, and the address check shows that it receives the window's own page setup and
    // not a copy.
    preview->OnShow = [window](const TBuildPrinterReport& rebuild, TPageSetup& setup) {
        TVornReportDocument* document = nullptr;
        IVornReportPrinterDrawer* drawer = &window->drawer;
        TVornReportStyle* style = nullptr;
        rebuild(setup, document, drawer, style);
        EXPECT_EQ(document, FakeReportObject<TVornReportDocument>(window->rebuiltTag));
        EXPECT_EQ(&setup, &window->dPageSetup);
    };
    window->PrintPreview();
    EXPECT_EQ(preview->Calls,
              QStringList({"ShowPreview pages 5 reverse 1 compatibility 0 portrait owner plot"}));
}

TEST_F(RecordWindows, HelpOpensOnlyAGivenPage)
{
    QStringList opened;
    // The opener is shared beyond this test and the lambda refers to a local list, so the previous
    // one has to be put back before the test ends.
    TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    auto* child = new TVornMDIChild(&frame);
    child->HelpClick();
    frame.HelpClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(child->GetHelpAction()->isEnabled());
    child->SetHelpUrl(QStringLiteral("https://example.org/help/4495"));
    child->GetHelpAction()->trigger();
    frame.SetHelpUrl(QStringLiteral("https://example.org/help/4482"));
    frame.HelpClick();
    EXPECT_EQ(opened, QStringList({"https://example.org/help/4495", "https://example.org/help/4482"}));
    SetUrlOpener(previous);
    delete child->GetSubWindow();
}

TEST_F(RecordWindows, ScrollEventsComeOnlyWhenThePositionChanged)
{
    auto* child = new TVornMDIChild(&frame);
    auto* area = new QScrollArea(child);
    auto* content = new QWidget;
    content->resize(2000, 2000);
    area->setWidget(content);
    child->setCentralWidget(area);
    child->show();
    // Smaller than the content of 2000 by 2000, so both scroll bars get a range. Without one,
    // setValue would be clamped to 0 and no movement would occur.
    child->GetSubWindow()->resize(300, 300);
    DeliverQueued();
    QList<QObject*> horizontal, vertical;
    child->WatchScrolling(area);
    // Scrolls while no handler is set, which must be harmless, and makes 40 the position from
    // which the next change is judged.
    area->verticalScrollBar()->setValue(40);
    child->OnHScroll = [&](QObject* sender) { horizontal.append(sender); };
    child->OnVScroll = [&](QObject* sender) { vertical.append(sender); };
    area->verticalScrollBar()->setValue(50);
    area->verticalScrollBar()->setValue(50);
    area->horizontalScrollBar()->setValue(30);
    // One entry for two calls with 50, as the second moves nothing. The sender passed on is the
    // child window, not the scroll bar.
    EXPECT_EQ(vertical, QList<QObject*>({child}));
    EXPECT_EQ(horizontal, QList<QObject*>({child}));
    delete child->GetSubWindow();
}

TEST_F(RecordWindows, TheBusyBracketIsNotNested)
{
    frame.BeginBusy();
    // Qt stacks override cursors, and each needs its own restore. The second call must therefore
    // not push another one, or the single EndBusy would leave the busy cursor showing.
    frame.BeginBusy();
    EXPECT_FALSE(frame.isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    frame.EndBusy();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(frame.isEnabled());
    EXPECT_FALSE(frame.IsBusy());
}
} // namespace
