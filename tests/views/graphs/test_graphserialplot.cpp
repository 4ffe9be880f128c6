/*
 * Puts scored diary records, built event by event or loaded from a fixture, into the serial plot
 * and checks its range, grid, day window and drawing. A record must be calculated before MakePlot
 * passes it on with a first and last day, and further settings must precede Measure or
 * RenderGraph. Expected pixels come from the plot's own DateToX and ValueToY after that pass, so
 * the tests compare recorded drawings with the plot's mapping instead of fixed coordinates.
 */
#include "recordgraphs.h"

#include "VornMath.h"
#include "sxrendertools.h"
#include "uGraphSerialPlot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
const TDateTime Monday = EncodeDate(2007, 3, 5);

TDateTime At(int day, int hour, int minute = 0)
{
    // A TDateTime counts days, with the time of day as its fraction, so day is simply added: At(1,
    // 9) is Tuesday 6 March at 09:00.
    return Monday + day + EncodeTime(hour, minute, 0, 0);
}

// The plot type is a parameter so that the black and white plot gets exactly the same set-up. Days
// count from 0 and the last one is included: 0 to 2 plots three days. The plot receives pointers
// into scored, which must therefore outlive its use.
template <class TPlot = TGraphSerialPlot>
std::unique_ptr<TPlot> MakePlot(const TScoredFile& scored, int firstDay, int lastDay)
{
    auto plot = CreateGraph<TPlot>();
    plot->SetRecord(scored.Record(), &scored.Score, nullptr);
    plot->SetFirstDay(firstDay);
    plot->SetLastDay(lastDay);
    return plot;
}

// Monday: work from midnight to 08:00 with readings of 400 and 420 at 04:00 and 06:00, bed at 22:00.
// Tuesday: no readings, day shift 09:00 to 17:00. Wednesday: a reading of 440 at noon. Thursday: a
// reading of 460 at noon.
struct TThreeDays : TScoredFile {
    TThreeDays()
    {
        // Events are entered in order of time, and Calculate comes last so that the score covers
        // them all.
        TSpirometryList& t = Timeline();
        t.AddStartWork(0, At(0, 0));
        Reading(At(0, 4), 400);
        Reading(At(0, 6), 420);
        t.AddEvent(etEndWork, At(0, 8));
        t.AddEvent(etGoToBed, At(0, 22));
        t.AddEvent(etWakeUp, At(1, 7));
        t.AddStartWork(0, At(1, 9));
        t.AddEvent(etEndWork, At(1, 17));
        t.AddEvent(etGoToBed, At(1, 22));
        t.AddEvent(etWakeUp, At(2, 7));
        Reading(At(2, 12), 440);
        t.AddEvent(etGoToBed, At(2, 22));
        t.AddEvent(etWakeUp, At(3, 7));
        Reading(At(3, 12), 460);
        t.AddEvent(etGoToBed, At(3, 22));
        Calculate();
    }
};

} // namespace

