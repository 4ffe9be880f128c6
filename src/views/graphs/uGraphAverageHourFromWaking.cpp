/*
 * Draws the mean readings of rest and work days in two-hour slots counted from waking, with the
 * working hours shaded behind the curves and a table of counts and area differences beneath. A
 * variant's SetupSeries runs its parent's first and then replaces what differs, such as the work
 * curve, area differences, names or colours. PrepareMetrics calls SetupSeries, then derives the
 * value range, slot count and margins from both curves. It must run before Draw, which relies on
 * those fields without setting them up. The curves are held as pointers into the score or exposure
 * data, so that data must outlive the drawing.
 */
#include "uGraphAverageHourFromWaking.h"

#include "VornMath.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "uCalculateSerix2bScore.h"
#include "uGraphAverageHour.h"
#include "uGraphHourParts.h"
#include "uaveragepefbyhourfromwaking.h"
#include "workexposures.h"

#include <algorithm>

namespace
{
// The axis shows at least this many slots, that is twenty hours from waking, however few of them
// hold enough readings.
constexpr int LeastSlotCount = 10;

// Both ends are padded to two digits: slot 0 gives "00-02" and slot 4 gives "08-10".
QString SlotLabel(int slot)
{
    return Format(QStringLiteral("%.2d"), {2 * slot}) + QLatin1Char('-') +
           Format(QStringLiteral("%.2d"), {2 * slot + 2});
}

Extended MinutesToHours(qint32 minutes)
{
    // The floating-point divisor keeps the fraction, so 90 minutes gives 1.5 hours and not 1.
    return minutes / 60.0L;
}
} // namespace

void TGraphAverageHourFromWaking::SetFromWakingData(const TSpirometryRecordReadOnly* record,
                                                    const TCalculateSerix2bScore* score,
                                                    const QImage* watermark,
                                                    const TCalculateSerix2bScore* uninterpretedScore)
{
    // The curves are not chosen here but in SetupSeries, which throws if the score is still null.
    SetRecord(record, score, watermark);
    FUninterpretedScore = uninterpretedScore;
}

TReadingType TGraphAverageHourFromWaking::ReadingType() const
{
    return FScore->GetInterpreter().GetInterpretationReadOnly()->GetReadingType();
}

// Dereferences the score without a check of its own, so it may only be called once SetupSeries has
// found the score set.
const TAveragePefByHourFromWakingByShiftReadOnly& TGraphAverageHourFromWaking::FromWaking() const
{
    return *FScore->GetAveragePefByHourFromWakingByShift();
}

// Sets what the variants share: the rest curve, the slot minimum and the default blue and red. It
// leaves the work curve alone, so an override must choose one, and must call this first or its own
// colours would be overwritten.
void TGraphAverageHourFromWaking::SetupSeries()
{
    if (!FScore)
        throw Exception(QStringLiteral("TGraphAverageHourFromWaking.SetupSeries: the graph has no score"));
    FMinimumSlotCount = MinimumReadingsPerSlot;
    FRestSlots = FromWaking().GetRest();
    FRestColour = RGBToColor(0, 0, 255);
    FWorkColour = RGBToColor(255, 0, 0);
}

void TGraphAverageHourFromWakingWork::SetupSeries()
{
    TGraphAverageHourFromWaking::SetupSeries();
    FWorkSlots = FromWaking().GetWork();
    // Keeps the address of the score's own object, not a copy, so it is valid only as long as the
    // score is.
    FWakingAreaDifferences = &FromWaking().GetWorkAreaDifferences();
    FSeriesName = QStringLiteral("Working");
    FTitle = QStringLiteral("Average Hour from Waking for Rest and Work days");
}

void TGraphAverageHourFromWakingDay::SetupSeries()
{
    TGraphAverageHourFromWakingShift::SetupSeries();
    FWorkSlots = FromWaking().GetDayShift();
    FWakingAreaDifferences = &FromWaking().GetDayShiftAreaDifferences();
    FSeriesName = QStringLiteral("Day Shifts");
    FTitle = QStringLiteral("Average Hour from Waking for Rest and Day Shift days");
}

