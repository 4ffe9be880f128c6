// The daily maximum/minimum/mean graph, drawn into metafiles of the fake-metric test device (96 dpi: days
// 19 pixels wide, one centimetre 38 pixels) and read back from what it recorded.

#include "dailygraphtesting.h"
#include "graphtesting.h"

#include "SerixConstants.h"
#include "sxrendertools.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Lines of the plot, without the legend's samples.
std::vector<QLine> PlotLinesIn(const TDrawMaxMinMeanGraph& graph, const QColor& colour, Qt::PenStyle style)
{
    // The cast to a reference throws std::bad_cast for a graph that doesn't draw into a metafile,
    // so only graphs such as those from DailyMetafile may be passed. Render must have run before,
    // or there are no recorded lines to find.
    std::vector<QLine> lines =
        LinesIn(*dynamic_cast<const TDrawMaxMinMeanGraphToMetaFile&>(graph).GetMetafile(), colour, style);
    // Legend samples start to the right of the last day, and DayLeft of the day count is that
    // day's right edge. The comparison is strict, so a line starting exactly on the edge still
    // belongs to the plot.
    std::erase_if(lines, [&](const QLine& l) { return l.x1() > graph.DayLeft(graph.GetDayCount()); });
    return lines;
}

// Plans n days that share one list of readings. Rest and Work differ only in the flag handed to
// Days, and an empty list gives days without readings, which the tests use for gaps.
std::vector<TDayPlan> Rest(int n, std::vector<Single> readings)
{
    return Days(n, std::move(readings), false);
}
std::vector<TDayPlan> Work(int n, std::vector<Single> readings)
{
    return Days(n, std::move(readings), true);
}

// Each case gives the readings of three equal days, an optional predicted value and the axis
// expected from them. For 300 and 340 the readings span two steps of 20; six more are needed for
// eight, so three go on each side: 300 - 60 = 240 and 340 + 60 = 400. Limits off the grid move
// outward first: 305 and 333 become 300 and 340, which then widen to the same 240 and 400. A
// predicted 650 is rounded up to 660.
TEST(DailyGraphRange, FitsTheDailyValuesOrThePredictedValueInAtLeastEightGridSteps)
{
    const struct {
        Single Low, High, Predicted;
        Extended YMin, YMax;
    } cases[] = {
        {300, 340, 0, 240, 400},    // two steps widened evenly to eight
        {380, 420, 650, 380, 660},  // a predicted value within 1000 of the highest maximum joins the range
        {380, 420, 0, 320, 480},    // without one the range fits the readings only
        {305, 333, 1500, 240, 400}, // 1000 or more away: left out
        {100, 700, 0, 100, 700},    // wide enough already
    };
    for (const auto& c : cases) {
        TDailyRecord r([&](TSpirometryRecord& record) {
            MakePlannedRecord(record, Rest(3, {c.Low, c.High}));
            // Nought in the table stands for no predicted value, so the setter is left uncalled
            // instead of storing a zero. With 1500 it is called, but 1500 - 333 = 1167 is too far
            // away to stretch the axis.
            if (c.Predicted > 0)
                record.GetDemographic()->SetPredicted(rtPEF, c.Predicted);
        });
        auto graph = DailyMetafile(r);
        SCOPED_TRACE(testing::Message() << c.Low << "-" << c.High << " predicted " << c.Predicted);
        ASSERT_TRUE(graph->GetValid());
        EXPECT_EQ(graph->GetYMin(), c.YMin);
        EXPECT_EQ(graph->GetYMax(), c.YMax);
        // The height check below rests on this step: 240 to 400 is eight steps, so 8 * 38 = 304
        // pixels.
        EXPECT_EQ(graph->GetGridStep(), 20);
        // One centimetre per grid step.
        EXPECT_EQ(graph->GetPlotHeight(), int((c.YMax - c.YMin) / 20) * 38);
    }
}

