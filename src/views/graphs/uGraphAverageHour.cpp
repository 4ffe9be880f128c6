/*
 * Draws the average peak-flow day in two-hour slots: rest days against one group of work days,
 * with a working-hours band behind and a table below. The caller hands over borrowed record and
 * score data, PrepareMetrics then runs SetupSeries to pick the curves, areas, shift times, colours
 * and slot origin, and Draw works from those shared fields. A derived graph's SetupSeries runs its
 * base first and then replaces what differs, so the later assignment wins. HasWorkData and
 * HasRestData run SetupSeries again, so it has to give the same result however often it is called.
 * The night graph starts its axis at 12:30 instead of 00:30 and holds turned copies of the curves.
 */
#include "uGraphAverageHour.h"

#include "uGraphHourParts.h"

#include "SerixConstants.h"
#include "VornMath.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "uCalculateSerix2bScore.h"
#include "uaveragepefbyhourbyshift.h"
#include "workexposures.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Twelve of these make a day, which is why half the slot count is a turn of twelve hours.
constexpr qint64 SlotMSecs = 2 * MSecsPerHour;

TDateTime Hours(int hours)
{
    return hours / 24.0;
}

// Slot arithmetic is done in whole milliseconds so that fractions such as 1/48 of a day (1,800,000
// ms) compare and add exactly.
qint64 MSecsOf(TDateTime fraction)
{
    return Round(fraction * MSecsPerDay);
}

// "hh:30" of the slot's start: the slot's whole-millisecond time of day, wrapped at midnight.
QString SlotTimeText(TDateTime origin, int slot)
{
    // With an origin of 00:30, slot 11 gives 22:30; slot 12, asked for as the end of the last
    // slot, gives 24:30 and wraps to 00:30.
    const qint64 ms = (MSecsOf(origin) + slot * SlotMSecs) % MSecsPerDay;
    // The minutes are literal text and just the hour is computed, so an origin must lie on a half
    // hour, as 00:30 and 12:30 do.
    return FormatDateTime(QStringLiteral("hh:30"), TDateTime(ms) / MSecsPerDay);
}

// Slot I of the target takes slot (I + 6) mod 12 of the source, with its readings and area; the
// whole-day figures are the source's.
template <class TEditable> void TurnBySixSlots(TEditable& target, const TAveragePefByHourReadOnly& source)
{
    // The whole-day figures come first and the loop then sets the slots. Target and source must be
    // different objects, because slot 6 reads source slot 0 after target slot 0 has been written.
    AssignCurve(target, source);
    for (int i = 0; i < SlotCount; ++i) {
        // Slot 0 takes source slot 6 (12:30 on the ordinary axis) and slot 6 takes source slot 0
        // (00:30), which puts midnight in the middle.
        const int s = (i + SlotCount / 2) % SlotCount;
        target.GetSlotStatisticsEditable(i)->Assign(*source.GetSlotStatistics(s));
        target.GetSlotDaysEditable(i)->Assign(*source.GetSlotDays(s));
        target.SetSlotArea(i, source.GetSlotArea(s));
    }
}

