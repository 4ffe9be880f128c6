/*
 * Checks the graph classes by what they draw: a test typically lays out a small graph, draws it on
 * a recording canvas and compares the recorded lines, texts and images with pixel positions worked
 * out by hand. A test graph carries two callbacks. Measure runs Layout, which sets areas and value
 * ranges; DrawAt runs Layout again and then Steps, which makes the drawing calls, so the geometry
 * is ready before a step uses it. The expected numbers rest on the fixed text sizes of the test
 * device. Further tests cover the shift pattern function and the state that canvas and graph are
 * left in when a drawing call throws.
 */
#include "graphtesting.h"

#include "SerixConstants.h"
#include "sxexceptions.h"

#include <gtest/gtest.h>

namespace
{
// Origin (0, 0), plot from x 40 to 140 and from y 110 (foot) to 10, both axes through 0.
void Plot100(TTestValueGraph& g, Extended xMax, Extended yMax)
{
    // With xMax and yMax at 100 one unit is one pixel, so a value v lies at x = 40 + v and y = 110
    // - v.
    g.FLeftArea = 40;
    g.FTopArea = 10;
    g.FPlotWidth = 100;
    g.FPlotHeight = 100;
    g.FXMin = 0;
    g.FXMax = xMax;
    g.FYMin = 0;
    g.FYMax = yMax;
}

// The callbacks are set after CreateGraph returns, so nothing that runs while the object is built
// can use them. Callers pass lambdas that may capture locals by reference, and those locals must
// live until the last Measure or DrawAt on the graph.
template <class TGraphClass>
std::unique_ptr<TGraphClass> Scripted(std::function<void(TGraphClass&)> layout,
                                      std::function<void(TGraphClass&)> steps)
{
    auto graph = CreateGraph<TGraphClass>();
    graph->Layout = std::move(layout);
    graph->Steps = std::move(steps);
    return graph;
}

} // namespace

// The offset from p1 is (p2 - p1) * (value - low) / (high - low), with halves rounded to the even
// number: 25 on 0 to 100 between 110 and 10 gives 110 - 25 = 85. Equal bounds leave nothing to
// divide by, so p1 is the answer. Values outside the range are not clamped: 30 on 0 to 20 over ten
// pixels gives 15.
TEST(GraphMapping, ValuesMapToPixelsHalvesToEvenAndExtrapolate)
{
    struct Case {
        int p1, p2;
        Extended low, high, value;
        int expected;
    };
    // p1 belongs to low and p2 to high, so p1 > p2 describes an axis growing upwards. Offsets are
    // then negative, which is why negative halves have cases of their own.
    const Case cases[] = {
        {100, 0, 5, 5, 5, 100},    // High = Low: the first pixel for every value
        {100, 0, 5, 5, 7, 100},    //
        {100, 0, 5, 5, -3, 100},   //
        {0, 10, 0, 20, 0, 0},      // Low and High exactly
        {0, 10, 0, 20, 20, 10},    //
        {0, 10, 0, 20, 5, 2},      // 2.5 to the even 2
        {0, 10, 0, 20, 15, 8},     // 7.5 to the even 8
        {100, 92, 0, 16, 1, 100},  // -0.5 to 0
        {100, 92, 0, 16, 3, 98},   // -1.5 to -2
        {110, 10, 0, 100, 25, 85}, // a Y axis: the foot first
        {0, 10, 0, 20, 30, 15},    // beyond High
        {0, 10, 0, 20, -10, -5},   // below Low
    };
    TTestValueGraph graph;
    for (const Case& c : cases) {
        EXPECT_EQ(graph.ValueToPixelY(c.p1, c.p2, c.low, c.high, c.value), c.expected)
            << c.p1 << " " << c.p2 << " " << double(c.low) << " " << double(c.high) << " " << double(c.value);
        // The X version takes Single arguments. The cases use small whole numbers, which Single
        // holds exactly, so both versions must agree on the pixel.
        EXPECT_EQ(graph.ValueToPixelX(c.p1, c.p2, Single(c.low), Single(c.high), Single(c.value)), c.expected)
            << double(c.value);
    }
}