void TGraphAverageHourFromWakingAfternoon::SetupSeries()
{
    TGraphAverageHourFromWakingShift::SetupSeries();
    FWorkSlots = FromWaking().GetAfternoonShift();
    FWakingAreaDifferences = &FromWaking().GetAfternoonShiftAreaDifferences();
    FSeriesName = QStringLiteral("Afternoon Shifts");
    FTitle = QStringLiteral("Average Hour from Waking for Rest and Afternoon Shift days");
}

void TGraphAverageHourFromWakingNight::SetupSeries()
{
    TGraphAverageHourFromWakingShift::SetupSeries();
    FWorkSlots = FromWaking().GetNightShift();
    FWakingAreaDifferences = &FromWaking().GetNightShiftAreaDifferences();
    FSeriesName = QStringLiteral("Night Shifts");
    FTitle = QStringLiteral("Average Hour from Waking for Rest and Night Shift days");
}

void TGraphAverageHourFromWakingRestWE::SetFromWakingExposureData(
    const TSpirometryRecordReadOnly* record, const TWorkExposureReadOnly* exposure, const QImage* watermark,
    const TAveragePefByHourFromWakingByShiftReadOnly* exposureSlots,
    const TCalculateSerix2bScore* exposureScore, const TCalculateSerix2bScore* exposureUninterpretedScore,
    const TCalculateSerix2bScore* uninterpretedScore, const TCalculateSerix2bScore* score)
{
    // The score comes last in this parameter list but second in SetFromWakingData. Four parameters
    // share one pointer type, so swapping them would still compile.
    SetFromWakingData(record, score, watermark, uninterpretedScore);
    FExposure = exposure;
    FExposureSlots = exposureSlots;
    FExposureScore = exposureScore;
    FExposureUninterpretedScore = exposureUninterpretedScore;
}

void TGraphAverageHourFromWakingRestWE::SetupSeries()
{
    // The day-shift setup supplies the score check, the rest curve and its colour; its work curve,
    // areas, names and work colour are all replaced below.
    TGraphAverageHourFromWakingDay::SetupSeries();
    if (!FExposure || !FExposureSlots)
        throw Exception(
            QStringLiteral("TGraphAverageHourFromWakingRestWE.SetupSeries: the graph has no exposure data"));
    FWorkSlots = FExposureSlots->GetWork();
    FWakingAreaDifferences = &FExposureSlots->GetWorkAreaDifferences();
    // Rest days come from the record's score, not from the exposure's slots, so every exposure is
    // compared with the same rest curve.
    FRestSlots = FromWaking().GetRest();
    FSeriesName = FExposure->GetName();
    FTitle = QStringLiteral("Average Hour From Waking Rest and ") + FExposure->GetName();
    FWorkColour = FExposure->GetColour();
}

// Must follow the normal SetupSeries, which would otherwise put the screen colours back. With
// keepWorkColour the work series stays in the colour already chosen, as the exposure variant
// needs.
void TGraphAverageHourFromWaking::UseBlackWhiteColours(bool keepWorkColour)
{
    FRestColour = BlackWhiteRestColour;
    if (!keepWorkColour)
        FWorkColour = clBlack;
}

void TGraphAverageHourFromWakingWorkBW::SetupSeries()
{
    TGraphAverageHourFromWakingWork::SetupSeries();
    UseBlackWhiteColours(false);
}

void TGraphAverageHourFromWakingDayBW::SetupSeries()
{
    TGraphAverageHourFromWakingDay::SetupSeries();
    UseBlackWhiteColours(false);
}

void TGraphAverageHourFromWakingAfternoonBW::SetupSeries()
{
    TGraphAverageHourFromWakingAfternoon::SetupSeries();
    UseBlackWhiteColours(false);
}

void TGraphAverageHourFromWakingNightBW::SetupSeries()
{
    TGraphAverageHourFromWakingNight::SetupSeries();
    UseBlackWhiteColours(false);
}

void TGraphAverageHourFromWakingRestWEBW::SetupSeries()
{
    TGraphAverageHourFromWakingRestWE::SetupSeries();
    UseBlackWhiteColours(true);
}

