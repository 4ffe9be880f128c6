// The record report windows over small records: what each shows, days picked on the daily graph and
// the date ranges they suggest, Copy of a page, printing to a PDF file, and the combined window's
// records of one patient.

#include "../reports/recordreporttesting.h"
#include "FileController.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "SerixConstants.h"
#include "ViewsRegistration.h"
#include "VornPanel.h"
#include "answering.h"
#include "copytesting.h"
#include "datasheettesting.h"
#include "modalwindows.h"
#include "sxmetafile.h"
#include "uCombineAndSplit.h"
#include "uCreateSerixScreenReport.h"
#include "uDaySelection.h"
#include "uDrawMaxMinMeanGraph.h"
#include "uPseudoDays.h"
#include "uSerixReport.h"
#include "uVornMDIFrame.h"
#include "ufSerixReportCombined.h"
#include "ufenterserixComment.h"
#include "viewstesting.h"
#include "vorntypedlists.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Builds small records in code, opens the report windows over them and reads back what the
// widgets, the clipboard and a printed PDF hold. The window keeps a pointer to a record it does
// not own, so each record is created first and outlives its window. Windows do part of their work
// through posted events, so queued events are delivered after showing a window and after a click
// whose effect is deferred. The fixtures answer message boxes and record their texts, so a test
// can check what was said. The combined tests put several records into a file controller and open
// the window on one of them.
int Weekdays(int d)
{
    // Counted from Monday 1 January 2007, days 0 to 4 give shift 0, while 5 and 6 give -1, a day
    // without work. Day 14 gives 14 % 7 = 0, a Monday again, so a record that starts two weeks
    // later keeps the same pattern.
    return d % 7 < 5 ? 0 : -1;
}

// The caller owns the container and must keep it alive while a window shows it. The callback fills
// the record before any window exists; a callback that adds nothing leaves an empty record.
std::unique_ptr<TSpirometryRecordContainer> Record(const std::function<void(TSpirometryRecord&)>& make)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    make(*record->GetRecord());
    return record;
}

std::unique_ptr<TfSerixReport> Open(TSpirometryRecordContainer* record)
{
    auto window = std::make_unique<TfSerixReport>(nullptr, record);
    window->show();
    // The checks that follow read the finished window, so what it posted to itself while being
    // built and shown has to run first.
    DeliverQueued();
    return window;
}

QStringList VisibleTabs(const TfSerixReport& window)
{
    QStringList tabs;
    // Hidden tabs still count in the tab widget, so they are skipped here and the result lists
    // just the captions a user can see.
    for (int i = 0; i < window.pgAll->count(); ++i)
        if (window.pgAll->isTabVisible(i))
            tabs << window.pgAll->tabText(i);
    return tabs;
}

// Asks the window for its suggestions in the way a dialog would, with a fresh list each time, so
// ranges from an earlier selection cannot remain in the result.
QStringList RangeTexts(const TfSerixReport& window)
{
    TVornDateRangeListContainer list;
    window.AddSuggestedDateRanges(*list.GetEditable());
    QStringList texts;
    for (int i = 0; i < list.GetEditable()->GetCount(); ++i)
        texts << list.GetEditable()->GetDateRange(i)->GetText();
    return texts;
}

// One character a day, x for picked and a dot for not: with days 1 and 2 picked out of 4 the
// result is ".xx.". The length therefore also checks the day count.
QString Selected(const TDaySelection& selection)
{
    QString s;
    for (int i = 0; i < selection.GetCount(); ++i)
        s += selection.IsSelected(i) ? 'x' : '.';
    return s;
}

class SerixReport : public ::testing::Test
{
protected:
    // Message boxes get OK unless a test changes the answer before the action that asks. Their
    // texts collect in boxes.texts, which tests compare or expect to stay empty.
    TAnsweringBoxes boxes{IDOK};
    TAnsweringMessageAndUrl shown;
};

