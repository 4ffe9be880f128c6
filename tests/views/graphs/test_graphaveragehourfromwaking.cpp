/*
 * Renders graphs of average readings by two-hour slot since waking into metafiles and compares the
 * recorded drawings with positions, colours and texts worked out from the graph's own mapping
 * methods. Some tests put their own curves into the graph: they hand it a scored week, write the
 * slots with Fill and only then render. The others use scored fixture files and compare the graph
 * with results held by the score. The graphs take pointers to the record and the score, so those
 * are declared first and outlive them. The user interface mode is shared by the whole program, and
 * the test that changes it also puts it back.
 */
#include "recordgraphs.h"

#include "sxformat.h"
#include "sxrendertools.h"
#include "uGraphAverageHour.h"
#include "uGraphAverageHourFromWaking.h"
#include "uaveragepefbyhourfromwaking.h"
#include "workexposures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
constexpr TColor Blue = RGBToColor(0, 0, 255);
constexpr TColor Red = RGBToColor(255, 0, 0);
// The fill by which the tests recognise the work band. Blue marks the rest squares and red the
// work counts.
constexpr TColor BandGrey = RGBToColor(0xDC, 0xDC, 0xDC);

using TPeriods = std::vector<std::vector<Single>>;

// The outer index of periods is the slot and the inner values are its readings. An empty inner
// list still adds a slot, so {{}, {}, {}, {400, 410, 420}} puts its readings in slot 3. Starts and
// ends are minutes from waking. The whole body is compiled for the rest container too, so both
// container types must offer the work start and end lists.
template <class TContainer>
void Fill(TContainer& curve, const TPeriods& periods, std::vector<qint32> starts = {},
          std::vector<qint32> ends = {})
{
    auto* data = curve.GetData();
    TExtendedMaxMinMeanTotalSDList* statistics = data->FPeriodStatistics.GetEditable();
    for (const std::vector<Single>& values : periods) {
        // The list takes ownership of the new slot and returns its index, through which the
        // readings are then added.
        const int p = statistics->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
        for (const Single v : values)
            statistics->GetItem(p)->Add(v);
        // Finalise follows the slot's last reading, so nothing is added to a slot once it is
        // closed.
        statistics->GetItem(p)->Finalise();
    }
    for (const qint32 m : starts)
        data->FStartWorkFromWaking.GetEditable()->Add(m);
    for (const qint32 m : ends)
        data->FEndWorkFromWaking.GetEditable()->Add(m);
    // Both lists are finalised even when the test gives no starts or ends.
    data->FStartWorkFromWaking.GetEditable()->Finalise();
    data->FEndWorkFromWaking.GetEditable()->Finalise();
}

// A work graph over curves the test writes, on a scored week for the reading type and the scale.
template <class TBase> class TWrittenCurves : public TBase
{
public:
    // The graph owns both containers, so the slots it points to stay valid while it is rendered.
    TAveragePefByHourFromWakingContainer Rest;
    TAverageWorkPefByHourFromWakingContainer Work;
    // The base runs first; in the other order anything it assigned to the two slot fields would
    // replace the test's containers. The fields need "this->" because the base class depends on a
    // template parameter.
    void SetupSeries() override
    {
        TBase::SetupSeries();
        this->FRestSlots = Rest.GetReadOnly();
        this->FWorkSlots = Work.GetReadOnly();
    }
};

std::vector<QRect> RectanglesIn(const std::vector<TDrawing>& drawings, TColor brush)
{
    std::vector<QRect> rects;
    for (const TDrawing& d : drawings) {
        // The style is checked as well as the colour, because a brush of style NoBrush still
        // carries a colour although nothing is filled.
        if (d.Op == TMetafileOp::moRectangle && d.Brush.style() != Qt::NoBrush && BrushColour(d) == brush)
            rects.push_back(d.Rect);
    }
    return rects;
}

// One slot with three readings, the smallest number these tests treat as usable, and a mean of
// 400.
const TPeriods Three400 = {{400, 400, 400}};
} // namespace