// The same with the answers of both timepoint analyses.
void TurnBySixSlots(TAverageWorkPefByHour& target, const TAverageWorkPefByHourReadOnly& source)
{
    // The explicit template argument selects the general version above; without it the call would
    // resolve to this overload and recurse without end.
    TurnBySixSlots<TAverageWorkPefByHour>(target, source);
    for (int i = 0; i < SlotCount; ++i) {
        const int s = (i + SlotCount / 2) % SlotCount;
        target.SetSignificantDrop(i, source.GetSignificantDrop(s));
        target.SetSignificantDropV2(i, source.GetSignificantDropV2(s));
        target.SetRequiredDropV2(i, source.GetRequiredDropV2(s));
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Rest and work

void TGraphAverageHourRestWork::SetAverageHourData(const TSpirometryRecordReadOnly* record,
                                                   const TCalculateSerix2bScore* score,
                                                   const QImage* watermark,
                                                   const TCalculateSerix2bScore* uninterpretedScore)
{
    SetRecord(record, score, watermark);
    FUninterpretedScore = uninterpretedScore;
}

// Needs a score; SetupSeries is where its absence is reported.
TReadingType TGraphAverageHourRestWork::ReadingType() const
{
    return FScore->GetInterpreter().GetInterpretationReadOnly()->GetReadingType();
}

// Copies the differences into fixed arrays. Slots past the end of the source are cleared to 0 and
// marked unused, so values taken earlier for another shift do not survive.
void TGraphAverageHourRestWork::TakeAreas(const TAreaDifferences& areas)
{
    FABCScore = areas.GetMeanPerHour();
    for (int i = 0; i < SlotCount; ++i) {
        const bool known = i < areas.GetCount();
        FAreaDifferences[i] = known ? areas.GetDifference(i) : 0;
        FAreaUsed[i] = known && areas.GetUsed(i);
    }
}

// Replaces the times, areas and both work curves together so that they describe the same group of
// days. The rest curve is left alone, and the time and curve pointers stay borrowed.
void TGraphAverageHourRestWork::TakeShift(const TIntegerMaxMinModeTotalReadOnly* starts,
                                          const TIntegerMaxMinModeTotalReadOnly* ends,
                                          const TAreaDifferences& areas,
                                          const TAverageWorkPefByHourReadOnly* work,
                                          const TAverageWorkPefByHourReadOnly* workV2)
{
    FStartTimes = starts;
    FEndTimes = ends;
    TakeAreas(areas);
    FWorkSlots = work;
    FWorkSlotsV2 = workV2;
}

// Sets the choices for all work days together, which are also the starting values for the derived
// graphs. It resets the circle flag and the slot origin as well, so a repeated call starts from
// the same state.
void TGraphAverageHourRestWork::SetupSeries()
{
    if (!FScore)
        throw Exception(QStringLiteral("TGraphAverageHourRestWork.SetupSeries: the graph has no score"));
    FCircleSignificantDrops = false;
    FMinimumSlotCount = MinimumReadingsPerSlot;
    // Half an hour as a fraction of a day: slot 0 runs from 00:30 to 02:30.
    FSlotOrigin = 1.0 / 48;
    const TAveragePefByHourByShiftReadOnly& hourly = *FScore->GetAveragePefByHourByShift();
    const TAveragePefByHourByShiftReadOnly& hourlyV2 = *FScore->GetAveragePefByHourByShiftV2();
    const TModeWorkTimesByShift& times = hourly.GetModeWorkTimes();
    // Index 0 holds the starting hours and index 1 the finishing hours.
    TakeShift(times.GetWork(0), times.GetWork(1), hourly.GetWorkAreaDifferences(), hourly.GetWork(),
              hourlyV2.GetWork());
    FRestSlots = hourly.GetRest();
    FRestColour = RGBToColor(0, 0, 255);
    FWorkColour = RGBToColor(255, 0, 0);
    FSeriesName = QStringLiteral("Work");
    FTitle = QStringLiteral("Average Hour for Rest and Work days");
}

// The one test for a usable slot: the value range, the data checks and the drawn curves all go
// through it, so a sparse slot cannot stretch the axis without being drawn.
bool TGraphAverageHourRestWork::SlotHasEnoughReadings(const TAveragePefByHourReadOnly& curve, int slot) const
{
    return curve.GetSlotStatistics(slot)->GetCount() >= FMinimumSlotCount;
}

// A missing curve counts as having no usable slot.
bool TGraphAverageHourRestWork::AnySlotWithEnoughReadings(const TAveragePefByHourReadOnly* curve) const
{
    if (!curve)
        return false;
    for (int i = 0; i < SlotCount; ++i) {
        if (SlotHasEnoughReadings(*curve, i))
            return true;
    }
    return false;
}

// Chooses the series afresh before looking, so it can be asked before PrepareMetrics has run, but
// the score must already be set.
bool TGraphAverageHourRestWork::HasWorkData()
{
    SetupSeries();
    return AnySlotWithEnoughReadings(FWorkSlots);
}

bool TGraphAverageHourRestWork::HasRestData()
{
    SetupSeries();
    return AnySlotWithEnoughReadings(FRestSlots);
}

// The base metrics come first, then the series, since the value range is taken from the chosen
// curves. The range covers the slot means of both curves and is then widened to whole grid steps.
void TGraphAverageHourRestWork::PrepareMetrics()
{
    TPeakFlowPatientCategoryXValueYGraph::PrepareMetrics();
    SetupSeries();
    FPixelsPerCategory = PixelsPerCmX();
    FCategoryCount = SlotCount;
    FPlotWidth = SlotCount * FPixelsPerCategory;

    // Start values outside the expected range, so the first usable mean replaces both; if they are
    // still there after the loop, no slot had enough readings.
    FYMin = 10000;
    FYMax = 0;
    for (const TAveragePefByHourReadOnly* curve :
         {FRestSlots, static_cast<const TAveragePefByHourReadOnly*>(FWorkSlots)}) {
        for (int i = 0; curve && i < SlotCount; ++i) {
            if (!SlotHasEnoughReadings(*curve, i))
                continue;
            const Extended mean = curve->GetSlotStatistics(i)->GetMean();
            FYMin = std::min(FYMin, mean);
            FYMax = std::max(FYMax, mean);
        }
    }
    if (FYMin == 10000)
        FYMin = 0;
    // An upper limit of 1 makes the rounding below yield one grid step rather than an empty range.
    if (FYMax == 0)
        FYMax = 1;
    FYMin = RoundDownToMultiple(FYMin, FGridStep);
    FYMax = RoundUpToMultiple(FYMax, FGridStep);
    // Keeps at least three grid steps on the axis. With a step of 50, means from 412 to 447 round
    // to 400 and 450, and the top is then raised to 550.
    if (FYMax - FYMin < 3 * FGridStep)
        FYMax = FYMin + 3 * FGridStep;
    FitPlotHeight();

    TCanvas& canvas = Canvas();
    // The font is shrunk before anything is measured with it: the line height, and from it the
    // areas around the plot, depend on the final size.
    ShrinkFontToFit(canvas, QStringLiteral("00:00"), static_cast<int>(Trunc(0.8 * FPixelsPerCategory)));
    FLineHeight = canvas.TextHeight(QStringLiteral("0")) + 1;
    FTopArea = 2 * FLineHeight;
    // Holds the four table rows and the score row, with the legend starting six lines below the
    // plot.
    FBottomArea = 7 * FLineHeight;
    FRightArea = 1; // the plot's and the table's right line
    FLeftArea = canvas.TextWidth(QStringLiteral("00000")) + static_cast<int>(Round(1.5 * FLineHeight));
}

// Maps a time of day to the plot, measured from the slot origin. A time before the origin belongs
// to the following day: with the origin at 12:30, 06:00 counts as 30:00 and falls 17.5/24 of the
// way across, pixel 875 of a plot 1200 wide.
int TGraphAverageHourRestWork::TimeToX(TDateTime time) const
{
    const qint64 origin = MSecsOf(FSlotOrigin);
    qint64 t = TimeOfDayMSecs(time);
    if (t < origin)
        t += MSecsPerDay;
    return CategoryLeft(0) + static_cast<int>(Round(Extended(t - origin) / MSecsPerDay * FPlotWidth));
}

// Fills the plot height between two times with the current brush and pen, each edge pulled in by
// the inset. Times less than a minute apart draw nothing.
void TGraphAverageHourRestWork::Band(int inset, TDateTime from, TDateTime to)
{
    if (std::llabs(MSecsOf(to) - MSecsOf(from)) < MSecsPerMinute)
        return;
    TCanvas& canvas = Canvas();
    const int xf = TimeToX(from);
    const int xt = TimeToX(to);
    const int top = ValueToY(FYMax) + inset;
    const int bottom = ValueToY(FYMin) - inset;
    // The period runs past the right end of the axis, so it is drawn in two pieces. With the
    // origin at 00:30, 22:00 to 06:00 goes from 21.5/24 to the right edge and from the left edge
    // to 5.5/24; with the origin at 12:30 it stays in one piece.
    if (xt < xf) {
        canvas.Rectangle(xf + inset, top, CategoryRight(SlotCount - 1) - inset + 1, bottom);
        canvas.Rectangle(CategoryLeft(0) + inset, top, xt - inset + 1, bottom);
    } else {
        canvas.Rectangle(xf + inset, top, xt - inset + 1, bottom);
    }
}

// The shift times are whole hours; these accessors turn them into day fractions for Band, so 6
// becomes 0.25. They need the time pointers that SetupSeries sets.
TDateTime TGraphAverageHourRestWork::StartMode() const
{
    return Hours(FStartTimes->GetMode());
}
TDateTime TGraphAverageHourRestWork::EndMode() const
{
    return Hours(FEndTimes->GetMode());
}
TDateTime TGraphAverageHourRestWork::StartMin() const
{
    return Hours(FStartTimes->GetMin());
}
TDateTime TGraphAverageHourRestWork::StartMax() const
{
    return Hours(FStartTimes->GetMax());
}
TDateTime TGraphAverageHourRestWork::EndMin() const
{
    return Hours(FEndTimes->GetMin());
}
TDateTime TGraphAverageHourRestWork::EndMax() const
{
    return Hours(FEndTimes->GetMax());
}

// Draws nothing for all work days together; the single-shift graphs replace it with bands for the
// spread of their times.
void TGraphAverageHourRestWork::DrawShiftSpread() {}

void TGraphAverageHourRestWork::DrawWorkBand()
{
    TKeepCanvasState keep(*this);
    Canvas().SetBrush(SolidBrush(WorkBandColour));
    Band(0, StartMode(), EndMode());
}

// The order is the stacking order: the filled bands go down first so that they do not cover the
// curves, axes and table drawn after them. PrepareMetrics must have run.
void TGraphAverageHourRestWork::Draw()
{
    DrawTitle(0, FTitle);
    DrawShiftSpread();
    DrawWorkBand();
    DrawSeriesStep();
    DrawAxes();
    DrawSlotTable();
    DrawWatermark();
}

// Also draws the right edge of the plot. The timepoint lines come before the curves and the rest
// curve before the work curve, so the work curve ends up on top.
void TGraphAverageHourRestWork::DrawSeriesStep()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    const int right = CategoryRight(SlotCount - 1);
    canvas.MoveTo(right, ValueToY(FYMin));
    canvas.LineTo(right, ValueToY(FYMax) - 1);
    if (SerixOptions().IsUserInterfaceModeAtLeast(uimAdvanced))
        DrawTimepointLines();
    DrawSeries(*FRestSlots, FRestColour, true);
    DrawSeries(*FWorkSlots, FWorkColour, false);
}

// Draws, for each of the two timepoint analyses, the level a work mean is compared with: the rest
// mean less the required drop.
void TGraphAverageHourRestWork::DrawTimepointLines()
{
    TCanvas& canvas = Canvas();
    const std::optional<QRect> clip = canvas.GetClipRect();
    // The axis range is taken from the means alone, so a level can lie below it: a rest mean of
    // 410 less a drop of 30 is 380, under an axis starting at 400. The clip keeps such lines out
    // of the table.
    canvas.SetClipRect(QRect(QPoint(CategoryLeft(0), ValueToY(FYMax)),
                             QPoint(CategoryRight(SlotCount - 1), ValueToY(FYMin))));
    auto joinAnswered = [&](TColor colour, auto answer, auto requiredDrop) {
        SetSolidPen(canvas.Pen(), colour, 1);
        QPolygon points;
        for (int i = 0; i < SlotCount; ++i) {
            // Slots without a yes or no answer are left out, and the line runs straight from the
            // answered slot before to the one after.
            const T3S a = answer(i);
            if (a == T3SYes || a == T3SNo)
                points << PointAt(i, FRestSlots->GetSlotStatistics(i)->GetMean() - requiredDrop(i));
        }
        if (points.size() > 1)
            canvas.Polyline(points);
    };
    // The first analysis has one required drop for the whole curve, while the second has its own
    // for each slot.
    joinAnswered(
        TimepointColour, [&](int i) { return FWorkSlots->GetSignificantDrop(i); },
        [&](int) { return FWorkSlots->GetRequiredDrop(); });
    joinAnswered(
        TimepointV2Colour, [&](int i) { return FWorkSlotsV2->GetSignificantDropV2(i); },
        [&](int i) { return Extended(FWorkSlotsV2->GetRequiredDropV2(i)); });
    // Puts back the clip found on entry, including the case of none, or the table and legend would
    // be cut off.
    canvas.SetClipRect(clip);
}

// Hands the slots to the shared drawing routine, with null standing for a slot that has too few
// readings.
void TGraphAverageHourRestWork::DrawSeries(const TAveragePefByHourReadOnly& curve, TColor colour, bool isRest)
{
    TCanvas& canvas = Canvas();
    const int e = FLineHeight / 5;
    DrawSlotSeries(
        *this, SlotCount,
        [&](int i) { return SlotHasEnoughReadings(curve, i) ? curve.GetSlotStatistics(i) : nullptr; }, colour,
        isRest,
        [&](int i, QPoint p) {
            // The answer is read from the work slots whichever curve is being drawn. The brush is
            // emptied first so the ring does not paint over the point; at a line height of 15 its
            // radius is 9 pixels.
            if (FCircleSignificantDrops && FWorkSlots->GetSignificantDrop(i) == T3SYes) {
                canvas.Brush().setStyle(Qt::NoBrush);
                canvas.Ellipse(p.x() - 3 * e, p.y() - 3 * e, p.x() + 3 * e, p.y() + 3 * e);
            }
        });
}

void TGraphAverageHourRestWork::DrawAxes()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    const TReadingType type = ReadingType();
    DrawValueAxisTitle(0, ReadingTypeColumnTitle(type));
    DrawValueAxis(ReadingTypeFormat(type));
    const int right = CategoryRight(SlotCount - 1);
    // These lines close the plot at the bottom and top; the right edge comes from DrawSeriesStep.
    for (const int y : {ValueToY(FYMin), ValueToY(FYMax)}) {
        canvas.MoveTo(PlotLeft(), y);
        canvas.LineTo(right, y);
    }
}