TEST_F(SerixReport, ARecordThatCannotBeShownShowsOnlyNoData)
{
    auto record = Record([](TSpirometryRecord&) {});
    auto window = Open(record.get());
    EXPECT_EQ(window->windowTitle(), "Serix Report");
    EXPECT_TRUE(window->lblNoData->isVisible());
    EXPECT_EQ(window->lblNoData->text(), "No Data to show");
    EXPECT_FALSE(window->pgAll->isVisible());
    // With the tabs hidden there is no active page, and the window says so with a null pointer; a
    // caller has to test for it.
    EXPECT_EQ(window->GetActivePageMetafile(), nullptr);
}

// The day worker: five tabs, each panel its page and 20 pixels all round, the conclusions' texts on
// their page, no warning for the recommended interpretation and the designed one replaced.
TEST_F(SerixReport, EachTabShowsItsPageOnAPanelWithAMargin)
{
    auto record = DayWorker();
    auto window = Open(record.get());
    EXPECT_FALSE(window->lblNoData->isVisible());
    EXPECT_TRUE(window->pgAll->isVisible());
    EXPECT_EQ(VisibleTabs(*window),
              QStringList({"Daily", "Time of Day", "Time From Waking", "Shift Trends", "Conclusions"}));
    const TSerixScreenCombinedReportGenerator& screen = *window->GetScreenGenerator();
    // Pairs each panel with the page it should carry, so a page drawn on the wrong tab shows up as
    // a size mismatch when the pages differ in size.
    const std::vector<std::pair<TVornPanel*, std::shared_ptr<TMetafile>>> panels = {
        {window->pnlgraph, screen.GetGraphPageMetafile()},
        {window->pnlHourly, screen.GetHourlyPageMetafile()},
        {window->pnlHourlyFromWake, screen.GetHourlyFromWakePageMetafile()},
        {window->pnlNth, screen.GetNthDayPageMetafile()},
        {window->pnlConclusions, screen.GetConclusionsPageMetafile()},
    };
    for (const auto& [panel, page] : panels) {
        // Stops the test before the page is dereferenced in the size check; the panel's object
        // name tells which pair failed.
        ASSERT_NE(page, nullptr) << panel->objectName().toStdString();
        // The margin counts twice in each direction: a page of 600 by 800 needs a panel of 640 by
        // 840.
        EXPECT_EQ(panel->size(), QSize(page->GetWidth() + 40, page->GetHeight() + 40))
            << panel->objectName().toStdString();
    }
    EXPECT_TRUE(screen.GetConclusionsPageMetafile()->Texts().join(' ').contains("Patient Details"));
    for (QLabel* label : {window->lblGraphWarning, window->lblConclusionsWarning})
        EXPECT_EQ(label->text(), "");
    // Brings the tab to the front before its panel is grabbed. No check depends on the saved
    // picture.
    window->pgAll->setCurrentWidget(window->tsConclusions);
    window->pnlConclusions->grab().save(
        QStringLiteral(SX_BINARY_DIR "/tests/views/serixreport-conclusions.png"));
    window->pgAll->setCurrentWidget(window->tsGraph);
    window->pnlgraph->grab().save(QStringLiteral(SX_BINARY_DIR "/tests/views/serixreport-daily.png"));
}

// An interpretation that is not the recommended one warns on every tab, in the words it always had.
TEST_F(SerixReport, ANotRecommendedInterpretationWarnsOnEveryTab)
{
    auto record = DayWorker();
    // Set before the window opens, because nothing in this test refreshes the report afterwards.
    record->GetRecord()->GetDemographic()->GetInterpretation()->SetDayInterpretation(false);
    auto window = Open(record.get());
    ASSERT_TRUE(window->pgAll->isVisible());
    for (QLabel* label : {window->lblGraphWarning, window->lblHourlyWarning, window->lblHourlyFWWarning,
                          window->lblNthWarning, window->lblConclusionsWarning})
        EXPECT_EQ(label->text(), "Warning - The Interpretation is not as reccomended. ");
}

