// The serial plot window over small records: its graphs of the options' days per screen on one page,
// the settings it refuses, Copy of the page, and printing to a PDF file, fitted to the pages or not.

#include "../reports/recordreporttesting.h"
#include "Demographic.h"
#include "SerixConstants.h"
#include "VornPanel.h"
#include "answering.h"
#include "copytesting.h"
#include "interpretation.h"
#include "sxmetafile.h"
#include "uSerialPlot.h"
#include "uVornMDIFrame.h"
#include "viewstesting.h"
#include "vornreportprinterdrawer.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The name and number given here are the ones looked for in the printed footer. The caller owns
// the record, while the window gets a plain pointer to it, so each test declares the record before
// the window.
std::unique_ptr<TSpirometryRecordContainer> ShiftRecord(int days)
{
    return WeekdayWorkRecord(QStringLiteral("Test Plot"), QStringLiteral("P0001"), days);
}

// Frame that hands out its own print dialog, so a test can set the choices before printing. The
// dialog stays a member of the frame, and callers must not delete it.
class TPrintingFrame : public TVornMDIFrame
{
public:
    TPrintDialog dialog;
    TPrintDialog* GetPrintDialog() override { return &dialog; }
};

// Runs a program and returns what it wrote to standard output. If it can't be started or takes
// longer than 20 seconds the result is empty, which then fails the caller's check on the text.
QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Fixture that fixes the plot's days and scale for each test and puts the shared options back
// afterwards. Page scaling is saved but not set, so a test that depends on it must set it itself.
class SerialPlot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TSerixOptions& options = SerixOptions();
        // The current values must be read before the setters below, or TearDown would restore the
        // test's own values.
        keptDays = options.GetSerialPlotDaysPerScreen();
        keptScaling = options.GetSerialPlotUsePageScaling();
        keptPerDay = options.GetSerialPlotCentimetresPerDay();
        keptPerStep = options.GetSerialPlotCentimetresPerReadingInterval();
        options.SetSerialPlotDaysPerScreen(7);
        options.SetSerialPlotCentimetresPerDay(3);
        options.SetSerialPlotCentimetresPerReadingInterval(1);
    }
    void TearDown() override
    {
        SerixOptions().SetSerialPlotDaysPerScreen(keptDays);
        SerixOptions().SetSerialPlotUsePageScaling(keptScaling);
        SerixOptions().SetSerialPlotCentimetresPerDay(keptPerDay);
        SerixOptions().SetSerialPlotCentimetresPerReadingInterval(keptPerStep);
    }
    // Shows the window and lets queued work run, so that a test sees it after the events that
    // showing it sets off. The caller owns the window, which is why the tests that close it
    // themselves don't use this.
    std::unique_ptr<TfSerialPlot> Open(TSpirometryRecordContainer* record, TVornMDIFrame* frame = nullptr)
    {
        auto window = std::make_unique<TfSerialPlot>(frame, record);
        window->show();
        DeliverQueued();
        return window;
    }

    TAnsweringBoxes boxes{IDOK};
    int keptDays = 0;
    bool keptScaling = false;
    Single keptPerDay = 0;
    Single keptPerStep = 0;
};