// Each column lists the slot's start, its end, the reading counts and the area difference. Below
// the columns, one row across the full width gives the ABC score, followed by the legend.
void TGraphAverageHourRestWork::DrawSlotTable()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    canvas.Brush().setStyle(Qt::NoBrush);
    const TReadingType type = ReadingType();
    const int h = FLineHeight;
    const int y0 = ValueToY(FYMin);
    const int g = y0 + 1;
    TFont& font = canvas.Font();
    for (int i = 0; i < SlotCount; ++i) {
        const int x1 = CategoryLeft(i);
        const int x2 = CategoryRight(i);
        canvas.MoveTo(x1, g);
        canvas.LineTo(x1, g + 4 * h + 2);
        canvas.LineTo(x2, g + 4 * h + 2);
        font.Color = clBlack;
        const QString start = SlotTimeText(FSlotOrigin, i);
        const int u = CentredX(x1, x2, start);
        const int w = canvas.TextWidth(start);
        canvas.TextOut(u, y0 + 2, start);
        // The end of a slot is the start of the next, so the last column shows the wrapped time.
        canvas.TextOut(u, g + h + 1, SlotTimeText(FSlotOrigin, i + 1));
        font.Color = FWorkColour;
        canvas.TextOut(u, g + 2 * h + 1, QString::number(FWorkSlots->GetSlotStatistics(i)->GetCount()));
        font.Color = FRestColour;
        const QString rest = QString::number(FRestSlots->GetSlotStatistics(i)->GetCount());
        // Ends flush with the right side of the time text, while the work count starts at its
        // left, so the two share one row.
        canvas.TextOut(u + w - canvas.TextWidth(rest), g + 2 * h + 1, rest);
        // An unused slot stays blank, so that it cannot be read as a measured difference of 0.
        if (FAreaUsed[i]) {
            font.Color = clBlack;
            canvas.TextOut(u, g + 3 * h + 1, FormatReadingTypeValue(type, FAreaDifferences[i]));
        }
    }
    // The loop draws just the left side of each column, so the last one still needs its right
    // side.
    const int right = CategoryRight(SlotCount - 1);
    canvas.MoveTo(right, g);
    canvas.LineTo(right, g + 4 * h + 2);
    canvas.Rectangle(CategoryLeft(0), g + 4 * h + 2, right + 1, g + 5 * h + 3);
    font.Color = clBlack;
    canvas.TextOut(CategoryLeft(0) + 2, g + 4 * h + 3,
                   QStringLiteral("ABC score: ") + FormatReadingTypeValue(type, FABCScore) +
                       QLatin1Char(' ') + ReadingTypeColumnTitle(type) + QStringLiteral("/hour"));
    DrawLegend(y0 + 6 * h);
}