// Clicks, as the daily graph answers them: the flags, the anchor and the extension after each.
TEST(DaySelection, ClicksWithAndWithoutShiftAndCtrl)
{
    struct TStep {
        int Day;
        Qt::KeyboardModifiers Keys;
        const char* Flags;
        int Anchor;
        int Extension;
    };
    // A default-constructed modifier set is empty, so none stands for a plain click.
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                      both = Qt::ShiftModifier | Qt::ControlModifier;
    // A plain click picks one day and makes it the anchor. Shift replaces the last extension: from
    // anchor 3, day 6 gives 3 to 6, day 4 shrinks that to 3 to 4, and day 1 turns it round to 1 to
    // 3. Shift on the anchor itself, or with Ctrl, changes nothing. Ctrl toggles a day; switching
    // day 6 on moves the anchor there, but switching day 2 off leaves it at 6. Day -1 is a click
    // outside the days, which clears the flags only without modifiers and keeps the anchor.
    const std::vector<TStep> steps = {
        {3, none, "...x....", 3, -1},  {6, shift, "...xxxx.", 3, 6}, {4, shift, "...xx...", 3, 4},
        {1, shift, ".xxx....", 3, 1},  {3, shift, ".xxx....", 3, 1}, {6, both, ".xxx....", 3, 1},
        {6, ctrl, ".xxx..x.", 6, -1},  {2, ctrl, ".x.x..x.", 6, -1}, {7, shift, ".x.x..xx", 6, 7},
        {-1, shift, ".x.x..xx", 6, 7}, {-1, ctrl, ".x.x..xx", 6, 7}, {5, none, ".....x..", 5, -1},
        {-1, none, "........", 5, -1},
    };
    TDaySelection selection;
    selection.Reset(8);
    EXPECT_EQ(Selected(selection), "........");
    for (size_t i = 0; i < steps.size(); ++i) {
        selection.Click(steps[i].Day, steps[i].Keys);
        EXPECT_EQ(Selected(selection), steps[i].Flags) << "step " << i;
        EXPECT_EQ(selection.GetAnchor(), steps[i].Anchor) << "step " << i;
        EXPECT_EQ(selection.GetExtension(), steps[i].Extension) << "step " << i;
    }
    // Reset drops the flags and also the anchor, which was still 5 and would lie outside a
    // selection of three days.
    selection.Reset(3);
    EXPECT_EQ(Selected(selection), "...");
    EXPECT_EQ(selection.GetAnchor(), 0);
    EXPECT_EQ(selection.GetExtension(), -1);
}

