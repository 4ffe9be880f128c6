/*
 * Checks the graph of average readings by time of day by scoring a record, drawing its graph into
 * a metafile and comparing the recorded lines, rectangles and texts with positions asked from the
 * graph itself. Records come from fixture files or are built event by event, and must be
 * calculated before a graph is made from them. The axis has twelve slots of two hours that start
 * at half past, the first at 00:30, except in the night graph, which starts at 12:30. Slots with
 * fewer than three readings are counted in the table but not drawn.
 */
#include "recordgraphs.h"

#include "sxformat.h"
#include "sxrendertools.h"
#include "uGraphAverageHour.h"
#include "uaveragepefbyhourbyshift.h"
#include "workexposures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Day 0 of the built records. TDateTime counts in days, so adding a whole number moves to a later
// date at the same time.
const TDateTime Saturday = EncodeDate(2007, 3, 3);
constexpr TColor Blue = RGBToColor(0, 0, 255);
constexpr TColor Red = RGBToColor(255, 0, 0);
constexpr TColor BandGrey = RGBToColor(0xDC, 0xDC, 0xDC);

// Adds the time as a fraction of a day: At(1, 12) is noon on Sunday, the base plus 1.5.
TDateTime At(int day, int hour, int minute = 0)
{
    return Saturday + day + EncodeTime(hour, minute, 0, 0);
}

// The graph receives pointers to the record and score inside scored, not copies of them, so scored
// must outlive the graph. In the tests it is therefore declared first. The same score is passed in
// both score positions.
template <class TConcrete> std::unique_ptr<TConcrete> MakeGraph(const TScoredFile& scored)
{
    auto graph = CreateGraph<TConcrete>();
    graph->SetAverageHourData(scored.Record(), &scored.Score, nullptr, &scored.Score);
    return graph;
}

std::vector<QRect> RectanglesIn(const std::vector<TDrawing>& drawings, TColor brush)
{
    std::vector<QRect> rects;
    for (const TDrawing& d : drawings) {
        // A rectangle drawn with no brush is only an outline, yet its brush still carries a
        // colour, so the style is checked before the colour. Matches keep their drawing order,
        // which the band test relies on.
        if (d.Op == TMetafileOp::moRectangle && d.Brush.style() != Qt::NoBrush && BrushColour(d) == brush)
            rects.push_back(d.Rect);
    }
    return rects;
}

// Keeps a global option for the scope of a test.
struct TOptionsBack {
    // Reads both options at construction, so an object of this type has to be created before the
    // test changes either of them.
    TOptionsBack() : Mode(SerixOptions().GetUIMode()), Hide(SerixOptions().GetHideHourlyErrorBars()) {}
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT;
    // otherwise its settings would leak into the tests that run after it in the same process.
    ~TOptionsBack()
    {
        SerixOptions().SetUIMode(Mode);
        SerixOptions().SetHideHourlyErrorBars(Hide);
    }
    TUserInterfaceMode Mode;
    bool Hide;
};

// Three rest days with readings at 05:00, 07:00 and 09:00 (slots 2, 3 and 4), the third day without
// its 07:00 reading.
struct TRestDays : TScoredFile {
    TRestDays()
    {
        for (int d = 0; d < 3; ++d) {
            Timeline().AddEvent(etWakeUp, At(d, 4, 30));
            // Slot 2 gets 400, 410 and 420, a mean of 410; slot 4 gets 440, 430 and 420, a mean of
            // 430. A reading at 05:00 falls in slot 2 because that slot runs from 04:30 to 06:30.
            Reading(At(d, 5), 400 + 10 * d);
            if (d < 2)
                Reading(At(d, 7), 420);
            Reading(At(d, 9), 440 - 10 * d);
            Timeline().AddEvent(etGoToBed, At(d, 22));
        }
        // Comes last, since readings added after the calculation would not be in the score.
        Calculate();
    }
};
} // namespace

