/*
 * Builds the serial plot, max/min/mean and workplace reports from made-up records and checks their
 * graphs, page counts and printed text. TPlotRecord supplies a record that is already scored, a
 * report builds its document from it, and the document is then drawn on screen or laid out and
 * printed by TPdfPrinter. Page contents are read from the drawer afterwards, so the counting
 * helpers need a drawer that has done its layout. The page setup and dialog that a printed report
 * is built with are the ones it is printed with, which keeps graph sizes and pages in step.
 */
#include "uGraphReports.h"

#include "Demographic.h"
#include "fixturerecords.h"
#include "surveyworkers.h"
#include "sxmetafile.h"
#include "sxrendertools.h"
#include "uDrawMaxMinMeanGraph.h"
#include "vornreportcommands.h"

#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Days from Monday 1 January 2007: waking at 07:00, PEF readings at 08:00, 12:00 and 18:00, bed at 22:00,
// scored without interpretation, so every calendar day is one pseudo day.
struct TPlotRecord {
    explicit TPlotRecord(int days, T3S halfScale = T3SNo)
    {
        // Both this reference and the read-only view further down lead into Container, so the
        // timeline filled here is the one the scores are calculated from.
        TSpirometryRecord& record = *Container.GetRecord();
        SetFixturePatient(record, QStringLiteral("Test Plotted"), QStringLiteral("T0009"), 500,
                          QStringLiteral("Bakery"), 255);
        record.GetDemographic()->SetHalfScale(halfScale);
        TSpirometryList& timeline = *record.GetTimeline();
        for (int d = 0; d < days; ++d) {
            const TDateTime date = EncodeDate(2007, 1, 1) + d;
            timeline.AddEvent(etWakeUp, date + EncodeTime(7, 0, 0, 0));
            // The three readings of a day share one value, which climbs by 10 a day and starts
            // again after five: 420 on day 0, 460 on day 4, 420 on day 5.
            for (int hour : {8, 12, 18})
                timeline.AddReading(date + EncodeTime(hour, 0, 0, 0), 1, {rtPEF}, {Single(420 + d % 5 * 10)},
                                    {T3SYes});
            timeline.AddEvent(etGoToBed, date + EncodeTime(22, 0, 0, 0));
        }
        const TSpirometryRecordReadOnly& view = *Container.GetRecordReadOnly();
        // Both calculators go through the same steps and so hold the same kind of result. The
        // interpretation is chosen before the calculation, which works with it.
        for (TCalculateSerix2bScore* score : {&Score, &Uninterpreted}) {
            score->GetInterpreter().SetInterpretation(*view.GetDemographic()->GetNoInterpretation(), view);
            score->CalculateForRecord(view, nullptr);
        }
    }
    const TSpirometryRecordReadOnly& Record() const { return *Container.GetRecordReadOnly(); }
    // Declared before the scores, so it is destroyed after them and the record they were
    // calculated from outlives them.
    TSpirometryRecordContainer Container;
    TCalculateSerix2bScore Score;
    TCalculateSerix2bScore Uninterpreted;
};

using TRuns = std::vector<std::pair<int, int>>;

// Gives the first and last day of each graph in the order of the report's list. Days count from 0
// and both ends belong to the run, so a run of one day reads {7, 7}.
TRuns RunsOf(const TSerialPlotReport& report)
{
    TRuns runs;
    for (int i = 0; i < report.GetGraphs().GetCount(); ++i) {
        const TGraphSerialPlot& graph = *report.GetGraphs().GetMetafileGraph(i)->GetGraph();
        runs.emplace_back(graph.GetFirstDay(), graph.GetLastDay());
    }
    return runs;
}

// The pictures drawn into the metafile, at any depth below the page's own.
int PicturesIn(const TMetafile& metafile, bool page)
{
    // The call for a page only steps into its nested metafiles; one level further down each nested
    // metafile counts as one picture and is not searched. A page whose nested body holds two
    // graphs therefore gives 2.
    int pictures = 0;
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        if (r.Op == TMetafileOp::moMetafile && r.Nested)
            pictures += page ? PicturesIn(*r.Nested, false) : 1;
    }
    return pictures;
}