// The number of columns is the larger of ten and the last used slot plus one, so slot 5 gives ten
// and slot 12 gives thirteen. Column i is labelled from 2i to 2i + 2 hours, which makes the last
// label 18-20 or 24-26.
TEST(FromWakingGraph, SlotsLabelsCountsAndRange)
{
    const TScoredRecord week;
    struct Case {
        const char* name;
        TPeriods rest, work;
        // An index, not a count: 0 is expected both when only the first slot is used and when none
        // is.
        int lastUsed, categories;
        QString lastLabel;
        Extended yMin, yMax;
    };
    // The mean is 420. With every usable mean equal the range would be flat, so the axis is
    // expected to run three steps of 20 upwards, to 480.
    const std::vector<Single> three = {400, 420, 440};
    const Case cases[] = {
        // The last usable slot is 5: still ten slots; the work list of two prints 0 beyond it.
        {"short", {three, three, three, three, three, three}, {three, {400, 400}}, 5, 10, "18-20", 420, 480},
        // A slot of two readings neither widens the range nor counts as used.
        {"two readings", {three, {100, 100}}, {}, 0, 10, "18-20", 420, 480},
        // Slot 12 in use: thirteen slots, to 24-26.
        {"long", TPeriods(13, three), {}, 12, 13, "24-26", 420, 480},
        // No data: the axis from 0 to three grid steps.
        {"empty", {}, {}, 0, 10, "18-20", 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new graph because Fill only appends to the containers.
        auto graph = CreateGraph<TWrittenCurves<TGraphAverageHourFromWakingWork>>();
        graph->SetFromWakingData(week.Record(), &week.Score, nullptr, &week.Score);
        Fill(graph->Rest, c.rest);
        Fill(graph->Work, c.work);
        const std::shared_ptr<TMetafile> metafile = RenderGraph(*graph, TestReferenceDevice());
        EXPECT_EQ(graph->GetLastUsedSlot(), c.lastUsed);
        EXPECT_EQ(graph->GetCategoryCount(), c.categories);
        EXPECT_EQ(graph->GetYMin(), c.yMin);
        EXPECT_EQ(graph->GetYMax(), c.yMax);
        const std::vector<TDrawing> drawings = DrawingsOf(*metafile);
        const int h = graph->GetLineHeight();
        // One pixel below the axis minimum. The row of slot labels starts a pixel lower and the
        // row of work counts one line height below that, so a text is assigned to its row by its
        // exact top.
        const int g = graph->ValueToY(graph->GetYMin()) + 1;
        QStringList labels;
        QStringList workCounts;
        for (const TDrawing& d : drawings) {
            if (d.Op != TMetafileOp::moText)
                continue;
            if (d.Rect.top() == g + 1)
                labels << d.Text;
            // The colour keeps any text that is not a work count out of the list, even if it
            // stands on the same row.
            if (d.Rect.top() == g + h + 1 && d.Font.Color == Red)
                workCounts << d.Text;
        }
        // This must stop the test on failure, since first() and last() may not be called on an
        // empty list.
        ASSERT_EQ(labels.size(), c.categories);
        EXPECT_EQ(labels.first(), "00-02");
        EXPECT_EQ(labels.last(), c.lastLabel);
        for (int i = 0; i < c.categories; ++i) {
            // The count printed is the plain number of readings, even for a slot too small to be
            // used: the work lists of three and two readings give 3, 2 and then eight noughts.
            const int expected = i < int(c.work.size()) ? int(c.work[i].size()) : 0;
            EXPECT_EQ(workCounts[i], QString::number(expected)) << i;
        }
        // The score text stays at 0 in each case, whatever the written slots hold.
        EXPECT_TRUE(metafile->Texts().contains("ABC Score: 0 l/min/hour"));
    }
}

// One slot with three readings and a mean above 0 is enough, wherever it stands. Slots that fail
// the rule do not end the search, as the last two cases show.
TEST(FromWakingGraph, OnlySlotsWithEnoughReadingsAndAMeanAboveNoughtHoldData)
{
    const TScoredRecord week;
    struct Case {
        const char* name;
        TPeriods work;
        bool hasData;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"mean 0", {{0, 0, 0}}, false},
        {"two readings", {{400, 400}}, false},
        {"late slot", {{}, {}, {}, {400, 410, 420}}, true},
        {"mean 0 then 400", {{0, 0, 0}, {400, 400, 400}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = CreateGraph<TWrittenCurves<TGraphAverageHourFromWakingWork>>();
        graph->SetFromWakingData(week.Record(), &week.Score, nullptr, &week.Score);
        Fill(graph->Work, c.work);
        // Rest gets the same periods as work, so both questions must follow the same rule. Nothing
        // is rendered here; the answers come from the slots alone.
        Fill(graph->Rest, c.work);
        EXPECT_EQ(graph->HasWorkData(), c.hasData);
        EXPECT_EQ(graph->HasRestData(), c.hasData);
    }
}

// Minutes become columns by dividing by 120: a start of 480 gives slot 4 and an end of 960 gives
// slot 8. An end of 1800 would give 15 and is held at 10, the right edge of the last column.
TEST(FromWakingGraph, WorkBandsOnTheSlotColumns)
{
    const TScoredRecord week;
    struct Case {
        const char* name;
        std::vector<qint32> starts, ends;
        int fromSlot; // the band's left edge at the left edge of this slot
        int toSlot;   // and its right edge one past the left edge of this one
    };
    const Case cases[] = {
        {"8 to 16 hours", {480}, {960}, 4, 8},
        {"0 to 2 hours", {0}, {120}, 0, 1},
        {"end beyond the last slot", {120}, {60 * 30}, 1, 10}, // to the right edge of slot 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = CreateGraph<TWrittenCurves<TGraphAverageHourFromWakingWork>>();
        graph->SetFromWakingData(week.Record(), &week.Score, nullptr, &week.Score);
        Fill(graph->Rest, Three400);
        Fill(graph->Work, Three400, c.starts, c.ends);
        const std::vector<TDrawing> drawings = DrawingsOf(*RenderGraph(*graph, TestReferenceDevice()));
        // The third case relies on exactly ten columns, because its right edge is expected at
        // column 10.
        ASSERT_EQ(graph->GetCategoryCount(), 10);
        const std::vector<QRect> bands = RectanglesIn(drawings, BandGrey);
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0].left(), graph->CategoryLeft(c.fromSlot));
        // QRect::right() is the last pixel inside the rectangle, so this equality puts the outer
        // edge one past the column's left edge.
        EXPECT_EQ(bands[0].right(), graph->CategoryLeft(c.toSlot));
        // The band covers the full value axis. Pixel y grows downwards, so the maximum value gives
        // the top.
        EXPECT_EQ(bands[0].top(), graph->ValueToY(graph->GetYMax()));
        EXPECT_EQ(bands[0].bottom(), graph->ValueToY(graph->GetYMin()));
        // Over the table's column lines, under the series.
        auto indexOf = [&](auto pred) {
            // Drawings are listed in the order they were made, so a lower index lies beneath a
            // higher one.
            return std::find_if(drawings.begin(), drawings.end(), pred) - drawings.begin();
        };
        const auto band = indexOf([](const TDrawing& d) {
            return d.Op == TMetafileOp::moRectangle && BrushColour(d) == BandGrey &&
                   d.Brush.style() != Qt::NoBrush;
        });
        const auto label = indexOf([](const TDrawing& d) { return d.Text == "00-02"; });
        // The y of the axis minimum, which is the lower end of the plot. Blue rectangles that
        // reach it or lie below it are passed over.
        const int top = graph->ValueToY(graph->GetYMin());
        const auto square = indexOf([&](const TDrawing& d) {
            return d.Op == TMetafileOp::moRectangle && BrushColour(d) == Blue &&
                   d.Brush.style() != Qt::NoBrush && d.Rect.bottom() < top;
        });
        // The first slot label stands for the table, which has to be drawn before the band.
        EXPECT_LT(label, band);
        EXPECT_LT(band, square);
    }
}

