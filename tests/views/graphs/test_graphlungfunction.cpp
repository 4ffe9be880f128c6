/*
 * Builds blows from plain point lists, hands them to the flow-volume and volume-time graphs and
 * checks what the rendered metafile recorded. Points pass from a curve pair into a reading
 * container, whose read-only blow list each graph takes through SetBlows before it is rendered.
 * Axis ranges and pixel positions are asked of the graph only after RenderGraph. The checks then
 * compare texts and counted lines with the points put in.
 */
#include "graphtesting.h"

#include "sxrendertools.h"
#include "uGraphLungFunction.h"
#include "uspirometryblows.h"
#include "uspirometrytimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct TCurve {
    std::vector<Single> xs, ys;
};

std::unique_ptr<TSpirometryGraphContainer> XYCurve(const TCurve& points)
{
    // A case leaves out one curve of a pair by giving {}, which reaches AddBlow as a null
    // container instead of a curve of no points.
    if (points.xs.empty() && points.ys.empty())
        return nullptr;
    auto curve = std::make_unique<TSpirometryGraphXY>();
    curve->SetCount(int(points.ys.size()));
    // The count comes from ys alone and xs is read unchecked, so xs must hold at least as many
    // values.
    for (int i = 0; i < int(points.ys.size()); ++i) {
        curve->SetX(i, points.xs[i]);
        curve->SetY(i, points.ys[i]);
    }
    return TSpirometryGraphContainer::CreateWithGraph(std::move(curve));
}

// One reading with a blow for each pair of curves (flow-volume, volume-time).
struct TBlowsReading {
    explicit TBlowsReading(const std::vector<std::pair<TCurve, TCurve>>& blows)
    {
        for (const auto& [loop, volumeTime] : blows)
            Container.GetReading()->AddBlow(T3SYes, {400}, {0}, XYCurve(loop), XYCurve(volumeTime));
    }
    const TSpirometryBlowListReadOnly* Blows() const
    {
        // The cast picks the read-only GetBlows. The list belongs to the reading in Container, so
        // use it only while this object lives.
        return static_cast<const TSpirometryReadingReadOnly*>(Container.GetReading())->GetBlows();
    }
    TSpirometryReadingContainer Container;
};

// A flow-volume loop and its volume-time curve of a blow of the given size.
std::pair<TCurve, TCurve> Blow(Single fvc, Single peak)
{
    TCurve loop;
    TCurve volumeTime;
    for (int i = 0; i <= 20; ++i) {
        const Single v = fvc * i / 20;
        loop.xs.push_back(v);
        // The flow starts at 0, reaches the full peak at the second point (i = 1 gives a factor of
        // 1) and then falls off. At i = 20 the factor is 0.05 to the power 1.5, about 0.011, so a
        // peak of 455 ends near 5 and not at 0.
        loop.ys.push_back(i == 0 ? 0 : Single(peak * std::pow(1 - Single(i - 1) / 20, 1.5)));
        volumeTime.xs.push_back(Single(i) / 20 * 0.1f); // six seconds, in minutes
        // The volume nears fvc without reaching it: the last factor is 1 - exp(-5), about 0.993,
        // so 4.2 litres end at about 4.17.
        volumeTime.ys.push_back(Single(fvc * (1 - std::exp(-Single(i) / 4))));
    }
    return {loop, volumeTime};
}

QStringList AxisLabels(int from, int to, int step)
{
    QStringList labels;
    // The end value is included, so 0 to 500 by 100 gives six labels. The step must be above 0 or
    // the loop does not end.
    for (int v = from; v <= to; v += step)
        labels << QString::number(v);
    return labels;
}
} // namespace