// The volumes 3.0 and 3.3 are three steps of 0.1 apart. Three more steps on each side give nine,
// from 2.7 to 3.6, which is the first even widening to reach the minimum of eight. Tenths have no
// exact binary form, so the limits are compared with a tolerance, and a tick could be lost to
// rounding if steps were counted carelessly.
TEST(DailyGraphRange, VolumeStepsOfATenthKeepWholeStepsAndEveryTick)
{
    TDailyRecord r([](TSpirometryRecord& record) {
        TSpirometryList* timeline = record.GetTimeline();
        record.GetDemographic()->SetMeterType(mtMiniWrightLinear);
        for (int d = 0; d < 3; ++d) {
            const TDateTime date = EncodeDate(2007, 3, 5) + d;
            timeline->AddEvent(etWakeUp, date + EncodeTime(6, 30, 0, 0));
            timeline->AddReading(date + EncodeTime(7, 0, 0, 0), 1, {rtPEF, rtFEV1}, {400, 3.0f},
                                 {T3SYes, T3SYes});
            timeline->AddReading(date + EncodeTime(12, 0, 0, 0), 1, {rtPEF, rtFEV1}, {420, 3.3f},
                                 {T3SYes, T3SYes});
            timeline->AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
        }
    });
    // The record was already scored when it was constructed, with the reading type it had then.
    // After the switch to FEV1 the score must be calculated again before the graph is made, or the
    // graph would be built on results for the old type.
    r.Score.GetInterpreter().GetInterpretation()->SetReadingType(rtFEV1);
    r.Score.CalculateForRecord(*r.Record(), &r.Messages);
    auto graph = DailyMetafile(r);
    ASSERT_TRUE(graph->GetValid());
    EXPECT_NEAR(graph->GetYMin(), 2.7, 1e-6);
    EXPECT_NEAR(graph->GetYMax(), 3.6, 1e-6);
    ASSERT_TRUE(graph->Render());
    const QStringList texts = graph->GetMetafile()->Texts();
    // The top and bottom labels are the ones a rounding error would drop. All three must appear
    // with two decimals, compared as whole strings.
    for (const char* label : {"3.60", "3.00", "2.70"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(label))) << label;
    // The axis may be titled with the short name and unit or with the long name; either passes.
    EXPECT_TRUE(texts.contains(QStringLiteral("FEV1 (L)")) || texts.contains(ReadingTypeLongName(rtFEV1)));
}

TEST(DailyGraphRange, ARecordWithoutReadingsIsNotDrawn)
{
    // The days exist and have their plan, but hold no readings, so there is no value to build a
    // range from.
    TDailyRecord r(Rest(3, {}));
    auto graph = DailyMetafile(r);
    EXPECT_FALSE(graph->GetValid());
    // A refused Render must leave the metafile untouched: both sizes stay nought and no text is
    // recorded, so a caller can't mistake it for an empty but finished picture.
    EXPECT_FALSE(graph->Render());
    EXPECT_EQ(graph->GetMetafile()->GetWidth(), 0);
    EXPECT_EQ(graph->GetMetafile()->GetHeight(), 0);
    EXPECT_TRUE(graph->GetMetafile()->Texts().isEmpty());
}