TEST(FromWakingGraph, DayWorkerGraphsWithTheirTitlesAndNoCircles)
{
    const TScoredFile day("dayworker.sxf");
    ASSERT_TRUE(day.Score.GetIsCalculated());
    auto work = CreateGraph<TGraphAverageHourFromWakingWork>();
    work->SetFromWakingData(day.Record(), &day.Score, nullptr, &day.Score);
    EXPECT_TRUE(work->HasWorkData());
    const std::shared_ptr<TMetafile> metafile = RenderGraph(*work, TestReferenceDevice());
    const QStringList texts = metafile->Texts();
    EXPECT_EQ(texts.first(), "Average Hour from Waking for Rest and Work days");
    const TAreaDifferences& areas =
        day.Score.GetAveragePefByHourFromWakingByShift()->GetWorkAreaDifferences();
    // The mean must differ from 0, or the text check that follows would also accept the score of a
    // graph without area differences.
    EXPECT_NE(areas.GetMeanPerHour(), 0);
    EXPECT_TRUE(texts.contains("ABC Score: " + FormatReadingTypeValue(rtPEF, areas.GetMeanPerHour()) +
                               " l/min/hour"));
    // The legend is drawn as five separate texts, which must follow each other without a gap.
    const QStringList legend = {"Hours From Waking, Number of Readings And Areas (", "Working", ") (", "Rest",
                                ")"};
    const int at = texts.indexOf(legend[0]);
    // indexOf gives -1 when the text is absent, and mid() would then start from the wrong place.
    ASSERT_GE(at, 0);
    EXPECT_EQ(texts.mid(at, legend.size()), legend);
    for (const TDrawing& d : DrawingsOf(*metafile))
        EXPECT_NE(d.Op, TMetafileOp::moEllipse);
    // The pen of the rest squares.
    const auto squares = Where(DrawingsOf(*metafile), [](const TDrawing& d) {
        return d.Op == TMetafileOp::moRectangle && BrushColour(d) == Blue && d.Brush.style() != Qt::NoBrush;
    });
    ASSERT_FALSE(squares.empty());
    // The pen grows with the text: a line height of 30 would give a width of 2.
    EXPECT_EQ(squares[0].Pen.width(), static_cast<int>(Round(work->GetLineHeight() / 15.0)));

    // The exposure belongs to the score, so it stays valid only as long as the scored file does.
    const TWorkExposureReadOnly* bakery =
        day.Score.GetInterpreter().GetInterpretationReadOnly()->GetWorkExposures()->GetItem(0);
    auto exposure = CreateGraph<TGraphAverageHourFromWakingRestWEBW>();
    exposure->SetFromWakingExposureData(day.Record(), bakery, nullptr,
                                        day.Score.GetAveragePefByHourFromWakingByShift(), &day.Score,
                                        &day.Score, &day.Score, &day.Score);
    EXPECT_TRUE(exposure->HasWorkData());
    EXPECT_EQ(exposure->GetTitle(), "Average Hour From Waking Rest and Bakery");
    // The work colour follows the exposure, while the rest colour is a fixed constant.
    EXPECT_EQ(exposure->GetWorkColour(), bakery->GetColour());
    EXPECT_EQ(exposure->GetRestColour(), BlackWhiteRestColour);
}

