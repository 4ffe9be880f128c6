/*
 * Draws two bar graphs from a score: the mean reading by day of a rest or work period, and the
 * share of readings with a given digit. PrepareMetrics must run before Draw, because it calls
 * SetupSeries to pick the data and then derives the category count, value range and margins that
 * the drawing steps read. In the day graph, rest, work and rest days lie end to end in FDays, and
 * the two run lengths tell a drawing step which run an index belongs to. Subclasses choose the
 * series and its name or axis title. The series are held as plain pointers that this code does not
 * free.
 */
#include "uGraphDayOfPeriod.h"

#include "Demographic.h"
#include "VornMath.h"
#include "sxexceptions.h"
#include "uCalculateSerix2bScore.h"
#include "unumberfrequency.h"
#include "ushiftdata.h"
#include "uspirometryrecord.h"

#include <algorithm>
#include <climits>

namespace
{
constexpr TColor BarGrey = RGBToColor(0x96, 0x96, 0x96);

QBrush SolidBrush(TColor colour)
{
    return QBrush(ColorToQColor(colour), Qt::SolidPattern);
}

Extended MeanReading(const TAverageDayOfPeriodReadOnly& day)
{
    return day.GetPefStatistics()->GetMean();
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Day of period

TReadingType TGraphNthDayOfPeriod::ReadingType() const
{
    // The type comes from the score's own interpretation, so axis title, number format and
    // predicted value agree with each other. FScore must be set.
    return FScore->GetInterpreter().GetInterpretationReadOnly()->GetReadingType();
}

// Stops at the first thin day instead of skipping it, so a day's place in its run stays its day
// index. With a minimum of 2, day counts 5, 4, 1, 3 append two days; the 3 is not reached. A null
// list gives an empty run.
int TGraphNthDayOfPeriod::AppendRun(const TAverageDayOfPeriodListReadOnly* list)
{
    int count = 0;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const TAverageDayOfPeriodReadOnly* day = list->GetItem(i);
        if (day->GetDayCount() < FMinimumDayCount)
            break;
        FDays.push_back(day);
        ++count;
    }
    return count;
}

void TGraphNthDayOfPeriod::SetupSeries()
{
    // Checked first, because the series getters called below dereference FScore.
    if (!FScore)
        throw Exception(QStringLiteral("TGraphNthDayOfPeriod.SetupSeries: the graph has no score"));
    FRestColour = RGBToColor(0xDC, 0xDC, 0xDC);
    FWorkColour = BarGrey;
    FMinimumDayCount = 2;
    FRestDays = RestSeries();
    FTitle = QStringLiteral("Mean day of period");
    // A virtual call: this is where the subclass decides between all work and one shift kind.
    FWorkDays = WorkSeries();
    // HasPeriodData and PrepareMetrics both come through here, so without the clear a second call
    // would append the runs again.
    FDays.clear();
    FRestDayCount = AppendRun(FRestDays);
    FWorkDayCount = AppendRun(FWorkDays);
    // The result is dropped: the same list and minimum give FRestDayCount again.
    AppendRun(FRestDays);
}

const TAverageDayOfPeriodListReadOnly* TGraphNthDayOfPeriod::RestSeries() const
{
    return FScore->GetAveragesByDayOfPeriod().GetRest();
}

// Can be asked before PrepareMetrics, since it needs only the score and no measurements. It
// rebuilds FDays and the run lengths as a side effect.
bool TGraphNthDayOfPeriod::HasPeriodData()
{
    SetupSeries();
    return FRestDayCount > 0 && FWorkDayCount > 0;
}

int TGraphNthDayOfPeriod::DVToY(Extended value) const
{
    const int top = FTop + FTopArea;
    return ValueToPixelY(top + FDVBandHeight, top, FDVMin, FDVMax, value);
}

// The base metrics come first, then the series, since the category count and the value range both
// depend on FDays.
void TGraphNthDayOfPeriod::PrepareMetrics()
{
    TPeakFlowPatientCategoryXValueYGraph::PrepareMetrics();
    SetupSeries();
    FPixelsPerCategory = static_cast<int>(Round(0.5 * PixelsPerCmX()));
    FCategoryCount = static_cast<int>(FDays.size());
    FPlotWidth = FCategoryCount * FPixelsPerCategory;

    FYMax = 0;
    // Starts above the expected readings so that the first day replaces it; the empty case below
    // overwrites it.
    FYMin = INT_MAX;
    for (const TAverageDayOfPeriodReadOnly* day : FDays) {
        FYMax = std::max(FYMax, MeanReading(*day));
        FYMin = std::min(FYMin, MeanReading(*day));
    }
    if (!FDays.empty()) {
        // Both limits go outwards to grid lines, and the foot drops four more steps (at scale
        // factor 1) so that the lowest bar keeps some height. With a step of 50, means from 433 to
        // 512 give an axis from 200 to 550.
        FYMax = RoundUpToMultiple(FYMax, FGridStep);
        FYMin = RoundDownToMultiple(FYMin, FGridStep) - 4 * FGridStep / FScaleFactor;
    } else {
        // With no days the loop left FYMin at INT_MAX, so an arbitrary axis of four steps stands
        // in.
        FYMin = 0;
        FYMax = 4 * FGridStep;
    }
    FitPlotHeight();
    // 50% over 2.5 grid steps makes 20% of diurnal variation as tall as one grid step of the bars.
    FDVBandHeight = static_cast<int>(Round(2.5 * FPixelsPerGridStep));
    FDVMin = 0;
    FDVMax = 50;

    TCanvas& canvas = Canvas();
    ShrinkFontToFit(canvas, QStringLiteral("00"), FPixelsPerCategory);
    // The font must have its final size before the line height is measured, because all the
    // margins except the right one are built from that height.
    canvas.Font().Height = static_cast<int>(Round(0.8 * canvas.GetFont().Height));
    FLineHeight = canvas.TextHeight(QStringLiteral("Ay")) + 1;
    FTopArea = 2 * FLineHeight;
    // Two label rows, half a line of gap, the caption and the legend make 4.5 lines. DrawLabels
    // truncates in the same way: at a line height of 11 the area is 49, the caption starts at 27
    // and the legend at 38, ending at 49.
    FBottomArea = static_cast<int>(Trunc(4.5 * FLineHeight));
    FRightArea = 1; // the right edge lines
    FLeftArea = canvas.TextWidth(QStringLiteral("00000")) + static_cast<int>(Round(1.5 * FLineHeight));
}

// The watermark goes over the bars but under the diurnal variation line. The axis steps have their
// own state scope so that their pen and font changes do not reach the later steps.
void TGraphNthDayOfPeriod::Draw()
{
    DrawTitle(0, FTitle);
    {
        TKeepCanvasState keep(*this);
        const TReadingType type = ReadingType();
        DrawValueAxisTitle(0, ReadingTypeColumnTitle(type));
        DrawValueAxis(ReadingTypeFormat(type));
    }
    DrawBand();
    DrawLabels();
    DrawBars();
    DrawWatermark();
    DrawDiurnalVariation();
}

// Draws the frame of the band only; the right edge and the curve come later from
// DrawDiurnalVariation. Each level line starts one digit width left of the axis as a tick, and its
// label ends one digit width before that.
void TGraphNthDayOfPeriod::DrawBand()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    const int x0 = CategoryLeft(0);
    const int xr = CategoryRight(FCategoryCount - 1);
    const int h = FLineHeight;
    VerticalTextOutCentred(DVToY(FDVMax), DVToY(FDVMin), QStringLiteral("%DV"), FLeft);
    canvas.MoveTo(x0, DVToY(0));
    canvas.LineTo(x0, DVToY(50));
    canvas.MoveTo(x0, DVToY(0));
    canvas.LineTo(xr, DVToY(0));
    const int w = canvas.TextWidth(QStringLiteral("0"));
    for (const int level : {20, 50}) {
        const int y = DVToY(level);
        canvas.MoveTo(x0 - w, y);
        canvas.LineTo(xr, y);
        const QString text = QString::number(level) + QLatin1Char('%');
        canvas.TextOut(x0 - 2 * w - canvas.TextWidth(text), y - h / 2, text);
    }
}