void TGraphAverageHourRestWork::DrawLegend(int y)
{
    DrawSeriesLegend(*this, PlotLeft(), PlotRight(), y,
                     QStringLiteral("Time of Day, Number of Readings And Areas ("), FSeriesName, FWorkColour,
                     FRestColour);
}

// ---------------------------------------------------------------------------------------------------
// One shift kind

void TGraphAverageHourRestDay::SetupSeries()
{
    // The base supplies the rest curve, colours and origin; only the work side is replaced below.
    TGraphAverageHourRestWork::SetupSeries();
    const TAveragePefByHourByShiftReadOnly& hourly = *FScore->GetAveragePefByHourByShift();
    const TModeWorkTimesByShift& times = hourly.GetModeWorkTimes();
    TakeShift(times.GetDayShift(0), times.GetDayShift(1), hourly.GetDayShiftAreaDifferences(),
              hourly.GetDayShift(), FScore->GetAveragePefByHourByShiftV2()->GetDayShift());
    const TSerixQuality& quality = FScore->GetQuality();
    // Drops are circled only when the quality has been calculated and its timepoint part is
    // optimal. Graphs built on this one inherit the flag and have to clear it themselves.
    FCircleSignificantDrops = quality.GetQualityCalculated() && quality.GetTimepointQualityOptimal();
    FSeriesName = QStringLiteral("Day Shift");
    FTitle = QStringLiteral("Average Hour for Rest and Day Shift days");
}