TEST(DailyGraphLines, ADayWithoutReadingsBreaksTheLinesAndALoneDayGetsADash)
{
    // Days 0-1 with readings, 2 without, 3 alone, 4 without, 5-6 with.
    TDailyRecord r(Rest(2, {300, 340}) + Rest(1, {}) + Rest(1, {320, 330}) + Rest(1, {}) +
                   Rest(2, {310, 335}));
    auto graph = DailyMetafile(r);
    ASSERT_TRUE(graph->Render());
    const TMetafile& picture = *graph->GetMetafile();
    const int w = graph->GetDayWidth();
    // Centres use whole-pixel division: with days 19 wide the centre lies 9 pixels from the day's
    // left side. The dash over a lone day reaches w / 2 to both sides, so it is 18 pixels long,
    // not 19.
    auto centre = [&](int day) { return graph->GetLeftMargin() + w / 2 + day * w; };
    const int y340 = graph->ValueToY(340);
    const int y330 = graph->ValueToY(330);
    const int y335 = graph->ValueToY(335);
    // Maximum: blue dotted; a move to day 0, a line to day 1, a dash over day 3, a move to 5, a line to 6.
    const std::vector<QLine> expected{QLine(centre(0), y340, centre(1), y340),
                                      QLine(centre(3) - w / 2, y330, centre(3) + w / 2, y330),
                                      QLine(centre(5), y335, centre(6), y335)};
    // The vectors are compared whole, so the number of lines, their order and the direction in
    // which they were drawn all count. A line bridging day 2 or day 4 would show up as an extra
    // element.
    EXPECT_EQ(PlotLinesIn(*graph, Qt::blue, Qt::DotLine), expected);
    // The daily minimum follows the same breaks: one line for days 0-1, one dash for day 3, one
    // line for days 5-6.
    EXPECT_EQ(PlotLinesIn(*graph, Qt::red, Qt::DotLine).size(), 3u);
    // Mean: black solid steps, lifted over the days without readings.
    const int left = graph->GetLeftMargin();
    // The means behind these heights are (300 + 340) / 2 = 320 for days 0 and 1, and (320 + 330) /
    // 2 = 325 for day 3.
    const int y320 = graph->ValueToY(320);
    const int y325 = graph->ValueToY(325);
    const std::vector<QLine> means = PlotLinesIn(*graph, Qt::black, Qt::SolidLine);
    // QLine equality compares start with start and end with end, so a step has to be given from
    // left to right, as it is drawn. Only chosen steps are looked up; other black solid lines may
    // be in the list.
    const auto has = [&](const QLine& l) { return std::find(means.begin(), means.end(), l) != means.end(); };
    EXPECT_TRUE(has(QLine(left, y320, left + w, y320)));
    EXPECT_TRUE(has(QLine(left + w, y320, left + w, y320))); // the riser to an equal mean
    EXPECT_TRUE(has(QLine(left + 3 * w, y325, left + 4 * w, y325)));
    // This slanted line over day 2 is what would appear if the pen were not lifted between the
    // mean of day 1 and that of day 3.
    EXPECT_FALSE(has(QLine(left + 2 * w, y320, left + 3 * w, y325)));
}

TEST(DailyGraphLines, ThePredictedValueIsADashDotLineAcrossTheShownDays)
{
    // The predicted 450 is close enough to the readings to be taken into the axis range, so its
    // line has a height inside the plot.
    TDailyRecord r([](TSpirometryRecord& record) {
        MakePlannedRecord(record, Rest(4, {400, 420}));
        record.GetDemographic()->SetPredicted(rtPEF, 450);
    });
    auto graph = DailyMetafile(r);
    ASSERT_TRUE(graph->Render());
    const int y = graph->ValueToY(450);
    // DayLeft(4) is the left edge of the day after the last, which makes it the right end of four
    // shown days. The whole picture is searched here, so this also shows that no other black
    // dash-dot line is drawn, not even in the legend.
    const std::vector<QLine> expected{QLine(graph->GetLeftMargin(), y, graph->DayLeft(4), y)};
    EXPECT_EQ(LinesIn(*graph->GetMetafile(), Qt::black, Qt::DashDotLine), expected);
}

