/*
 * Renders graphs through the metafile graphs that own them and checks the picture kept, its size,
 * its loss after a failure and the freeing of owned graphs. A graph is created, given its data and
 * moved into a wrapper; Render then measures and draws it for a reference device, and GetMetafile
 * gives the result. One wrapper can be rendered repeatedly, and each pass replaces both the
 * picture and the graph's measurements. Lists own their wrappers, and through them the graphs.
 */
#include "recordgraphs.h"

#include "sxexceptions.h"
#include "sxrendertools.h"
#include "uMetafileGraphs.h"
#include "workexposures.h"

#include <gtest/gtest.h>

namespace
{
// A category graph of a fixed size in centimetres whose passes may fail; it tells when it is freed.
class TFailingGraph : public TTestCategoryGraph
{
public:
    // The flag may be null. Otherwise it is written in the destructor, so it must outlive the
    // graph and whatever list owns it.
    explicit TFailingGraph(bool* freed = nullptr) : FFreed(freed)
    {
        // Both steps capture this and read the fail flags when they run, so a test can switch a
        // failure on or off after the graph has been handed to its owner.
        Layout = [this](TTestCategoryGraph& g) {
            if (FailMeasuring)
                throw Exception(QStringLiteral("measuring failed"));
            // Two centimetres by one, in whole pixels per centimetre: 96 / 2.54 rounds to 38,
            // which gives 76 by 38.
            g.FPlotWidth = 2 * g.PixelsPerCmX();
            g.FPlotHeight = g.PixelsPerCmY();
        };
        Steps = [this](TTestCategoryGraph& g) {
            // Drawn before the throw, so a failing pass has already recorded something and the
            // test can show that such a half picture is not kept.
            g.Canvas().Rectangle(0, 0, 5, 5);
            if (FailDrawing)
                throw Exception(QStringLiteral("drawing failed"));
        };
    }
    ~TFailingGraph() override
    {
        if (FFreed)
            *FFreed = true;
    }
    bool FailMeasuring = false;
    bool FailDrawing = false;

private:
    bool* FFreed;
};

QString ErrorOf(const std::function<void()>& action)
{
    // An empty result stands for no error, so a thrown Exception needs a message to be noticed.
    // Exceptions of other types pass through and fail the test.
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}
} // namespace