// The values are matched by position: earliest, most frequent and latest start, then the same for
// the end.
TWorkTimes TGraphAverageHourRestDay::WorkTimes() const
{
    return {StartMin(), StartMode(), StartMax(), EndMin(), EndMode(), EndMax()};
}

// The shared routine decides which bands to draw and calls back into Band, which handles periods
// that cross the end of the axis.
void TGraphAverageHourRestDay::DrawShiftSpread()
{
    DrawShiftSpreadBands(
        *this, [this](int inset, Extended from, Extended to) { Band(inset, from, to); }, WorkTimes());
}

void TGraphAverageHourRestDay::DrawWorkBand()
{
    DrawShiftWorkBands(
        *this, [this](int inset, Extended from, Extended to) { Band(inset, from, to); }, WorkTimes());
}

void TGraphAverageHourRestAfternoon::SetupSeries()
{
    TGraphAverageHourRestDay::SetupSeries();
    const TAveragePefByHourByShiftReadOnly& hourly = *FScore->GetAveragePefByHourByShift();
    const TModeWorkTimesByShift& times = hourly.GetModeWorkTimes();
    TakeShift(times.GetAfternoonShift(0), times.GetAfternoonShift(1),
              hourly.GetAfternoonShiftAreaDifferences(), hourly.GetAfternoonShift(),
              FScore->GetAveragePefByHourByShiftV2()->GetAfternoonShift());
    // The day-shift setup may have switched the circles on, so they are switched off again here.
    FCircleSignificantDrops = false;
    FSeriesName = QStringLiteral("Afternoon Shift");
    FTitle = QStringLiteral("Average Hour for Rest and Afternoon Shift days");
}