// How many graphs each printed page holds.
std::vector<int> PicturesPerPage(const TVornReportPrinterDrawer& drawer)
{
    // Pages exist only once the drawer has laid the document out, so callers print first and count
    // afterwards.
    std::vector<int> counts;
    for (int i = 0; i < drawer.GetPageCount(); ++i)
        counts.push_back(PicturesIn(*drawer.GetPage(i)->GetMetafile(), true));
    return counts;
}

// Counts by dynamic_cast, so items of classes derived from T are included. Each comparison adds 0
// or 1.
template <class T> int CountOf(TVornReportDocument& document)
{
    int count = 0;
    for (int i = 0; i < document.GetCount(); ++i)
        count += dynamic_cast<T*>(document.GetItem(i)) != nullptr;
    return count;
}

// A print dialog that prints into a PDF file of the test artifacts, for a look.
struct TPdfPrinter {
    explicit TPdfPrinter(const QString& name)
    {
        Dialog.Choices.OutputFileName = ArtifactPath(name + QStringLiteral(".pdf"));
        // A PDF left by an earlier run could otherwise satisfy the checks even if nothing was
        // printed this time.
        QFile::remove(Dialog.Choices.OutputFileName);
    }
    QString File() const { return Dialog.Choices.OutputFileName; }
    // Lays the document out and prints every page.
    int Print(TVornReportPrinterDrawer& drawer, TVornReportDocument& document, TVornReportStyle& style)
    {
        // The layout has to come first: it decides the page count, which is both the last page to
        // print and the result handed back.
        drawer.PrepareForPrinter(document, style, Setup, Dialog);
        const int pages = drawer.GetPageCount();
        drawer.Print(false, 1, pages, 1, false, false);
        return pages;
    }
    // Tests pass these two to the report's build as well, so graphs are sized for the same paper
    // and margins that Print uses.
    TPrintDialog Dialog;
    TPageSetup Setup;
};
} // namespace

TEST(SerialPlotReport, OneGraphForEveryRunOfDays)
{
    struct Case {
        const char* name;
        int days;
        int daysPerGraph;
        TRuns runs;
    };
    // A last run that cannot be filled stays short: 30 days by 7 make four full runs and {28, 29}.
    // Days per graph below 1 count as 1, so 3 days by 0 give three graphs of a single day.
    const Case cases[] = {
        {"30 days by 7", 30, 7, {{0, 6}, {7, 13}, {14, 20}, {21, 27}, {28, 29}}},
        {"exactly 7", 7, 7, {{0, 6}}},
        {"one day more", 8, 7, {{0, 6}, {7, 7}}},
        {"0 as 1", 3, 0, {{0, 0}, {1, 1}, {2, 2}}},
        {"negative as 1", 2, -4, {{0, 0}, {1, 1}}},
        {"no days", 0, 7, {}},
    };
    auto metafile = std::make_shared<TMetafile>(10, 10);
    TMetafileCanvas canvas(metafile, TestReferenceDevice());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlotRecord plotted(c.days);
        TSerialPlotScreen report;
        // A second build shows only itself.
        for (int build = 0; build < 2; ++build)
            report.BuildForCanvas(canvas, plotted.Record(), c.daysPerGraph, 1.0f, 3.0f, plotted.Score);
        // Read after the second build: if graphs piled up, 7 days by 7 would show {0, 6} twice.
        EXPECT_EQ(RunsOf(report), c.runs);
        // The spacing of 10 mm above each graph, then the graphs; nothing at all without days.
        EXPECT_EQ(report.GetDocument().GetCount(), c.runs.empty() ? 0 : int(c.runs.size()) + 1);
        // The drawer is looked at only after Draw. A report without days still has one, but with
        // no pages.
        report.Draw();
        ASSERT_NE(report.GetDrawer(), nullptr);
        EXPECT_EQ(report.GetDrawer()->GetPageCount(), c.runs.empty() ? 0 : 1);
    }
}