// QTest clicks at the centres of days on the Daily tab: picked days become suggested ranges, one per
// run; a run reaching the last day only while some day is left out.
TEST_F(SerixReport, DaysClickedOnTheDailyGraphBecomeSuggestedRanges)
{
    // Fourteen days from 1 January, with work on weekdays, so day index n is the date n + 1
    // January.
    auto record = Record([](TSpirometryRecord& r) {
        SetFixturePatient(r, QStringLiteral("Test Baker"), QStringLiteral("T0009"), 500,
                          QStringLiteral("Bakery"), 255);
        MakeShiftRecord(r, 14, Weekdays);
    });
    auto window = Open(record.get());
    ASSERT_TRUE(window->pgAll->isVisible());
    const TDrawMaxMinMeanGraph* graph = window->GetScreenGenerator()->GetDailyGraph();
    ASSERT_NE(graph, nullptr);
    const int days = window->GetScore()->GetPseudoDays()->GetCount();
    // The expected strings and dates below are written for exactly 14 days, so another count ends
    // the test here.
    ASSERT_EQ(days, 14);
    ASSERT_EQ(window->GetDaySelection().GetCount(), days);
    // The graph gives its rectangles in its own coordinates while the mouse events go to the
    // panel, so this offset has to be added to each point.
    const QPoint offset = window->GetDailyGraphOffset();
    const auto click = [&](int day, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(window->pnlgraph, Qt::LeftButton, keys,
                          graph->DaysRect(day, day).center() + offset);
    };
    // Day 1 becomes the anchor and Shift extends it to 3. Ctrl adds day 8 and moves the anchor
    // there, so the next Shift extends 8 to 9 and leaves the first run alone.
    click(1, {});
    click(3, Qt::ShiftModifier);
    click(8, Qt::ControlModifier);
    click(9, Qt::ShiftModifier);
    EXPECT_EQ(Selected(window->GetDaySelection()), ".xxx....xx....");
    // A run's text ends on the day after its last picked day: days 1 to 3 are the 2nd to the 4th
    // and read "2nd to the 5th". The first run carries no number, the second is numbered 2, and
    // the whole record comes last with its own last date, the 14th.
    EXPECT_EQ(RangeTexts(*window), QStringList({"Selected Days  (2nd to the 5th of January)",
                                                "Selected Days 2 (9th to the 11th of January)",
                                                "Whole Record (1st to the 14th of January)"}));
    window->pnlgraph->grab().save(QStringLiteral(SX_BINARY_DIR "/tests/views/serixreport-selected.png"));

    // The plain click drops both earlier runs. Days 8 to 13 reach the end of the record, but days
    // 0 to 7 are left out, so the run is still suggested, and its end falls on the 15th, one day
    // past the record.
    click(8, {});
    click(13, Qt::ShiftModifier);
    EXPECT_EQ(RangeTexts(*window), QStringList({"Selected Days  (9th to the 15th of January)",
                                                "Whole Record (1st to the 14th of January)"}));
    // With all 14 days picked the selection would only repeat the whole record, so that is the
    // single suggestion left.
    click(0, {});
    click(13, Qt::ShiftModifier);
    EXPECT_EQ(Selected(window->GetDaySelection()), QString(14, 'x'));
    EXPECT_EQ(RangeTexts(*window), QStringList({"Whole Record (1st to the 14th of January)"}));

    // The hint names the day under the pointer.
    QTest::mouseMove(window->pnlgraph, graph->DaysRect(2, 2).center() + offset);
    EXPECT_EQ(window->pnlgraph->toolTip(), window->GetScore()->GetPseudoDays()->GetDayExplanation(2));

    // A refresh starts again with no day picked.
    window->RefreshRecord();
    EXPECT_EQ(Selected(window->GetDaySelection()), QString(14, '.'));
}

// Finds buttons at any depth below the panel by their caption. isVisibleTo asks whether a button
// would show if the panel did, so the result does not depend on which tab is in front.
QList<QPushButton*> VisibleButtons(QWidget* panel, const QString& caption)
{
    QList<QPushButton*> buttons;
    for (QPushButton* button : panel->findChildren<QPushButton*>())
        if (button->text() == caption && button->isVisibleTo(panel))
            buttons << button;
    return buttons;
}