TEST(FromWakingGraph, BlackAndWhiteDiffersOnlyInColoursAndEveryGraphRendersToPng)
{
    struct Pair {
        const char* name;
        // Factories rather than graphs, so each fixture starts with new objects.
        std::function<std::unique_ptr<TGraphAverageHourFromWaking>()> colour, blackWhite;
    };
    // The tag carries a graph type as an ordinary argument. The result is a function that builds
    // the graph when called, not the graph itself.
    auto make = [](auto tag) {
        using T = typename decltype(tag)::type;
        return [] { return std::unique_ptr<TGraphAverageHourFromWaking>(CreateGraph<T>()); };
    };
    const Pair pairs[] = {
        {"work", make(std::type_identity<TGraphAverageHourFromWakingWork>()),
         make(std::type_identity<TGraphAverageHourFromWakingWorkBW>())},
        {"day", make(std::type_identity<TGraphAverageHourFromWakingDay>()),
         make(std::type_identity<TGraphAverageHourFromWakingDayBW>())},
        {"afternoon", make(std::type_identity<TGraphAverageHourFromWakingAfternoon>()),
         make(std::type_identity<TGraphAverageHourFromWakingAfternoonBW>())},
        {"night", make(std::type_identity<TGraphAverageHourFromWakingNight>()),
         make(std::type_identity<TGraphAverageHourFromWakingNightBW>())},
    };
    for (const char* fixture : {"dayworker.sxf", "nightworker.sxf"}) {
        const TScoredFile scored(fixture);
        ASSERT_TRUE(scored.Score.GetIsCalculated());
        const QString base = QString::fromUtf8(fixture).section('.', 0, 0);
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(std::string(fixture) + " " + pair.name);
            auto colour = pair.colour();
            auto blackWhite = pair.blackWhite();
            // Both graphs get the same data and later the same device, so only their colours may
            // differ in the dumps.
            for (auto* graph : {colour.get(), blackWhite.get()})
                graph->SetFromWakingData(scored.Record(), &scored.Score, nullptr, &scored.Score);
            const TReferenceDevice device = PrinterReferenceDevice(96);
            const std::shared_ptr<TMetafile> a = RenderGraph(*colour, device);
            const std::shared_ptr<TMetafile> b = RenderGraph(*blackWhite, device);
            EXPECT_EQ(DumpWithoutColours(*a), DumpWithoutColours(*b));
            EXPECT_EQ(blackWhite->GetWorkColour(), clBlack);
            // Fixture and pair are both part of the name, giving for example
            // fromwaking-dayworker-work.png, so no image overwrites another.
            const QString name = "fromwaking-" + base + "-" + QString::fromUtf8(pair.name);
            a->SaveToPng(ArtifactPath(name + ".png"));
            b->SaveToPng(ArtifactPath(name + "-bw.png"));
        }
    }
}