// 30 days at 7 a graph: five graphs stacked on the one screen page, the panel the page and 20 pixels
// all round; shown uninterpreted without the marked readings.
TEST_F(SerialPlot, ThirtyDaysAtSevenAScreenAreFiveGraphsOnOnePage)
{
    auto record = ShiftRecord(30);
    auto window = Open(record.get());
    EXPECT_EQ(window->windowTitle(), "Serial Plot");
    EXPECT_EQ(window->GetPageOrientation(), TPrinterOrientation::poLandscape);
    EXPECT_FALSE(window->lblNoData->isVisible());
    EXPECT_TRUE(window->sbGraph->isVisible());
    // 30 days at 7 a graph fill four graphs with 28 days, and the 2 left over need a fifth.
    EXPECT_EQ(window->GetScreenReport().GetGraphs().GetCount(), 5);
    // ASSERT, because the next line goes through this pointer. The page is guarded in the same way
    // before its size is read.
    ASSERT_NE(window->GetScreenReport().GetDrawer(), nullptr);
    EXPECT_EQ(window->GetScreenReport().GetDrawer()->GetPageCount(), 1);
    const std::shared_ptr<TMetafile> page = window->GetPageMetafile();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->pnlGraph->size(), QSize(page->GetWidth() + 40, page->GetHeight() + 40));
    // The page holds the five graphs one below the other.
    EXPECT_GT(page->GetHeight(),
              5 * window->GetScreenReport().GetGraphs().GetMetafileGraph(0)->GetMetafile()->GetHeight());

    const TInterpretationReadOnly* shown = window->GetInterpretation();
    // Expected is the record's own "no interpretation" with one flag changed. Assign has to come
    // first, as it would overwrite the flag.
    TInterpretationContainer expected;
    expected.GetInterpretation()->Assign(*record->GetRecord()->GetDemographic()->GetNoInterpretation());
    expected.GetInterpretation()->SetExcludeMarkedReadings(true);
    EXPECT_TRUE(shown->SameAs(*expected.GetReadOnly()));
}

TEST_F(SerialPlot, ARecordWithoutDaysShowsNoData)
{
    // A new container with nothing added is the record without days. The label then takes the
    // place of the graph, and the page is a null pointer, so code that uses the page must check it
    // first.
    auto record = std::make_unique<TSpirometryRecordContainer>();
    auto window = Open(record.get());
    EXPECT_TRUE(window->lblNoData->isVisible());
    EXPECT_EQ(window->lblNoData->text(), "No Data To Show");
    EXPECT_FALSE(window->sbGraph->isVisible());
    EXPECT_EQ(window->GetPageMetafile(), nullptr);
}

// Day interpretation and the 2-rest-5-work conversion come back off with the message; other settings
// pass without one.
TEST_F(SerialPlot, TheWindowRefusesDayInterpretationAndTwoRestFiveWork)
{
    struct Case {
        const char* name;
        bool day;
        bool twoFiveTwo;
        bool refused;
    };
    // The "both" row shows that two refused settings give one message, not two. The "neither" row
    // shows that the message is not given on each change.
    const Case cases[] = {
        {"day interpretation", true, false, true},
        {"2 rest 5 work", false, true, true},
        {"both", true, true, true},
        {"neither", false, false, false},
    };
    auto record = ShiftRecord(14);
    auto window = Open(record.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes gather texts for the whole test, so without this a case would also see the
        // messages of the cases before it.
        boxes.texts.clear();
        TInterpretationContainer chosen;
        // Starting from the window's present settings means that only the two flags under test
        // differ from what it already shows.
        chosen.GetInterpretation()->Assign(*window->GetInterpretation());
        chosen.GetInterpretation()->SetDayInterpretation(c.day);
        chosen.GetInterpretation()->SetTwoFiveTwo(c.twoFiveTwo);
        window->SetOwnInterpretation(*chosen.GetReadOnly());
        // Checked in each case, as the flags must be off whether they were refused or never set.
        EXPECT_FALSE(window->GetInterpretation()->GetDayInterpretation());
        EXPECT_FALSE(window->GetInterpretation()->GetTwoFiveTwo());
        if (c.refused)
            EXPECT_EQ(boxes.texts, QStringList{"Day Interpretation and 2 Rest Day 5 Work Day Interpretations "
                                               "are not allowed for the serial plot."});
        else
            EXPECT_TRUE(boxes.texts.isEmpty());
        // A refusal still leaves a page to show, as the settings are corrected and not the plot
        // dropped.
        EXPECT_NE(window->GetPageMetafile(), nullptr);
    }
}

// Copy: the page as PNG at its own size and as SVG, then its size in words.
TEST_F(SerialPlot, CopyPutsThePageOnTheClipboardAndTellsItsSize)
{
    auto record = ShiftRecord(14);
    auto window = Open(record.get());
    // Emptied first, so that what is found afterwards can only come from this Copy.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(window->ExecuteAction(CopyAction(window.get())));
    const std::shared_ptr<TMetafile> page = window->GetPageMetafile();
    ASSERT_NE(page, nullptr);
    ExpectPageOnClipboard(*page, boxes.texts);
}