// The first four periods make two complexes, work-rest-work and rest-work-rest, that share the
// middle rest and work. They can't be drawn on one row. The blank week cuts the sequence, and the
// work-rest-work after it no longer overlaps anything, so row 0 is free again.
TEST(DailyGraphComplexes, OverlappingComplexesTakeTheNextRowAndALaterOneTheFirstAgain)
{
    // Work, rest, work, rest (two overlapping complexes), a blank week, then work, rest, work.
    TDailyRecord r(Work(5, {400, 410}) + Rest(2, {480, 500}) + Work(5, {400, 410}) + Rest(2, {480, 500}) +
                   std::vector<TDayPlan>(7, TDayPlan{{}, false, true}) + Work(5, {400, 410}) +
                   Rest(2, {480, 500}) + Work(5, {400, 410}));
    const TComplexListReadOnly* complexes = r.Score.GetComplexes();
    ASSERT_EQ(complexes->GetCount(), 3);
    auto graph = DailyMetafile(r);
    ASSERT_TRUE(graph->Render());
    const int pt = graph->GetTopMargin() + graph->GetHeaderHeight();
    const int h = graph->GetLineHeight();
    std::vector<int> rows;
    for (const QLine& l : LinesIn(*graph->GetMetafile(), Qt::black, Qt::SolidLine)) {
        // Complex lines are picked out by shape and height: horizontal, longer than one day, and
        // on one of three rows that lie two line heights apart. Shorter strokes such as the steps
        // of the mean are left out. The row follows from the height: at pt + 3 * h it is (3h - h)
        // / 2h = 1.
        if (l.y1() == l.y2() && l.x2() > l.x1() + graph->GetDayWidth() &&
            (l.y1() == pt + h || l.y1() == pt + 3 * h || l.y1() == pt + 5 * h))
            rows.push_back((l.y1() - pt - h) / (2 * h));
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 0}));
    // The first runs from the first day's left edge to the right edge of its third period's last day,
    // its rounded score written in the middle.
    const TOneComplex* first = complexes->GetItem(0);
    const TOnePeriod* third = first->GetPeriod(2);
    const int x1 = graph->DayLeft(first->GetPeriod(0)->GetFirstDayIndex());
    // A period stores its first day and its length, so the last day is first + count - 1. A period
    // that starts on day 7 and lasts 5 days ends on day 11.
    const int x2 = graph->DayRight(third->GetFirstDayIndex() + third->GetDayCount() - 1);
    const QString score = QString::number(Round(first->GetComplexScore()));
    // The text position is that of a score one character wide: half a character left of the
    // middle, and half a line height above the line at pt + h.
    EXPECT_EQ(TextAt(*graph->GetMetafile(), score),
              QPoint((x1 + x2 - graph->GetCharWidth()) / 2, pt + h - h / 2));

    // The graph is made directly here, with the fourth argument set to true to leave out the
    // complexes. The score may then not occur anywhere in the picture as a text of its own.
    auto hidden = CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToMetaFile>(
        TestReferenceDevice(), nullptr, nullptr, true, &r.Uninterpreted, &r.Score, r.Record());
    ASSERT_TRUE(hidden->Render());
    EXPECT_EQ(hidden->GetMetafile()->Texts().count(score), 0);
}

TEST(DailyGraphPatterns, ASuspectPatternOfTheUninterpretedScoreIsMarkedOverItsDays)
{
    // Four days at 500, a dip through 420 to 400 and back, then four days at 500 again: one clear
    // trough with steady days on both sides.
    TDailyRecord r(Rest(4, {500, 500}) + Rest(1, {420, 420}) + Rest(2, {400, 400}) + Rest(1, {420, 420}) +
                   Rest(4, {500, 500}));
    const TSerixSuspectPatternAnalysis& patterns = r.Uninterpreted.GetSuspectPatterns();
    // Checked with ASSERT because the start and end day are read at index 0 right after it.
    ASSERT_EQ(patterns.GetPatternStartDays()->GetCount(), 1);
    const int start = patterns.GetPatternStartDays()->GetValue(0);
    const int end = patterns.GetPatternEndDays()->GetValue(0);
    auto graph = DailyMetafile(r);
    ASSERT_TRUE(graph->Render());
    // The mark lies seven line heights below the header, under the three complex rows at one,
    // three and five, so the two kinds of line can't collide.
    const int y = graph->GetTopMargin() + graph->GetHeaderHeight() + 7 * graph->GetLineHeight();
    const std::vector<QLine> expected{QLine(graph->DayLeft(start), y, graph->DayRight(end), y)};
    EXPECT_EQ(PlotLinesIn(*graph, Qt::red, Qt::SolidLine), expected);
}

