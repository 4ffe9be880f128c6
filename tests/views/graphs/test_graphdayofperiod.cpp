/*
 * Checks two kinds of bar graph through the drawings they record: means of days grouped by their
 * place in a run of rest or work days, and the share of readings that have each digit in a given
 * place. For the first kind a subclass hands the graph two lists owned by the test, which Fill
 * writes after SetRecord and before rendering. Expected positions come from the graph's own
 * mapping methods, so the tests check how the parts fit together as well as fixed numbers. The
 * last test draws both kinds from scored fixture files and saves them as images.
 */
#include "recordgraphs.h"

#include "sxrendertools.h"
#include "uGraphDayOfPeriod.h"
#include "unumberfrequency.h"
#include "ushiftdata.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Per day index of a run: how many days it averages (each with the mean and the %DV given).
struct TRun {
    std::vector<int> dayCounts;
    // The mean of the first day index; Fill raises it by 10 for each later index, so two indices
    // average 450 and 460.
    Extended mean = 450;
    // The two %DV values differ so that the height of the line shows which of them was drawn.
    Extended dvByMean = 10;
    Extended dvByPredicted = 30;
};

void Fill(TAverageDayOfPeriodListContainer& list, const TRun& run)
{
    TAverageDayOfPeriodList* days = list.GetEditable();
    for (int i = 0; i < int(run.dayCounts.size()); ++i) {
        // Each day at an index gets the same values, so the average equals them whatever the
        // count, and only the count itself varies.
        for (int d = 0; d < run.dayCounts[i]; ++d)
            days->AddDay(i, {run.dvByMean, run.dvByPredicted}, run.mean + 10 * i);
        days->GetItem(i)->Finalise();
    }
}

// A work graph over runs the test writes.
class TWrittenRuns : public TGraphNthDayOfPeriodWork
{
public:
    // Members of the graph, so the pointers returned by the two overrides last as long as it does
    // and see what Fill writes later.
    TAverageDayOfPeriodListContainer Rest;
    TAverageDayOfPeriodListContainer Work;

protected:
    const TAverageDayOfPeriodListReadOnly* RestSeries() const override { return Rest.GetReadOnly(); }
    const TAverageDayOfPeriodListReadOnly* WorkSeries() const override { return Work.GetReadOnly(); }
};

// Finds one row of the table by the exact top of its texts and keeps them in drawing order, from
// which the tests read the column order.
QStringList TextsAt(const TMetafile& metafile, int y)
{
    QStringList texts;
    for (const TDrawing& d : DrawingsOf(metafile)) {
        if (d.Op == TMetafileOp::moText && d.Rect.top() == y)
            texts << d.Text;
    }
    return texts;
}

std::vector<TDrawing> Polylines(const TMetafile& metafile)
{
    return Where(DrawingsOf(metafile), [](const TDrawing& d) { return d.Op == TMetafileOp::moPolyline; });
}
} // namespace