// "Delete" of a comment on the Daily tab, answered Yes: the record loses the comment and the page is
// built again without it once the button's handler has returned.
TEST_F(SerixReport, DeletingACommentRebuildsThePageWithoutIt)
{
    // Has to be set before the click, since the question is asked and answered while the click is
    // being handled.
    boxes.answer = IDYES;
    auto record = DayWorker();
    AddComment(*record->GetRecord(), QStringLiteral("Holiday in the sun"));
    auto window = Open(record.get());
    ASSERT_TRUE(window->GetScreenGenerator()->GetGraphPageMetafile()->Texts().contains("Holiday in the sun"));
    const QList<QPushButton*> deletes = VisibleButtons(window->pnlgraph, QStringLiteral("Delete"));
    // The record has one comment, so there is one button; the check also guards the index used
    // below.
    ASSERT_EQ(deletes.size(), 1);
    ASSERT_TRUE(deletes[0]->isEnabled());
    QTest::mouseClick(deletes[0], Qt::LeftButton);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("Do you wish to delete this comment?"));
    // Deleting marks the comment and keeps it in the list, which is why it can still be read at
    // index 0.
    EXPECT_TRUE(record->GetRecord()->GetComments()->GetComment(0)->GetDeleted());
    // Not under the button's own handler.
    EXPECT_TRUE(window->GetScreenGenerator()->GetGraphPageMetafile()->Texts().contains("Holiday in the sun"));
    // Runs the posted rebuild. The rebuild takes the Delete button away, and removing a button
    // while its own click is being delivered is not safe in Qt, so it must wait for the handler to
    // return.
    DeliverQueued();
    EXPECT_FALSE(
        window->GetScreenGenerator()->GetGraphPageMetafile()->Texts().contains("Holiday in the sun"));
    EXPECT_TRUE(VisibleButtons(window->pnlgraph, QStringLiteral("Delete")).isEmpty());
    // The button for a new comment is there exactly once, so the rebuild did not leave a second
    // set of buttons on the panel.
    EXPECT_EQ(VisibleButtons(window->pnlgraph, QStringLiteral("Add Comment")).size(), 1);
}

// Copy of the Conclusions tab: the page as PNG at its own size and as SVG, and its size in words; the
// window answers Copy only.
TEST_F(SerixReport, CopyPutsTheActivePageOnTheClipboardAndTellsItsSize)
{
    auto record = DayWorker();
    auto window = Open(record.get());
    QAction* copy = CopyAction(window.get());
    // The window is the parent and deletes the action; the object name is what makes it stand for
    // Paste.
    QAction* paste = new QAction(window.get());
    paste->setObjectName(QStringLiteral("EditPaste1"));
    // Switched off first, so that the check below proves UpdateAction enabled it.
    copy->setEnabled(false);
    EXPECT_TRUE(window->UpdateAction(copy));
    EXPECT_TRUE(copy->isEnabled());
    // False means the window does not handle this action, both when asked for its state and when
    // told to run it.
    EXPECT_FALSE(window->UpdateAction(paste));
    EXPECT_FALSE(window->ExecuteAction(paste));

    // Emptied so that content left by an earlier test cannot pass for the copied page.
    QGuiApplication::clipboard()->clear();
    // Copy takes the page of the tab in front, so the tab must change before the action runs.
    window->pgAll->setCurrentWidget(window->tsConclusions);
    ASSERT_TRUE(window->ExecuteAction(copy));
    const std::shared_ptr<TMetafile> page = window->GetScreenGenerator()->GetConclusionsPageMetafile();
    ASSERT_NE(page, nullptr);
    ExpectPageOnClipboard(*page, boxes.texts);
}