// ---------------------------------------------------------------------------------------------------
// Data and metrics

bool TGraphAverageHourFromWaking::SlotHasEnoughReadings(const TAveragePefByHourFromWakingReadOnly& curve,
                                                        int slot) const
{
    // The limit is inclusive: a slot holding exactly the minimum number of readings counts.
    return curve.GetPeriodValueCount(slot) >= FMinimumSlotCount;
}

// A missing curve counts as having no data. One slot is enough, but it needs a mean above zero as
// well as enough readings.
bool TGraphAverageHourFromWaking::AnyUsableSlot(const TAveragePefByHourFromWakingReadOnly* curve) const
{
    if (!curve)
        return false;
    for (int i = 0; i < curve->GetPeriodCount(); ++i) {
        if (SlotHasEnoughReadings(*curve, i) && curve->GetSlotStatistics()->GetItem(i)->GetMean() > 0)
            return true;
    }
    return false;
}

bool TGraphAverageHourFromWaking::HasWorkData()
{
    // Sets up the series first, so the question can be asked before PrepareMetrics has run. It
    // therefore throws, rather than returning false, when no score is set.
    SetupSeries();
    return AnyUsableSlot(FWorkSlots);
}

bool TGraphAverageHourFromWaking::HasRestData()
{
    SetupSeries();
    return AnyUsableSlot(FRestSlots);
}

void TGraphAverageHourFromWaking::PrepareMetrics()
{
    TPeakFlowPatientCategoryXValueYGraph::PrepareMetrics();
    SetupSeries();
    // The base SetupSeries does not choose a work curve, so this catches a graph whose variant
    // left it null before the loops below dereference it.
    if (!FWorkSlots)
        throw Exception(
            QStringLiteral("TGraphAverageHourFromWaking.PrepareMetrics: the graph has no work series"));
    FPixelsPerCategory = PixelsPerCmX();

    // Start values that any ordinary mean replaces. If no slot qualifies they survive, and the
    // checks after the loop turn them into 0 and 1.
    FYMin = 10000;
    FYMax = 0;
    FLastUsedSlot = 0;
    // The curves may differ in length; going to the longer one lets a late slot of either widen
    // the range.
    const int longer = std::max(FRestSlots->GetPeriodCount(), FWorkSlots->GetPeriodCount());
    for (int i = 0; i < longer; ++i) {
        for (const TAveragePefByHourFromWakingReadOnly* curve :
             {FRestSlots, static_cast<const TAveragePefByHourFromWakingReadOnly*>(FWorkSlots)}) {
            if (!SlotHasEnoughReadings(*curve, i))
                continue;
            const Extended mean = curve->GetSlotStatistics()->GetItem(i)->GetMean();
            FYMin = std::min(FYMin, mean);
            FYMax = std::max(FYMax, mean);
            // Slots are visited in ascending order, so this ends as the last slot with enough
            // readings in either curve.
            FLastUsedSlot = i;
        }
    }
    if (FYMin == 10000)
        FYMin = 0;
    if (FYMax == 0)
        FYMax = 1;
    FYMin = RoundDownToMultiple(FYMin, FGridStep);
    FYMax = RoundUpToMultiple(FYMax, FGridStep);
    // Keeps at least three grid steps on the value axis. With a step of 50, a range of 400 to 500
    // spans less than 150 and becomes 400 to 550.
    if (FYMax - FYMin < 3 * FGridStep)
        FYMax = FYMin + 3 * FGridStep;

    // A last used slot of 6 is raised to 9, giving ten categories; a last used slot of 11 stays
    // and gives twelve.
    FLastSlot = FLastUsedSlot >= LeastSlotCount - 1 ? FLastUsedSlot : LeastSlotCount - 1;
    FCategoryCount = FLastSlot + 1;
    FPlotWidth = FCategoryCount * FPixelsPerCategory;
    FitPlotHeight();

    TCanvas& canvas = Canvas();
    // The font is fitted to 0.8 of a slot's width, which leaves a gap between neighbouring labels:
    // 40 pixels per slot allows 32 for the text. This must precede the measurements below, since
    // line height and margins depend on the final font.
    ShrinkFontToFit(canvas, QStringLiteral("00-00"), static_cast<int>(Trunc(0.8 * FPixelsPerCategory)));
    FLineHeight = canvas.TextHeight(QStringLiteral("0")) + 1;
    FTopArea = 2 * FLineHeight;
    // Room for the three table rows, the ABC line and the legend, which DrawLegend starts five
    // line heights below the plot.
    FBottomArea = 6 * FLineHeight;
    FRightArea = 1; // the plot's and the table's right line
    FLeftArea = canvas.TextWidth(QStringLiteral("00000")) + static_cast<int>(Round(1.5 * FLineHeight));
}

