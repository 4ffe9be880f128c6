// The daily graph window over small records: its scroll bar, days picked with the mouse and the data
// and comments panels they fill, the folding panels of full screen, Copy and printing to a PDF file.

#include "../reports/recordreporttesting.h"
#include "Demographic.h"
#include "SerixConstants.h"
#include "ViewsRegistration.h"
#include "VornMemo.h"
#include "VornPanel.h"
#include "answering.h"
#include "datasheettesting.h"
#include "interpretation.h"
#include "sxmetafile.h"
#include "sxrendertools.h"
#include "uDrawMaxMinMeanGraphToScreen.h"
#include "uVornMDIFrame.h"
#include "umaxMinMeanGraph.h"
#include "unumberfrequency.h"
#include "viewstesting.h"
#include "vorntypedlists.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The dates of comments are written as days from here: Monday + 4 is Friday 5 January 2007.
const TDateTime Monday = EncodeDate(2007, 1, 1);

// Every record gets the same name and number, which the printing test looks for in the footer as
// "Test Graph, G0001".
std::unique_ptr<TSpirometryRecordContainer> ShiftRecord(int days)
{
    return WeekdayWorkRecord(QStringLiteral("Test Graph"), QStringLiteral("G0001"), days);
}

// The comment is filled in through a plain pointer while the container still belongs to this
// function; the record's list takes over the container in the last step. Nothing here marks the
// comment as one that excludes readings. The test that needs such a comment adds it through the
// record's AddComment.
void AddCommentOver(TSpirometryRecord& record, const QString& text, TDateTime start, TDateTime end)
{
    auto container = std::make_unique<TSerixCommentContainer>();
    TSerixComment* comment = container->GetComment();
    comment->SetStartDate(start);
    comment->SetEndDate(end);
    comment->SetComment(text);
    comment->SetUsername(QStringLiteral("dr who"));
    record.GetComments()->Add(std::move(container));
}

// An empty memo gives a list with one empty string, not an empty list, so a test for an empty memo
// has to look at the text itself.
QStringList MemoLines(const TVornMemo* memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'));
}