TEST(AverageHourGraph, WithoutDataAnAxisOfThreeStepsAndCountsOfNought)
{
    TScoredFile scored;
    // Waking and going to bed give the record a day to score but no value to average.
    scored.Timeline().AddEvent(etWakeUp, At(0, 7));
    scored.Timeline().AddEvent(etGoToBed, At(0, 22));
    scored.Calculate();
    auto graph = MakeGraph<TGraphAverageHourRestWork>(scored);
    EXPECT_FALSE(graph->HasWorkData());
    EXPECT_FALSE(graph->HasRestData());
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
    EXPECT_EQ(graph->GetYMin(), 0);
    // With no values the axis starts at nought and gets three steps of 20.
    EXPECT_EQ(graph->GetYMax(), 60);
    const QStringList texts = metafile->Texts();
    for (const char* label : {"0", "20", "40", "60"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label;
    // That makes 25: one zero label on the axis and a work and a rest count in each of the twelve
    // slots. The ABC line contains a nought too, but whole strings are compared.
    EXPECT_EQ(texts.count(QStringLiteral("0")), 1 + 2 * 12); // the axis's and both counts of every slot
    EXPECT_TRUE(texts.contains(QStringLiteral("ABC score: 0 PEF (L/Min)/hour")));
}

TEST(AverageHourGraph, SlotWithTwoReadingsLeftOutAndBridgedByADottedLine)
{
    const TRestDays scored;
    auto graph = MakeGraph<TGraphAverageHourRestWork>(scored);
    EXPECT_TRUE(graph->HasRestData());
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
    const std::vector<TDrawing> drawings = DrawingsOf(*metafile);
    // Slot 3's two readings are in neither the range nor the line.
    const TAveragePefByHourReadOnly& rest = *graph->GetRestSlots();
    // Two readings are one short of the three a slot needs to be drawn.
    EXPECT_EQ(rest.GetSlotStatistics(3)->GetCount(), 2);
    EXPECT_EQ(graph->GetYMin(), 400);
    EXPECT_EQ(graph->GetYMax(), 460);
    const QPoint p2 = graph->PointAt(2, rest.GetSlotStatistics(2)->GetMean());
    const QPoint p4 = graph->PointAt(4, rest.GetSlotStatistics(4)->GetMean());
    // Looks for lines by their starting point, the mean of slot 2. If slot 3 were drawn, the line
    // from there would end at slot 3 and not at p4.
    const auto joins = Where(drawings, [&](const TDrawing& d) {
        return d.Op == TMetafileOp::moLine && PenColour(d) == Blue && d.Line.p1() == p2;
    });
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].Line.p2(), p4);
    EXPECT_EQ(joins[0].Pen.style(), Qt::DotLine);
    EXPECT_EQ(joins[0].Pen.width(), 1);
    // The squares mark the drawn rest slots, so a third one in the plot would mean that slot 3 had
    // been let in.
    const auto squares = RectanglesIn(drawings, Blue);
    ASSERT_EQ(squares.size(), 2u + 1u); // two slots and the legend's
    // The table still counts slot 3: its rest count right-aligned on the counts row.
    const int h = graph->GetLineHeight();
    // The table begins just under the axis. Start and end times fill its first two rows, so the
    // counts are two line heights further down.
    const int g = graph->ValueToY(graph->GetYMin()) + 1;
    // A right-aligned text has no fixed left edge, so the count is found by its row, its colour
    // and a left edge that lies within slot 3's column.
    const auto counts = Where(drawings, [&](const TDrawing& d) {
        return d.Op == TMetafileOp::moText && d.Rect.top() == g + 2 * h + 1 && d.Font.Color == Blue &&
               d.Rect.left() >= graph->CategoryLeft(3) && d.Rect.left() < graph->CategoryRight(3);
    });
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].Text, "2");
}