// ---------------------------------------------------------------------------------------------------
// Work bands

const TIntegerMaxMinModeTotalReadOnly* TGraphAverageHourFromWaking::StartTimes() const
{
    // Relies on the work curve that PrepareMetrics has checked; all six time helpers below go
    // through this method or EndTimes.
    return FWorkSlots->GetStartWorkFromWaking();
}

const TIntegerMaxMinModeTotalReadOnly* TGraphAverageHourFromWaking::EndTimes() const
{
    return FWorkSlots->GetEndWorkFromWaking();
}

Extended TGraphAverageHourFromWaking::StartMode() const
{
    return MinutesToHours(StartTimes()->GetMode());
}
Extended TGraphAverageHourFromWaking::EndMode() const
{
    return MinutesToHours(EndTimes()->GetMode());
}
Extended TGraphAverageHourFromWaking::StartMin() const
{
    return MinutesToHours(StartTimes()->GetMin());
}
Extended TGraphAverageHourFromWaking::StartMax() const
{
    return MinutesToHours(StartTimes()->GetMax());
}
Extended TGraphAverageHourFromWaking::EndMin() const
{
    return MinutesToHours(EndTimes()->GetMin());
}
Extended TGraphAverageHourFromWaking::EndMax() const
{
    return MinutesToHours(EndTimes()->GetMax());
}

// A slot covers two hours, hence the halving: at 40 pixels per slot, 3 hours lies 60 pixels right
// of the first slot's left edge. Times beyond the last slot are held at the plot's right edge, so
// a late shift end does not shade past it.
int TGraphAverageHourFromWaking::HoursToX(Extended hours) const
{
    const int x = CategoryLeft(0) + static_cast<int>(Round(hours / 2 * FPixelsPerCategory));
    return std::min(x, LastCategoryRight());
}

// Shades the full height of the plot between two times. The inset moves every edge inwards, so an
// inset of 2 makes the band 4 pixels narrower and lower.
void TGraphAverageHourFromWaking::Band(int inset, Extended fromHours, Extended toHours)
{
    Canvas().Rectangle(HoursToX(fromHours) + inset, ValueToY(FYMax) + inset, HoursToX(toHours) - inset + 1,
                       ValueToY(FYMin) - inset + 1);
}

// The all-work graph shows only the modal band; the single-shift variants override this to show
// how far starts and ends vary.
void TGraphAverageHourFromWaking::DrawShiftSpread() {}

void TGraphAverageHourFromWaking::DrawWorkBand()
{
    TKeepCanvasState keep(*this);
    Canvas().SetBrush(SolidBrush(WorkBandColour));
    Band(0, StartMode(), EndMode());
}

void TGraphAverageHourFromWakingShift::DrawShiftSpread()
{
    // The shared helper decides which bands to draw, and the lambda places them on this graph's
    // hours-from-waking scale. The six times are passed by position: minimum, mode and maximum of
    // the start, then of the end.
    DrawShiftSpreadBands(*this, [this](int inset, Extended from, Extended to) { Band(inset, from, to); },
                         {StartMin(), StartMode(), StartMax(), EndMin(), EndMode(), EndMax()});
}