void TGraphNthDayOfPeriod::DrawLabels()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    const int h = FLineHeight;
    const int y0 = ValueToY(FYMin);
    canvas.Brush().setStyle(Qt::NoBrush);
    for (int i = 0; i < FCategoryCount; ++i) {
        const int left = CategoryLeft(i);
        const int right = CategoryRight(i);
        canvas.Rectangle(left, y0, right + 1, y0 + 2 * h + 1);
        // Numbering restarts at 1 in each run. With 3 rest and 4 work days, indexes 0 to 2 show 1
        // to 3, indexes 3 to 6 show 1 to 4, and index 7 shows 7 - 3 - 4 + 1 = 1.
        int number = i + 1;
        if (i >= FRestDayCount + FWorkDayCount)
            number = i - FRestDayCount - FWorkDayCount + 1;
        else if (i >= FRestDayCount)
            number = i - FRestDayCount + 1;
        TextOutCentred(left, right, QString::number(number), y0 + 1);
        TextOutCentred(left, right, QString::number(FDays[i]->GetDayCount()), y0 + h);
    }
    canvas.Brush().setStyle(Qt::SolidPattern);
    const int y1 = y0 + static_cast<int>(Trunc(2.5 * h));
    TextOutCentred(PlotLeft(), PlotRight(), QStringLiteral("Day Index and Count"), y1);
    const int y2 = y1 + h;
    const QString series = QLatin1Char('(') + FSeriesName + QLatin1Char(')');
    // The zeros stand for the swatches and gaps when the legend is centred: three digits before
    // the series name, five between it and "(Rest)". The offsets 3w and 5w below must keep to the
    // same sums.
    const int m =
        CentredX(PlotLeft(), PlotRight(), QStringLiteral("000") + series + QStringLiteral("00000(Rest)"));
    const int w = canvas.TextWidth(QStringLiteral("0"));
    {
        TKeepCanvasState swatch(*this);
        canvas.SetBrush(SolidBrush(FWorkColour));
        canvas.Rectangle(m, y2, m + 2 * w, y2 + h);
    }
    canvas.TextOut(m + 3 * w, y2, series);
    const int d = m + 5 * w + canvas.TextWidth(series);
    {
        TKeepCanvasState swatch(*this);
        canvas.SetBrush(SolidBrush(FRestColour));
        canvas.Rectangle(d, y2, d + 2 * w, y2 + h);
    }
    canvas.TextOut(d + 3 * w, y2, QStringLiteral("(Rest)"));
}