TEST(LungFunctionGraph, RangesStepsAndLabels)
{
    struct Case {
        const char* name;
        bool flowVolume;
        std::vector<std::pair<TCurve, TCurve>> blows;
        // Expected ends in axis units, rounded up to a whole step: 4.2 litres give 5, 455 gives
        // 500, and 0.1 minute becomes 6 seconds. Data of nothing but 0 keeps an end of 0 and a
        // single label.
        Extended xMax, yMax;
        QStringList xLabels, yLabels;
    };
    const Case cases[] = {
        {"flows of 0", true, {{{{0, 1, 2.5}, {0, 0, 0}}, {}}}, 3, 0, AxisLabels(0, 3, 1), {"0"}},
        {"455 l/min",
         true,
         {{{{0, 1, 4.2f}, {0, 455, 10}}, {}}},
         5,
         500,
         AxisLabels(0, 5, 1),
         AxisLabels(0, 500, 100)},
        {"0.1 minute",
         false,
         {{{}, {{0, 0.05f, 0.1f}, {0, 2, 3.4f}}}},
         6,
         4,
         AxisLabels(0, 6, 1),
         AxisLabels(0, 4, 1)},
        {"no blows, flow-volume", true, {}, 0, 0, {"0"}, {"0"}},
        {"no blows, volume-time", false, {}, 0, 0, {"0"}, {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the graph, so it is destroyed after it.
        const TBlowsReading reading(c.blows);
        std::unique_ptr<TGraphLungFunction> graph;
        if (c.flowVolume) {
            auto loops = CreateGraph<TGraphFlowVolumeLoops>();
            loops->SetBlows(reading.Blows(), 300, 200);
            graph = std::move(loops);
        } else {
            auto times = CreateGraph<TGraphVolumeTimes>();
            times->SetBlows(reading.Blows(), 300, 200);
            graph = std::move(times);
        }
        const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
        EXPECT_EQ(metafile->GetWidth(), 300);
        EXPECT_EQ(metafile->GetHeight(), 200);
        EXPECT_EQ(graph->GetXMax(), c.xMax);
        EXPECT_EQ(graph->GetYMax(), c.yMax);
        const QString xTitle = c.flowVolume ? "Volume (litres)" : "Time (seconds)";
        const QString yTitle = c.flowVolume ? "Flow (litres / minute)" : "Volume (litres)";
        EXPECT_EQ(metafile->Texts(), QStringList() << xTitle << c.xLabels << yTitle << c.yLabels);
        // Every curve point maps into the plot; a range of 0 to 0 puts it on the plot's foot.
        const std::vector<QLine> lines = LinesOf(*metafile);
        // One line for each label and two more. These are recorded before the curves, so the loop
        // below can start at this index. The 455 l/min case has 6 + 6 + 2 = 14, then 3 curve
        // lines.
        const int axisLines = int(c.xLabels.size() + c.yLabels.size()) + 2;
        int curvePoints = 0;
        for (const auto& [loop, volumeTime] : c.blows)
            curvePoints += int((c.flowVolume ? loop : volumeTime).ys.size());
        EXPECT_EQ(int(lines.size()), axisLines + curvePoints);
        for (size_t i = axisLines; i < lines.size(); ++i) {
            // Pixel rows grow downwards, so the largest value has the smallest y.
            EXPECT_GE(lines[i].p2().y(), graph->ValueToY(graph->GetYMax()));
            EXPECT_LE(lines[i].p2().y(), graph->ValueToY(0));
            if (c.yMax == 0)
                EXPECT_EQ(lines[i].p2().y(), graph->GetTopArea() + graph->GetPlotHeight());
        }
    }
}

TEST(LungFunctionGraph, ThreeBlowsRenderToPng)
{
    const TBlowsReading reading({Blow(4.2f, 455), Blow(3.9f, 430), Blow(4.0f, 410)});
    auto loops = CreateGraph<TGraphFlowVolumeLoops>();
    loops->SetBlows(reading.Blows(), 400, 300);
    const std::shared_ptr<TMetafile> a = RenderGraph(*loops, PrinterReferenceDevice(96));
    a->SaveToPng(ArtifactPath("blows-flowvolume.png"));
    auto times = CreateGraph<TGraphVolumeTimes>();
    times->SetBlows(reading.Blows(), 400, 300);
    const std::shared_ptr<TMetafile> b = RenderGraph(*times, PrinterReferenceDevice(96));
    b->SaveToPng(ArtifactPath("blows-volumetime.png"));
    // The largest blow sets the shared ranges: 4.2 litres and 455 for the loops. The volume-time
    // curve tops out at about 4.17 litres, which also rounds up to 5.
    EXPECT_EQ(loops->GetXMax(), 5);
    EXPECT_EQ(loops->GetYMax(), 500);
    EXPECT_EQ(times->GetXMax(), 6);
    EXPECT_EQ(times->GetYMax(), 5);
    // Each blow's curve starts with a move to its first point: one line per point.
    EXPECT_EQ(LinesOf(*a).size(), 6u + 6u + 2u + 3u * 21u);
}