void TGraphAverageHourFromWakingShift::DrawWorkBand()
{
    DrawShiftWorkBands(*this, [this](int inset, Extended from, Extended to) { Band(inset, from, to); },
                       {StartMin(), StartMode(), StartMax(), EndMin(), EndMode(), EndMax()});
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void TGraphAverageHourFromWaking::Draw()
{
    // The order sets what lies on top: the spread goes under the axes, and the work band is
    // painted before the curves so that it cannot hide them.
    DrawTitle(0, FTitle);
    DrawShiftSpread();
    DrawAxes();
    DrawSlotTable();
    DrawWorkBand();
    DrawSeriesStep();
    DrawWatermark();
}

void TGraphAverageHourFromWaking::DrawSeriesStep()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    // Redraws the plot's right edge after the bands, because a band held at that edge would
    // otherwise cover it.
    const int right = LastCategoryRight();
    canvas.MoveTo(right, ValueToY(FYMin));
    canvas.LineTo(right, ValueToY(FYMax) - 1);
    // These lines appear only from the advanced interface mode upwards, and come before the series
    // so that the curves lie over them.
    if (SerixOptions().IsUserInterfaceModeAtLeast(uimAdvanced))
        DrawTimepointLines();
    DrawSeries(*FRestSlots, FRestColour, true);
    DrawSeries(*FWorkSlots, FWorkColour, false);
}

// Draws two lines below the rest curve, one for each analysis, at the rest mean less the drop
// required for significance. With a rest mean of 450 and a required drop of 30, the point lies at
// 420.
void TGraphAverageHourFromWaking::DrawTimepointLines()
{
    TCanvas& canvas = Canvas();
    // A required drop can take a point below the value axis, so drawing is clipped to the plot.
    // The earlier clip, which may be none, is put back at the end.
    const std::optional<QRect> clip = canvas.GetClipRect();
    canvas.SetClipRect(
        QRect(QPoint(CategoryLeft(0), ValueToY(FYMax)), QPoint(LastCategoryRight(), ValueToY(FYMin))));
    // Each point needs a slot in both curves, so only their common length is used; the answer list
    // may shorten it further.
    const int covered = std::min(FRestSlots->GetPeriodCount(), FWorkSlots->GetPeriodCount());
    auto joinAnswered = [&](TColor colour, const TT3SListReadOnly& answers, auto requiredDrop) {
        SetSolidPen(canvas.Pen(), colour, 1);
        QPolygon points;
        for (int i = 0; i < std::min(covered, answers.GetCount()); ++i) {
            const T3S a = answers.GetValue(i);
            // Slots without a yes or no answer are left out, and the line runs straight between
            // the answered slots on either side.
            if (a == T3SYes || a == T3SNo)
                points << PointAt(i,
                                  FRestSlots->GetSlotStatistics()->GetItem(i)->GetMean() - requiredDrop(i));
        }
        if (points.size() > 1)
            canvas.Polyline(points);
    };
    joinAnswered(TimepointColour, *FWorkSlots->GetSignificantDrops(),
                 [&](int) { return FWorkSlots->GetRequiredDrop(); });
    const TExtendedListReadOnly& dropsV2 = *FWorkSlots->GetRequiredDropsV2();
    // Here the drop varies by slot, unlike the single value used above. A slot past the end of the
    // drop list takes 0, which puts its point on the rest mean itself.
    joinAnswered(TimepointV2Colour, *FWorkSlots->GetSignificantDropsV2(),
                 [&](int i) { return i < dropsV2.GetCount() ? dropsV2.GetValue(i) : Extended(0); });
    canvas.SetClipRect(clip);
}

void TGraphAverageHourFromWaking::DrawSeries(const TAveragePefByHourFromWakingReadOnly& curve, TColor colour,
                                             bool isRest)
{
    // The pen grows with the text: a line height of 30 gives a width of 2, and 20 gives 1. The
    // change is not undone here; DrawSeriesStep restores the canvas state afterwards.
    Canvas().Pen().setWidth(static_cast<int>(Round(FLineHeight / 15.0)));
    DrawSlotSeries(
        *this, curve.GetPeriodCount(),
        [&](int i) {
            // Null marks a slot with too few readings, so its mean is not handed on for drawing.
            return SlotHasEnoughReadings(curve, i) ? curve.GetSlotStatistics()->GetItem(i) : nullptr;
        },
        colour, isRest);
}