// A record whose report has no pages on screen: Copy does nothing at all.
TEST_F(SerixReport, CopyWithoutAPageDoesNothing)
{
    auto record = Record([](TSpirometryRecord&) {});
    auto window = Open(record.get());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // The window still answers true, as Copy is its action even when there is nothing to copy; the
    // clipboard text and the empty list of boxes show that nothing else happened.
    ASSERT_TRUE(window->ExecuteAction(CopyAction(window.get())));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// A frame with the main window's shared print dialog.
class TPrintingFrame : public TVornMDIFrame
{
public:
    // Belongs to the frame, so the pointer handed out by GetPrintDialog is good only as long as
    // the frame lives.
    TPrintDialog dialog;
    TPrintDialog* GetPrintDialog() override { return &dialog; }
};

// Runs the pdftotext program, with "-" sending the text to standard output. If the program cannot
// start or takes longer than 20 seconds the result is an empty string, so the text checks fail
// instead of the test hanging.
QString PdfText(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Print through the answering print dialog into a PDF file: the printed report with its footer.
TEST_F(SerixReport, PrintsThePrinterReportToAPdfFile)
{
    // The folder and the PDF in it are removed when the test ends, so the text must be read before
    // that.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    TAnsweringPrintDialogs dialogs;
    TPrintingFrame frame;
    frame.dialog.Choices.OutputFileName = file;
    // The answering dialog calls this in place of a user choosing, so the file name is also in the
    // choices at the moment the dialog is answered.
    dialogs.onPrint = [&](TPrintChoices& choices, TPageSetup&) { choices.OutputFileName = file; };
    auto record = DayWorker();
    // Created with the frame as its parent and not held by a smart pointer, unlike the windows of
    // the other tests.
    auto* window = new TfSerixReport(&frame, record.get());
    window->show();
    DeliverQueued();
    window->Print();
    EXPECT_EQ(dialogs.shown, QStringList{"print"});
    // The layout option pads columns with spaces; simplified turns each run of white space into
    // one space, so phrases can be found whatever their spacing on the page.
    const QString text = PdfText(file).simplified();
    EXPECT_TRUE(text.contains("Page 1 of 4")) << text.toStdString();
    EXPECT_TRUE(text.contains("Patient Details")) << text.toStdString();
    // The footer joins the first and last date, the patient's name and the identifier; 28 days
    // from 1 January end on the 28th.
    EXPECT_TRUE(text.contains("01/01/2007 - 28/01/2007, Test Dayworker, T0001")) << text.toStdString();
    // Locals are destroyed in reverse order, so the record goes before the frame. The window is
    // closed here while its record still exists.
    window->CloseWithoutQuery();
    DeliverQueued();
}

// The main window's commands: "Serix &Report" finds its window and never the combined one, Copy asks
// the active report, and Add Comment offers the days picked on it.
TEST_F(SerixReport, TheMainWindowOpensFindsAndCopiesTheReports)
{
    {
        TMainWindowWithRecord main(DayWorker());
        const std::unique_ptr<TMainForm>& form = main.Form;
        QAction* report = form->findChild<QAction*>(QStringLiteral("actnReport"));
        QAction* combined = form->findChild<QAction*>(QStringLiteral("actnCombinedReport"));
        QAction* copy = form->findChild<QAction*>(QStringLiteral("EditCopy1"));
        ASSERT_TRUE(report && combined && copy);
        ASSERT_TRUE(report->isEnabled());
        ASSERT_TRUE(combined->isEnabled());

        // The combined window is opened first because its class derives from the plain report's: a
        // search by base class would find it and open no plain window. The second trigger of the
        // plain report must find the window the first one made.
        combined->trigger();
        DeliverQueued();
        report->trigger();
        DeliverQueued();
        report->trigger();
        DeliverQueued();
        const QList<TfSerixReport*> windows = form->findChildren<TfSerixReport*>();
        // The search by base class returns both kinds, so two means one combined and one plain
        // window; a third would mean the second trigger opened a new one.
        ASSERT_EQ(windows.size(), 2);
        TfSerixReport* plain = qobject_cast<TfSerixReportCombined*>(windows[0]) ? windows[1] : windows[0];
        EXPECT_EQ(plain->windowTitle(), "Serix Report");
        // Copy and Add Comment work on the active window, so the steps below make sense only if
        // the plain report is in front.
        ASSERT_TRUE(plain->IsActiveChild());
        ASSERT_TRUE(plain->pgAll->isVisible());

        form->UpdateActions();
        EXPECT_TRUE(copy->isEnabled());
        QGuiApplication::clipboard()->clear();
        copy->trigger();
        ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));

        const TDrawMaxMinMeanGraph* graph = plain->GetScreenGenerator()->GetDailyGraph();
        // Day 7 is 8 January, which is offered below as the 8th to the 9th, since a range ends on
        // the day after.
        QTest::mouseClick(plain->pnlgraph, Qt::LeftButton, {},
                          graph->DaysRect(7, 7).center() + plain->GetDailyGraphOffset());
        QStringList offered;
        // Registered before the action is triggered, as trigger returns only once the dialog has
        // closed. The list is read while the dialog is open, and reject leaves the record without
        // a new comment.
        WhenOpen<TfenterSerixComment>([&](TfenterSerixComment* dialog) {
            for (int i = 0; i < dialog->lbSuggestedDates->count(); ++i)
                offered << dialog->lbSuggestedDates->item(i)->text();
            dialog->reject();
        });
        form->findChild<QAction*>(QStringLiteral("actnAddComment"))->trigger();
        EXPECT_EQ(offered, QStringList({"Selected Days  (8th to the 9th of January)",
                                        "Whole Record (1st to the 28th of January)"}));
    }
}