TEST(MetafileGraph, RenderKeepsThePictureOrNoneWhenAPassFails)
{
    TMetafileGraph metafileGraph(CreateGraph<TFailingGraph>());
    // The cast holds because the graph was created as a TFailingGraph just above. The reference is
    // good for as long as metafileGraph owns it.
    auto& graph = static_cast<TFailingGraph&>(*metafileGraph.GetGraph());
    EXPECT_EQ(metafileGraph.GetMetafile(), nullptr);
    struct Case {
        const char* name;
        bool failMeasuring, failDrawing;
        QString error;
    };
    // The order matters. A whole pass before each failure leaves a picture that the failure must
    // drop, and a whole pass after it shows that the wrapper can still render.
    const Case cases[] = {
        {"whole", false, false, ""},           {"measuring fails", true, false, "measuring failed"},
        {"whole again", false, false, ""},     {"drawing fails", false, true, "drawing failed"},
        {"whole once more", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph.FailMeasuring = c.failMeasuring;
        graph.FailDrawing = c.failDrawing;
        EXPECT_EQ(ErrorOf([&] { metafileGraph.Render(TestReferenceDevice()); }), c.error);
        // Both canvases must be let go after every pass, also when an exception ended it midway.
        EXPECT_EQ(metafileGraph.GetMetafileCanvas(), nullptr);
        EXPECT_EQ(graph.GetCanvas(), nullptr);
        if (c.error.isEmpty()) {
            ASSERT_NE(metafileGraph.GetMetafile(), nullptr);
            EXPECT_EQ(metafileGraph.GetMetafile()->GetWidth(), 76);
            EXPECT_EQ(metafileGraph.GetMetafile()->GetHeight(), 38);
            EXPECT_TRUE(metafileGraph.GetMetafile()->HasDrawing());
        } else {
            EXPECT_EQ(metafileGraph.GetMetafile(), nullptr);
        }
    }
}

TEST(MetafileGraph, SizeFollowsTheReferenceDevice)
{
    const TScoredFile day("dayworker.sxf");
    struct Case {
        int dpi;
        int width, height;
    };
    // At 600 dpi a centimetre is 236 pixels and at 300 dpi 118. The same wrapper takes the sizes
    // up and then down again, so a size left over from an earlier pass would show.
    const Case cases[] = {{96, 76, 38}, {600, 472, 236}, {300, 236, 118}};
    TMetafileGraph fixed(CreateGraph<TFailingGraph>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const std::shared_ptr<TMetafile> metafile = fixed.Render(TestReferenceDevice(c.dpi)).GetMetafile();
        EXPECT_EQ(metafile->GetWidth(), c.width);
        EXPECT_EQ(metafile->GetHeight(), c.height);
        EXPECT_EQ(metafile->GetDpiX(), c.dpi);
    }
    // A whole graph: about six times as wide at 600 dpi as at 96, the same in centimetres.
    TMetafileGraphAverageHourFromWake fromWaking(CreateGraph<TGraphAverageHourFromWakingWork>());
    fromWaking.GetGraph()->SetFromWakingData(day.Record(), &day.Score, nullptr, &day.Score);
    // The plot width is read straight after each Render, because the next one measures the graph
    // anew.
    const int screen = fromWaking.Render(PrinterReferenceDevice(96)).GetMetafile()->GetWidth();
    const int plotScreen = fromWaking.GetGraph()->GetPlotWidth();
    const int printer = fromWaking.Render(PrinterReferenceDevice(600)).GetMetafile()->GetWidth();
    const int plotPrinter = fromWaking.GetGraph()->GetPlotWidth();
    EXPECT_NEAR(double(printer) / screen, 600.0 / 96, 0.3);
    // Ten centimetres of 38 pixels are 380, which convert back to 10.05 at 96 dpi; 2360 pixels at
    // 600 dpi give 9.99. Both lie within the tolerance.
    EXPECT_NEAR(plotScreen * 2.54 / 96, 10.0, 0.1); // whole pixels a centimetre
    EXPECT_NEAR(plotPrinter * 2.54 / 600, 10.0, 0.1);
}

TEST(MetafileGraph, ANoughtByNoughtGraphGivesAnEmptyMetafile)
{
    // This graph gets no Layout and no Steps. A size of 0 is not an error: the result is a
    // metafile without records, not the null that follows a failed pass.
    TMetafileGraphSerixCategoryXValueY empty(CreateGraph<TTestCategoryGraph>());
    const std::shared_ptr<TMetafile> metafile = empty.Render(TestReferenceDevice()).GetMetafile();
    ASSERT_NE(metafile, nullptr);
    EXPECT_EQ(metafile->GetWidth(), 0);
    EXPECT_EQ(metafile->GetHeight(), 0);
    EXPECT_EQ(metafile->GetRecordCount(), 0);
}

TEST(MetafileGraph, ListsOwnTheirMetafileGraphs)
{
    // Lives outside the inner block because the graphs write to it as they are destroyed.
    bool freed[3] = {};
    {
        TMetafileGraphList list;
        // By reference, so that each graph gets the address of its own flag and not that of a loop
        // copy.
        for (bool& f : freed)
            list.Add(std::make_unique<TMetafileGraph>(CreateGraph<TFailingGraph>(&f)));
        EXPECT_EQ(list.GetCount(), 3);
        // One graph is rendered first, so that Clear also has to free a wrapper that holds a
        // picture.
        list.GetMetafileGraph(1)->Render(TestReferenceDevice());
        EXPECT_NE(list.GetMetafileGraph(1)->GetMetafile(), nullptr);
        list.Delete(0);
        EXPECT_TRUE(freed[0]);
        EXPECT_FALSE(freed[1]);
        list.Clear();
        EXPECT_TRUE(freed[1] && freed[2]);
    }
    // Turns true when the graph is freed. Nothing deletes or clears this list, so only its
    // destructor at the end of the block can set it.
    bool kept = false;
    {
        TMetafileGraphSerialPlotList plots;
        auto plot = std::make_unique<TMetafileGraphSerialPlot>(CreateGraph<TGraphSerialPlot>());
        TMetafileGraphSerialPlot* added = plots.Add(std::move(plot));
        EXPECT_EQ(plots.GetMetafileGraph(0), added);
        TMetafileGraphList graphs;
        graphs.Add(std::make_unique<TMetafileGraph>(CreateGraph<TFailingGraph>(&kept)));
    }
    EXPECT_TRUE(kept);
}

TEST(MetafileGraph, SerialPlotRenderedForItsDays)
{
    const TScoredFile day("dayworker.sxf");
    TMetafileGraphSerialPlot plot(CreateGraph<TGraphSerialPlotBlackWhite>());
    // The 6 and 7 give the days after the first and the first day: 7 + 6 = 13 is the last day, and
    // with both ends counted there are seven categories.
    const std::shared_ptr<TMetafile> metafile =
        plot.RenderSerialPlot(TestReferenceDevice(), day.Record(), false, 0, 1.0f, 2.0f, 6, 7, &day.Score)
            .GetMetafile();
    const TGraphSerialPlot& graph = *plot.GetGraph();
    EXPECT_EQ(graph.GetRecord(), day.Record());
    EXPECT_EQ(graph.GetScore(), &day.Score);
    EXPECT_EQ(graph.GetFirstDay(), 7);
    EXPECT_EQ(graph.GetLastDay(), 13);
    EXPECT_EQ(graph.GetCategoryCount(), 7);
    EXPECT_EQ(graph.GetPixelsPerCategory(), 76); // two centimetres at 96 dpi
    EXPECT_EQ(metafile->GetWidth(), graph.GetWidth());
    EXPECT_EQ(metafile->GetHeight(), graph.GetHeight());
    EXPECT_TRUE(metafile->Texts().contains("Serial Plot"));
}

TEST(MetafileGraph, EveryGraphOfTheFourWeekRecordRendersToPng)
{
    const TScoredFile day("dayworker.sxf");
    ASSERT_TRUE(day.Score.GetIsCalculated());
    const TSpirometryRecordReadOnly* record = day.Record();
    const TCalculateSerix2bScore* score = &day.Score;
    // Takes the first work exposure, so the fixture must hold at least one. The pointer leads into
    // the score, which day keeps alive for the whole test.
    const TWorkExposureReadOnly* bakery =
        score->GetInterpreter().GetInterpretationReadOnly()->GetWorkExposures()->GetItem(0);
    TMetafileGraphList list;
    std::vector<QString> names;
    // Names and graphs are added together, so index i means the same graph in both when the
    // pictures are saved.
    auto add = [&](const char* name, std::unique_ptr<TMetafileGraph> graph) {
        names.push_back(QString::fromUtf8(name));
        list.Add(std::move(graph));
    };
    // This helper and the three after it set the data while the graph still has its own type, then
    // move it into the matching wrapper. The moved pointer is empty afterwards.
    auto hour = [&](const char* name, std::unique_ptr<TGraphAverageHourRestWork> graph) {
        graph->SetAverageHourData(record, score, nullptr, score);
        add(name, std::make_unique<TMetafileGraphAverageHour>(std::move(graph)));
    };
    auto fromWaking = [&](const char* name, std::unique_ptr<TGraphAverageHourFromWaking> graph) {
        graph->SetFromWakingData(record, score, nullptr, score);
        add(name, std::make_unique<TMetafileGraphAverageHourFromWake>(std::move(graph)));
    };
    auto ofPeriod = [&](const char* name, std::unique_ptr<TGraphNthDayOfPeriod> graph) {
        graph->SetRecord(record, score, nullptr);
        add(name, std::make_unique<TMetafileGraphNthDayOfPeriod>(std::move(graph)));
    };
    auto digits = [&](const char* name, std::unique_ptr<TGraphNumberPreference> graph) {
        graph->SetRecord(record, score, nullptr);
        add(name, std::make_unique<TMetafileGraphNumberPreference>(std::move(graph)));
    };
    hour("hour-work", CreateGraph<TGraphAverageHourRestWork>());
    hour("hour-day", CreateGraph<TGraphAverageHourRestDayBW>());
    hour("hour-afternoon", CreateGraph<TGraphAverageHourRestAfternoon>());
    hour("hour-night", CreateGraph<TGraphAverageHourRestNight>());
    // The exposure graphs take more data than the helpers pass, so they are set up by hand here
    // and below.
    auto hourWE = CreateGraph<TGraphAverageHourRestWE>();
    hourWE->SetExposureData(record, bakery, nullptr, score->GetAveragePefByHourByShiftV2(),
                            score->GetAveragePefByHourByShift(), score, score, score);
    add("hour-bakery", std::make_unique<TMetafileGraphAverageHourWE>(std::move(hourWE)));
    fromWaking("waking-work", CreateGraph<TGraphAverageHourFromWakingWork>());
    fromWaking("waking-day", CreateGraph<TGraphAverageHourFromWakingDay>());
    fromWaking("waking-afternoon", CreateGraph<TGraphAverageHourFromWakingAfternoonBW>());
    fromWaking("waking-night", CreateGraph<TGraphAverageHourFromWakingNight>());
    auto wakingWE = CreateGraph<TGraphAverageHourFromWakingRestWE>();
    wakingWE->SetFromWakingExposureData(
        record, bakery, nullptr, score->GetAveragePefByHourFromWakingByShift(), score, score, score, score);
    add("waking-bakery", std::make_unique<TMetafileGraphAverageHourFromWakeWE>(std::move(wakingWE)));
    ofPeriod("period-work", CreateGraph<TGraphNthDayOfPeriodWork>());
    ofPeriod("period-day", CreateGraph<TGraphNthDayOfPeriodDay>());
    digits("ones", CreateGraph<TGraphOnesNumberPreference>());
    digits("tens", CreateGraph<TGraphTensNumberPreference>());
    auto plot = std::make_unique<TMetafileGraphSerialPlot>(CreateGraph<TGraphSerialPlot>());
    // This call gives the plot its record and days. The loop below renders it again with plain
    // Render, which relies on those settings staying in the graph.
    plot->RenderSerialPlot(PrinterReferenceDevice(96), record, false, 0, 1.0f, 3.0f, 6, 0, score);
    add("serialplot", std::move(plot));

    for (int i = 0; i < list.GetCount(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        TMetafileGraph& graph = *list.GetMetafileGraph(i);
        const std::shared_ptr<TMetafile> metafile = graph.Render(PrinterReferenceDevice(96)).GetMetafile();
        // Stops the test here, since the following lines use the metafile without a check.
        ASSERT_NE(metafile, nullptr);
        EXPECT_TRUE(metafile->HasDrawing());
        EXPECT_GT(metafile->GetWidth(), 0);
        metafile->SaveToPng(ArtifactPath("metafile-dayworker-" + names[i] + ".png"));
    }
}