// ---------------------------------------------------------------------------------------------------
// Night shift

TGraphAverageHourRestNight::TGraphAverageHourRestNight() = default;
TGraphAverageHourRestNight::~TGraphAverageHourRestNight() = default;

// Turns the axis by twelve hours so that a shift over midnight stays in one piece. Curves and
// areas must be turned alike, because drawing uses one index for both; the shift times stay as
// they are, since TimeToX works from the origin.
void TGraphAverageHourRestNight::SetupSeries()
{
    TGraphAverageHourRestDay::SetupSeries();
    FCircleSignificantDrops = false;
    // This is 12:30, so slot 6 begins at 00:30.
    FSlotOrigin = 12.5 / 24;
    const TAveragePefByHourByShiftReadOnly& hourly = *FScore->GetAveragePefByHourByShift();
    const TAveragePefByHourByShiftReadOnly& hourlyV2 = *FScore->GetAveragePefByHourByShiftV2();
    const TModeWorkTimesByShift& times = hourly.GetModeWorkTimes();
    FStartTimes = times.GetNightShift(0);
    FEndTimes = times.GetNightShift(1);
    const TAreaDifferences& areas = hourly.GetNightShiftAreaDifferences();
    // Reloads the areas in their ordinary order before they are turned, so a second call does not
    // turn them twice. The mean per hour does not depend on slot order.
    TakeAreas(areas);
    // Turning goes through separate arrays: in place, element 6 would read element 0 after it had
    // been overwritten.
    std::array<Single, SlotCount> differences{};
    std::array<bool, SlotCount> used{};
    for (int i = 0; i < SlotCount; ++i) {
        differences[i] = FAreaDifferences[(i + SlotCount / 2) % SlotCount];
        used[i] = FAreaUsed[(i + SlotCount / 2) % SlotCount];
    }
    FAreaDifferences = differences;
    FAreaUsed = used;

    // The turned curves are copies held by the graph, which leaves the score's own curves
    // untouched for the other graphs.
    TurnBySixSlots<TAveragePefByHour>(*FRest.GetEditable(), *hourly.GetRest());
    TurnBySixSlots(*FNight.GetEditable(), *hourly.GetNightShift());
    TurnBySixSlots<TAveragePefByHour>(*FRestV2.GetEditable(), *hourlyV2.GetRest());
    TurnBySixSlots(*FNightV2.GetEditable(), *hourlyV2.GetNightShift());
    // From here the curve pointers refer to the graph's own copies and not to the score.
    FRestSlots = FRest.GetReadOnly();
    FWorkSlots = FNight.GetReadOnly();
    FWorkSlotsV2 = FNightV2.GetReadOnly();
    FSeriesName = QStringLiteral("Night Shift");
    FTitle = QStringLiteral("Average Hour for Rest and Night Shift days");
}