TEST(SerialPlot, RangeAndGridOfTheWholeRecord)
{
    struct Case {
        const char* name;
        std::vector<Single> readings;
        bool fit;
        int targetLines; // of the fake font's 14-pixel lines
        Single cmPerGridStep;
        Single gridStep;
        Extended yMin, yMax;
        int multiplier;
    };
    // In each row the grid step is 20 times the multiplier, and the range is a whole number of
    // steps: 300 to 360 is three steps of 20 or one of 60, 280 to 360 two of 40, and 400 to 440
    // one of 40.
    const Case cases[] = {
        {"under three steps widened", {300, 330}, false, 0, 1.0f, 20, 300, 360, 1},
        {"a coarser pass keeps its range", {300, 330}, false, 0, 0.3f, 40, 280, 360, 2},
        {"no room: coarsened to one step", {300, 330}, true, 0, 1.0f, 60, 300, 360, 3},
        {"one reading on a coarse line", {400}, true, 7, 1.0f, 40, 400, 440, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScoredFile scored;
        scored.Timeline().AddEvent(etWakeUp, At(0, 7));
        // Readings follow hourly from 08:00, between waking and going to bed, so a case may hold
        // at most 14 before it passes 22:00.
        for (std::size_t i = 0; i < c.readings.size(); ++i)
            scored.Reading(At(0, 8 + static_cast<int>(i)), c.readings[i]);
        scored.Timeline().AddEvent(etGoToBed, At(0, 22));
        scored.Calculate();
        auto plot = MakePlot(scored, 0, 0);
        plot->SetFitToHeight(c.fit);
        // Seven lines make a target of 98 pixels. The heights here assume the 14-pixel line that
        // is checked after measuring.
        plot->SetTargetHeight(c.targetLines * 14);
        plot->SetCmPerGridStep(c.cmPerGridStep);
        TRecordingCanvas canvas;
        plot->Measure(canvas.Canvas);
        EXPECT_EQ(plot->GetLineHeight(), 14);
        EXPECT_EQ(plot->GetGridStep(), c.gridStep);
        EXPECT_EQ(plot->GetYMin(), c.yMin);
        EXPECT_EQ(plot->GetYMax(), c.yMax);
        EXPECT_EQ(plot->GetGridMultiplier(), c.multiplier);
        if (c.fit) {
            // Four lines are the least height asked for: a target of 0 is allowed up to 56 pixels,
            // a target of 98 only 98.
            EXPECT_LE(plot->GetHeight(), std::max(c.targetLines * 14, 4 * 14));
            if (c.targetLines == 0) {
                EXPECT_EQ(plot->GetPixelsPerGridStep(), 0);
            }
        }
    }
}

TEST(SerialPlot, DaysLabelledHatchedShadedAndReadingsWalkedInTheirWindow)
{
    const TThreeDays scored;
    // Thursday must exist as a fourth day, or its missing marker and line would prove nothing
    // about the plot's window.
    ASSERT_GE(scored.Score.GetPseudoDays()->GetCount(), 4);
    auto plot = MakePlot(scored, 0, 2);
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*plot, TestReferenceDevice());
    const std::vector<TDrawing> drawings = DrawingsOf(*metafile);
    const int left = plot->CategoryLeft(0);
    const int y0 = plot->ValueToY(plot->GetYMin());

    const QStringList texts = metafile->Texts();
    for (const char* label : {"Serial Plot", "PEF", " 05", " 06", " 07", " March 2007"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label;

    // The readings: one line between Monday's two, one on to Wednesday's, none to Thursday's.
    auto point = [&](int day, int hour, Single value) {
        // Uses the plot's own mapping, so the comparisons below are exact to the pixel.
        return QPoint(plot->DateToX(At(day, hour)), plot->ValueToY(value));
    };
    const std::vector<QLine> readingLines = {QLine(point(0, 4, 400), point(0, 6, 420)),
                                             QLine(point(0, 6, 420), point(2, 12, 440))};
    std::vector<QLine> lines;
    for (const TDrawing& d : drawings) {
        // Keeps black lines on or above the plot's foot. Lines that start at the left edge or
        // stand upright are dropped, which leaves the lines joining readings, in drawing order.
        if (d.Op == TMetafileOp::moLine && PenColour(d) == clBlack && d.Line.y1() <= y0 &&
            d.Line.y2() <= y0 && d.Line.x1() > left && d.Line.x1() != d.Line.x2())
            lines.push_back(d.Line);
    }
    EXPECT_EQ(lines, readingLines);
    const auto markers = Where(drawings, [](const TDrawing& d) {
        // A marker reaches a fifth of the line height to each side. The division is in whole
        // numbers: 14 / 5 is 2, so the width is 4 and the top left corner lies 2 pixels up and
        // left of the reading.
        return d.Op == TMetafileOp::moRectangle && d.Rect.width() == 2 * (14 / 5);
    });
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[2].Rect.topLeft(), point(2, 12, 440) - QPoint(2, 2));

    // Work: Monday's night shift from one pixel inside the frame, Tuesday's day shift though it has no
    // readings.
    const TDayType mondayShift = ClassifyShiftKind(At(0, 0), At(0, 8));
    QPen pen;
    // The colour is taken from the function that sets shift pens, so a changed palette does not
    // break the search below.
    SetShiftKindPen(pen, 14, mondayShift);
    const auto monday = Where(drawings, [&](const TDrawing& d) {
        return d.Op == TMetafileOp::moLine && d.Pen.color() == pen.color() &&
               d.Line.x1() < plot->DateToX(At(1, 0));
    });
    ASSERT_FALSE(monday.empty());
    int leftmost = INT_MAX;
    // Either end of a hatch line may be the left one, so both are compared.
    for (const TDrawing& d : monday)
        leftmost = std::min({leftmost, d.Line.x1(), d.Line.x2()});
    EXPECT_EQ(leftmost, left + 1);
    SetShiftKindPen(pen, 14, dtDay);
    // Unlike Monday's search this one has no limit in x: a line in the day shift's colour anywhere
    // outside Tuesday's hours fails the loop below. One pixel is allowed past 17:00.
    const auto tuesday = Where(drawings, [&](const TDrawing& d) {
        return d.Op == TMetafileOp::moLine && d.Pen.color() == pen.color();
    });
    ASSERT_FALSE(tuesday.empty());
    for (const TDrawing& d : tuesday) {
        EXPECT_GE(std::min(d.Line.x1(), d.Line.x2()), plot->DateToX(At(1, 9)));
        EXPECT_LE(std::max(d.Line.x1(), d.Line.x2()), plot->DateToX(At(1, 17)) + 1);
    }

    // Sleep shaded grey across Tuesday's night.
    const auto sleep = Where(drawings, [](const TDrawing& d) {
        return d.Op == TMetafileOp::moRectangle && BrushColour(d) == RGBToColor(0xDC, 0xDC, 0xDC) &&
               d.Pen.style() == Qt::NoPen;
    });
    std::vector<int> starts;
    for (const TDrawing& d : sleep)
        starts.push_back(d.Rect.left());
    // Other nights are shaded too, so it is enough that one rectangle starts at Tuesday 22:00.
    EXPECT_NE(std::find(starts.begin(), starts.end(), plot->DateToX(At(1, 22))), starts.end());
}

TEST(SerialPlot, BlackAndWhiteDiffersOnlyInPensAndRendersToPng)
{
    for (const char* fixture : {"dayworker.sxf", "nightworker.sxf"}) {
        SCOPED_TRACE(fixture);
        const TScoredFile scored(fixture);
        ASSERT_TRUE(scored.Score.GetIsCalculated()) << scored.Messages.Texts.join('\n').toStdString();
        // At most seven days, or up to the last pseudo day of a shorter record: five days would
        // give min(6, 4) = 4.
        const int last = std::min(6, scored.Score.GetPseudoDays()->GetCount() - 1);
        auto colour = MakePlot(scored, 0, last);
        auto blackWhite = MakePlot<TGraphSerialPlotBlackWhite>(scored, 0, last);
        const TReferenceDevice device = PrinterReferenceDevice(96);
        const std::shared_ptr<TMetafile> a = RenderGraph(*colour, device);
        const std::shared_ptr<TMetafile> b = RenderGraph(*blackWhite, device);
        // Equal dumps without colours show the same geometry. The full dumps must differ as well,
        // or two plots in identical pens would pass.
        EXPECT_EQ(DumpWithoutColours(*a), DumpWithoutColours(*b));
        EXPECT_NE(a->Dump(), b->Dump());
        const QString base = QString::fromUtf8(fixture).section('.', 0, 0);
        a->SaveToPng(ArtifactPath("serialplot-" + base + ".png"));
        b->SaveToPng(ArtifactPath("serialplot-" + base + "-bw.png"));
        RenderGraph(*colour, PrinterReferenceDevice(300))
            ->SaveToPng(ArtifactPath("serialplot-" + base + "-300.png"));
    }
}

TEST(SerialPlot, ReadingsBeforeTheFirstPseudoDayStayInsideTheFrame)
{
    // The day worker's pseudo days begin at the start of work: Monday 8 January's waking reading at 07:15
    // lies in the second run's window but before its first day.
    const TScoredFile scored("dayworker.sxf");
    auto plot = MakePlot(scored, 7, 13);
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*plot, PrinterReferenceDevice(96));
    metafile->SaveToPng(ArtifactPath("serialplot-dayworker-second-week.png"));
    const int left = plot->CategoryLeft(0);
    const int e = plot->GetLineHeight() / 5;
    const auto markers = Where(DrawingsOf(*metafile), [&](const TDrawing& d) {
        return d.Op == TMetafileOp::moRectangle && d.Rect.width() == 2 * e;
    });
    ASSERT_FALSE(markers.empty());
    // The marker is an even number of pixels wide, so QRect's whole-number centre falls one short.
    // For a reading at x = 10 and e = 2 it covers 8 to 11, and (8 + 11) / 2 gives 9.
    EXPECT_EQ(markers[0].Rect.center().x(),
              plot->DateToX(EncodeDate(2007, 1, 8) + EncodeTime(7, 15, 0, 0)) - 1);
    EXPECT_LT(markers[0].Rect.right(), left);
    // A marker may have coordinates outside the frame, as the first one does. It is the clip, from
    // the left edge to the last day's right edge, that keeps it from showing there.
    for (const TDrawing& d : markers) {
        ASSERT_TRUE(d.Clip.has_value());
        EXPECT_EQ(d.Clip->left(), left);
        EXPECT_EQ(d.Clip->right(), plot->LastCategoryRight());
    }
}

TEST(SerialPlot, NarrowDaysShrinkTheFontUntilTheLeftAreaFitsADay)
{
    const TThreeDays scored;
    struct Case {
        Single cmPerDay;
        int fontHeight; // of the fake measurer, whose characters are half as wide as high
    };
    // Negative heights, so -4 is the smaller font.
    for (const Case c : {Case{3.0f, -11}, Case{0.5f, -4}}) {
        SCOPED_TRACE(c.cmPerDay);
        auto plot = MakePlot(scored, 0, 2);
        plot->SetCmPerDay(c.cmPerDay);
        TRecordingCanvas canvas;
        plot->Measure(canvas.Canvas);
        // Measure leaves the font it settled on in the canvas, which is where the shrinking can be
        // seen.
        EXPECT_EQ(canvas.Canvas.GetFont().Height, c.fontHeight);
        EXPECT_LE(plot->GetLeftArea(), plot->GetPixelsPerCategory());
        EXPECT_EQ(plot->GetPlotWidth(), 3 * plot->GetPixelsPerCategory());
    }
}