// Sends the event straight to the widget, in the widget's own coordinates, and leaves the real
// pointer where it is. The event is handled before the call returns, so its effect can be checked
// at once. No button is held, so it is a plain hover.
void MoveMouse(QWidget* widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// The windows are given a plain pointer to the record. The tests therefore declare the record
// before the window, so that the window is destroyed first.
class MaxMinMeanGraph : public ::testing::Test
{
protected:
    std::unique_ptr<TMaxMinMeanGraph> Open(TSpirometryRecordContainer* record, QSize size = QSize(900, 600))
    {
        auto window = std::make_unique<TMaxMinMeanGraph>(nullptr, record);
        window->resize(size);
        window->show();
        // The queued events are delivered before the window is handed out, because the tests read
        // sizes and positions that depend on a finished layout.
        DeliverQueued();
        return window;
    }
    // A click in the middle of a day's column.
    static void ClickDay(TMaxMinMeanGraph& window, int day, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The place is worked out from the graph's own measures, so a test names a day by its
        // index from 0 whatever the size of the window. The height is the middle of the plot,
        // below the top margin and the header.
        const TDrawMaxMinMeanGraph* graph = window.GetScreenGraph();
        const QPoint at(graph->DayLeft(day) + graph->GetDayWidth() / 2,
                        graph->GetTopMargin() + graph->GetHeaderHeight() + graph->GetPlotHeight() / 2);
        QTest::mouseClick(window.GraphPanel, Qt::LeftButton, modifiers, at);
    }

    TAnsweringBoxes boxes{IDOK};
    TAnsweringMessageAndUrl popups;
};

TEST_F(MaxMinMeanGraph, TheWindowAsItOpens)
{
    auto record = ShiftRecord(14);
    auto window = Open(record.get());
    EXPECT_EQ(window->windowTitle(), "Max / Min / Mean Graph");
    EXPECT_EQ(window->GetPageOrientation(), TPrinterOrientation::poPortrait);
    EXPECT_TRUE(window->GetCanPrint());
    EXPECT_TRUE(window->GetHelpUrl().isEmpty());
    EXPECT_EQ(window->minimumSize(), QSize(320, 240));
    EXPECT_EQ(window->dPageSetup.MarginPixels(window->dPageSetup.MarginLeft, 600), 300);
    // The bar counts in days, so a page is one week.
    EXPECT_EQ(window->GraphScrollBar->pageStep(), 7);
    EXPECT_EQ(window->mData->font().family(), "Courier New");
    EXPECT_EQ(window->actnFullScreen->text(), "&Full Screen");
    EXPECT_EQ(window->actnFullScreen->toolTip(), "Maximise the viewing area for the graph");
    EXPECT_TRUE(window->GetScreenGraph()->GetValid());
    EXPECT_GT(window->GraphPanel->height(), 0);
    // The sizes remembered at opening are those that the panels really have. Folding a panel sets
    // its size to 0, and these values are what it returns to.
    EXPECT_EQ(window->pData->width(), window->GetRememberedDataWidth());
    EXPECT_EQ(window->CommentsPanel->height(), window->GetRememberedCommentsHeight());
    // The record's own settings interpret: the uninterpreted score is the window's own.
    ASSERT_NE(window->GetSecondScore(), nullptr);
    EXPECT_NE(window->GetSecondScore(), window->GetScore());
    EXPECT_FALSE(window->IsInterpretationCustom());
    window->grab().save(ArtifactPath(QStringLiteral("maxminmean_window.png")));

    // Given uninterpreted settings, the window's score serves as the second.
    TInterpretationContainer none;
    none.GetInterpretation()->Assign(*record->GetRecord()->GetDemographic()->GetNoInterpretation());
    // Settings given to the window itself take the place of the record's. They count as custom
    // even though they were copied from the record's own uninterpreted set.
    window->SetOwnInterpretation(*none.GetReadOnly());
    EXPECT_EQ(window->GetSecondScore(), window->GetScore());
    EXPECT_TRUE(window->IsInterpretationCustom());
}

// The scroll bar shows only when the days do not all fit; its maximum is the number of pseudo days.
TEST_F(MaxMinMeanGraph, TheScrollBarShowsOnlyWhenTheDaysDoNotFit)
{
    // A week in a wide window fits whole, while 120 days in 700 pixels do not.
    const struct {
        int days;
        int width;
        bool bar;
    } cases[] = {{7, 1200, false}, {120, 700, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        auto record = ShiftRecord(c.days);
        auto window = Open(record.get(), QSize(c.width, 600));
        const TDrawMaxMinMeanGraph* graph = window->GetScreenGraph();
        ASSERT_TRUE(graph->GetValid());
        // Height and visibility are checked separately: a missing bar has to be hidden and also
        // take no room from the graph. The maximum on the line after them is set in both cases,
        // whether the bar shows or not.
        EXPECT_EQ(window->ScrollBarPanel->height() > 0, c.bar);
        EXPECT_EQ(window->ScrollBarPanel->isVisible(), c.bar);
        EXPECT_EQ(window->GraphScrollBar->maximum(), graph->GetDrawScore()->GetPseudoDays()->GetCount());
        if (!c.bar)
            continue;
        EXPECT_EQ(window->ScrollBarPanel->height(), window->GetRememberedScrollBarHeight());
        // A step of the bar moves the first day shown without giving the graph its data again.
        const int given = window->GetDataGivenCount();
        window->GraphScrollBar->setValue(10);
        EXPECT_EQ(graph->GetFirstDay(), 10);
        EXPECT_EQ(window->GetDataGivenCount(), given);
        EXPECT_TRUE(window->GetScreenGraph()->GetPicture()->HasDrawing());
        window->grab().save(ArtifactPath(QStringLiteral("maxminmean_scrolled.png")));
        // At the bar's end the graph starts after its last day: its legend alone.
        window->GraphScrollBar->setValue(window->GraphScrollBar->maximum());
        // The days have indexes from 0 to count - 1 and the bar's maximum is count, so the first
        // day shown lies one past the last and no day is left. The repaint then has to cope with a
        // graph without days.
        EXPECT_EQ(graph->GetShownDayCount(), 0);
        window->GraphPanel->repaint();
    }
}

// Three days picked with Ctrl show their own scores; a plain click then picks one day alone.
TEST_F(MaxMinMeanGraph, PickedDaysShowTheirOwnScores)
{
    auto record = ShiftRecord(28);
    auto window = Open(record.get(), QSize(1200, 700));
    QStringList lines = MemoLines(window->mData);
    ASSERT_GE(lines.size(), 3);
    // With no day picked, the panel describes the whole record. Its heading takes two lines and a
    // blank one, which matters when the headings are cut off further down.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"Showing data for entire", "record", ""}));
    EXPECT_EQ(lines, MaxMinMeanDataLines(*window->GetScore(), 0));
    // The text cursor stands at the start, so a long text is shown from its first line.
    EXPECT_EQ(window->mData->textCursor().position(), 0);

    ClickDay(*window, 2);
    ClickDay(*window, 3, Qt::ControlModifier);
    ClickDay(*window, 4, Qt::ControlModifier);
    // Days that touch are joined into one run with both ends included: 2, 3 and 4 give {2, 4}.
    EXPECT_EQ(window->GetDaySelection().Runs(), (std::vector<TDaySelection::TRun>{{2, 4}}));
    lines = MemoLines(window->mData);
    EXPECT_EQ(lines[0], "Showing data for 3 days");

    // The same lines as a score over those three days alone.
    const TPseudoDayListReadOnly* days = window->GetScreenGraph()->GetDrawScore()->GetPseudoDays();
    // The expected score is built apart from the window. The list first takes over the settings of
    // the graph's days, then days 2 to 4 are added from the graph's own list, which has to stay
    // alive while the score is calculated.
    TPseudoDayReadOnlyObjectListContainer chosen;
    chosen.GetEditable()->CopySettings(*days);
    for (int d = 2; d <= 4; ++d)
        chosen.GetEditable()->Add(days->GetPseudoDay(d));
    TCalculateSerix2bScore three;
    three.CalculateForPseudoDayReferences(*chosen.GetReadOnly(), nullptr);
    EXPECT_EQ(lines, MaxMinMeanDataLines(three, 3));
    // The headings differ in length, so two lines are cut from one side and three from the other.
    // What remains has to differ too, or the panel would be showing the whole record's numbers
    // under a new heading.
    EXPECT_NE(lines.mid(2), MaxMinMeanDataLines(*window->GetScore(), 0).mid(3));
    // Work days only: no rest readings.
    EXPECT_TRUE(lines.contains(" Mean rest reading  0")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(" Mean work reading  440")) << lines.join('|').toStdString();

    ClickDay(*window, 5);
    // The heading uses "days" for a single day as well.
    EXPECT_EQ(MemoLines(window->mData)[0], "Showing data for 1 days");
    EXPECT_EQ(window->GetDaySelection().Runs(), (std::vector<TDaySelection::TRun>{{5, 5}}));

    // The picked days come first among the suggested ranges.
    TVornDateRangeListContainer container;
    TVornDateRangeList& ranges = *container.GetEditable();
    window->AddSuggestedDateRanges(ranges);
    ASSERT_GE(ranges.GetCount(), 2);
    EXPECT_TRUE(ranges.GetDateRange(0)->GetText().startsWith("Selected Days  ("))
        << ranges.GetDateRange(0)->GetText().toStdString();
    // The offered range starts when the pseudo day starts, taken from the graph's list, and not at
    // a calendar midnight worked out by the test.
    EXPECT_DOUBLE_EQ(ranges.GetDateRange(0)->GetStartDate(), days->GetPseudoDay(5)->GetStartTime());
    EXPECT_TRUE(ranges.GetDateRange(1)->GetText().startsWith("Whole Record"));
    window->grab().save(ArtifactPath(QStringLiteral("maxminmean_picked.png")));
}

// The lines of the data panel in their order, with the texts as the panel writes them.
TEST_F(MaxMinMeanGraph, TheDataLinesOfAWholeRecord)
{
    auto record = ShiftRecord(28);
    auto window = Open(record.get());
    const QStringList lines = MaxMinMeanDataLines(*window->GetScore(), 0);
    const QString all = lines.join(QLatin1Char('|'));
    // The trailing spaces are part of the texts: the panel pads its labels into columns, which
    // line up in its fixed-width font. The difference follows from the two means above it, 500 -
    // 440 = 60.
    const QStringList inOrder = {"Showing data for entire",
                                 "Selected Day Scores ",
                                 " All complexes      ",
                                 " Quality complexes  ",
                                 " Max 3 complex      ",
                                 " Max 3 qual. comp.  ",
                                 " Mean rest reading  500",
                                 " Mean work reading  440",
                                 " Rest - work        60",
                                 "Period Scores",
                                 " 0      ",
                                 "Period  Min,  Mean, Max",
                                 " Min    ",
                                 " Mean   ",
                                 " Max    "};
    // Each search starts at the place of the last hit, so a text that exists only earlier in the
    // panel counts as missing. A miss leaves the place alone, so one missing text does not make
    // the later ones fail.
    int at = 0;
    for (const QString& text : inOrder) {
        const int found = all.indexOf(text, at);
        EXPECT_GE(found, 0) << text.toStdString() << " in " << all.toStdString();
        if (found >= 0)
            at = found;
    }
    // A rest period of two days: its lowest readings 480, its means 500 and its highest 520; a work
    // week's days 420 to 480, mean 440.
    EXPECT_TRUE(lines.contains(" Max    480  480  480")) << all.toStdString();
    EXPECT_TRUE(lines.contains(" Min    480  480  480")) << all.toStdString();
    EXPECT_TRUE(lines.contains(" Mean   500  500  500")) << all.toStdString();
    EXPECT_TRUE(lines.contains(" Max    520  520  520")) << all.toStdString();
    // The text ends with an empty line, which callers that compare whole lists have to expect.
    EXPECT_EQ(lines.last(), "");
}

// A digit is listed when it ends more than a quarter of the readings in its place.
TEST(MaxMinMeanDigits, ADigitIsListedAboveAQuarterOnly)
{
    // With 25 threes the share is 25 / 100 = 0.25, which is not above a quarter, so there is not
    // even a heading. One more gives 0.26 and the digit is listed.
    const struct {
        int threes;
        QStringList lines;
    } cases[] = {
        {25, {}},
        {26, {"Tens Number Frequency", " 3      0.26", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threes);
        TNumberFrequency tens;
        tens.Reset();
        // The four counts always add up to 100, so a count is also its percentage. The fives take
        // what the threes leave, 25 or 24, and the other two stay at exactly 25, so no other digit
        // can pass the limit.
        const int counts[] = {c.threes, 50 - c.threes, 25, 25};
        // The digits in the tens place are 3, 5, 7 and 1, in the order of the counts.
        const Single values[] = {430, 450, 470, 410};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < counts[k]; ++i)
                tens.AddTensDigit(values[k]);
        // The counts are closed before the lines are asked for. The object is reset, filled and
        // finalised in that order.
        tens.Finalise();
        EXPECT_EQ(DigitFrequencyLines(QStringLiteral("Tens Number Frequency"), tens), c.lines);
    }
}

// Picked days list the comments over them, each once; a comment that ends the day before is left out.
TEST_F(MaxMinMeanGraph, TheCommentsOfThePickedDays)
{
    auto record = ShiftRecord(14);
    TSpirometryRecord* r = record->GetRecord();
    // "Before" ends on Thursday 4 January at 6:00, "Cold" runs from Friday 5 to Sunday 7 January
    // and "Holiday" from Thursday 11 to Saturday 13 January. The gap between the last two is where
    // the case without comments picks its day.
    AddCommentOver(*r, QStringLiteral("Before"), Monday + 1, Monday + 3 + EncodeTime(6, 0, 0, 0));
    AddCommentOver(*r, QStringLiteral("Cold"), Monday + 4, Monday + 6);
    AddCommentOver(*r, QStringLiteral("Holiday"), Monday + 10, Monday + 12);
    auto window = Open(record.get(), QSize(1200, 700));
    // With no day picked, all the comments are listed.
    EXPECT_EQ(MemoLines(window->CommentsMemo), (QStringList{"Before", "Cold", "Holiday"}));

    const TPseudoDayListReadOnly* days = window->GetScreenGraph()->GetDrawScore()->GetPseudoDays();
    // Secures what the first case depends on: day 4 starts only after "Before" has ended. If the
    // days were divided differently, the test would stop here and not fail with a puzzling list.
    ASSERT_GT(days->GetPseudoDay(4)->GetStartTime(), Monday + 3 + EncodeTime(6, 0, 0, 0));
    const struct {
        std::vector<int> picked;
        QStringList comments;
    } cases[] = {
        {{4, 5}, {"Cold"}},
        {{4, 5, 11}, {"Cold", "Holiday"}},
        {{8}, {"There are no comments for the selected days"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked.size());
        // The plain click drops the days left from the case before, and the Ctrl clicks then add
        // to it. The cases can therefore share one window.
        ClickDay(*window, c.picked.front());
        for (size_t i = 1; i < c.picked.size(); ++i)
            ClickDay(*window, c.picked[i], Qt::ControlModifier);
        EXPECT_EQ(MemoLines(window->CommentsMemo), c.comments);
    }
}

// With a comment that excludes readings the graph draws a score of its own, with the excluded days: the
// days picked are those.
TEST_F(MaxMinMeanGraph, DaysArePickedOnTheGraphsOwnScore)
{
    auto record = ShiftRecord(14);
    TSpirometryRecord* r = record->GetRecord();
    // The switch and the excluding comment are both needed, and both are set before the window
    // opens because it calculates its scores then.
    r->GetDemographic()->GetInterpretation()->SetExcludeMarkedRanges(true);
    r->AddComment(QStringLiteral("Nurse"), QStringLiteral("Cold"), true, Monday + 2, Monday + 4);
    auto window = Open(record.get(), QSize(1200, 700));
    const TDrawMaxMinMeanGraph* graph = window->GetScreenGraph();
    ASSERT_TRUE(graph->GetValid());
    ASSERT_NE(graph->GetOwnedScore(), nullptr);
    // The selection has to count the days of the score that is drawn. Sized by the window's own
    // score, its indexes could stand for other days than the ones clicked.
    EXPECT_EQ(window->GetDaySelection().GetCount(), graph->GetDayCount());
    ClickDay(*window, 2);
    // Shift extends the selection from the day clicked before, with both ends included: 2 to 9 is
    // 9 - 2 + 1 = 8 days.
    ClickDay(*window, 9, Qt::ShiftModifier);
    EXPECT_EQ(window->GetDaySelection().Runs(), (std::vector<TDaySelection::TRun>{{2, 9}}));
    EXPECT_EQ(MemoLines(window->mData)[0], "Showing data for 8 days");
    EXPECT_EQ(MemoLines(window->CommentsMemo), QStringList{"Cold"});
}

// Full screen folds both panels away; the pointer near the graph area's bottom or right edge opens
// one, further away closes it.
TEST_F(MaxMinMeanGraph, FullScreenFoldsThePanelsThatOpenAtTheEdges)
{
    auto record = ShiftRecord(14);
    auto window = Open(record.get());
    window->actnFullScreen->trigger();
    ASSERT_TRUE(window->actnFullScreen->isChecked());
    EXPECT_EQ(window->CommentsPanel->height(), 0);
    EXPECT_EQ(window->pData->width(), 0);
    // With both panels folded to 0, the graph's area takes the whole of the space that they
    // shared.
    EXPECT_EQ(window->GraphAndScrollBarPanel->geometry(), window->pnlAll->rect());

    QWidget* viewport = window->GraphScroll->viewport();
    // The points below are given in the scroll area, while the event goes to its viewport, which
    // may start further in. Subtracting this origin turns one into the other.
    const QPoint origin = viewport->mapTo(window->GraphScroll, QPoint(0, 0));
    const int w = window->GraphScroll->width();
    const int h = window->GraphScroll->height();
    // The cases are steps of one path and must keep their order, since each starts from the panels
    // as the last one left them. The fourth and the sixth use the same point near the top right:
    // the data panel stays open there if it is open already, but does not open there. The fifth
    // step closes it in between.
    const struct {
        const char* name;
        QPoint at; // in the graph area
        int comments;
        int data;
    } cases[] = {
        {"near the bottom", {w / 2, h - 5}, window->GetRememberedCommentsHeight(), 0},
        {"away from the edges", {w / 2, h / 2}, 0, 0},
        {"near the right edge", {w - 5, h / 2}, 0, window->GetRememberedDataWidth()},
        {"still near the right edge, near the top", {w - 5, 5}, 0, window->GetRememberedDataWidth()},
        {"back left", {w - 30, h / 2}, 0, 0},
        {"near the right edge, near the top", {w - 5, 5}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoveMouse(viewport, c.at - origin);
        EXPECT_EQ(window->CommentsPanel->height(), c.comments);
        EXPECT_EQ(window->pData->width(), c.data);
        // Two steps show the data panel. The height test keeps the picture of the first, at h / 2,
        // from being overwritten by the one at 5.
        if (c.data > 0 && c.at.y() > 10)
            window->grab().save(ArtifactPath(QStringLiteral("maxminmean_fullscreen_data.png")));
    }

    // The second trigger leaves full screen, and both panels return to their remembered sizes
    // although the pointer last left them closed.
    window->actnFullScreen->trigger();
    EXPECT_EQ(window->CommentsPanel->height(), window->GetRememberedCommentsHeight());
    EXPECT_EQ(window->pData->width(), window->GetRememberedDataWidth());
}

// Copy: a colour picture of the whole graph, with no size hint.
TEST_F(MaxMinMeanGraph, CopyPutsTheColourGraphOnTheClipboard)
{
    auto record = ShiftRecord(14);
    auto window = Open(record.get());
    // Emptied first, so that a picture left by an earlier test cannot satisfy the checks.
    QGuiApplication::clipboard()->clear();
    QAction copy(QStringLiteral("&Copy"));
    // The window gets an action that it has never seen, and the object name is what marks it as
    // the copy command. As in the main window, it is asked to update the action before it executes
    // it.
    copy.setObjectName(QStringLiteral("EditCopy1"));
    ASSERT_TRUE(window->UpdateAction(&copy));
    ASSERT_TRUE(window->ExecuteAction(&copy));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat("image/png"));
    ASSERT_TRUE(mime->hasFormat("image/svg+xml"));
    // The legend is that of the colour picture.
    EXPECT_TRUE(mime->data("image/svg+xml").contains("Daily Max"));
    // Copying must bring up no message.
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// Printed through the answering print dialog into a PDF file: the black-and-white graph and the
// record's footer, the printout freed afterwards.
TEST_F(MaxMinMeanGraph, PrintsTheGraphToAPdfFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("graph.pdf"));
    TAnsweringPrintDialogs dialogs;
    TSheetFrame frame;
    frame.Dialog.Choices.OutputFileName = file;
    // The answer to the print dialog writes the file name into the choices that it is handed, so
    // the printout goes to the file and not to a printer.
    dialogs.onPrint = [&](TPrintChoices& choices, TPageSetup&) { choices.OutputFileName = file; };
    auto record = ShiftRecord(14);
    // The frame is the window's parent, so the test holds only a plain pointer and closes the
    // window itself at the end.
    auto* window = new TMaxMinMeanGraph(&frame, record.get());
    window->show();
    DeliverQueued();
    window->Print();
    EXPECT_EQ(dialogs.shown, QStringList{"print"});
    // QFile::copy refuses to replace an existing file, so the picture of an earlier run has to go
    // first.
    QFile::remove(ArtifactPath(QStringLiteral("maxminmean_print.pdf")));
    QFile::copy(file, ArtifactPath(QStringLiteral("maxminmean_print.pdf")));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("([0-9.]+) x ([0-9.]+)"))
                                             .match(PdfInfo(file, QStringLiteral("Page size")));
    ASSERT_TRUE(size.hasMatch());
    // A width below the height means that the page is upright, in line with the portrait
    // orientation that the window reports.
    EXPECT_LT(size.captured(1).toDouble(), size.captured(2).toDouble());
    // Runs of blanks and line breaks become single spaces, so that the layout of the page does not
    // split the texts looked for.
    const QString text = PdfText(file).simplified();
    EXPECT_TRUE(text.contains("Test Graph, G0001")) << text.toStdString();
    EXPECT_TRUE(text.contains("January, 2007")) << text.toStdString();
    // The graph made for the print is already released when Print returns. The build below has to
    // make a new one.
    EXPECT_EQ(window->GetPrintout().GetGraph(), nullptr);

    // The preview's page-setup change builds the printout again for that setup.
    TVornReportDocument* document = nullptr;
    IVornReportPrinterDrawer* drawer = nullptr;
    TVornReportStyle* style = nullptr;
    // The three pointers are filled by the call. The document and the drawer belong to the
    // window's printout, so the caller must not delete them and may use them only while the window
    // exists.
    window->BuildPrinterReport(window->dPageSetup, document, drawer, style);
    EXPECT_EQ(document, &window->GetPrintout().GetDocument());
    EXPECT_EQ(drawer, &window->GetPrintout().GetDrawer());
    EXPECT_NE(window->GetPrintout().GetGraph(), nullptr);
    // The record is declared after the frame and so is destroyed before it. The window is closed
    // while its record still exists, and the queued events are delivered to finish the closing.
    window->CloseWithoutQuery();
    DeliverQueued();
}

TEST_F(MaxMinMeanGraph, TheSlotMakesTheWindow)
{
    RegisterViewServices();
    auto record = ShiftRecord(7);
    // The service hands back a window without a parent, so the caller owns it. It is destroyed
    // before the services are cleared.
    std::unique_ptr<TVornMDIChild> made(GetService<IMaxMinMeanGraph>()->Create(nullptr, record.get()));
    EXPECT_NE(dynamic_cast<TMaxMinMeanGraph*>(made.get()), nullptr);
    EXPECT_TRUE(IsViewWindowOfKind(made.get(), TViewWindowKind::MaxMinMeanGraph));
    made.reset();
    ClearViewServices();
}

// The main window's "&Daily Graph" opens the window; its full screen mode folds the window's panels.
TEST(MaxMinMeanGraphInTheMainWindow, OpenedByTheCommandAndFollowingFullScreen)
{
    const TUserInterfaceMode kept = SerixOptions().GetUIMode();
    SerixOptions().SetUIMode(uimAdvanced);
    {
        // The inner block makes the main window go before the mode is put back, so the window sees
        // one mode for its whole life.
        TMainWindowWithRecord main(ShiftRecord(14));
        // The commands are brought up to date for the open record and the chosen mode, since a
        // command that is still disabled would do nothing when triggered.
        main.Form->UpdateActions();
        QAction* daily = main.Command("actnDailyPef");
        ASSERT_NE(daily, nullptr);
        ASSERT_TRUE(daily->isEnabled());
        daily->trigger();
        DeliverQueued();
        const QList<TMaxMinMeanGraph*> windows = main.Form->findChildren<TMaxMinMeanGraph*>();
        ASSERT_EQ(windows.size(), 1);
        TMaxMinMeanGraph* window = windows[0];
        EXPECT_TRUE(window->GetScreenGraph()->GetValid());

        main.Form->SetFullScreenMode(true);
        DeliverQueued();
        // Only the main window is told about full screen. The graph window's own action has to
        // follow it, or its tick and its panels would disagree with the main window.
        EXPECT_TRUE(window->actnFullScreen->isChecked());
        EXPECT_EQ(window->pData->width(), 0);
        EXPECT_EQ(window->CommentsPanel->height(), 0);
        main.Form->SetFullScreenMode(false);
        DeliverQueued();
        EXPECT_FALSE(window->actnFullScreen->isChecked());
        EXPECT_EQ(window->pData->width(), window->GetRememberedDataWidth());

        // The hint explains the day under the pointer.
        const TDrawMaxMinMeanGraph* graph = window->GetScreenGraph();
        // A point inside day 2's column, 10 pixels below the header.
        const QPoint over(graph->DayLeft(2) + graph->GetDayWidth() / 2,
                          graph->GetTopMargin() + graph->GetHeaderHeight() + 10);
        MoveMouse(window->GraphPanel, over);
        EXPECT_EQ(window->GraphPanel->toolTip(),
                  graph->GetDrawScore()->GetPseudoDays()->GetDayExplanation(2));
        // Rules out that the comparison above held only because both texts were empty.
        EXPECT_FALSE(window->GraphPanel->toolTip().isEmpty());
        // Two pixels from the left edge lies before the first day's column, so the hint of the day
        // just left has to be cleared and not stay behind.
        MoveMouse(window->GraphPanel, QPoint(2, over.y()));
        EXPECT_TRUE(window->GraphPanel->toolTip().isEmpty());
    }
    SerixOptions().SetUIMode(kept);
}

// A half-scale record is drawn at half scale.
TEST_F(MaxMinMeanGraph, AHalfScaleRecordIsDrawnAtHalfScale)
{
    auto record = ShiftRecord(14);
    record->GetRecord()->GetDemographic()->SetHalfScale(T3SYes);
    auto window = Open(record.get());
    // 0.5 and 1 are exact as floating-point numbers, so plain equality is enough here.
    EXPECT_EQ(window->GetScreenGraph()->GetScaleFactor(), 0.5f);
    record->GetRecord()->GetDemographic()->SetHalfScale(T3SNo);
    // The window is told to read the record again; the changed header is then expected in the
    // scale.
    window->RefreshRecord();
    EXPECT_EQ(window->GetScreenGraph()->GetScaleFactor(), 1.0f);
}

TEST_F(MaxMinMeanGraph, ARecordWithoutDaysEmptiesBothMemos)
{
    // The record has no readings at all, so there are no days to draw or describe, and opening the
    // window has to work all the same.
    auto record = std::make_unique<TSpirometryRecordContainer>();
    auto window = Open(record.get());
    EXPECT_TRUE(window->mData->toPlainText().isEmpty());
    EXPECT_TRUE(window->CommentsMemo->toPlainText().isEmpty());
    // Allows a bar that is visible with a maximum of 0, and one that is hidden with any maximum.
    // Only a visible bar with somewhere to scroll to is ruled out.
    EXPECT_FALSE(window->ScrollBarPanel->isVisible() && window->GraphScrollBar->maximum() > 0);
}

} // namespace