TEST(SerialPlotReport, PrintedFittedToPagesOfGGraphsOfDDays)
{
    struct Case {
        const char* name;
        int graphsPerPage;
        std::vector<int> pictures;
    };
    // 60 days by 14: five graphs.
    const Case cases[] = {
        {"two a page", 2, {2, 2, 1}}, {"one a page", 1, {1, 1, 1, 1, 1}}, {"0 as 1", 0, {1, 1, 1, 1, 1}}};
    // One record serves all the cases, since the report only reads it.
    const TPlotRecord plotted(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPdfPrinter printer(QStringLiteral("serialplot-fitted-%1").arg(c.graphsPerPage));
        TSerialPlotPrinter report;
        // When fitting, the first of the two day counts sets the runs: 60 days by 14 give four
        // full graphs and one of four days. The 7 beside it leaves no trace in the runs.
        report.BuildForPrinter(printer.Setup, printer.Dialog, true, c.graphsPerPage, 14, 7, 1.0f, 3.0f,
                               plotted.Score, plotted.Record());
        EXPECT_EQ(report.GetGraphsPerPage(), std::max(1, c.graphsPerPage));
        EXPECT_EQ(RunsOf(report), TRuns({{0, 13}, {14, 27}, {28, 41}, {42, 55}, {56, 59}}));
        TVornReportPrinterDrawer& drawer = *report.GetPrinterDrawer();
        const QSize printable =
            drawer.GetPrintableSize(report.GetDocument(), report.GetStyle(), printer.Setup, printer.Dialog);
        // Fourteen days and one day's room across; the graphs of a page and their 1 cm gaps down.
        const int dpi = drawer.GetReferenceDevice().DpiX;
        // Follows the report in taking 0 as 1, so the number of gaps below, g - 1, never turns
        // negative.
        const int g = std::max(1, c.graphsPerPage);
        for (int i = 0; i < report.GetGraphs().GetCount(); ++i) {
            const TMetafile& picture = *report.GetGraphs().GetMetafileGraph(i)->GetMetafile();
            EXPECT_EQ(picture.GetDpiX(), dpi);
            EXPECT_LE(picture.GetWidth(), printable.width());
            // With two graphs a page, twice the height plus one gap of dpi / 2.54 pixels must fit.
            // The extra pixel allows for rounding.
            EXPECT_LE(picture.GetHeight() * g + (g - 1) * dpi / 2.54, printable.height() + 1);
        }
        const int pages = printer.Print(drawer, report.GetDocument(), report.GetStyle());
        EXPECT_EQ(PicturesPerPage(drawer), c.pictures);
        // Stops the case on a mismatch, because the loop below asks the PDF for every page up to
        // this count.
        ASSERT_EQ(PdfInfo(printer.File(), QStringLiteral("Pages")), QString::number(pages));
        for (int page = 1; page <= pages; ++page)
            EXPECT_TRUE(
                PdfText(printer.File(), page).contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)))
                << "page " << page;
    }
}

TEST(SerialPlotReport, PrintedUnfittedTheRoomBreaksThePages)
{
    const TPlotRecord plotted(20);
    TPdfPrinter printer(QStringLiteral("serialplot-unfitted"));
    TSerialPlotPrinter report;
    // Graphs per page 0 is never divided by without fitting.
    report.BuildForPrinter(printer.Setup, printer.Dialog, false, 0, 14, 5, 1.0f, 2.0f, plotted.Score,
                           plotted.Record());
    // Without fitting the 0 is kept as given, where the fitted build turns it into 1.
    EXPECT_EQ(report.GetGraphsPerPage(), 0);
    // Here the second day count rules instead: 20 days by 5 make four graphs, and the 14 has no
    // effect on the runs.
    EXPECT_EQ(RunsOf(report), TRuns({{0, 4}, {5, 9}, {10, 14}, {15, 19}}));
    TVornReportPrinterDrawer& drawer = *report.GetPrinterDrawer();
    const int pages = printer.Print(drawer, report.GetDocument(), report.GetStyle());
    // Only the sum is checked. How the four graphs spread over the pages depends on the room left
    // on each.
    int pictures = 0;
    for (int count : PicturesPerPage(drawer))
        pictures += count;
    EXPECT_EQ(pictures, 4);
    // QString::arg replaces every %1 at once, so with three pages this looks for "Page 3 of 3" on
    // the last one.
    EXPECT_TRUE(PdfText(printer.File(), pages).contains(QStringLiteral("Page %1 of %1").arg(pages)));
}