void TGraphAverageHourFromWaking::DrawAxes()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    const TReadingType type = ReadingType();
    DrawValueAxisTitle(0, ReadingTypeColumnTitle(type));
    DrawValueAxis(ReadingTypeFormat(type));
    const int right = LastCategoryRight();
    // Draws only the bottom and top lines; the right edge is added by DrawSlotTable and again by
    // DrawSeriesStep.
    for (const int y : {ValueToY(FYMin), ValueToY(FYMax)}) {
        canvas.MoveTo(PlotLeft(), y);
        canvas.LineTo(right, y);
    }
}

void TGraphAverageHourFromWaking::DrawSlotTable()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    // Without a brush, the ABC rectangle below is drawn as an outline only.
    canvas.Brush().setStyle(Qt::NoBrush);
    const TReadingType type = ReadingType();
    const int h = FLineHeight;
    // Rows are placed from one pixel below the plot. With a line height of 20, the texts start at
    // g + 1, g + 21 and g + 41, and the ABC box runs from g + 62 to g + 83.
    const int g = ValueToY(FYMin) + 1;
    TFont& font = canvas.Font();
    const TAreaDifferences* areas = FWakingAreaDifferences;
    // Runs over the slots on the axis, not the length of a curve, so the table always lines up
    // with the plot.
    for (int i = 0; i <= FLastSlot; ++i) {
        const int x = CategoryLeft(i);
        canvas.MoveTo(x, g);
        canvas.LineTo(x, g + 3 * h + 2);
        canvas.LineTo(x + FPixelsPerCategory + 1, g + 3 * h + 2);
        font.Color = clBlack;
        const QString label = SlotLabel(i);
        const int u = CentredX(x, x + FPixelsPerCategory, label);
        const int w = canvas.TextWidth(label);
        canvas.TextOut(u, g + 1, label);
        font.Color = FWorkColour;
        // Work and rest counts share a row: work starts at the label's left edge and rest ends at
        // its right edge. They are shown even for slots with too few readings to be plotted.
        canvas.TextOut(u, g + h + 1, QString::number(FWorkSlots->GetPeriodValueCount(i)));
        font.Color = FRestColour;
        const QString rest = QString::number(FRestSlots->GetPeriodValueCount(i));
        canvas.TextOut(u + w - canvas.TextWidth(rest), g + h + 1, rest);
        // The cell stays blank when there are no areas, the list is shorter, or the slot was not
        // used. The bounds test must come before GetUsed.
        if (areas && i < areas->GetCount() && areas->GetUsed(i)) {
            font.Color = clBlack;
            canvas.TextOut(u, g + 2 * h + 1, FormatReadingTypeValue(type, areas->GetDifference(i)));
        }
    }
    const int right = LastCategoryRight();
    canvas.MoveTo(right, ValueToY(FYMax));
    canvas.LineTo(right, g + 3 * h + 2);
    canvas.Rectangle(CategoryLeft(0), g + 3 * h + 2, right + 1, g + 4 * h + 3);
    font.Color = clBlack;
    // Without area differences the score line is still printed, with a value of 0.
    const Single abc = areas ? areas->GetMeanPerHour() : 0;
    canvas.TextOut(CategoryLeft(0) + 2, g + 3 * h + 3,
                   QStringLiteral("ABC Score: ") + FormatReadingTypeValue(type, abc) + QLatin1Char(' ') +
                       ReadingTypeUnits(type) + QStringLiteral("/hour"));
    // Five line heights down puts the legend clear of the ABC box, which ends a little over four
    // below the plot.
    DrawLegend(ValueToY(FYMin) + 5 * h);
}

void TGraphAverageHourFromWaking::DrawLegend(int y)
{
    DrawSeriesLegend(*this, PlotLeft(), PlotRight(), y,
                     QStringLiteral("Hours From Waking, Number of Readings And Areas ("), FSeriesName,
                     FWorkColour, FRestColour);
}