void TGraphNthDayOfPeriod::DrawBars()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    const int xr = CategoryRight(FCategoryCount - 1);
    canvas.MoveTo(xr, ValueToY(FYMax));
    canvas.LineTo(xr, ValueToY(FYMin));
    for (int i = 0; i < FCategoryCount; ++i) {
        const bool work = i >= FRestDayCount && i < FRestDayCount + FWorkDayCount;
        canvas.SetBrush(SolidBrush(work ? FWorkColour : FRestColour));
        canvas.Rectangle(BarRect(i, MeanReading(*FDays[i])));
    }
}

// One unbroken line runs through all three runs, so it also joins the last rest day to the first
// work day.
void TGraphNthDayOfPeriod::DrawDiurnalVariation()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    const int x0 = CategoryLeft(0);
    const int xr = CategoryRight(FCategoryCount - 1);
    canvas.MoveTo(xr, DVToY(50));
    canvas.LineTo(xr, DVToY(0));
    // Means above 50% are cut off at the band's top instead of running into the title. The former
    // clip, possibly none, is saved here and put back by hand at the end.
    const std::optional<QRect> clip = canvas.GetClipRect();
    canvas.SetClipRect(QRect(QPoint(x0, DVToY(50)), QPoint(xr, DVToY(0))));
    // Variation is taken relative to the predicted value when the record has one, else relative to
    // the record mean. The pen tells the reader which: solid and 2 wide for predicted, dotted and
    // 1 wide for the mean.
    const bool byPredicted = FRecord && FRecord->GetDemographic()->GetPredicted(ReadingType()) != 0;
    if (byPredicted) {
        canvas.Pen().setStyle(Qt::SolidLine);
        canvas.Pen().setWidth(2);
    } else {
        canvas.Pen().setStyle(Qt::DotLine);
        canvas.Pen().setWidth(1);
    }
    QPolygon points;
    for (int i = 0; i < FCategoryCount; ++i) {
        const TExtendedMaxMinMeanTotalSDReadOnly& dv = byPredicted
                                                           ? *FDays[i]->GetDiurnalVariationByPredicted()
                                                           : *FDays[i]->GetDiurnalVariationByRecordMean();
        points << QPoint(CategoryCentre(i), DVToY(dv.GetMean()));
    }
    if (!points.isEmpty())
        canvas.Polyline(points);
    canvas.SetClipRect(clip);
}

const TAverageDayOfPeriodListReadOnly* TGraphNthDayOfPeriodWork::WorkSeries() const
{
    return FScore->GetAveragesByDayOfPeriod().GetWork();
}
// The base must run first: it calls back into WorkSeries and fills the runs. The name is used
// later in the legend.
void TGraphNthDayOfPeriodWork::SetupSeries()
{
    TGraphNthDayOfPeriod::SetupSeries();
    FSeriesName = QStringLiteral("Work");
}