TEST(MaxMinMeanReport, TheBlackAndWhiteDailyGraphCentredWithTheRecordsFooter)
{
    for (T3S halfScale : {T3SNo, T3SYes}) {
        SCOPED_TRACE(halfScale == T3SYes ? "half scale" : "full scale");
        const TPlotRecord plotted(10, halfScale);
        TPdfPrinter printer(QStringLiteral("maxminmean-%1").arg(halfScale == T3SYes ? "half" : "full"));
        TMaxMinMeanReport report;
        // The second build must replace the first; otherwise the counts of one watermark and one
        // graph below would double.
        for (int build = 0; build < 2; ++build)
            report.Build(plotted.Record(), plotted.Score, nullptr, printer.Setup, printer.Dialog, false,
                         &plotted.Uninterpreted);
        ASSERT_NE(report.GetGraph(), nullptr);
        EXPECT_TRUE(report.GetGraph()->GetValid());
        // Drawn for the printer's device.
        EXPECT_EQ(report.GetGraph()->GetMetafile()->GetDpiX(), report.GetDrawer().GetReferenceDevice().DpiX);
        // The half scale setting of the patient alone decides whether the document gets a
        // watermark item.
        EXPECT_EQ(CountOf<TVornReportSetWatermark>(report.GetDocument()), halfScale == T3SYes ? 1 : 0);
        EXPECT_EQ(CountOf<TVornReportDisplayObject>(report.GetDocument()), 1);
        EXPECT_EQ(report.GetDocument().GetFooter().GetCount() > 0, true);
        const int pages = printer.Print(report.GetDrawer(), report.GetDocument(), report.GetStyle());
        EXPECT_EQ(pages, 1);
        const QString text = PdfText(printer.File());
        EXPECT_TRUE(text.contains(QStringLiteral("Test Plotted"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
        // Comes last because it drops the graph and empties the document that the checks above
        // read.
        report.Clear();
        EXPECT_EQ(report.GetGraph(), nullptr);
        EXPECT_EQ(report.GetDocument().GetCount(), 0);
    }
}

TEST(AverageWorkplaceReport, TheGraphOnScreenAndPrinted)
{
    // Owns the workers, while chosen and the survey get plain pointers. Being declared before the
    // survey, it is destroyed after it.
    std::vector<std::unique_ptr<TWorker>> workers;
    std::vector<TWorker*> chosen;
    for (Single value : {400, 420, 440, 460}) {
        // Two days 40 higher follow the five: the worker at 400 ends the week with two days at
        // 440.
        std::vector<TWorkerDay> week = Days(5, {value, true});
        week.push_back({value + 40});
        week.push_back({value + 40});
        workers.push_back(std::make_unique<TWorker>(week));
        chosen.push_back(workers.back().get());
    }
    TSurvey survey(chosen);
    // All four workers must be usable before a graph is worth checking; on failure the survey's
    // own messages tell why one was left out.
    ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 4) << survey.Messages.Texts.join("; ").toStdString();

    auto metafile = std::make_shared<TMetafile>(10, 10);
    TMetafileCanvas canvas(metafile, TestReferenceDevice());
    TAverageWorkplaceScreenReport screen;
    // Measure 0 is built first only so that the build for measure 3 has something to replace. The
    // texts below must then hold the second measure's title and not the first's.
    survey.Workplace.selectMeasure(0);
    screen.BuildForCanvas(canvas, survey.Workplace);
    survey.Workplace.selectMeasure(3);
    screen.BuildForCanvas(canvas, survey.Workplace);
    EXPECT_EQ(screen.GetDocument().GetCount(), 2); // the spacings and the graph
    screen.Draw();
    ASSERT_EQ(screen.GetDrawer()->GetPageCount(), 1);
    // Each entry is a whole drawn text, and contains compares whole entries, so a title inside a
    // longer text would not count.
    const QStringList texts = screen.GetDrawer()->GetPage(0)->GetMetafile()->Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Absolute Change in Value")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Absolute Value")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Hours Exposed:")));

    TPdfPrinter printer(QStringLiteral("averageworkplace"));
    TAverageWorkplacePrinterReport printed;
    // Measure 3 is still selected in the workplace, so the printed graph shows the same measure as
    // the last one on screen.
    printed.BuildForPrinter(printer.Setup, printer.Dialog, survey.Workplace);
    ASSERT_NE(printed.GetPrinterDrawer(), nullptr);
    EXPECT_EQ(printed.GetGraph()->GetMetafile()->GetDpiX(), 600);
    EXPECT_EQ(printer.Print(*printed.GetPrinterDrawer(), printed.GetDocument(), printed.GetStyle()), 1);
    EXPECT_TRUE(PdfText(printer.File()).contains(QStringLiteral("Hours Exposed:")));
}