TEST(DailyGraphPatterns, TheSimplifiedLineIsDrawnOnlyWhenAskedFor)
{
    TDailyRecord r(Rest(4, {500, 500}) + Rest(1, {420, 420}) + Rest(2, {400, 400}) + Rest(1, {420, 420}) +
                   Rest(4, {500, 500}));
    const TVornFloatPointListReadOnly* points = r.Uninterpreted.GetSuspectPatterns().GetSimplifiedPoints();
    ASSERT_GT(points->GetCount(), 0);
    auto graph = DailyMetafile(r);
    TRecordingCanvas scratch;
    // DrawSimplifiedLine is called on its own, outside Render, so the test does the preparation
    // itself: first the canvas, then the metrics, then the drawing.
    graph->SetCanvas(&scratch.Canvas);
    graph->PrepareMetrics();
    graph->DrawSimplifiedLine();
    std::vector<QRect> circles;
    for (const TMetafileRecord& record : scratch.Metafile->GetRecords()) {
        if (record.Op == TMetafileOp::moEllipse)
            circles.push_back(record.Rect);
    }
    ASSERT_EQ(int(circles.size()), points->GetCount());
    for (int i = 0; i < points->GetCount(); ++i) {
        const auto* p = points->GetPoint(i);
        // A point's X is a day index that may be fractional. It is rounded to a whole day and
        // moved to that day's centre, and the circle is a 4 by 4 square set 2 pixels up and left
        // of the point.
        const int x = graph->DayLeft(int(Round(p->GetX()))) + graph->GetDayWidth() / 2;
        EXPECT_EQ(circles[i], QRect(x - 2, graph->ValueToY(p->GetY()) - 2, 4, 4));
    }
    // The drawing sequence leaves it out.
    ASSERT_TRUE(graph->Render());
    // Other ellipses are allowed in the finished picture. Only one with the same rectangle as a
    // circle recorded above would mean that the line was drawn.
    for (const TMetafileRecord& record : graph->GetMetafile()->GetRecords())
        EXPECT_FALSE(record.Op == TMetafileOp::moEllipse &&
                     std::find(circles.begin(), circles.end(), record.Rect) != circles.end());
}

TEST(DailyGraphShading, AnExcludingCommentThatRunsPastTheLastDayIsShadedToTheRightEdge)
{
    TDailyRecord r([](TSpirometryRecord& record) {
        // Ten days have the indexes 0 to 9. The first comment starts at noon on day 6 and runs to
        // day 30, far past the end; the second begins at day 40 and lies wholly outside.
        MakePlannedRecord(record, Rest(10, {400, 420}));
        record.GetDemographic()->GetInterpretation()->SetExcludeMarkedRanges(true);
        const TDateTime first = EncodeDate(2007, 3, 5);
        record.AddComment(QStringLiteral("Nurse"), QStringLiteral("Cold"), true, first + 6.5, first + 30);
        record.AddComment(QStringLiteral("Nurse"), QStringLiteral("Later"), true, first + 40, first + 45);
    });
    auto graph = DailyMetafile(r);
    ASSERT_TRUE(graph->GetOwnedScore()); // the excluded days are drawn from a score that keeps them
    ASSERT_EQ(graph->GetDayCount(), 10);
    ASSERT_TRUE(graph->Render());
    std::vector<QRect> shaded = RectanglesIn(*graph->GetMetafile(), QColor(220, 220, 220));
    // The legend shows the same grey in a small sample, so only rectangles of the full plot height
    // are kept. One must remain, which also proves that the later comment shades nothing.
    std::erase_if(shaded, [&](const QRect& s) { return s.height() != graph->GetPlotHeight() + 1; }); // legend
    ASSERT_EQ(shaded.size(), 1u);
    const QRect& s = shaded[0];
    EXPECT_GT(s.left(), graph->GetLeftMargin() + 6 * graph->GetDayWidth());
    EXPECT_LT(s.left(), graph->GetLeftMargin() + 7 * graph->GetDayWidth());
    // The right edge is written as left plus width because QRect::right() is one pixel less.
    EXPECT_EQ(s.left() + s.width(), graph->GetLeftMargin() + 10 * graph->GetDayWidth());
    EXPECT_EQ(s.top(), graph->GetHeaderHeight());
    EXPECT_EQ(s.height(), graph->GetPlotHeight() + 1);
}