const TAverageDayOfPeriodListReadOnly* TGraphNthDayOfPeriodDay::WorkSeries() const
{
    return FScore->GetAveragesByDayOfPeriod().GetDayShift();
}
void TGraphNthDayOfPeriodDay::SetupSeries()
{
    TGraphNthDayOfPeriod::SetupSeries();
    FSeriesName = QStringLiteral("Day");
}

const TAverageDayOfPeriodListReadOnly* TGraphNthDayOfPeriodAfternoon::WorkSeries() const
{
    return FScore->GetAveragesByDayOfPeriod().GetAfternoonShift();
}
void TGraphNthDayOfPeriodAfternoon::SetupSeries()
{
    TGraphNthDayOfPeriod::SetupSeries();
    FSeriesName = QStringLiteral("Afternoon");
}

const TAverageDayOfPeriodListReadOnly* TGraphNthDayOfPeriodNight::WorkSeries() const
{
    return FScore->GetAveragesByDayOfPeriod().GetNightShift();
}
void TGraphNthDayOfPeriodNight::SetupSeries()
{
    TGraphNthDayOfPeriod::SetupSeries();
    FSeriesName = QStringLiteral("Night");
}

// ---------------------------------------------------------------------------------------------------
// Digit preference

TReadingType TGraphNumberPreference::ReadingType() const
{
    return FScore->GetInterpreter().GetInterpretationReadOnly()->GetReadingType();
}

// Needs a score, which PrepareMetrics checks before calling this.
void TGraphOnesNumberPreference::SetupSeries()
{
    FFrequencies = FScore->GetDigitFrequencies().GetUnits();
    FAxisTitle = ReadingTypeLastDigitTitle(ReadingType());
}

void TGraphTensNumberPreference::SetupSeries()
{
    FFrequencies = FScore->GetDigitFrequencies().GetTens();
    FAxisTitle = ReadingTypeSecondLastDigitTitle(ReadingType());
}

void TGraphNumberPreference::PrepareMetrics()
{
    TPeakFlowPatientCategoryXValueYGraph::PrepareMetrics();
    if (!FScore)
        throw Exception(QStringLiteral("TGraphNumberPreference.PrepareMetrics: the graph has no score"));
    // Overrides what the base metrics set, so the half scale has no effect on a per cent axis.
    FScaleFactor = 1.0f;
    SetupSeries();
    FGridStep = 20;
    FCategoryCount = 10;
    FPixelsPerCategory = static_cast<int>(Round(0.3 * PixelsPerCmX()));
    // Five steps of 20 at half a centimetre each ask for a plot 2.5 cm high; set before
    // FitPlotHeight so that it can use the value.
    FPixelsPerGridStep = static_cast<int>(Round(0.5 * PixelsPerCmY()));
    TCanvas& canvas = Canvas();
    ShrinkFontToFit(canvas, QStringLiteral("0"), static_cast<int>(Round(0.4 * FPixelsPerCategory)));
    FPlotWidth = 10 * FPixelsPerCategory;
    FYMin = 0;
    FYMax = 100;
    FitPlotHeight();
    FTopArea = FLineHeight / 2;
    FBottomArea = FLineHeight;
    FRightArea = 1; // the right edge line
    FLeftArea = canvas.TextWidth(QStringLiteral("0000")) + 2 * FLineHeight;
}

void TGraphNumberPreference::Draw()
{
    TCanvas& canvas = Canvas();
    const int y0 = ValueToY(FYMin);
    for (int i = 0; i < 10; ++i) {
        canvas.MoveTo(CategoryLeft(i), y0);
        canvas.LineTo(CategoryLeft(i), y0 + FLineHeight / 3);
        TextOutCentred(CategoryLeft(i), CategoryRight(i), QString::number(i), y0 + 1);
    }
    canvas.MoveTo(CategoryRight(9), ValueToY(100));
    canvas.LineTo(CategoryRight(9), y0 + FLineHeight / 3);
    DrawValueAxis(QStringLiteral("%.0f"));
    DrawValueAxisTitle(0, FAxisTitle);
    TKeepCanvasState keep(*this);
    canvas.SetBrush(SolidBrush(BarGrey));
    for (int i = 0; i < 10; ++i) {
        // Frequencies are fractions, so 0.1 becomes a bar of 10%. Without frequencies the bars
        // have no height but the axes are still drawn.
        const Single share = FFrequencies ? FFrequencies->GetFrequency(i) : 0;
        canvas.Rectangle(BarRect(i, 100 * share));
    }
}