TEST(FromWakingGraph, TimepointLinesOnlyInAdvancedMode)
{
    // Kept so that later tests find the mode they would have had without this one.
    const TUserInterfaceMode mode = SerixOptions().GetUIMode();
    const TScoredFile day("dayworker.sxf");
    auto graph = CreateGraph<TGraphAverageHourFromWakingWork>();
    graph->SetFromWakingData(day.Record(), &day.Score, nullptr, &day.Score);
    auto timepointLines = [&](TUserInterfaceMode m, TColor colour) {
        // The mode is set before each render, and the same graph is drawn again under it.
        SerixOptions().SetUIMode(m);
        return Where(DrawingsOf(*RenderGraph(*graph, TestReferenceDevice())), [&](const TDrawing& d) {
            return d.Op == TMetafileOp::moPolyline && PenColour(d) == colour && d.Clip.has_value();
        });
    };
    const TColor grey = RGBToColor(0x80, 0x80, 0x80);
    EXPECT_TRUE(timepointLines(uimBasic, grey).empty());
    const auto lines = timepointLines(uimAdvanced, grey);
    // Restored before the assertion, because a failed ASSERT leaves the test at once.
    SerixOptions().SetUIMode(mode);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(*lines[0].Clip, QRect(QPoint(graph->CategoryLeft(0), graph->ValueToY(graph->GetYMax())),
                                    QPoint(graph->LastCategoryRight(), graph->ValueToY(graph->GetYMin()))));
    const TAverageWorkPefByHourFromWakingReadOnly& work = *graph->GetWorkSlots();
    int answered = 0;
    for (int i = 0; i < work.GetSignificantDrops()->GetCount(); ++i) {
        const T3S a = work.GetSignificantDrops()->GetValue(i);
        // A timepoint counts when it was answered yes or no, and each one gives a point on the
        // line. Yes, unanswered, No would give two points.
        answered += a == T3SYes || a == T3SNo;
    }
    EXPECT_EQ(lines[0].Points.size(), answered);
}