// The two axes end their loops differently. Y runs to half a step past the maximum, so on 0 to
// 99.99 by 20 it still draws 100, as 100 is below 109.99. X ends at the maximum itself, so its
// last tick there is 80.
TEST(GraphAxes, TicksFollowTheLoopOfEachAxis)
{
    struct Case {
        const char* what;
        bool yAxis;
        Extended max;
        // Single(0.1) is slightly more than 0.1, so ten such steps add up to just over 1. The X
        // loop therefore ends at 0.9, while the half step of the Y loop lets the tick at 1.0
        // through. A zero step never moves on from the first tick, so the loop has to stop there.
        Extended step;
        const char* format;
        std::vector<int> ticks; // y of the Y axis's ticks, x of the X axis's
        QStringList labels;
    };
    // clang-format off
    const Case cases[] = {
        {"Y 0-100 by 20: six ticks", true, 100, 20, "%.0f",
         {110, 90, 70, 50, 30, 10}, {"0", "20", "40", "60", "80", "100"}},
        {"Y 0-99.99 by 20: the half step keeps 100", true, 99.99L, 20, "%.0f",
         {110, 90, 70, 50, 30, 10}, {"0", "20", "40", "60", "80", "100"}},
        {"X 0-99.99 by 20 stops at 80", false, 99.99L, 20, "%.0f",
         {40, 60, 80, 100, 120}, {"0", "20", "40", "60", "80"}},
        {"X 0-1 by a single 0.1 loses the tick at 1", false, 1, Single(0.1), "%.1f",
         {40, 50, 60, 70, 80, 90, 100, 110, 120, 130},
         {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}},
        {"Y 0-1 by a single 0.1 keeps it", true, 1, Single(0.1), "%.1f",
         {110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10},
         {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
        {"Y: a zero step draws the first tick and stops", true, 100, 0, "%.0f", {110}, {"0"}},
        {"X: a zero step draws the first tick and stops", false, 100, 0, "%.0f", {40}, {"0"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingCanvas rc;
        auto graph =
            Scripted<TTestValueGraph>([&](TTestValueGraph& g) { Plot100(g, c.max, c.max); },
                                      [&](TTestValueGraph& g) {
                                          // The first number is the far end of the ticks, 5 pixels
                                          // from the axis; the second is the edge at which the
                                          // labels end (Y) or start (X).
                                          if (c.yAxis)
                                              g.DrawYAxis(35, 33, QString::fromUtf8(c.format), c.step);
                                          else
                                              g.DrawXAxis(115, 117, QString::fromUtf8(c.format), c.step);
                                      });
        graph->DrawAt(0, 0, rc.Canvas);
        std::vector<QLine> lines = LinesOf(*rc.Metafile);
        // This has to be an ASSERT: back() and pop_back() on an empty vector are undefined.
        ASSERT_FALSE(lines.empty());
        // The axis line is recorded after its ticks, so taking off the last line leaves the ticks
        // alone.
        const QLine axis = lines.back();
        lines.pop_back();
        std::vector<int> ticks;
        for (const QLine& l : lines) {
            if (c.yAxis) {
                // The row comes from the line itself, so this only checks that the tick is level
                // and runs from the axis at 40 to 35. Whether the row is right is settled by the
                // comparison with c.ticks.
                EXPECT_EQ(l, QLine(40, l.y1(), 35, l.y1()));
                ticks.push_back(l.y1());
            } else {
                EXPECT_EQ(l, QLine(l.x1(), 110, l.x1(), 115));
                ticks.push_back(l.x1());
            }
        }
        EXPECT_EQ(ticks, c.ticks);
        // QLine compares its end points in order, so the direction counts too: the Y axis is drawn
        // from the foot upwards.
        EXPECT_EQ(axis, c.yAxis ? QLine(40, 110, 40, 10) : QLine(40, 110, 140, 110));
        EXPECT_EQ(rc.Metafile->Texts(), c.labels);
    }
}

TEST(GraphAxes, LabelsAreCentredOnTheirTicksOrEndAtTheLabelEdge)
{
    TRecordingCanvas rc;
    auto graph = Scripted<TTestValueGraph>([](TTestValueGraph& g) { Plot100(g, 100, 100); },
                                           [](TTestValueGraph& g) {
                                               // The ticks for 0, 50 and 100 lie at x 40, 90 and
                                               // 140. "100" is 15 pixels wide, so it starts at 140
                                               // - 7 = 133.
                                               g.DrawXAxis(115, 117, QStringLiteral("%.0f"), 50);
                                               g.DrawYAxis(35, 33, QStringLiteral("%.0f"), 100);
                                               g.DrawXAxisVertical(115, 150, QStringLiteral("%.0f"), 100);
                                               // Plain text after the upward labels must come out
                                               // at angle 0, which proves that DrawXAxisVertical
                                               // puts the font back.
                                               g.Canvas().TextOut(1, 2, QStringLiteral("after"));
                                           });
    graph->DrawAt(0, 0, rc.Canvas);
    // Characters 5 pixels wide, cells 13 high: "0" centres at x - 2 (the division truncates), "50" at
    // x - 5; the Y labels end at 33 with their middle on the tick; upward labels start 13 above 150,
    // half a digit left of the tick.
    const std::vector<TDrawnText> expected = {
        {{38, 117}, "0", 0}, {{85, 117}, "50", 0},  {{133, 117}, "100", 0},   {{28, 104}, "0", 0},
        {{18, 4}, "100", 0}, {{38, 137}, "0", 900}, {{138, 137}, "100", 900}, {{1, 2}, "after", 0},
    };
    // The texts are compared in drawing order, each with its position and its angle in tenths of a
    // degree, so 900 means upwards.
    EXPECT_EQ(DrawnTexts(*rc.Metafile), expected);
}

TEST(GraphText, CentringTruncatesAndUpwardTextLeavesTheFontAsItWas)
{
    TRecordingCanvas rc;
    auto graph = Scripted<TTestValueGraph>([](TTestValueGraph& g) { Plot100(g, 100, 100); },
                                           [](TTestValueGraph& g) {
                                               // Colour and style differ from the defaults, so a
                                               // title that put back a default font instead of the
                                               // caller's would be noticed.
                                               g.Canvas().Font().Color = clRed;
                                               g.Canvas().Font().Style = fsBold;
                                               const TFont before = g.Canvas().GetFont();
                                               g.DrawYAxisTitle(5, QStringLiteral("PEF"));
                                               // This runs inside DrawAt, straight after the upward
                                               // title, before another call could change the font
                                               // again.
                                               EXPECT_EQ(g.Canvas().GetFont(), before);
                                               g.DrawXAxisTitle(130, QStringLiteral("Time"));
                                           });
    graph->DrawAt(0, 0, rc.Canvas);
    // "abc" is 15 wide, 5 more than the room. Half of -5 is cut to -2, where rounding down would
    // give -3.
    EXPECT_EQ(graph->CentredX(0, 10, QStringLiteral("abc")), -2);
    // Upward text starts at its lower end, so the result is counted from the larger y: 10 - (10 -
    // 15) / 2 = 10 + 2 = 12.
    EXPECT_EQ(graph->CentredVerticalY(0, 10, QStringLiteral("abc")), 12);
    EXPECT_EQ(graph->CentredX(10, 41, QStringLiteral("ab")), 20);
    // "PEF" is 15 long, centred upwards between y 10 and 110; "Time" between x 40 and 140.
    const std::vector<TDrawnText> expected = {{{5, 68}, "PEF", 900}, {{80, 130}, "Time", 0}};
    // "PEF" starts at 110 - (100 - 15) / 2 = 110 - 42 = 68, and "Time" at 40 + (100 - 20) / 2 =
    // 80.
    EXPECT_EQ(DrawnTexts(*rc.Metafile), expected);
    // The upward font is plain Arial of the canvas font's height, in the canvas font's colour.
    EXPECT_TRUE(rc.Metafile->Dump().contains(QStringLiteral("Font \"Arial\" -11 [] $0000FF 900")))
        << rc.Metafile->Dump().join('\n').toStdString();
}

// Rows and columns are stacks of running offsets: an entry holds the distance from the start, not
// the size of one row, so the last entry is the total space needed.
TEST(GraphLayout, StacksAddUpOffsetsAndAreasTakeWhatThePlotDoesNotLeave)
{
    TRecordingCanvas rc;
    TTestValueGraph graph;
    graph.Layout = [](TTestValueGraph& g) {
        g.FTopArea = 10;
        g.FPlotHeight = 120;
        g.FPlotWidth = 100;
        g.FYMin = -20;
        g.FYMax = 100;
        g.FXMin = -10;
        g.FXMax = 90;
    };
    // Measuring comes first because the line height and digit width read below, and the rows built
    // from them, depend on the canvas's text sizes.
    graph.Measure(rc.Canvas);
    EXPECT_EQ(graph.GetLineHeight(), 13);
    EXPECT_EQ(graph.GetVerticalLineHeight(), 13);
    EXPECT_EQ(graph.GetDigitWidth(), 5);

    // The stack becomes 2, 2 + 3 = 5 and 5 + 13 = 18. AddRows goes on from there with a gap of 4
    // and two lines: 22, 35, 48.
    graph.StartRows(2, 3);
    graph.AddRows(4, 2);
    EXPECT_EQ(graph.GetRowStack().GetCount(), 6);
    EXPECT_EQ(graph.RowAt(0), 2);
    EXPECT_EQ(graph.RowAt(1), 5);
    EXPECT_EQ(graph.RowAt(2), 18); // + TextHeight("Ag")
    EXPECT_EQ(graph.RowAt(3), 22);
    EXPECT_EQ(graph.RowAt(5), 48); // + two lines
    // The bottom area becomes the last row offset, here 48.
    graph.TakeBottomAreaFromRows();
    EXPECT_EQ(graph.GetBottomArea(), 48);

    // This gives 6, 12 and 32. AddColumns then adds a gap of 13 and one line, for 45 and 58.
    graph.StartColumns(6, 6, QStringLiteral("0.00"));
    graph.AddColumns(13, 1);
    EXPECT_EQ(graph.GetColumnStack().GetCount(), 5);
    EXPECT_EQ(graph.ColumnAt(2), 32); // + TextWidth("0.00")
    EXPECT_EQ(graph.LastColumn(), 58);
    // StartColumns throws the old stack away. An empty sample text adds no width, so the third
    // column equals the second.
    graph.StartColumns(1, 1, QString());
    EXPECT_EQ(graph.GetColumnStack().GetCount(), 3);
    EXPECT_EQ(graph.LastColumn(), 2);

    // 20 pixels of the plot lie below the X axis (at 0) and 10 left of the Y axis (at 0).
    struct Case {
        int need;
        int area;
    };
    // A need of 30 less the 20 pixels already inside the plot leaves an area of 10. A need of 15
    // would leave -5, and the area is held at 0.
    for (const Case c : {Case{30, 10}, Case{20, 0}, Case{15, 0}}) {
        graph.FBottomNeed = c.need;
        graph.FitBottomAreaToNeed();
        EXPECT_EQ(graph.GetBottomArea(), c.area) << c.need;
        // The plot offers 10 pixels less on the left than at the bottom, so a need that is 10
        // smaller gives the same expected area.
        graph.FLeftNeed = c.need - 10;
        graph.FitLeftAreaToNeed();
        EXPECT_EQ(graph.GetLeftArea(), c.area) << c.need;
    }
}

TEST(GraphLayout, CategoriesShareThePlotWidthAndBarsReachTheFoot)
{
    TRecordingCanvas rc;
    auto graph = Scripted<TTestCategoryGraph>(
        [](TTestCategoryGraph& g) {
            g.FLeftArea = 30;
            g.FTopArea = 10;
            g.FPlotWidth = 100;
            g.FPlotHeight = 50;
            g.FCategoryCount = 3;
            g.FYMin = 0;
            g.FYMax = 50;
        },
        [](TTestCategoryGraph& g) { g.Canvas().Rectangle(g.BarRect(1, 20)); });
    // The drawing origin is added to the areas: the plot starts at 5 + 30 = 35 and 7 + 10 = 17,
    // and its foot is at 17 + 50 = 67.
    graph->DrawAt(5, 7, rc.Canvas);
    EXPECT_EQ(graph->PlotLeft(), 35);
    EXPECT_EQ(graph->PlotBottom(), 67);
    EXPECT_EQ(graph->CategoryLeft(0), 35);
    // Three categories in 100 pixels are 33.33 wide. Edges are rounded from their exact positions,
    // 35 + 33.33 to 68 and 35 + 66.67 to 102, so the rounding does not add up and the last
    // category ends exactly at the plot's right edge, 135.
    EXPECT_EQ(graph->CategoryLeft(1), 68);
    EXPECT_EQ(graph->CategoryRight(1), 102);
    EXPECT_EQ(graph->CategoryCentre(1), 85);
    EXPECT_EQ(graph->LastCategoryRight(), 135);
    // The point sits in the middle of its category: 35 + 2.5 * 33.33 = 118.33, rounded to 118. The
    // value 50 is the maximum, so y is the plot's top.
    EXPECT_EQ(graph->PointAt(2, 50), QPoint(118, 17));
    // The bar covers its category's right edge and the foot of the plot.
    EXPECT_TRUE(rc.Metafile->Dump().contains(QStringLiteral("Rectangle 68 47 103 68")));
}

// A centimetre is dpi / 2.54 pixels: 96 gives 37.8, rounded to 38. The scale factor works on Y
// alone, so half scale gives 18.9, rounded to 19, while X stays at 38. The height is 6.5 grid
// steps: 6.5 * 19 = 123.5, rounded to 124.
TEST(SerixGraph, CentimetreScaleFollowsTheDeviceAndTheHalfScale)
{
    struct Case {
        int dpi;
        Single scale;
        int perCmX, perCmY, plotHeight;
    };
    // 400 to 530 by 20 is six and a half grid steps.
    const Case cases[] = {{96, 1.0f, 38, 38, 247},
                          {96, 0.5f, 38, 19, 124},
                          {600, 1.0f, 236, 236, 1534},
                          {600, 0.5f, 236, 118, 767},
                          {300, 0.5f, 118, 59, 384}};
    for (const Case& c : cases) {
        TRecordingCanvas rc(c.dpi);
        TTestCategoryGraph graph;
        graph.Layout = [&c](TTestCategoryGraph& g) {
            EXPECT_EQ(g.GetScaleFactor(), 1.0f);
            // The order matters: PixelsPerCmY depends on the scale factor, and FitPlotHeight needs
            // the pixels per step, the range and the grid step, so it comes last.
            g.FScaleFactor = c.scale;
            g.FPixelsPerGridStep = g.PixelsPerCmY();
            g.FYMin = 400;
            g.FYMax = 530;
            g.FGridStep = 20;
            g.FitPlotHeight();
        };
        graph.Measure(rc.Canvas);
        EXPECT_EQ(graph.PixelsPerCmX(), c.perCmX) << c.dpi;
        EXPECT_EQ(graph.PixelsPerCmY(), c.perCmY) << c.dpi << " " << c.scale;
        EXPECT_EQ(graph.GetPlotHeight(), c.plotHeight) << c.dpi << " " << c.scale;
    }
}

TEST(SerixGraph, ValueAxisAndTitleSitOnTheColumnsLeftOfThePlot)
{
    TRecordingCanvas rc;
    auto graph = Scripted<TTestCategoryGraph>(
        [](TTestCategoryGraph& g) {
            g.StartColumns(6, 6, QStringLiteral("0.00")); // tick to 6, labels end at 12
            g.FLeftArea = 50;
            g.FTopArea = 20;
            g.FCategoryCount = 2;
            g.FPlotWidth = 100;
            g.FYMin = 0;
            g.FYMax = 40;
            g.FGridStep = 20;
            g.FitPlotHeight(); // two steps of 38
        },
        [](TTestCategoryGraph& g) {
            g.DrawTitle(0, QStringLiteral("Title"));
            // The axis takes its step from FGridStep and its x positions from the columns: ticks
            // end at 50 - 6 = 44 and labels at 50 - 12 = 38, so "20", 10 wide, starts at 28.
            g.DrawValueAxis(QStringLiteral("%-.0f"));
            g.DrawValueAxisTitle(0, QStringLiteral("PEF"));
        });
    graph->DrawAt(0, 0, rc.Canvas);
    EXPECT_EQ(graph->GetPlotHeight(), 76);
    const std::vector<QLine> expectedLines = {
        {50, 96, 44, 96}, {50, 58, 44, 58}, {50, 20, 44, 20}, {50, 96, 50, 20}};
    EXPECT_EQ(LinesOf(*rc.Metafile), expectedLines);
    const std::vector<TDrawnText> expectedTexts = {{{87, 0}, "Title", 0},
                                                   {{33, 90}, "0", 0},
                                                   {{28, 52}, "20", 0},
                                                   {{28, 14}, "40", 0},
                                                   {{0, 66}, "PEF", 900}};
    // "Title" is 25 wide and starts at 50 + (100 - 25) / 2 = 87. "PEF" runs upwards from 96 - (76
    // - 15) / 2 = 66.
    EXPECT_EQ(DrawnTexts(*rc.Metafile), expectedTexts);
}

TEST(SerixGraph, WatermarkTilesWholeBitmapsOnHalfScaleGraphsOnly)
{
    // Only the size of the bitmap matters here, so its pixels are left unset.
    const QImage bitmap(100, 60, QImage::Format_RGB32);
    // A default QImage is 0 by 0, which is a different case from the null pointer.
    const QImage empty;
    struct Case {
        const char* what;
        Single scale;
        const QImage* watermark;
        QPoint origin;
        int width, height;
        std::vector<QRect> tiles;
    };
    // clang-format off
    const Case cases[] = {
        {"full scale: never", 1.0f, &bitmap, {0, 0}, 250, 130, {}},
        {"half scale: 2 x 2", 0.5f, &bitmap, {0, 0}, 250, 130,
         {{0, 0, 100, 60}, {0, 60, 100, 60}, {100, 0, 100, 60}, {100, 60, 100, 60}}},
        {"from the graph's corner", 0.5f, &bitmap, {10, 20}, 300, 60,
         {{10, 20, 100, 60}, {110, 20, 100, 60}, {210, 20, 100, 60}}},
        {"no bitmap", 0.5f, nullptr, {0, 0}, 250, 130, {}},
        {"an empty bitmap", 0.5f, &empty, {0, 0}, 250, 130, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingCanvas rc;
        auto graph = Scripted<TTestCategoryGraph>(
            [&c](TTestCategoryGraph& g) {
                g.FScaleFactor = c.scale;
                g.FPlotWidth = c.width;
                g.FPlotHeight = c.height;
            },
            [](TTestCategoryGraph& g) { g.DrawWatermark(); });
        graph->SetWatermark(c.watermark);
        graph->DrawAt(c.origin.x(), c.origin.y(), rc.Canvas);
        // 250 x 130 holds 250 / 100 = 2 columns and 130 / 60 = 2 rows; the strip left over stays
        // bare. The tiles are expected column by column. SRCAND combines the bitmap with what is
        // already there.
        EXPECT_EQ(ImagesOf(*rc.Metafile, SRCAND), c.tiles);
        // A plain copy would cover what lies beneath, so none may be recorded.
        EXPECT_EQ(ImagesOf(*rc.Metafile, SRCCOPY).size(), 0u);
    }
}

TEST(ShiftPattern, HatchesEachDayTypeInBandsFromTheTop)
{
    // A 50 x 30 rectangle at (10, 100): one full band of 20 and a partial one of 10.
    const QRect rect(10, 100, 50, 30);
    // Lines end at left + width = 60 and top + height = 130, one past QRect's own right() and
    // bottom(). From x 50 only 10 pixels remain, so that line is cut at (60, 110).
    const std::vector<QLine> falling20 = {{10, 100, 30, 120}, {30, 100, 50, 120}, {50, 100, 60, 110},
                                          {10, 120, 20, 130}, {30, 120, 40, 130}, {50, 120, 60, 130}};
    // The mirror image: the lines start from the right edge, and the one from x 20 is cut at the
    // left edge.
    const std::vector<QLine> rising20 = {{60, 100, 40, 120}, {40, 100, 20, 120}, {20, 100, 10, 110},
                                         {60, 120, 50, 130}, {40, 120, 30, 130}, {20, 120, 10, 130}};
    std::vector<QLine> both20 = falling20;
    // The falling lines come first because the vectors are compared in drawing order.
    both20.insert(both20.end(), rising20.begin(), rising20.end());
    struct Case {
        const char* what;
        QRect rect;
        int dayType, spacing;
        std::vector<QLine> lines;
    };
    // The three shift types halve the spacing, so 40 gives the same lines as 20 does for dtNoData
    // and dtWork. A spacing of 1 halves to 0 in whole numbers, and then nothing is drawn.
    const Case cases[] = {
        {"no data: rising at the spacing", rect, dtNoData, 20, rising20},
        {"rest: nothing", rect, dtRest, 20, {}},
        {"day shift: falling at half", rect, dtDay, 40, falling20},
        {"afternoon: rising at half", rect, dtAfternoon, 40, rising20},
        {"night: both at half", rect, dtNight, 40, both20},
        {"worked: falling at the spacing", rect, dtWork, 20, falling20},
        // clang-format off
        {"10 high at 40: only the partial band, 10 long every 20", QRect(0, 0, 60, 10), dtDay, 40,
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}}},
        // clang-format on
        {"a spacing under two pixels at half", rect, dtDay, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingCanvas rc;
        DrawShiftPattern(rc.Canvas, c.rect, c.dayType, c.spacing);
        EXPECT_EQ(LinesOf(*rc.Metafile), c.lines);
    }
}

TEST(ShiftPattern, AnUnknownDayTypeRaisesAndDrawsNothing)
{
    for (int dayType : {6, -1, 255}) {
        TRecordingCanvas rc;
        try {
            DrawShiftPattern(rc.Canvas, QRect(0, 0, 50, 50), dayType, 20);
            // Without this the test would pass when nothing is thrown, since the message is only
            // checked in the handler.
            ADD_FAILURE() << "nothing raised for " << dayType;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Cannot draw background pattern - shift type not recognised ") +
                          QString::number(dayType));
        }
        // Not even a pen change may be recorded, so the day type has to be rejected before the
        // canvas is touched.
        EXPECT_EQ(rc.Metafile->GetRecordCount(), 0);
    }
}

TEST(GraphLife, DrawAtFillsWithTheCallersBrushAtTheMeasuredSizeThenResetsTheCanvas)
{
    TRecordingCanvas rc;
    int width = 100;
    auto graph = Scripted<TTestCategoryGraph>(
        [&width](TTestCategoryGraph& g) {
            // The width is captured by reference, so changing the local between the two passes
            // changes the next layout.
            g.FPlotWidth = width;
            g.FPlotHeight = 50;
        },
        [](TTestCategoryGraph& g) {
            g.Canvas().MoveTo(0, 0);
            g.Canvas().LineTo(5, 5);
        });
    EXPECT_EQ(graph->Measure(rc.Canvas), QSize(100, 50));
    // DrawAt lays the graph out again and ends up 200 wide, but the background is filled before
    // that, at the 100 x 50 of the earlier Measure.
    width = 200;
    TCanvas& canvas = rc.Canvas;
    canvas.SetPen(QPen(QColor(255, 0, 0), 3, Qt::DashLine));
    canvas.SetBrush(QBrush(QColor(255, 255, 0)));
    canvas.Font().Name = QStringLiteral("Courier New");
    canvas.Font().Style = fsBold | fsItalic;
    canvas.Font().Color = clBlue;
    graph->DrawAt(10, 20, canvas);
    EXPECT_EQ(graph->GetWidth(), 200);
    // The whole recording is compared, so the order counts: background in the caller's brush, then
    // the reset, then the steps. Colours are written blue, green, red, so QColor(255, 0, 0)
    // appears as $0000FF.
    const QStringList expected = {
        "Pen clear 3 $0000FF",
        "Brush solid $00FFFF",
        "Font \"Courier New\" -11 [BI] $FF0000 0",
        "BkMode opaque",
        "Rectangle 10 20 110 70", // the size of the last measuring pass, without outline
        "Pen solid 3 $000000",    // the reset keeps the width
        "Brush solid $FFFFFF",
        "Font \"Arial\" -11 [] $000000 0",
        "Line 0 0 5 5",
    };
    EXPECT_EQ(rc.Metafile->Dump(), expected);
}

TEST(GraphLife, CreateGraphRunsTheHookOnTheWholeObject)
{
    struct TProbe : TTestCategoryGraph {
        // Called from a base class constructor, GetWidth would not reach the override below.
        // Seeing 77 shows that the hook runs once the object is complete.
        void AfterConstruction() override { Seen = GetWidth(); }
        int GetWidth() const override { return 77; }
        int Seen = 0;
    };
    EXPECT_EQ(CreateGraph<TProbe>()->Seen, 77);
}

TEST(PeakFlowGraph, PreparesItsScaleGridAndColumnsFromTheRecordAndScore)
{
    struct Case {
        T3S halfScale;
        TReadingType readingType;
        Single scale, gridStep;
        int perGridStep;
    };
    // Only T3SYes halves the scale; T3SNotSure is treated like T3SNo. The reading type alone
    // chooses the grid step.
    const Case cases[] = {{T3SNo, rtPEF, 1.0f, 20, 38},
                          {T3SYes, rtFEV1, 0.5f, Single(0.1), 19},
                          {T3SNotSure, rtFVC, 1.0f, Single(0.2), 38}};
    for (const Case& c : cases) {
        // The graph is given the address of the score, so this object is declared before the graph
        // and outlives it.
        const TScoredRecord scored(c.halfScale, c.readingType);
        ASSERT_TRUE(scored.Score.GetIsCalculated()) << scored.Messages.Texts.join('\n').toStdString();
        TTestPeakFlowGraph graph;
        const QImage watermark(10, 10, QImage::Format_RGB32);
        graph.SetRecord(scored.Record(), &scored.Score, &watermark);
        TRecordingCanvas rc;
        graph.Measure(rc.Canvas);
        EXPECT_EQ(graph.GetScaleFactor(), c.scale);
        // An exact comparison works because both sides are Single; 0.1 as a double is a different
        // number.
        EXPECT_EQ(graph.GetGridStep(), c.gridStep);
        EXPECT_EQ(graph.GetPixelsPerGridStep(), c.perGridStep);
        EXPECT_EQ(graph.GetWatermark(), &watermark);
        // Half a line of tick, to a line of label gap, "0.00" (20), a line's gap, the title line.
        const std::vector<int> columns = {6, 12, 32, 45, 58};
        std::vector<int> stack;
        for (int k = 0; k < graph.GetColumnStack().GetCount(); ++k)
            stack.push_back(graph.ColumnAt(k));
        EXPECT_EQ(stack, columns);
        // The left area is the last column, so the title, labels and ticks just fit beside the
        // plot.
        EXPECT_EQ(graph.GetLeftArea(), 58);
    }

    TTestPeakFlowGraph orphan;
    TRecordingCanvas rc;
    // Without a record there is nothing to take the scale or grid from, so measuring raises an
    // exception.
    EXPECT_THROW(orphan.Measure(rc.Canvas), Exception);
}

namespace
{
// A canvas on which writing text fails.
class TFailingTextCanvas : public TMetafileCanvas
{
public:
    TFailingTextCanvas() : TMetafileCanvas(std::make_shared<TMetafile>(100, 100), TestReferenceDevice(96)) {}

protected:
    void Emit(const TMetafileRecord& record) override
    {
        // Only text fails. Font, pen and brush changes still go through, so the state really has
        // changed by the time the exception is thrown.
        if (record.Op == TMetafileOp::moText)
            throw Exception(QStringLiteral("no text"));
        TMetafileCanvas::Emit(record);
    }
};
} // namespace

TEST(GraphText, AFailingStepLeavesTheCanvasAsItWas)
{
    TFailingTextCanvas canvas;
    TTestValueGraph graph;
    // This hands the canvas to the graph, which the direct drawing calls below need.
    graph.Measure(canvas);
    // A colour other than the default shows whether the caller's font comes back or merely a
    // default one.
    canvas.Font().Color = clRed;
    const TFont font = canvas.GetFont();
    EXPECT_THROW(graph.VerticalTextOutCentred(0, 100, QStringLiteral("PEF"), 5), Exception);
    EXPECT_EQ(canvas.GetFont(), font);
    EXPECT_THROW(graph.DrawXAxisVerticalLabels(50, 55, QStringLiteral("%.0f"), 0, 100, 80, 10, 0, 100),
                 Exception);
    EXPECT_EQ(canvas.GetFont(), font);

    const QPen pen = canvas.GetPen();
    const QBrush brush = canvas.GetBrush();
    try {
        // Its destructor restores pen, brush and font. It is declared inside the try block so that
        // it has run before the checks below.
        TKeepCanvasState keep(graph);
        SetShiftKindPen(canvas.Pen(), 40, dtNight);
        SetMidGreySolidBrush(canvas.Brush());
        canvas.Font().Style = fsBold;
        canvas.TextOut(0, 0, QStringLiteral("fails"));
    } catch (const Exception&) {
    }
    EXPECT_EQ(canvas.GetPen(), pen);
    EXPECT_EQ(canvas.GetBrush(), brush);
    EXPECT_EQ(canvas.GetFont(), font);
}

TEST(GraphRender, AFailingPassLeavesTheGraphWithoutItsCanvas)
{
    TTestPeakFlowGraph graph; // no record: measuring fails
    EXPECT_THROW(RenderGraph(graph, TestReferenceDevice(96)), Exception);
    // The caller supplies only a device, so the graph must not go on pointing to the canvas used
    // for the failed pass.
    EXPECT_EQ(graph.GetCanvas(), nullptr);
}