TEST(DailyGraphTable, TheDayWorkersTableNamesDaysMonthsCountsAndWorkHours)
{
    TDailyRecord r([](TSpirometryRecord& record) { MakeDayWorkerRecord(record); });
    auto graph = DailyMetafile(r);
    ASSERT_TRUE(graph->Render());
    const TMetafile& picture = *graph->GetMetafile();
    const QStringList texts = picture.Texts();
    for (const char* label :
         {"Date", "Readings", "Work Hours", "Additional", "January, 2007", "D.V.", "20%", "50%",
          "By Predicted", "Daily Max", "Patient worked a day shift", "Waking reading(s) Created"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(label))) << label;
    EXPECT_FALSE(texts.contains(QStringLiteral("By Whole Record Mean")));
    // Monday 1 January: "M", "01", readings "4", eight hours at the bakery in its colour.
    const int x = graph->GetLeftMargin();
    // The table starts where the plot ends. Its rows are h + 2 high with the text one pixel down,
    // so the second row's text is at r1 + (h + 2) + 1 = r1 + h + 3, readings are row 4 and work
    // hours row 5, counted from nought.
    const int r1 = graph->GetHeaderHeight() + graph->GetPlotHeight();
    const int h = graph->GetLineHeight();
    EXPECT_EQ(TextAt(picture, QStringLiteral("M")), QPoint(x + 2, r1 + 1));
    EXPECT_EQ(TextAt(picture, QStringLiteral("01")), QPoint(x + 2, r1 + h + 3));
    EXPECT_TRUE(HasTextAt(picture, QStringLiteral("4"), QPoint(x + 2, r1 + 4 * (h + 2) + 1)));
    EXPECT_EQ(TextAt(picture, QStringLiteral("8")), QPoint(x + 1, r1 + 5 * (h + 2) + 1));
    // Twenty working days in four weeks, each with an eight. Whole strings are counted, so the day
    // number "08" doesn't add to it.
    EXPECT_EQ(texts.count(QStringLiteral("8")), 20);
    EXPECT_FALSE(RectanglesIn(picture, ColorToQColor(255)).empty());
    // Sizes: 28 days plus the legend's days, the day column, the band, the plot and the table.
    EXPECT_EQ(picture.GetWidth(),
              (28 + graph->GetLegendDays()) * graph->GetDayWidth() + graph->GetLeftMargin());
    EXPECT_EQ(picture.GetHeight(),
              graph->GetHeaderHeight() + graph->GetPlotHeight() + graph->GetTableHeight());
}

TEST(DailyGraphBlackWhite, HasNoLegendIsAsWideAsTheDaysAndDrawsInBlack)
{
    TDailyRecord r([](TSpirometryRecord& record) { MakeDayWorkerRecord(record); });
    auto graph = DailyMetafile(r, TestReferenceDevice(), true);
    ASSERT_TRUE(graph->Render());
    const TMetafile& picture = *graph->GetMetafile();
    const QStringList texts = picture.Texts();
    for (const char* legend : {"Daily Max", "Infection?", "By Predicted", "By Whole Record Mean"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(legend))) << legend;
    EXPECT_TRUE(texts.contains(QStringLiteral("D.V.")));
    EXPECT_EQ(picture.GetWidth(), graph->DayLeft(28));
    // The extra pixel holds the closing edge after the last day; without a legend nothing else
    // follows.
    EXPECT_EQ(picture.GetWidth(), 28 * graph->GetDayWidth() + graph->GetLeftMargin() + 1);
    EXPECT_TRUE(LinesIn(picture, Qt::blue, Qt::DotLine).empty());
    EXPECT_TRUE(LinesIn(picture, Qt::red, Qt::DotLine).empty());
    // Grey 220 is the one shade besides black that a pen may have in this variant.
    for (const TPenLine& l : PenLines(picture))
        EXPECT_TRUE(l.Pen.color() == Qt::black || l.Pen.color() == QColor(220, 220, 220))
            << l.Pen.color().name().toStdString();
}