// ---------------------------------------------------------------------------------------------------
// One work exposure

void TGraphAverageHourRestWE::SetExposureData(const TSpirometryRecordReadOnly* record,
                                              const TWorkExposureReadOnly* exposure, const QImage* watermark,
                                              const TAveragePefByHourByShiftReadOnly* exposureSlotsV2,
                                              const TAveragePefByHourByShiftReadOnly* exposureSlots,
                                              const TCalculateSerix2bScore* exposureScore,
                                              const TCalculateSerix2bScore* uninterpretedScore,
                                              const TCalculateSerix2bScore* score)
{
    // The exposure objects are kept as plain pointers and must outlive their use here; absent ones
    // are reported later by SetupSeries.
    SetAverageHourData(record, score, watermark, uninterpretedScore);
    FExposure = exposure;
    FExposureSlots = exposureSlots;
    FExposureSlotsV2 = exposureSlotsV2;
    FExposureScore = exposureScore;
    // Points into the exposure's slots, so it is null exactly when they are.
    FExposureAreaDifferences = exposureSlots ? &exposureSlots->GetWorkAreaDifferences() : nullptr;
}

void TGraphAverageHourRestWE::SetupSeries()
{
    TGraphAverageHourRestDay::SetupSeries();
    // Checked before the first use below; the check on the slots also covers the area pointer
    // taken from them.
    if (!FExposure || !FExposureSlots || !FExposureSlotsV2)
        throw Exception(
            QStringLiteral("TGraphAverageHourRestWE.SetupSeries: the graph has no exposure data"));
    FCircleSignificantDrops = false;
    const TModeWorkTimesByShift& times = FExposureSlots->GetModeWorkTimes();
    TakeShift(times.GetWork(0), times.GetWork(1), *FExposureAreaDifferences, FExposureSlots->GetWork(),
              FExposureSlotsV2->GetWork());
    // Rest comes from the whole record's score, while the work side comes from the exposure's own
    // slots.
    FRestSlots = FScore->GetAveragePefByHourByShift()->GetRest();
    FSeriesName = FExposure->GetName();
    FTitle = QStringLiteral("Average Hour for Rest and ") + FExposure->GetName();
    FWorkColour = FExposure->GetColour();
}

// ---------------------------------------------------------------------------------------------------
// Black and white

void TGraphAverageHourRestWork::UseBlackWhiteColours(bool keepWorkColour)
{
    // Has to run after the coloured SetupSeries, which would otherwise set the colours back.
    FRestColour = BlackWhiteRestColour;
    if (!keepWorkColour)
        FWorkColour = clBlack;
}

void TGraphAverageHourRestWorkBW::SetupSeries()
{
    TGraphAverageHourRestWork::SetupSeries();
    UseBlackWhiteColours(false);
}

void TGraphAverageHourRestDayBW::SetupSeries()
{
    TGraphAverageHourRestDay::SetupSeries();
    UseBlackWhiteColours(false);
}

void TGraphAverageHourRestAfternoonBW::SetupSeries()
{
    TGraphAverageHourRestAfternoon::SetupSeries();
    UseBlackWhiteColours(false);
}

void TGraphAverageHourRestNightBW::SetupSeries()
{
    TGraphAverageHourRestNight::SetupSeries();
    UseBlackWhiteColours(false);
}

void TGraphAverageHourRestWEBW::SetupSeries()
{
    TGraphAverageHourRestWE::SetupSeries();
    // The exposure keeps its own colour here; only the rest curve changes.
    UseBlackWhiteColours(true);
}