// ---------------------------------------------------------------------------------------------------
// The combined window

class CombinedReport : public SerixReport
{
protected:
    // The pointer is taken before the move because the controller owns the record from then on; it
    // stays usable in the test as long as the controller keeps the record.
    TSpirometryRecordContainer* Add(const std::function<void(TSpirometryRecord&)>& make)
    {
        auto record = Record(make);
        TSpirometryRecordContainer* added = record.get();
        controller.AddRecord(std::move(record), true);
        return added;
    }
    // Hides the free function of the same name, so the tests of this fixture get the combined
    // window. All records must have been added before this call, since listening starts here and
    // the window is built straight after.
    std::unique_ptr<TfSerixReportCombined> Open(TSpirometryRecordContainer* record)
    {
        controller.ListenToAllRecords();
        auto window = std::make_unique<TfSerixReportCombined>(nullptr, record);
        window->show();
        DeliverQueued();
        return window;
    }

    // A fixture member, so it and the records it owns outlive the windows that the test bodies
    // create.
    TFileController controller;
};

// Adds days counted from 1 January: firstDay 14 with 14 days covers the 15th to the 28th. Name and
// identifier are the same at each call, which makes the records belong to one patient, and the
// ranges decide whether two of them overlap.
void Baker(TSpirometryRecord& r, int firstDay, int days, TMeterType meter = mtMiniWrightLinear)
{
    SetFixturePatient(r, QStringLiteral("Test Baker"), QStringLiteral("T0009"), 500, QStringLiteral("Bakery"),
                      255);
    r.GetDemographic()->SetMeterType(meter);
    TSpirometryList* timeline = r.GetTimeline();
    for (int d = firstDay; d < firstDay + days; ++d) {
        const TDateTime date = EncodeDate(2007, 1, 1) + d;
        const bool work = Weekdays(d) >= 0;
        timeline->AddEvent(etWakeUp, date + EncodeTime(7, 0, 0, 0));
        if (work)
            timeline->AddStartWork(0, date + EncodeTime(8, 0, 0, 0));
        // On a working day the readings after the first drop to 420 from 500, which is 16 percent;
        // the 8 o'clock reading and days off stay at 500.
        for (int hour : {8, 12, 17, 22})
            timeline->AddReading(date + EncodeTime(hour, 0, 0, 0), 1, {rtPEF},
                                 {Single(work && hour > 8 ? 420 : 500)}, {T3SYes});
        if (work)
            timeline->AddEvent(etEndWork, date + EncodeTime(16, 0, 0, 0));
        timeline->AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
    }
}