// A run ends before the first index with fewer than two days, even if later ones have more: {3, 2,
// 1, 4} keeps two indices and {1, 5, 5} keeps none. The columns are the rest run, the work run and
// the rest run again, so two rest and three work days print 1 2 1 2 3 1 2. Data is reported only
// when both runs keep at least one index.
TEST(DayOfPeriodGraph, RunsStopAtTheFirstDayIndexOfFewerThanTwoDays)
{
    const TScoredRecord week;
    struct Case {
        const char* name;
        TRun rest, work;
        int restDays, workDays;
        bool hasData;
        QString numbers, counts;
    };
    const Case cases[] = {
        {"two, three, two", {{3, 2, 1, 4}}, {{2, 2, 2}}, 2, 3, true, "1 2 1 2 3 1 2", "3 2 2 2 2 3 2"},
        {"first rest index of one day", {{1, 5, 5}}, {{3}}, 0, 1, false, "1", "3"},
        {"no work", {{2}}, {{}}, 1, 0, false, "1 1", "2 2"},
        {"nothing", {{}}, {{}}, 0, 0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = CreateGraph<TWrittenRuns>();
        graph->SetRecord(week.Record(), &week.Score, nullptr);
        Fill(graph->Rest, c.rest);
        Fill(graph->Work, c.work);
        EXPECT_EQ(graph->HasPeriodData(), c.hasData);
        EXPECT_EQ(graph->GetRestDayCount(), c.restDays);
        EXPECT_EQ(graph->GetWorkDayCount(), c.workDays);
        const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
        const int y0 = graph->ValueToY(graph->GetYMin());
        const int h = graph->GetLineHeight();
        EXPECT_EQ(TextsAt(*metafile, y0 + 1).join(' '), c.numbers);
        EXPECT_EQ(TextsAt(*metafile, y0 + h).join(' '), c.counts);
        // Without columns there are no means to scale by, and the axis is expected to cover four
        // steps of 20 from 0.
        if (graph->GetDays().empty()) {
            EXPECT_EQ(graph->GetYMin(), 0);
            EXPECT_EQ(graph->GetYMax(), 80);
        }
    }
}

TEST(DayOfPeriodGraph, ScaleBandAndBarColours)
{
    const TScoredRecord week;
    auto graph = CreateGraph<TWrittenRuns>();
    graph->SetRecord(week.Record(), &week.Score, nullptr);
    // Two rest indices at 450 and 460 on either side of one work index at 405 give five columns.
    Fill(graph->Rest, {{2, 2}, 450});
    Fill(graph->Work, {{2}, 405});
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
    // Means 450, 460, 405, 450, 460: 400 less four grid steps to 460.
    EXPECT_EQ(graph->GetYMin(), 320);
    EXPECT_EQ(graph->GetYMax(), 460);
    // The %DV band is two and a half grid steps high and lies between the top area and the plot,
    // with 50% at its upper edge.
    EXPECT_EQ(graph->GetDVBandHeight(), static_cast<int>(Round(2.5 * graph->GetPixelsPerGridStep())));
    EXPECT_EQ(graph->GetHeight(), graph->GetTopArea() + graph->GetDVBandHeight() + graph->GetPlotHeight() +
                                      graph->GetBottomArea());
    EXPECT_EQ(graph->PlotTop(), graph->GetTopArea() + graph->GetDVBandHeight());
    EXPECT_EQ(graph->DVToY(50), graph->GetTopArea());
    const std::vector<TDrawing> drawings = DrawingsOf(*metafile);
    std::vector<TColor> bars;
    for (const TDrawing& d : drawings) {
        // Bars are recognised by standing on the axis minimum, which leaves out rectangles that
        // end elsewhere.
        if (d.Op == TMetafileOp::moRectangle && d.Rect.bottom() == graph->ValueToY(graph->GetYMin()))
            bars.push_back(BrushColour(d));
    }
    const TColor rest = RGBToColor(0xDC, 0xDC, 0xDC);
    const TColor work = RGBToColor(0x96, 0x96, 0x96);
    EXPECT_EQ(bars, (std::vector<TColor>{rest, rest, work, rest, rest}));
    const QStringList texts = metafile->Texts();
    for (const char* t :
         {"Mean day of period", "%DV", "20%", "50%", "Day Index and Count", "(Work)", "(Rest)"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
}

// With a predicted value the line is solid, two pixels wide and shows the %DV by predicted.
// Without one it is dotted, one pixel wide and falls back to the %DV by mean.
TEST(DayOfPeriodGraph, DiurnalVariationSolidByPredictedOrDottedByRecordMean)
{
    struct Case {
        const char* name;
        // A value of 0 means that the record has no predicted value.
        Single predicted;
        Qt::PenStyle style;
        int width;
        Extended dv;
    };
    const Case cases[] = {
        {"no predicted value", 0, Qt::DotLine, 1, 10},
        {"predicted 500", 500, Qt::SolidLine, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScoredRecord week;
        // The week is not const here, because the predicted value has to be in its record before
        // the graph is given it.
        week.Container.GetRecord()->GetDemographic()->SetPredicted(rtPEF, c.predicted);
        auto graph = CreateGraph<TWrittenRuns>();
        graph->SetRecord(week.Record(), &week.Score, nullptr);
        // One rest index around two work indices makes four columns, hence four points on a single
        // line that runs through both kinds of day.
        Fill(graph->Rest, {{2}});
        Fill(graph->Work, {{3, 3}});
        const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
        const std::vector<TDrawing> lines = Polylines(*metafile);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Pen.style(), c.style);
        EXPECT_EQ(lines[0].Pen.width(), c.width);
        ASSERT_EQ(lines[0].Points.size(), 4);
        // Point 1 belongs to the first work day. Its height tells 10% from 30%.
        EXPECT_EQ(lines[0].Points[1], QPoint(graph->CategoryCentre(1), graph->DVToY(c.dv)));
        const int x0 = graph->CategoryLeft(0);
        const int xr = graph->CategoryRight(3);
        EXPECT_EQ(lines[0].Clip, QRect(QPoint(x0, graph->DVToY(50)), QPoint(xr, graph->DVToY(0))));
        // The clip of before (none) is back for what follows.
        const std::vector<TMetafileRecord>& records = metafile->GetRecords();
        // Starts with a value, so the test also fails if no clip was ever recorded. The last clip
        // record must hold none, or later drawings would be cut to the %DV band.
        std::optional<QRect> last = QRect();
        for (const TMetafileRecord& r : records) {
            if (r.Op == TMetafileOp::moClip)
                last = r.Clip;
        }
        EXPECT_FALSE(last.has_value());
    }
}

// The titles name the decimal place that each digit has in the reading type: ones and tens for
// PEF, hundredths and tenths for FEV1. The half scale of the second case must leave the scale
// factor at 1.
TEST(DigitPreferenceGraph, AxisFrom0To100WhateverTheReadingTypeAndHalfScale)
{
    struct Case {
        const char* name;
        T3S halfScale;
        TReadingType type;
        QString onesTitle, tensTitle;
    };
    const Case cases[] = {
        {"PEF", T3SNo, rtPEF, "Ones Frequency", "Tens Frequency"},
        {"FEV1 at half scale", T3SYes, rtFEV1, "Hundredths Frequency", "Tenths Frequency"},
    };
    // Handed to the graphs to show that they draw no watermark even when they are given one.
    const QImage watermark(20, 20, QImage::Format_RGB32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScoredRecord week(c.halfScale, c.type);
        auto ones = CreateGraph<TGraphOnesNumberPreference>();
        auto tens = CreateGraph<TGraphTensNumberPreference>();
        // The casts give both pointers their common base type, which the braced list needs.
        for (TGraphNumberPreference* graph : {static_cast<TGraphNumberPreference*>(ones.get()),
                                              static_cast<TGraphNumberPreference*>(tens.get())}) {
            graph->SetRecord(week.Record(), &week.Score, &watermark);
            const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
            EXPECT_EQ(graph->GetYMin(), 0);
            EXPECT_EQ(graph->GetYMax(), 100);
            EXPECT_EQ(graph->GetScaleFactor(), 1.0f);
            // Five steps of 20 reach 100. Half a centimetre at 96 dpi is 18.9 pixels, rounded to
            // 19, so the plot is 95 pixels high.
            EXPECT_EQ(graph->GetPlotHeight(), 5 * 19); // half a centimetre a step at 96 dpi
            EXPECT_EQ(graph->GetPixelsPerCategory(), 11);
            EXPECT_TRUE(ImagesOf(*metafile, SRCAND).empty());
            const QStringList texts = metafile->Texts();
            // The ten digits under the columns are drawn first, followed by the six axis values.
            const QStringList expected = {"0", "1", "2", "3",  "4",  "5",  "6",  "7",
                                          "8", "9", "0", "20", "40", "60", "80", "100"};
            EXPECT_EQ(texts.mid(0, expected.size()), expected);
            EXPECT_EQ(texts.size(), expected.size() + 1); // and the axis title, no title of its own
            EXPECT_EQ(texts.last(), graph == ones.get() ? c.onesTitle : c.tensTitle);
        }
    }
    // The bars: 100 times each digit's share, in grey.
    const TScoredRecord week;
    auto ones = CreateGraph<TGraphOnesNumberPreference>();
    ones->SetRecord(week.Record(), &week.Score, nullptr);
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*ones, TestReferenceDevice());
    const auto bars = Where(DrawingsOf(*metafile), [](const TDrawing& d) {
        // White rectangles are left out, so what remains should be one bar for each digit.
        return d.Op == TMetafileOp::moRectangle && BrushColour(d) != clWhite;
    });
    ASSERT_EQ(bars.size(), 10u);
    const TNumberFrequency& units = *week.Score.GetDigitFrequencies().GetUnits();
    for (int i = 0; i < 10; ++i) {
        // The frequency is a fraction of 1 and the axis is in percent: a digit with a share of 0.1
        // has a bar up to 10.
        EXPECT_EQ(bars[i].Rect, ones->BarRect(i, 100 * units.GetFrequency(i))) << i;
        EXPECT_EQ(BrushColour(bars[i]), RGBToColor(0x96, 0x96, 0x96));
    }
}

TEST(DayOfPeriodGraph, FixtureGraphsRenderToPng)
{
    for (const char* fixture : {"dayworker.sxf", "nightworker.sxf"}) {
        const TScoredFile scored(fixture);
        ASSERT_TRUE(scored.Score.GetIsCalculated());
        const QString base = QString::fromUtf8(fixture).section('.', 0, 0);
        // Both kinds of graph share this base class, so one loop can set the record, render and
        // save all six.
        std::vector<std::pair<QString, std::unique_ptr<TPeakFlowPatientCategoryXValueYGraph>>> graphs;
        graphs.emplace_back("work", CreateGraph<TGraphNthDayOfPeriodWork>());
        graphs.emplace_back("day", CreateGraph<TGraphNthDayOfPeriodDay>());
        graphs.emplace_back("afternoon", CreateGraph<TGraphNthDayOfPeriodAfternoon>());
        graphs.emplace_back("night", CreateGraph<TGraphNthDayOfPeriodNight>());
        graphs.emplace_back("ones", CreateGraph<TGraphOnesNumberPreference>());
        graphs.emplace_back("tens", CreateGraph<TGraphTensNumberPreference>());
        for (auto& [name, graph] : graphs) {
            graph->SetRecord(scored.Record(), &scored.Score, nullptr);
            // Fixture and graph name both go into the file name, as in
            // dayofperiod-dayworker-ones.png, which keeps the images apart.
            RenderGraph(*graph, PrinterReferenceDevice(96))
                ->SaveToPng(ArtifactPath("dayofperiod-" + base + "-" + name + ".png"));
        }
        auto work = CreateGraph<TGraphNthDayOfPeriodWork>();
        work->SetRecord(scored.Record(), &scored.Score, nullptr);
        // Asked without rendering first, so the answer has to be ready once the record is set.
        EXPECT_TRUE(work->HasPeriodData());
    }
}