TEST(DailyGraphDV, ALoneDayWithTwoReadingsIsADashAndNoPredictedValueDrawsDottedByTheRecordMean)
{
    // Day 1 has two readings between days of one.
    TDailyRecord r(Rest(1, {400}) + Rest(1, {380, 440}) + Rest(1, {420}));
    auto graph = DailyMetafile(r);
    ASSERT_TRUE(graph->Render());
    const TMetafile& picture = *graph->GetMetafile();
    EXPECT_TRUE(picture.Texts().contains(QStringLiteral("By Whole Record Mean")));
    const TDrawDVGraph& dv = graph->GetDVGraph();
    EXPECT_TRUE(dv.ByRecordMean);
    const int w = graph->GetDayWidth();
    const int x = graph->GetLeftMargin() + w / 2 + w;
    const int y = dv.DVToY(r.Score.GetDayDiurnalVariation(1)[0]);
    const std::vector<QLine> dotted = LinesIn(picture, Qt::black, Qt::DotLine);
    // The whole picture is searched, so the legend's sample is counted too. The plot is drawn
    // before the legend, which puts the dash at index 0.
    ASSERT_EQ(dotted.size(), 2u); // the dash and the legend's sample
    EXPECT_EQ(dotted[0], QLine(x - w / 2, y, x + w / 2, y));
    // 0 % at the band's foot, 50 % two and a half centimetres higher.
    EXPECT_EQ(dv.DVToY(0) - dv.DVToY(50), 95);
}

TEST(DailyGraphHeader, TheHeaderTextNamesThePatientOnAScratchCanvas)
{
    TDailyRecord r([](TSpirometryRecord& record) {
        MakeDayWorkerRecord(record);
        record.SetFileName(QStringLiteral("/records/dayworker.sxf"));
    });
    auto graph = DailyMetafile(r);
    TRecordingCanvas scratch;
    graph->SetCanvas(&scratch.Canvas);
    graph->PrepareMetrics();
    graph->DrawHeaderText(10);
    const std::vector<TDrawnText> texts = DrawnTexts(*scratch.Metafile);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_TRUE(texts[0].Text.startsWith(QStringLiteral("Date Printed: ")));
    EXPECT_EQ(texts[2].Text, QStringLiteral("Patient Name: Test Dayworker"));
    EXPECT_EQ(texts[3].Text, QStringLiteral("Patient ID: T0001"));
    EXPECT_EQ(texts[4].Text, QStringLiteral("Serix Filename: /records/dayworker.sxf"));
    const int step = int(Round(1.25L * graph->GetLineHeight()));
    EXPECT_EQ(texts[3].At, QPoint(2, 10 + 3 * step));
    // No picture that leaves the program carries it.
    ASSERT_TRUE(graph->Render());
    EXPECT_FALSE(graph->GetMetafile()->Texts().contains(QStringLiteral("Patient ID: T0001")));
}

TEST(DailyGraphRender, TheDayWorkerInColourAt96AndInBlackAndWhiteAt600Dpi)
{
    TDailyRecord r([](TSpirometryRecord& record) { MakeDayWorkerRecord(record); });
    // Half a centimetre is 18.9 pixels at 96 dpi and 118.1 at 600, which round to the 19 and 118
    // expected below.
    auto colour = DailyMetafile(r, ScreenReferenceDevice());
    ASSERT_TRUE(colour->Render());
    colour->GetMetafile()->SaveToPng(ArtifactPath(QStringLiteral("dailygraph_dayworker_96.png")));
    auto print = DailyMetafile(r, PrinterReferenceDevice(600), true);
    ASSERT_TRUE(print->Render());
    print->GetMetafile()->SaveToPng(ArtifactPath(QStringLiteral("dailygraph_dayworker_bw_600.png")));
    // The same centimetres: days of half a centimetre, one centimetre per grid step.
    EXPECT_EQ(colour->GetDayWidth(), 19);
    EXPECT_EQ(print->GetDayWidth(), 118);
    EXPECT_EQ(print->GetPixelsPerCmY(), 236);
    // Dividing the height by the pixels of a centimetre gives the number of grid steps, which may
    // not depend on the resolution.
    EXPECT_EQ(colour->GetPlotHeight() / colour->GetPixelsPerCmY(),
              print->GetPlotHeight() / print->GetPixelsPerCmY());
}

} // namespace