// The two baker records meet without a gap or overlap, 1 to 14 and 15 to 28 January, while the
// third belongs to another patient. Two sources therefore mean that the third was left out.
TEST_F(CombinedReport, OnlyTheCurrentPatientsRecordsAreCombined)
{
    TSpirometryRecordContainer* first = Add([](TSpirometryRecord& r) { Baker(r, 0, 14); });
    Add([](TSpirometryRecord& r) { Baker(r, 14, 14); });
    Add([](TSpirometryRecord& r) { MakeDayWorkerRecord(r); });
    auto window = Open(first);
    EXPECT_EQ(window->windowTitle(), "Combined Report");
    EXPECT_TRUE(IsViewWindowOfKind(window.get(), TViewWindowKind::SerixReportCombined));
    EXPECT_FALSE(IsViewWindowOfKind(window.get(), TViewWindowKind::SerixReport));
    ASSERT_TRUE(window->GetCombinedOK()) << window->GetCombineError().toStdString();
    EXPECT_EQ(window->GetCombiner()->GetSources()->GetCount(), 2);
    EXPECT_EQ(window->GetCombiner()->GetCombinedRecordReadOnly()->GetTimeline()->GetLastDate(),
              EncodeDate(2007, 1, 28));
    EXPECT_TRUE(window->pgAll->isVisible());
    // The window stays tied to the record it was opened on and keeps the merged one inside its
    // combiner.
    EXPECT_EQ(window->GetRecordContainer(), first);
    // Days cannot be picked on the combined graph, and the window suggests no range at all, not
    // even the whole record.
    EXPECT_EQ(window->GetDaySelection().GetCount(), 0);
    EXPECT_TRUE(RangeTexts(*window).isEmpty());
    EXPECT_EQ(window->lblGraphWarning->text(), "");
}

// The records cover 1 to 14 and 8 to 21 January, so they share a week. The refusal has to leave
// the tabs hidden, as for a record without data, and give the reason in the warning text.
TEST_F(CombinedReport, OverlappingDatesShowTheReasonAndNoReport)
{
    TSpirometryRecordContainer* first = Add([](TSpirometryRecord& r) { Baker(r, 0, 14); });
    Add([](TSpirometryRecord& r) { Baker(r, 7, 14); });
    auto window = Open(first);
    EXPECT_FALSE(window->GetCombinedOK());
    EXPECT_TRUE(window->lblNoData->isVisible());
    EXPECT_FALSE(window->pgAll->isVisible());
    EXPECT_TRUE(window->GetWarningText().contains("Could not combine the records for this patient. Dates of "
                                                  "files to combine are not allowed to overlap."))
        << window->GetWarningText().toStdString();
    EXPECT_EQ(window->GetRecordContainer(), first);
}

// The first record uses the default linear meter and the second a non-linear one. Mixing them does
// not stop the combining; it only adds a warning.
TEST_F(CombinedReport, MixedMetersWarnOnEveryTabAndHalfScaleFlips)
{
    TSpirometryRecordContainer* first = Add([](TSpirometryRecord& r) { Baker(r, 0, 14); });
    Add([](TSpirometryRecord& r) { Baker(r, 14, 14, mtOtherNonLinear); });
    auto window = Open(first);
    ASSERT_TRUE(window->GetCombinedOK()) << window->GetCombineError().toStdString();
    EXPECT_FALSE(window->GetCombiner()->GetLinearityConsistent());
    for (QLabel* label : {window->lblGraphWarning, window->lblHourlyWarning, window->lblHourlyFWWarning,
                          window->lblNthWarning, window->lblConclusionsWarning})
        EXPECT_TRUE(label->text().endsWith("Warning - Showing linear and non linear readings. "))
            << label->text().toStdString();

    EXPECT_EQ(window->GetCombiner()->GetCombinedRecordReadOnly()->GetDemographic()->GetHalfScale(), T3SNo);
    // Clicks near the left edge, on the box itself: a check box reacts only over its indicator and
    // text, and the middle of a wide one may be empty.
    QTest::mouseClick(window->cbhalfscale, Qt::LeftButton, {}, QPoint(8, window->cbhalfscale->height() / 2));
    EXPECT_TRUE(window->actnHalfScale->isChecked());
    EXPECT_EQ(window->GetCombiner()->GetCombinedRecordReadOnly()->GetDemographic()->GetHalfScale(), T3SYes);
    // The box and the action mirror each other, so the scale is switched on through the box and
    // off through the action, and the combined record has to follow both times.
    window->actnHalfScale->trigger();
    EXPECT_FALSE(window->cbhalfscale->isChecked());
    EXPECT_EQ(window->GetCombiner()->GetCombinedRecordReadOnly()->GetDemographic()->GetHalfScale(), T3SNo);
}

} // namespace