TEST(AverageHourGraph, BandsOfTheModalHours)
{
    const TScoredFile night("nightworker.sxf");
    auto graph = MakeGraph<TGraphAverageHourRestWork>(night);
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
    const std::vector<TDrawing> drawings = DrawingsOf(*metafile);
    // Work from 22:00 to 06:00 wraps past the end of the axis: two rectangles.
    const int top = graph->ValueToY(graph->GetYMax());
    const int bottom = graph->ValueToY(graph->GetYMin());
    // The evening part is drawn first, from 22:00 to the right edge of slot 11, then the rest from
    // the left edge of slot 0 to 06:00. Times are fractions of a day. Both parts end one pixel
    // above the axis line, at bottom - 1.
    const std::vector<QRect> expected = {
        QRect(QPoint(graph->TimeToX(22 / 24.0), top), QPoint(graph->CategoryRight(11), bottom - 1)),
        QRect(QPoint(graph->CategoryLeft(0), top), QPoint(graph->TimeToX(6 / 24.0), bottom - 1))};
    EXPECT_EQ(RectanglesIn(drawings, BandGrey), expected);

    // Band itself: nothing for less than a minute, a band from one minute.
    struct Case {
        TDateTime from, to;
        int rectangles;
    };
    // The second case ends one second short of 10:01 and draws nothing, while the third is a full
    // minute and draws one band. From 23:00 to 01:00 the band crosses 00:30, where the axis begins
    // and ends, so it splits in two. The last case ends exactly on that point and still gives two
    // rectangles.
    const Case cases[] = {
        {10 / 24.0, 10 / 24.0, 0},
        {10 / 24.0, (10 * 60 + 1) / 1440.0 - 1 / 86400.0, 0},
        {10 / 24.0, (10 * 60 + 1) / 1440.0, 1},
        {8 / 24.0, 16 / 24.0, 1},
        {23 / 24.0, 1 / 24.0, 2},
        {0, 1 / 48.0, 2}, // to the axis's start, which is its end
    };
    for (const Case& c : cases) {
        // A new canvas for each case keeps the count to this one band. Measure runs before Band
        // because the band's position depends on the layout measured for the canvas.
        TRecordingCanvas canvas;
        graph->Measure(canvas.Canvas);
        graph->Band(0, c.from, c.to);
        EXPECT_EQ(static_cast<int>(DrawingsOf(*canvas.Metafile).size()), c.rectangles)
            << c.from << " " << c.to;
    }
}