// A page-setup change rebuilds the printed plot only when it is fitted to the pages; otherwise the
// document, drawer and style handed in stay as they are.
TEST_F(SerialPlot, APageSetupChangeRebuildsOnlyAPlotFittedToThePages)
{
    TPrintingFrame frame;
    auto record = ShiftRecord(14);
    // Made with plain new, as the window is closed at the end with CloseWithoutQuery and not
    // deleted by a unique_ptr. Frame and record are declared before it and still exist at that
    // point.
    auto* window = new TfSerialPlot(&frame, record.get());
    window->show();
    DeliverQueued();
    // Unfitted comes first, while this test has not yet had a printed plot built.
    for (const bool scaling : {false, true}) {
        SCOPED_TRACE(scaling ? "fitted" : "not fitted");
        SerixOptions().SetSerialPlotUsePageScaling(scaling);
        // Recognisable starting values: the address of a local document and two null pointers.
        // BuildPrinterReport can replace all three, so finding them unchanged shows that it left
        // them alone.
        TVornReportDocument kept;
        TVornReportDocument* document = &kept;
        IVornReportPrinterDrawer* drawer = nullptr;
        TVornReportStyle* style = nullptr;
        window->BuildPrinterReport(window->dPageSetup, document, drawer, style);
        if (scaling) {
            // Document and style now point into the window's own printer report. They are borrowed
            // from it and are not the caller's to delete.
            EXPECT_EQ(document, &window->GetPrinterReport().GetDocument());
            EXPECT_NE(drawer, nullptr);
            EXPECT_EQ(style, &window->GetPrinterReport().GetStyle());
            EXPECT_TRUE(window->GetPrinterReport().GetFitToPages());
        } else {
            EXPECT_EQ(document, &kept);
            EXPECT_EQ(drawer, nullptr);
            EXPECT_EQ(style, nullptr);
        }
    }
    // The close and the queued events it causes are dealt with here, while the record and the
    // frame still exist.
    window->CloseWithoutQuery();
    DeliverQueued();
}

// Printed through the answering print dialog into a PDF file: landscape pages with the record's footer,
// and the printed plot freed afterwards.
TEST_F(SerialPlot, PrintsLandscapeToAPdfFile)
{
    // The directory and the PDF in it are removed when this goes out of scope. Declared first, it
    // outlasts the window and the dialogs.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plot.pdf"));
    TAnsweringPrintDialogs dialogs;
    TPrintingFrame frame;
    frame.dialog.Choices.OutputFileName = file;
    // The lambda holds the file name by reference, so the name must live for as long as the
    // dialogs can call it.
    dialogs.onPrint = [&](TPrintChoices& choices, TPageSetup&) { choices.OutputFileName = file; };
    auto record = ShiftRecord(14);
    auto* window = new TfSerialPlot(&frame, record.get());
    window->show();
    DeliverQueued();
    window->Print();
    // Exactly one dialog is expected, the print dialog, with no page setup asked for on the way.
    EXPECT_EQ(dialogs.shown, QStringList{"print"});
    const QString info = Output(QStringLiteral("pdfinfo"), {file});
    // Takes width and height from the page size line: "842 x 595", for example, gives 842 > 595,
    // which is landscape. With no output from pdfinfo there is no match, and the ASSERT stops the
    // test before the numbers are used.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << info.toStdString();
    // The final "-" sends the text to standard output, where Output reads it. Since -layout pads
    // with spaces, simplified() reduces each run of white space to one space, so the footer can be
    // found as a plain string.
    const QString text =
        Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
            .simplified();
    EXPECT_TRUE(text.contains("Test Plot, P0001")) << text.toStdString();
    // No graphs are left in the printer report once Print has returned, so code that needs the
    // printed plot later must build it again.
    EXPECT_EQ(window->GetPrinterReport().GetGraphs().GetCount(), 0);
    window->CloseWithoutQuery();
    DeliverQueued();
}

} // namespace