TEST(AverageHourGraph, NightGraphTurnedBySixSlots)
{
    const TScoredFile night("nightworker.sxf");
    auto graph = MakeGraph<TGraphAverageHourRestNight>(night);
    EXPECT_TRUE(graph->HasWorkData());
    EXPECT_TRUE(graph->HasRestData());
    const TAveragePefByHourByShiftReadOnly& hourly = *night.Score.GetAveragePefByHourByShift();
    const TAreaDifferences& areas = hourly.GetNightShiftAreaDifferences();
    for (int i = 0; i < SlotCount; ++i) {
        SCOPED_TRACE(i);
        // The graph's slot i shows the score's slot six places on: slot 0 is slot 6 at 12:30, slot
        // 6 is slot 0 at 00:30, and slot 11 is slot 5, which ends at 12:30. Counts, means and
        // marked drops must all turn together, or a drop would be circled at the wrong hour.
        const int s = (i + 6) % 12;
        EXPECT_EQ(graph->GetRestSlots()->GetSlotStatistics(i)->GetCount(),
                  hourly.GetRest()->GetSlotStatistics(s)->GetCount());
        EXPECT_EQ(graph->GetWorkSlots()->GetSlotStatistics(i)->GetMean(),
                  hourly.GetNightShift()->GetSlotStatistics(s)->GetMean());
        EXPECT_EQ(graph->GetWorkSlots()->GetSignificantDrop(i),
                  hourly.GetNightShift()->GetSignificantDrop(s));
    }
    // The score per hour is a mean over the slots, so turning them leaves it unchanged.
    EXPECT_EQ(graph->GetABCScore(), areas.GetMeanPerHour());

    const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
    const std::vector<TDrawing> drawings = DrawingsOf(*metafile);
    const int h = graph->GetLineHeight();
    const int y0 = graph->ValueToY(graph->GetYMin());
    // The first column: its start over its end.
    const QString first = QStringLiteral("12:30");
    // Collects the texts of one table row whose left edge lies in the first column. Returning a
    // list lets the checks below prove that nothing else was written there.
    auto firstColumnAt = [&](int y) {
        QStringList texts;
        for (const TDrawing& d : drawings) {
            if (d.Op == TMetafileOp::moText && d.Rect.top() == y && d.Rect.left() >= graph->CategoryLeft(0) &&
                d.Rect.left() < graph->CategoryRight(0))
                texts << d.Text;
        }
        return texts;
    };
    EXPECT_EQ(firstColumnAt(y0 + 2), QStringList{first});
    EXPECT_EQ(firstColumnAt(y0 + 1 + h + 1), QStringList{"14:30"});
    // The last column ends where the first began; the clock wraps at midnight in between.
    const QStringList texts = metafile->Texts();
    // The two texts are also recorded one right after the other, start before end, so a column is
    // written from top to bottom before the next begins.
    EXPECT_EQ(texts.mid(texts.indexOf(first), 2), QStringList({first, "14:30"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("00:30")));
    EXPECT_EQ(texts.count(first), 2);
    EXPECT_EQ(graph->GetTitle(), "Average Hour for Rest and Night Shift days");
    // The night band lies in one piece on this axis.
    EXPECT_EQ(RectanglesIn(drawings, BandGrey).size(), 1u);
    // An area is only written for a slot that was used, so the text is looked for only if the
    // score has all twelve areas and used this one.
    if (areas.GetCount() == 12 && areas.GetUsed(6)) {
        EXPECT_TRUE(texts.contains(FormatReadingTypeValue(rtPEF, areas.GetDifference(6))));
    }
}

TEST(AverageHourGraph, TableTimesAbcScoreAndLegendOfTheDayWorker)
{
    // Only the hour is taken from the value; the 30 is literal text in the format. 14 / 24.0 has
    // no exact binary form, so this also shows that the hour doesn't slip to 13.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:30"), 14 / 24.0), "14:30");
    const TScoredFile day("dayworker.sxf");
    auto graph = MakeGraph<TGraphAverageHourRestWork>(day);
    EXPECT_TRUE(graph->HasWorkData());
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
    const QStringList texts = metafile->Texts();
    const QString abc = QStringLiteral("ABC score: ") + FormatReadingTypeValue(rtPEF, graph->GetABCScore()) +
                        QStringLiteral(" PEF (L/Min)/hour");
    EXPECT_TRUE(texts.contains(abc)) << abc.toStdString();
    EXPECT_NE(graph->GetABCScore(), 0);
    QStringList times;
    // Twice the slot number, padded to two digits, gives the hour: slot 4 becomes 08:30.
    for (int i = 0; i < 12; ++i)
        times << QStringLiteral("%1:30").arg(2 * i, 2, 10, QLatin1Char('0'));
    for (const QString& t : times)
        EXPECT_EQ(texts.count(t), 2) << t.toStdString(); // the start of one slot and the end of another
    const QStringList legend = {"Time of Day, Number of Readings And Areas (", "Work", ") (", "Rest", ")"};
    // The legend is drawn last, so its parts are the final five texts. It is split so that the
    // words for work and rest can each have their series' colour.
    EXPECT_EQ(texts.mid(texts.size() - legend.size()), legend);
    const std::vector<TDrawing> drawings = DrawingsOf(*metafile);
    const auto workName = Where(drawings, [](const TDrawing& d) { return d.Text == "Work"; });
    ASSERT_EQ(workName.size(), 1u);
    EXPECT_EQ(workName[0].Font.Color, Red);
    // The day shift graph circles drops only when the timepoint data are of optimal quality.
    auto dayShift = MakeGraph<TGraphAverageHourRestDay>(day);
    // The circle setting is read without rendering, so SetupSeries is called by hand first.
    dayShift->SetupSeries();
    EXPECT_EQ(dayShift->GetCircleSignificantDrops(), day.Score.GetQuality().GetTimepointQualityOptimal());
    auto afternoon = MakeGraph<TGraphAverageHourRestAfternoon>(day);
    EXPECT_FALSE(afternoon->HasWorkData());
    EXPECT_FALSE(afternoon->GetCircleSignificantDrops());
    // This record has no night shift, but the rest days don't depend on the shift, so that series
    // still has data.
    auto nights = MakeGraph<TGraphAverageHourRestNight>(day);
    EXPECT_FALSE(nights->HasWorkData());
    EXPECT_TRUE(nights->HasRestData());
}

TEST(AverageHourGraph, TimepointLinesOnlyInAdvancedModeAndErrorCapsUnlessHidden)
{
    const TOptionsBack back;
    const TScoredFile day("dayworker.sxf");
    auto graph = MakeGraph<TGraphAverageHourRestWork>(day);
    // Both options are set before each rendering of the same graph, so they must take effect when
    // it is drawn and not when it was made.
    auto draw = [&](TUserInterfaceMode mode, bool hide) {
        SerixOptions().SetUIMode(mode);
        SerixOptions().SetHideHourlyErrorBars(hide);
        return DrawingsOf(*RenderGraph(*graph, TestReferenceDevice()));
    };
    // Timepoint lines are recognised as clipped polylines of one colour; the clip sets them apart
    // from other grey strokes.
    auto grey = [](const std::vector<TDrawing>& drawings, TColor colour) {
        return Where(drawings, [&](const TDrawing& d) {
            return d.Op == TMetafileOp::moPolyline && PenColour(d) == colour && d.Clip.has_value();
        });
    };
    const auto basic = draw(uimBasic, true);
    EXPECT_TRUE(grey(basic, RGBToColor(0x80, 0x80, 0x80)).empty());
    const auto advanced = draw(uimAdvanced, true);
    const auto lines = grey(advanced, RGBToColor(0x80, 0x80, 0x80));
    ASSERT_EQ(lines.size(), 1u);
    // The clip is exactly the plot area, from the first slot's left edge to the last one's right
    // edge and between the axis limits, so single timepoints beyond the range can't run into the
    // table or title.
    EXPECT_EQ(*lines[0].Clip, QRect(QPoint(graph->CategoryLeft(0), graph->ValueToY(graph->GetYMax())),
                                    QPoint(graph->CategoryRight(11), graph->ValueToY(graph->GetYMin()))));
    EXPECT_EQ(grey(advanced, RGBToColor(0xB0, 0xB0, 0xB0)).size(), 1u);
    // The caps: two short lines a drawn slot of each series.
    int drawnSlots = 0;
    // The two getters return different pointer types, and the braces need one common type, hence
    // the cast of the second to the base.
    for (const TAveragePefByHourReadOnly* curve :
         {graph->GetRestSlots(), static_cast<const TAveragePefByHourReadOnly*>(graph->GetWorkSlots())}) {
        // The comparison adds 1 or 0, with the same threshold of three readings that decides
        // whether a slot is drawn.
        for (int i = 0; i < SlotCount; ++i)
            drawnSlots += curve->GetSlotStatistics(i)->GetCount() >= 3;
    }
    const auto withCaps = draw(uimBasic, false);
    // Both pictures use basic mode, so the caps are their only difference: ten drawn slots would
    // add 20 lines.
    EXPECT_EQ(withCaps.size(), basic.size() + 2 * drawnSlots);
}

TEST(AverageHourGraph, ExposureGraphInItsColour)
{
    const TScoredFile day("dayworker.sxf");
    // The exposure belongs to the score inside day, so day must stay alive while the graphs use
    // this pointer.
    const TWorkExposureReadOnly* bakery =
        day.Score.GetInterpreter().GetInterpretationReadOnly()->GetWorkExposures()->GetItem(0);
    QStringList dumps[2];
    for (const bool blackWhite : {false, true}) {
        // Both branches need the same type, so the black-and-white graph is converted to a pointer
        // to its base class.
        std::unique_ptr<TGraphAverageHourRestWE> graph =
            blackWhite ? std::unique_ptr<TGraphAverageHourRestWE>(CreateGraph<TGraphAverageHourRestWEBW>())
                       : CreateGraph<TGraphAverageHourRestWE>();
        graph->SetExposureData(day.Record(), bakery, nullptr, day.Score.GetAveragePefByHourByShiftV2(),
                               day.Score.GetAveragePefByHourByShift(), &day.Score, &day.Score, &day.Score);
        EXPECT_TRUE(graph->HasWorkData());
        EXPECT_EQ(graph->GetTitle(), "Average Hour for Rest and Bakery");
        EXPECT_EQ(graph->GetSeriesName(), "Bakery");
        // The exposure keeps its own colour in both variants; only the rest series changes in
        // black and white.
        EXPECT_EQ(graph->GetWorkColour(), bakery->GetColour());
        EXPECT_EQ(graph->GetRestColour(), blackWhite ? BlackWhiteRestColour : Blue);
        EXPECT_FALSE(graph->GetCircleSignificantDrops());
        const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, PrinterReferenceDevice(96));
        EXPECT_TRUE(metafile->Texts().contains("Average Hour for Rest and Bakery"));
        // The bool serves as the index: 0 for colour, 1 for black and white. Comparing the two
        // dumps after the loop shows that layout and text don't depend on the variant.
        dumps[blackWhite] = DumpWithoutColours(*metafile);
        metafile->SaveToPng(ArtifactPath(blackWhite ? "averagehour-dayworker-exposure-bw.png"
                                                    : "averagehour-dayworker-exposure.png"));
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST(AverageHourGraph, BlackAndWhiteDiffersOnlyInColoursAndEveryGraphRendersToPng)
{
    struct Pair {
        const char* name;
        std::function<std::unique_ptr<TGraphAverageHourRestWork>()> colour, blackWhite;
    };
    // The tag carries the graph's type without creating a graph. The result is a factory that
    // makes a new graph at each call and returns it as a pointer to the base class, so different
    // types fit in one table.
    auto make = [](auto tag) {
        using T = typename decltype(tag)::type;
        return [] { return std::unique_ptr<TGraphAverageHourRestWork>(CreateGraph<T>()); };
    };
    const Pair pairs[] = {
        {"work", make(std::type_identity<TGraphAverageHourRestWork>()),
         make(std::type_identity<TGraphAverageHourRestWorkBW>())},
        {"day", make(std::type_identity<TGraphAverageHourRestDay>()),
         make(std::type_identity<TGraphAverageHourRestDayBW>())},
        {"afternoon", make(std::type_identity<TGraphAverageHourRestAfternoon>()),
         make(std::type_identity<TGraphAverageHourRestAfternoonBW>())},
        {"night", make(std::type_identity<TGraphAverageHourRestNight>()),
         make(std::type_identity<TGraphAverageHourRestNightBW>())},
    };
    for (const char* fixture : {"dayworker.sxf", "nightworker.sxf"}) {
        const TScoredFile scored(fixture);
        // Stops here if the fixture couldn't be scored and prints the collected messages, since
        // the comparisons below would say little about an empty graph.
        ASSERT_TRUE(scored.Score.GetIsCalculated()) << scored.Messages.Texts.join('\n').toStdString();
        const QString base = QString::fromUtf8(fixture).section('.', 0, 0);
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(std::string(fixture) + " " + pair.name);
            auto colour = pair.colour();
            auto blackWhite = pair.blackWhite();
            // Both variants get the same record and score, so a difference between their dumps can
            // only come from the graph classes.
            for (auto* graph : {colour.get(), blackWhite.get()})
                graph->SetAverageHourData(scored.Record(), &scored.Score, nullptr, &scored.Score);
            const TReferenceDevice device = PrinterReferenceDevice(96);
            const std::shared_ptr<TMetafile> a = RenderGraph(*colour, device);
            const std::shared_ptr<TMetafile> b = RenderGraph(*blackWhite, device);
            EXPECT_EQ(DumpWithoutColours(*a), DumpWithoutColours(*b));
            EXPECT_EQ(blackWhite->GetRestColour(), BlackWhiteRestColour);
            // Here work is black, unlike in the exposure graph.
            EXPECT_EQ(blackWhite->GetWorkColour(), clBlack);
            // The name joins fixture and graph, as in averagehour-dayworker-night-bw.png, so the
            // sixteen pictures of two fixtures, four graphs and two variants don't overwrite each
            // other.
            const QString name = "averagehour-" + base + "-" + QString::fromUtf8(pair.name);
            a->SaveToPng(ArtifactPath(name + ".png"));
            b->SaveToPng(ArtifactPath(name + "-bw.png"));
        }
    }
}
