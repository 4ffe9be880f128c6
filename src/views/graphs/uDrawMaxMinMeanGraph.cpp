/*
 * Draws a record's days side by side on a canvas: daily maximum, mean and minimum over shaded
 * days, a diurnal variation band above the plot, a table below it and a legend to the right.
 * SetData runs Calculate, which picks the score to draw and the value range. PrepareMetrics then
 * turns that range and the canvas's fonts into the pixel sizes the drawing methods share, so it
 * must run before them and again after a change of first day or available size. The metafile class
 * measures itself on a scratch canvas before Render draws into the real one, and its black and
 * white form swaps pens, brush, width and legend.
 */
#include "uDrawMaxMinMeanGraph.h"

#include "Demographic.h"
#include "SerixComment.h"
#include "SerixConstants.h"
#include "VornMath.h"
#include "VornSysUtils.h"
#include "interpretation.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmetafile.h"
#include "uCalculateSerix2bScore.h"
#include "uSerixGraphs.h"
#include "uspirometryrecord.h"
#include "workexposures.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
const QString SampleText = QStringLiteral("Ag");

// Keeps the canvas's pen, brush, font and clip, and puts them back when the scope ends.
class TKeepState
{
public:
    // The state is copied into the members before the caller changes anything. The canvas itself
    // is held by reference and must outlive the guard.
    explicit TKeepState(TCanvas& canvas)
        : FCanvas(canvas), FPen(canvas.GetPen()), FBrush(canvas.GetBrush()), FFont(canvas.GetFont()),
          FClip(canvas.GetClipRect()), FBkMode(canvas.GetBkMode())
    {
    }
    // Runs on an early return and on an exception too, so the drawing methods can leave from the
    // middle without handing their pen or font to the next one.
    ~TKeepState()
    {
        FCanvas.SetPen(FPen);
        FCanvas.SetBrush(FBrush);
        FCanvas.SetFont(FFont);
        FCanvas.SetClipRect(FClip);
        FCanvas.SetBkMode(FBkMode);
    }
    // A copy would put the same old state back a second time, over whatever had been set since.
    TKeepState(const TKeepState&) = delete;
    TKeepState& operator=(const TKeepState&) = delete;

private:
    TCanvas& FCanvas;
    QPen FPen;
    QBrush FBrush;
    TFont FFont;
    // Empty when the canvas had no clip, and handed back just as it was read.
    std::optional<QRect> FClip;
    TBkMode FBkMode;
};

// A multiple of the step at or above (up) or at or below the value; a quotient within a hair of a whole
// number counts as that number, so 3.0 / 0.1 stays 30.
Extended RoundToStep(Extended value, Extended step, bool up)
{
    // The step must not be 0. With a step of 50, 437 gives a quotient of 8.74, so up returns 450
    // and down returns 400.
    const Extended q = value / step;
    const Extended nearest = std::nearbyint(q);
    Extended whole;
    if (std::fabs(q - nearest) < 1e-9L)
        whole = nearest;
    else
        whole = up ? std::ceil(q) : std::floor(q);
    return whole * step;
}

// The canvas font as an upward "Arial" of the given cell height.
TFont UpwardFont(const TCanvas& canvas, int height)
{
    TFont font = canvas.GetFont();
    font.Name = QStringLiteral("Arial");
    font.Height = height;
    font.Style = 0;
    // Counted in tenths of a degree, so the text stands at 90 degrees and climbs from its starting
    // point.
    font.Escapement = 900;
    return font;
}

// Upward text, the previous font put back afterwards.
void UpwardText(TCanvas& canvas, int height, int x, int y, const QString& text)
{
    const TFont previous = canvas.GetFont();
    canvas.SetFont(UpwardFont(canvas, height));
    canvas.TextOut(x, y, text);
    canvas.SetFont(previous);
}

// Measures in the same font that UpwardText draws with, so titles can be centred by the result.
// The width runs along the text, which for upward text is the vertical room it takes.
int UpwardTextWidth(TCanvas& canvas, int height, const QString& text)
{
    const TFont previous = canvas.GetFont();
    canvas.SetFont(UpwardFont(canvas, height));
    const int width = canvas.TextWidth(text);
    canvas.SetFont(previous);
    return width;
}

// One day's point of a line through the day centres: a dash a day wide when neither neighbour has a
// point, a move when only the previous has none, a line otherwise.
void DayPoint(TCanvas& canvas, int x, int y, int dayWidth, bool previous, bool next)
{
    // LineTo goes on from where the previous call left the pen, so the days must come in order
    // from left to right. With points on days 0, 1 and 3, day 0 moves, day 1 draws the line from
    // it and day 3 becomes a dash.
    if (!previous && !next) {
        canvas.MoveTo(x - dayWidth / 2, y);
        canvas.LineTo(x + dayWidth / 2, y);
    } else if (!previous) {
        canvas.MoveTo(x, y);
    } else {
        canvas.LineTo(x, y);
    }
}

// Turns a missing score, a missing list and an index outside the list all into null, so callers
// can ask for any day and need to test only the result.
const TPseudoDayReadOnly* PseudoDayOf(const TCalculateSerix2bScore* score, int i)
{
    const TPseudoDayListReadOnly* days = score ? score->GetPseudoDays() : nullptr;
    if (!days || i < 0 || i >= days->GetCount())
        return nullptr;
    return days->GetPseudoDay(i);
}

// Null for a missing score or an index outside its days. The line drawing methods dereference the
// result only after DayHasReadings has said yes for the same day.
const TAverageEverythingByDay* SummaryOf(const TCalculateSerix2bScore* score, int i)
{
    if (!score || i < 0 || i >= score->GetDayCount())
        return nullptr;
    return score->GetDaySummaries()->GetItem(i);
}

// The 80 % of a day's width, as the day's font must fit it.
int Trunc80(int dayWidth)
{
    // A day 20 pixels wide leaves 16 for the text; fractions are cut off, so the result never
    // exceeds the 80 %.
    return static_cast<int>(Trunc(0.8L * dayWidth));
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// TDrawDVGraph

int TDrawDVGraph::BandHeight() const
{
    // Holds 0 to 50 % at 2.5 cm, and above it room for the upper half of the 50 % label. With 38
    // pixels per cm and a line of 14 that is 95 + 7 + 2 = 104. PixelsPerCm and LineHeight must be
    // set before the call.
    return static_cast<int>(Trunc(2.5L * PixelsPerCm)) + LineHeight / 2 + 2;
}

int TDrawDVGraph::DVToY(Extended value) const
{
    // Zero lies at the bottom of the band and 50 lies 2.5 cm higher; at 38 pixels per cm a value
    // of 20 is 38 pixels up. Values above 50 come out above the band, which is why DrawLine clips.
    return static_cast<int>(Round(TopY + BandHeight() - value * 2.5L * PixelsPerCm / 50));
}

QRect TDrawDVGraph::MakeClipRegion(int left, int top, int right, int bottom) const
{
    // QRect wants a width and a height, so the right and bottom given here are the first column
    // and row outside the region.
    return QRect(left, top, right - left, bottom - top);
}

void TDrawDVGraph::Draw()
{
    // The owner must have filled in the fields by now. Both edges come first because the later
    // steps place themselves by them, and DrawLine must precede DrawLegend, which uses the pen and
    // the ByRecordMean it leaves behind.
    LeftX = LeftMargin + LeftOffset;
    RightX = LeftX + DayWidth * DayCount;
    DrawReferenceLines();
    DrawTitle();
    DrawLine();
    DrawLegend();
}

// Draws the two sides and the lines at 20 and 50 % with whatever pen the canvas holds. No line is
// drawn along 0, which DrawDV's TopY places one pixel above the top of the area that DaysRect
// returns.
void TDrawDVGraph::DrawReferenceLines()
{
    TCanvas& canvas = *Canvas;
    canvas.MoveTo(LeftX, DVToY(0));
    canvas.LineTo(LeftX, DVToY(50));
    canvas.MoveTo(RightX, DVToY(0));
    canvas.LineTo(RightX, DVToY(50));
    for (int percent : {20, 50}) {
        const int y = DVToY(percent);
        // The line starts one character left of the band to form a tick, and the label ends where
        // the tick begins.
        canvas.MoveTo(LeftX - CharWidth, y);
        canvas.LineTo(RightX, y);
        const QString label = QString::number(percent) + QLatin1Char('%');
        canvas.TextOut(LeftX - CharWidth - canvas.TextWidth(label), y - LineHeight / 2, label);
    }
}

void TDrawDVGraph::DrawTitle()
{
    TCanvas& canvas = *Canvas;
    const QString title = QStringLiteral("D.V.");
    const int a = DVToY(50);
    const int b = DVToY(0);
    const int width = UpwardTextWidth(canvas, LineHeight, title);
    // The start is the lower end of the text, so half the spare room is taken off the bottom.
    // Between 10 and 105 a title 25 long starts at 70 and ends at 45, with 35 free on either side.
    UpwardText(canvas, LineHeight, LineHeight / 2, b - (b - a - width) / 2, title);
}

void TDrawDVGraph::DrawLine()
{
    TCanvas& canvas = *Canvas;
    // Variation by predicted value needs a score with days and a predicted value above 0; in every
    // other case the line falls back to the mean of the whole record. The dotted or solid pen
    // shows which one was used.
    ByRecordMean = !Score || !Score->GetPseudoDays() || !(Score->GetPseudoDays()->GetPredictedValue() > 0);
    QPen& pen = canvas.Pen();
    if (ByRecordMean) {
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
    } else {
        pen.setStyle(Qt::SolidLine);
        pen.setWidth(static_cast<int>(Round(static_cast<Extended>(LineHeight) / 15)));
    }
    // Returns only after the pen and ByRecordMean are set, since DrawLegend reads both even when
    // there is no line.
    if (!Score)
        return;
    // Values above 50 % are cut off at the top of the band instead of running over whatever lies
    // above it. The earlier clip goes back at the end, as this class keeps no other canvas state.
    const std::optional<QRect> previousClip = canvas.GetClipRect();
    canvas.SetClipRect(MakeClipRegion(LeftX, DVToY(50), RightX, DVToY(0)));
    // Ends at the last shown day or the last day of the score, whichever comes first, so GetItem
    // is not asked for a day that does not exist.
    const int last = std::min(FirstDay + DayCount, Score->GetDayCount());
    // A single reading has no variation, so a day needs at least two. The index is tested before
    // the lookup, which lets the loop ask about the neighbours of the first and last day; these
    // count as having no point.
    auto enough = [&](int i) {
        return i >= FirstDay && i < last &&
               Score->GetDaySummaries()->GetItem(i)->GetReadingStatistics()->GetCount() > 1;
    };
    for (int i = FirstDay; i < last; ++i) {
        if (!enough(i))
            continue;
        const TDiurnalVariationPair dv = Score->GetDayDiurnalVariation(i);
        const int y = DVToY(ByRecordMean ? dv[0] : dv[1]);
        // The centre of the day's column. With a left edge of 80 and days of 20 pixels the first
        // points lie at 90 and 110.
        const int x = LeftMargin + LeftOffset + DayWidth / 2 + (i - FirstDay) * DayWidth;
        DayPoint(canvas, x, y, DayWidth, enough(i - 1), enough(i + 1));
    }
    canvas.SetClipRect(previousClip);
}

void TDrawDVGraph::DrawLegend()
{
    if (!ShowLegend)
        return;
    TCanvas& canvas = *Canvas;
    const int y = DVToY(50) + LineHeight / 2;
    // The sample takes the pen that DrawLine left on the canvas, so it is dotted or solid like the
    // line itself.
    canvas.MoveTo(RightX + 5, y);
    canvas.LineTo(RightX + 5 + DayWidth, y);
    canvas.TextOut(RightX + DayWidth + 6, DVToY(50),
                   ByRecordMean ? QStringLiteral("By Whole Record Mean") : QStringLiteral("By Predicted"));
}

// ---------------------------------------------------------------------------------------------------
// TDrawMaxMinMeanGraph

TDrawMaxMinMeanGraph::TDrawMaxMinMeanGraph(TCanvas* canvas) : FCanvas(canvas) {}

TDrawMaxMinMeanGraph::~TDrawMaxMinMeanGraph() = default;

// PrepareMetrics and DrawDV use the band object without testing it, so this must have run before
// either of them.
void TDrawMaxMinMeanGraph::AfterConstruction()
{
    CreateDVGraph();
}

void TDrawMaxMinMeanGraph::CreateDVGraph()
{
    FDVGraph = std::make_unique<TDrawDVGraph>();
}

// The drawing code reaches the canvas through here, so a graph without one fails with a message
// instead of a null dereference. The metafile class has no canvas once Render has finished.
TCanvas& TDrawMaxMinMeanGraph::Canvas() const
{
    if (!FCanvas)
        throw Exception(QStringLiteral("TDrawMaxMinMeanGraph: the graph has no canvas to draw on"));
    return *FCanvas;
}

// Keeps the pointers, not the objects, so these must stay alive while the graph uses them. The
// range is worked out at once; later changes inside the record or score do not reach it until
// Calculate runs again.
void TDrawMaxMinMeanGraph::SetData(const TSpirometryRecordReadOnly* record,
                                   const TCalculateSerix2bScore* score, IProcessUserMessage* userMessages,
                                   bool hideComplexes, const TCalculateSerix2bScore* uninterpretedScore)
{
    FRecord = record;
    FScore = score;
    FUserMessages = userMessages;
    FHideComplexes = hideComplexes;
    FUninterpretedScore = uninterpretedScore;
    Calculate();
}

// Only stores the day. The number of shown days depends on it, so PrepareMetrics has to run before
// the next drawing. The value is not limited here: past the last day the shown count becomes 0 and
// DrawPlot returns at once.
void TDrawMaxMinMeanGraph::SetFirstDay(int day)
{
    if (day != FFirstDay)
        FFirstDay = day;
}

// Takes effect in PrepareMetrics, where GetAvailableSize may replace it, as the metafile class
// does with its own full width.
void TDrawMaxMinMeanGraph::SetAvailableWidth(int pixels)
{
    if (pixels != FAvailableWidth)
        FAvailableWidth = pixels;
}

// The height does not scale the plot; PrepareMetrics uses it only to centre the content
// vertically.
void TDrawMaxMinMeanGraph::SetAvailableHeight(int pixels)
{
    if (pixels != FAvailableHeight)
        FAvailableHeight = pixels;
}

int TDrawMaxMinMeanGraph::DayCount() const
{
    return FDrawScore ? FDrawScore->GetDayCount() : 0;
}

// Zero means that there is none to draw. The reading type comes from the score being drawn, so the
// value belongs to the same measure as the lines.
Single TDrawMaxMinMeanGraph::PredictedValue() const
{
    if (!FRecord || !FDrawScore)
        return 0;
    const TReadingType type = FDrawScore->GetInterpreter().GetInterpretationReadOnly()->GetReadingType();
    return FRecord->GetDemographic()->GetPredicted(type);
}

// False for a day outside the score as well, so a loop may ask about the days next to its ends.
bool TDrawMaxMinMeanGraph::DayHasReadings(int i) const
{
    const TAverageEverythingByDay* summary = SummaryOf(FDrawScore, i);
    return summary && summary->GetReadingStatistics()->GetCount() != 0;
}

void TDrawMaxMinMeanGraph::Calculate()
{
    // Stays false until the last line, so each early return leaves a graph that PrepareMetrics and
    // Render treat as having nothing to draw.
    FValid = false;
    FOwnedScore.reset();
    // Set again right after the owned score is released, because FDrawScore may have pointed into
    // it.
    FDrawScore = FScore;
    if (!FScore || !FRecord)
        return;
    if (FRecord->GetComments()->HasExcludingComment()) {
        // Excluded days are drawn too, shaded as excluded: a score of its own with the ranges kept in.
        auto owned = std::make_unique<TCalculateSerix2bScore>();
        owned->GetInterpreter().SetInterpretation(*FScore->GetInterpreter().GetInterpretationReadOnly(),
                                                  *FRecord);
        // Must come before CalculateForRecord, or the marked ranges would be left out of this
        // score as well. DrawShading therefore asks FScore, not this score, whether the ranges
        // count as excluded.
        owned->GetInterpreter().GetInterpretation()->SetExcludeMarkedRanges(false);
        owned->CalculateForRecord(*FRecord, FUserMessages);
        if (!owned->GetIsCalculated()) {
            // There is no falling back to the given score: without a drawn score DayCount is 0 and
            // the graph stays invalid.
            FDrawScore = nullptr;
            return;
        }
        // FOwnedScore keeps the score alive, while FDrawScore is what the drawing code reads in
        // either case. The pointer holds until the next Calculate.
        FOwnedScore = std::move(owned);
        FDrawScore = FOwnedScore.get();
    }
    const TAverageEverythingByDayListReadOnly* summaries = FDrawScore->GetDaySummaries();
    // A score without a day of readings has no range to draw (the widening below would invent one).
    if (FDrawScore->GetDayCount() == 0 || summaries->GetDayMaxima()->GetCount() == 0)
        return;
    FGridStep = ReadingTypeStep(FDrawScore->GetInterpreter().GetInterpretationReadOnly()->GetReadingType());
    const Extended p = PredictedValue();
    const Extended maxD = summaries->GetDayMaxima()->GetMax();
    const Extended minD = summaries->GetDayMinima()->GetMin();
    // The predicted value widens the range only when it is above 0 and less than 1000 from the
    // highest daily maximum. With a maximum of 400, a predicted value of 450 counts and one of
    // 1400 does not, as it would squeeze the days into a small part of the plot.
    if (p <= 0 || std::fabs(p - maxD) >= 1000) {
        FYMax = RoundToStep(maxD, FGridStep, true);
        FYMin = RoundToStep(minD, FGridStep, false);
    } else {
        FYMax = RoundToStep(std::max(p, maxD), FGridStep, true);
        FYMin = RoundToStep(std::min(p, minD), FGridStep, false);
    }
    // At least eight steps are kept, by adding one at each end. With a step of 50, daily values
    // from 312 to 437 and a predicted 480 give 300 to 500, which is 4 steps; two rounds make it
    // 200 to 600. An odd 7 becomes 9.
    qint64 n = static_cast<qint64>(std::nearbyint((FYMax - FYMin) / FGridStep));
    while (n < 8) {
        FYMax += FGridStep;
        FYMin -= FGridStep;
        n += 2;
    }
    // ValueToY divides by this difference, so a range without height must not be drawn.
    FValid = FYMax != FYMin;
}

// Says only that the score was calculated. A calculated score without readings passes here
// although FValid is false.
bool TDrawMaxMinMeanGraph::HasValidScore() const
{
    return FDrawScore && FDrawScore->GetIsCalculated();
}

// Changes the canvas's own pen in place. DrawDV calls it because the band sets the pen's style and
// width without putting them back.
void TDrawMaxMinMeanGraph::ResetPen()
{
    QPen& pen = Canvas().Pen();
    pen.setColor(Qt::black);
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(1);
}

void TDrawMaxMinMeanGraph::ResetBrush()
{
    Canvas().SetBrush(QBrush(Qt::white, Qt::SolidPattern));
}

// Starts at size 8 and shrinks until two digits, as in the table's day of the month, fit 80 % of a
// day. FDayWidth must be known first.
void TDrawMaxMinMeanGraph::SetFont()
{
    TCanvas& canvas = Canvas();
    canvas.SetFont(MakeFont(QStringLiteral("Arial"), 8, canvas.GetDpiY()));
    ShrinkFontToFit(canvas, QStringLiteral("00"), Trunc80(FDayWidth));
}

// Sized for the three flag letters that can share a line in a day's table cell. DrawTable writes
// them 2 pixels in from the left, and the 4 taken off leave as much on the right.
void TDrawMaxMinMeanGraph::SetSmallFont()
{
    TCanvas& canvas = Canvas();
    canvas.SetFont(MakeFont(QStringLiteral("Arial"), 8, canvas.GetDpiY()));
    ShrinkFontToFit(canvas, QStringLiteral("ecw"), FDayWidth - 4);
}

// The order matters: the day width decides the fonts, the fonts decide the line heights, and these
// decide the band, plot, table and legend sizes. Only then can GetAvailableSize be asked, because
// the metafile class answers from those sizes. Nothing is updated while the range is invalid.
void TDrawMaxMinMeanGraph::PrepareMetrics()
{
    if (!FValid)
        return;
    TCanvas& canvas = Canvas();
    // The scale factor works on the vertical size only; at 0.5 the plot and the band shrink while
    // the days keep their width.
    FPixelsPerCmY = static_cast<int>(Round(CmToInches(canvas.GetDpiY()) * FScaleFactor));
    FDayWidth = static_cast<int>(Round(CmToInches(canvas.GetDpiX()) * 0.5L));

    SetSmallFont();
    FSmallTextHeight = canvas.TextHeight(SampleText);
    // The main font is set after the small one so that it stays on the canvas; the measurements
    // below and the drawing methods expect it there.
    SetFont();
    FLineHeight = canvas.TextHeight(SampleText);
    FCharWidth = canvas.TextWidth(QStringLiteral("A"));

    // BandHeight works from these two fields, so they are filled in here, ahead of the rest that
    // DrawDV sets.
    FDVGraph->PixelsPerCm = FPixelsPerCmY;
    FDVGraph->LineHeight = FLineHeight;
    FHeaderHeight = FDVGraph->BandHeight();

    // Each grid step takes one scaled centimetre: 8 steps at 38 pixels make a plot 304 high.
    FPlotHeight = static_cast<int>(Round((FYMax - FYMin) / FGridStep * FPixelsPerCmY));
    FPlotTopOffset = FHeaderHeight;
    FPlotBottomOffset = FHeaderHeight + FPlotHeight;

    // The room for the table's row labels, with one digit to spare.
    FLeftMargin = canvas.TextWidth(QStringLiteral("Work Hours0"));
    // Six rows of main text and two lines of small text for the flags. DrawTable steps its rows by
    // the line height plus 2, not 3, so 6 pixels stay free under the table.
    FTableHeight = 2 * FSmallTextHeight + 6 * (FLineHeight + 3) + 3;
    // The 2 extra pixels are the border of a legend box, which leaves a shift pattern exactly a
    // day's width inside.
    FLegendRowHeight = FDayWidth + 2;
    // The texts start beside samples a day wide and the gap of their circles, which the room must hold.
    const int legendText =
        canvas.TextWidth(QStringLiteral("Patient worked an afternoon shift")) + 2 * (FLineHeight / 5);
    // The 7 is the gap of 5 before the samples and the 2 by which a sample is wider than a day.
    // Cutting off and adding 1 gives enough whole days: 190 pixels of text and circles with days
    // of 20 make 217 / 20, cut to 10, so 11 days.
    FLegendDays = static_cast<int>(Trunc(static_cast<Extended>(legendText + FDayWidth + 7) / FDayWidth)) + 1;

    GetAvailableSize();
    FDaysInWidth = static_cast<int>(Trunc(static_cast<Extended>(FAvailableWidth - FLeftMargin) / FDayWidth));
    // Content taller than the available height starts at the top instead of at a negative offset.
    FTopMargin = std::max(0, (FAvailableHeight - GetContentHeight()) / 2);

    const int d = DayCount();
    // One day more than fits is shown, so that a partly visible day at the right is drawn too, but
    // never one past the record. With 50 days, room for 30 and first day 10, k is 30 and 31 days
    // are shown; from first day 30 on only the remaining 20 are left.
    const int k = std::min({FDaysInWidth, d + FLegendDays, d - FFirstDay});
    FShownDayCount = std::max(0, std::min(k + 1, d - FFirstDay));
    FDaysThatFit = FDaysInWidth;
}

int TDrawMaxMinMeanGraph::GetContentHeight() const
{
    return FPlotHeight + FTableHeight + FHeaderHeight;
}

int TDrawMaxMinMeanGraph::GetHeight() const
{
    return GetContentHeight() + 1;
}

// The width of the whole record and its legend, whatever the first shown day is; not the width of
// the visible part.
int TDrawMaxMinMeanGraph::GetWidth() const
{
    return (DayCount() + FLegendDays) * FDayWidth + FLeftMargin;
}

// Needs a canvas and refreshes all the sizes, as it runs PrepareMetrics. The comparison is strict,
// so a graph that needs exactly the available days does not count as fitting, while one with
// nothing to draw does.
bool TDrawMaxMinMeanGraph::FitsWidth()
{
    if (!FValid)
        return true;
    PrepareMetrics();
    return DayCount() + FLegendDays < FDaysInWidth;
}

// The reverse of DayLeft, giving -1 on the axis, left of it and after the last day. With a margin
// of 80, days of 20 pixels and first day 5, x = 125 is 45 pixels in, so two whole days on: day 7.
int TDrawMaxMinMeanGraph::DayAtX(int x) const
{
    if (!FValid || x <= FLeftMargin || FDayWidth <= 0)
        return -1;
    const int day = FFirstDay + static_cast<int>(Trunc(static_cast<Extended>(x - FLeftMargin) / FDayWidth));
    return day < DayCount() ? day : -1;
}

// Both days are included. With a margin of 80 and days of 20 pixels, days 0 and 1 give a left of
// 81 and a width of 38, which keeps the rectangle inside the lines at 80 and 120.
QRect TDrawMaxMinMeanGraph::DaysRect(int first, int last) const
{
    const int top = FTopMargin + FHeaderHeight;
    const int left = DayLeft(first);
    const int right = DayLeft(last + 1) - 2;
    return QRect(left, top, right - left, FPlotHeight);
}

// The first pixel after the day's left boundary. Days before the first shown one give positions
// left of the margin, so callers that may get such days limit the result themselves.
int TDrawMaxMinMeanGraph::DayLeft(int i) const
{
    return (i - FFirstDay) * FDayWidth + FLeftMargin + 1;
}

// Falls on the boundary shared with the next day: with a margin of 80 and days of 20 pixels, day 0
// runs from 81 to 100.
int TDrawMaxMinMeanGraph::DayRight(int i) const
{
    return DayLeft(i) + FDayWidth - 1;
}

// FYMin lies on the bottom edge of the plot and FYMax on the top edge, so FValid must be true. In
// a range of 200 to 600 over 304 pixels, 500 lies 228 above the bottom. Values outside the range
// land outside the plot; nothing is clipped here.
int TDrawMaxMinMeanGraph::ValueToY(Extended value) const
{
    return static_cast<int>(
        Round(FTopMargin + FPlotBottomOffset - (value - FYMin) / (FYMax - FYMin) * FPlotHeight));
}

// ---------------------------------------------------------------------------------------------------
// Pens and brushes

void TDrawMaxMinMeanGraph::FillArea(int width, int height)
{
    // The pen is switched off so that the fill has no border. Only its style is touched, which
    // leaves colour and width as they were.
    TCanvas& canvas = Canvas();
    const Qt::PenStyle style = canvas.GetPen().style();
    canvas.Pen().setStyle(Qt::NoPen);
    canvas.Rectangle(0, 0, width, height);
    canvas.Pen().setStyle(style);
}

void TDrawMaxMinMeanGraph::SetShiftPen(int dayType)
{
    SetShiftKindPen(Canvas().Pen(), FLineHeight, static_cast<TDayType>(dayType));
}

void TDrawMaxMinMeanGraph::SetExcludedBrush(QBrush& brush)
{
    SetLightGreySolidBrush(brush);
}

// The callers pass 0 for the minimum, 1 for the mean and 2 for the maximum.
void TDrawMaxMinMeanGraph::SetLinePen(int kind, QPen& pen)
{
    SetGraphLinePen(static_cast<TAggregateType>(kind), pen, false);
}

// ---------------------------------------------------------------------------------------------------
// The plot

void TDrawMaxMinMeanGraph::DrawPlot()
{
    // Also catches a graph without a drawn score, whose day count is 0, before the steps below use
    // the scores. The shading comes first so that it does not cover the lines, and the complexes
    // come last because their numbers have an opaque background.
    if (FFirstDay >= DayCount())
        return;
    DrawShading();
    DrawPredictedLine();
    DrawMinLine();
    DrawMaxLine();
    DrawMeanLine();
    DrawSuspectPatterns();
    DrawComplexes();
}

// Finds the shown day that holds the moment and places it in proportion within that day's column.
// Where several days hold it, the start of a range takes the first and the end of a range the
// last. Returns -1 for a moment that belongs to no day from the first shown one on, which the
// caller has to sort out.
int TDrawMaxMinMeanGraph::TimeToX(bool endSide, TDateTime t) const
{
    const TPseudoDayListReadOnly* days = FDrawScore ? FDrawScore->GetPseudoDays() : nullptr;
    if (!days)
        return -1;
    const int n = days->GetCount();
    int found = -1;
    for (int b = FFirstDay; b < n; ++b) {
        const TPseudoDayReadOnly* day = days->GetPseudoDay(b);
        const TDateTime start = day->GetStartTime();
        const TDateTime end = day->GetEndTime();
        // A moment in the gap before a day goes to that day's left edge. For the first shown day
        // this holds only if the moment comes after the end of the day before, or if there is no
        // day before.
        if (found < 0 && t < start && (b == 0 || t > days->GetPseudoDay(b - 1)->GetEndTime()))
            return FLeftMargin + (b - FFirstDay) * FDayWidth;
        if (start <= t && t <= end) {
            found = b;
            if (!endSide)
                break;
        } else if (found >= 0) {
            // The search ends at the first day after the found ones that does not hold the moment.
            break;
        }
    }
    if (found < 0)
        return -1;
    const TPseudoDayReadOnly* day = days->GetPseudoDay(found);
    const TDateTime length = day->GetEndTime() - day->GetStartTime();
    // A quarter of the way through a day 20 pixels wide gives 5. A day without length would divide
    // by 0, so its moment goes to the left edge.
    const int within =
        length == 0 ? 0 : static_cast<int>(Trunc((t - day->GetStartTime()) / length * FDayWidth));
    return FLeftMargin + (found - FFirstDay) * FDayWidth + within;
}

void TDrawMaxMinMeanGraph::DrawShading()
{
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    canvas.Pen().setStyle(Qt::NoPen);
    const int top = PlotTop();
    const int bottom = top + FPlotHeight + 1;
    const int right = PlotRightEdge();
    // Asks the given score, because the score Calculate makes for drawing has this flag switched
    // off.
    if (FScore->GetInterpreter().GetInterpretationReadOnly()->GetExcludeMarkedRanges()) {
        const TSerixCommentListReadOnly* comments = FRecord->GetComments();
        const TPseudoDayListReadOnly* days = FDrawScore->GetPseudoDays();
        const TDateTime lastEnd =
            days && days->GetCount() > 0 ? days->GetPseudoDay(days->GetCount() - 1)->GetEndTime() : 0;
        for (int c = 0; c < comments->GetCount(); ++c) {
            const TSerixCommentReadOnly* comment = comments->GetItem(c);
            if (!comment->ActsAsExclusion())
                continue;
            // A moment after the last day lies at the right edge of the shown days, not at the left.
            int x1 = TimeToX(false, comment->GetStartDate());
            if (x1 == -1 && comment->GetStartDate() > lastEnd)
                x1 = right;
            // An end after the last day goes to the right edge. Any other end gets one pixel more,
            // which also turns a -1 into 0, and the test further down moves that to the left
            // margin.
            int x2 = TimeToX(true, comment->GetEndDate());
            if (x2 == -1 && comment->GetEndDate() > lastEnd)
                x2 = right;
            else
                x2 += 1;
            x1 = std::min(std::max(x1, FLeftMargin), right);
            if (x2 == 0 || x2 < FLeftMargin)
                x2 = FLeftMargin;
            x2 = std::min(x2, right);
            // A range that ended before the first shown day has both sides at the left margin by
            // now, and one that starts after the last day has both at the right edge; neither
            // leaves anything to fill.
            if (x2 <= x1)
                continue;
            QBrush brush;
            SetExcludedBrush(brush);
            canvas.SetBrush(brush);
            canvas.Rectangle(x1, top, x2, bottom);
        }
    }
    // The excluded areas were filled without an outline, but the shift patterns over them are
    // drawn with the pen.
    canvas.Pen().setStyle(Qt::SolidLine);
    for (int i = FFirstDay; i < FFirstDay + FShownDayCount; ++i) {
        const TPseudoDayReadOnly* day = PseudoDayOf(FDrawScore, i);
        if (!day)
            continue;
        SetShiftPen(day->GetDayType());
        // One pixel narrower than a day, so the pattern stops short of the boundary with the next
        // one.
        DrawShiftPattern(canvas, QRect(DayLeft(i), top, FDayWidth - 1, FPlotHeight), day->GetDayType(),
                         FDayWidth);
    }
}

void TDrawMaxMinMeanGraph::DrawDayLine(int kind, bool maximum)
{
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    SetLinePen(kind, canvas.Pen());
    canvas.SetBkMode(TBkMode::bkTransparent);
    const int last = FFirstDay + FShownDayCount;
    // Days outside the shown ones count as having no readings, so the line starts afresh at the
    // first shown day. A day without readings breaks it, and a lone day gets a dash from DayPoint.
    auto has = [&](int i) { return i >= FFirstDay && i < last && DayHasReadings(i); };
    for (int i = FFirstDay; i < last; ++i) {
        if (!has(i))
            continue;
        const auto* stats = SummaryOf(FDrawScore, i)->GetReadingStatistics();
        const int x = FLeftMargin + FDayWidth / 2 + (i - FFirstDay) * FDayWidth;
        const int y = ValueToY(maximum ? stats->GetMax() : stats->GetMin());
        DayPoint(canvas, x, y, FDayWidth, has(i - 1), has(i + 1));
    }
}

void TDrawMaxMinMeanGraph::DrawMaxLine()
{
    DrawDayLine(2, true);
}

void TDrawMaxMinMeanGraph::DrawMinLine()
{
    DrawDayLine(0, false);
}

void TDrawMaxMinMeanGraph::DrawMeanLine()
{
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    SetLinePen(1, canvas.Pen());
    canvas.SetBkMode(TBkMode::bkTransparent);
    // True while the previous day had a mean. The next day then starts with a step up or down to
    // its own level; after a gap the pen only moves, so nothing is drawn across days without
    // readings.
    bool down = false;
    for (int i = FFirstDay; i < FFirstDay + FShownDayCount; ++i) {
        if (!DayHasReadings(i)) {
            down = false;
            continue;
        }
        const int x = FLeftMargin + (i - FFirstDay) * FDayWidth;
        const int y = ValueToY(SummaryOf(FDrawScore, i)->GetReadingStatistics()->GetMean());
        if (down)
            canvas.LineTo(x, y);
        else
            canvas.MoveTo(x, y);
        canvas.LineTo(x + FDayWidth, y);
        down = true;
    }
}

void TDrawMaxMinMeanGraph::DrawPredictedLine()
{
    const Single p = PredictedValue();
    if (!(p > 0))
        return;
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    canvas.SetPen(QPen(Qt::black, 1, Qt::DashDotLine));
    const int y = ValueToY(p);
    canvas.MoveTo(FLeftMargin, y);
    canvas.LineTo(DayLeft(FFirstDay + FShownDayCount), y);
}

void TDrawMaxMinMeanGraph::DrawSuspectPatterns()
{
    if (!FUninterpretedScore)
        return;
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    canvas.SetPen(QPen(Qt::red, 1, Qt::SolidLine));
    const TSerixSuspectPatternAnalysis& patterns = FUninterpretedScore->GetSuspectPatterns();
    const TPseudoDayListReadOnly* drawn = FDrawScore->GetPseudoDays();
    const int n = drawn ? drawn->GetCount() : 0;
    // The lookup below falls back to day n - 1, which would be -1 for an empty list.
    if (n == 0)
        return;
    // A day of the uninterpreted score becomes the first drawn day that ends after its start.
    auto toDrawn = [&](int day) {
        // An index the uninterpreted score does not have, like a day that starts after all the
        // drawn ones have ended, becomes the last drawn day.
        const TPseudoDayReadOnly* source = PseudoDayOf(FUninterpretedScore, day);
        if (!source)
            return n - 1;
        const TDateTime start = source->GetStartTime();
        for (int i = 0; i < n; ++i) {
            if (drawn->GetPseudoDay(i)->GetEndTime() > start)
                return i;
        }
        return n - 1;
    };
    // Two lines below the lowest of the three rows that DrawComplexes uses, at 1, 3 and 5 lines
    // under the plot's top.
    const int y = PlotTop() + 7 * FLineHeight;
    const int r = FLineHeight / 5;
    const int right = PlotRightEdge();
    const int lastShown = FFirstDay + FShownDayCount - 1;
    const int count = patterns.GetPatternStartDays()->GetCount();
    for (int k = 0; k < count; ++k) {
        const int start = toDrawn(patterns.GetPatternStartDays()->GetValue(k));
        const int end = toDrawn(patterns.GetPatternEndDays()->GetValue(k));
        const int turning = toDrawn(patterns.GetPatternMiddleDays()->GetValue(k));
        if (end < FFirstDay || start > lastShown)
            continue;
        const int x1 = DayLeft(start);
        const int x2 = DayRight(end);
        const int x3 = DayLeft(turning);
        // The line is cut to the plot, and a circle is drawn only where its position was not
        // changed by the cut. An end without a circle thus shows that the pattern goes on beyond
        // the visible days.
        const int c1 = std::clamp(x1, FLeftMargin, right);
        const int c2 = std::clamp(x2, FLeftMargin, right);
        const int c3 = std::clamp(x3, FLeftMargin, right);
        canvas.MoveTo(c1, y);
        canvas.LineTo(c2, y);
        if (c1 == x1)
            canvas.Ellipse(x1, y - r, x1 + 2 * r, y + r);
        if (c2 == x2)
            canvas.Ellipse(x2 - 2 * r, y - r, x2, y + r);
        if (c3 == x3)
            canvas.Ellipse(x3 - 2 * r, y - r, x3, y + r);
    }
}

void TDrawMaxMinMeanGraph::DrawComplexes()
{
    if (FHideComplexes)
        return;
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    canvas.SetPen(QPen(Qt::black, 1, Qt::SolidLine));
    const int y0 = PlotTop() + FLineHeight;
    const int rows[3] = {y0, y0 + 2 * FLineHeight, y0 + 4 * FLineHeight};
    const int r = FLineHeight / 5;
    const int right = PlotRightEdge();
    const int lastShown = FFirstDay + FShownDayCount - 1;
    const TComplexListReadOnly* complexes = FScore->GetComplexes();
    int row = -1;
    int previousLast = 0;
    for (int c = 0; c < complexes->GetCount(); ++c) {
        const TOneComplex* complex = complexes->GetItem(c);
        const TOnePeriod* third = complex->GetPeriod(2);
        const int first = complex->GetPeriod(0)->GetFirstDayIndex();
        // A complex reaches from the first day of its first period to the last day of its third. A
        // third period that starts at day 10 with 4 days ends at day 13.
        const int last = third->GetFirstDayIndex() + third->GetDayCount() - 1;
        if (last < FFirstDay || first > lastShown)
            continue;
        // A complex that starts before the previous one has ended moves down a row, and otherwise
        // the top row is used again. Spans 0-9, 5-14, 10-19 and 20-29 get rows 0, 1, 2 and 0.
        // Complexes out of view were skipped above and do not count.
        row = (row < 0 || first >= previousLast) ? 0 : (row + 1) % 3;
        previousLast = last;
        const int y = rows[row];
        const int x1 = DayLeft(first);
        const int x2 = DayRight(last);
        const int c1 = std::clamp(x1, FLeftMargin, right);
        const int c2 = std::clamp(x2, FLeftMargin, right);
        canvas.MoveTo(c1, y);
        canvas.LineTo(c2, y);
        const QString text = QString::number(Round(complex->GetComplexScore()));
        // The opaque background breaks the line behind the number. The number sits in the middle
        // of the visible part, as the limited ends are used.
        canvas.SetBkMode(TBkMode::bkOpaque);
        canvas.TextOut((c1 + c2 - FCharWidth) / 2, y - FLineHeight / 2, text);
        if (c1 == x1)
            canvas.Ellipse(x1, y - r, x1 + 2 * r, y + r);
        if (c2 == x2)
            canvas.Ellipse(x2 - 2 * r, y - r, x2, y + r);
    }
}

void TDrawMaxMinMeanGraph::DrawSimplifiedLine()
{
    if (!FUninterpretedScore)
        return;
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    canvas.SetPen(QPen(Qt::red, 1, Qt::SolidLine));
    const TVornFloatPointListReadOnly* points =
        FUninterpretedScore->GetSuspectPatterns().GetSimplifiedPoints();
    for (int i = 0; i < points->GetCount(); ++i) {
        const auto* point = points->GetPoint(i);
        // X is a day number, rounded to a whole day and drawn at its centre; Y is a value on the
        // axis.
        const int x = DayLeft(static_cast<int>(Round(point->GetX()))) + FDayWidth / 2;
        const int y = ValueToY(point->GetY());
        if (i == 0)
            canvas.MoveTo(x, y);
        else
            canvas.LineTo(x, y);
        canvas.Ellipse(x - 2, y - 2, x + 2, y + 2);
        // Puts the pen back on the point after the circle, so the next line starts from its
        // centre.
        canvas.MoveTo(x, y);
    }
}

void TDrawMaxMinMeanGraph::DrawValueAxis()
{
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    canvas.SetPen(QPen(Qt::black, 1, Qt::SolidLine));
    const int top = PlotTop();
    const int right = PlotRightEdge();
    // Draws the left, top and right sides only; the bottom is the upper border of the table's
    // first row.
    canvas.MoveTo(FLeftMargin, top + FPlotHeight);
    canvas.LineTo(FLeftMargin, top);
    canvas.LineTo(right, top);
    canvas.LineTo(right, top + FPlotHeight);
    const TReadingType type = FDrawScore->GetInterpreter().GetInterpretationReadOnly()->GetReadingType();
    // Counted as whole steps, so a tenth's step never loses its last tick.
    const qint64 steps = static_cast<qint64>(std::nearbyint((FYMax - FYMin) / FGridStep));
    canvas.SetBkMode(TBkMode::bkTransparent);
    for (qint64 i = 0; i <= steps; ++i) {
        const Extended v = FYMax - i * FGridStep;
        // One scaled centimetre per step, the same measure that PrepareMetrics built the plot
        // height from, so each tick meets the height ValueToY gives for its value.
        const int y = top + static_cast<int>(i) * FPixelsPerCmY;
        canvas.MoveTo(FLeftMargin, y);
        canvas.LineTo(FLeftMargin - FCharWidth, y);
        const QString label = FormatReadingTypeValue(type, v);
        canvas.TextOut(FLeftMargin - FCharWidth - canvas.TextWidth(label), y - (FLineHeight + 1) / 2, label);
    }
    const QString title = ReadingTypeLongName(type);
    const int width = UpwardTextWidth(canvas, FLineHeight, title);
    // The lower end of the title. With a plot of 304 starting at 104, a title 100 long starts at
    // 306 and ends at 206, its middle on the plot's. A title as long as the plot or longer starts
    // at its own length, so that it ends at the top of the canvas.
    const int y = width < FPlotHeight ? top + (width + FPlotHeight) / 2 : width;
    UpwardText(canvas, FLineHeight, FLineHeight / 2, y, title);
}

// ---------------------------------------------------------------------------------------------------
// The table

void TDrawMaxMinMeanGraph::DrawTable()
{
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    canvas.Brush().setStyle(Qt::NoBrush);
    canvas.SetBkMode(TBkMode::bkTransparent);
    const int h = FLineHeight;
    // Upper edges of the rows, counted from 1: weekday, start date, end date, month, readings,
    // work hours and flags; entry 8 is the bottom of the table. Entry 0 is not used.
    int rows[9];
    rows[1] = PlotTop() + FPlotHeight;
    for (int k = 2; k <= 7; ++k)
        rows[k] = rows[k - 1] + h + 2;
    rows[8] = rows[7] + 2 * FSmallTextHeight + 3;

    // The number is the line under the labelled row, not the row itself, as the text is written
    // above it: 3 is the lower edge of the start dates.
    const struct {
        int Row;
        const char* Text;
    } labels[] = {{3, "Date"}, {6, "Readings"}, {7, "Work Hours"}, {8, "Additional"}};
    for (const auto& label : labels) {
        const int y = rows[label.Row];
        canvas.MoveTo(0, y);
        canvas.LineTo(FLeftMargin, y);
        canvas.TextOut(0, y - h - 1, QString::fromLatin1(label.Text));
    }

    const int d = DayCount();
    const TFont mainFont = canvas.GetFont();
    TFont smallFont = mainFont;
    {
        // The small font is fitted on the canvas itself, so it is set, read back and replaced by
        // the main font. The loop can then switch between the two without fitting again.
        SetSmallFont();
        smallFont = canvas.GetFont();
        canvas.SetFont(mainFont);
    }
    int monthX = 0;
    int lastMonth = -1;
    int lastYear = -1;
    int x = FLeftMargin;
    int i = FFirstDay;
    // Goes one day past the available width so that a cut-off day at the right still gets its
    // cells.
    for (; x < FAvailableWidth + FDayWidth && i < d; ++i, x += FDayWidth) {
        const TPseudoDayReadOnly* day = PseudoDayOf(FDrawScore, i);
        if (!day)
            break;
        // One pixel into the next day, so that neighbouring cells share a border line instead of
        // drawing two.
        const int x2 = x + FDayWidth + 1;
        // Row 4 is missing because a month spans many days and draws its own separators, and row 6
        // because DrawWorkHoursCell draws that cell.
        for (int row : {1, 2, 3, 5, 7})
            canvas.Rectangle(x, rows[row], x2, rows[row + 1] + 1);
        const TDateTime start = day->GetStartTime();
        canvas.TextOut(x + 2, rows[1] + 1, FormatDateTime(QStringLiteral("ddd"), start).left(1));
        canvas.TextOut(x + 2, rows[2] + 1, FormatDateTime(QStringLiteral("dd"), start));
        canvas.TextOut(x + 2, rows[3] + 1, FormatDateTime(QStringLiteral("dd"), day->GetEndTime()));

        int year = 0;
        int month = 0;
        int dayOfMonth = 0;
        DecodeDate(start, year, month, dayOfMonth);
        if (month != lastMonth || year != lastYear) {
            // A month starts under its first day, or after the previous label if that reaches
            // further. When the first shown day is the 31st, the next month's name moves right
            // instead of being written over the first.
            monthX = std::max(monthX, x);
            canvas.MoveTo(monthX, rows[4]);
            canvas.LineTo(monthX, rows[5]);
            // The year is added for the first shown day and whenever it changes; the other months
            // show just their name.
            const bool withYear = i == FFirstDay || year != lastYear;
            const QString label =
                FormatDateTime(withYear ? QStringLiteral("mmmm, yyyy") : QStringLiteral("mmmm"), start);
            canvas.TextOut(monthX + canvas.TextWidth(QStringLiteral("i")), rows[4] + 1, label);
            monthX += canvas.TextWidth(label) + canvas.TextWidth(QStringLiteral("ii"));
            lastMonth = month;
            lastYear = year;
        }

        const TAverageEverythingByDay* summary = SummaryOf(FDrawScore, i);
        const int readings = summary ? summary->GetReadingStatistics()->GetCount() : 0;
        canvas.TextOut(x + 2, rows[5] + 1, QString::number(readings));

        DrawWorkHoursCell(x, rows[6], i, rows[7], x2);

        QString flags;
        if (day->HasWakingWithoutReading())
            flags += QLatin1Char('w');
        if (day->GetComments()->GetCount() > 0)
            flags += QLatin1Char('c');
        if (day->GetReadingsExcluded())
            flags += QLatin1Char('e');
        // Up to three letters share the first small line, which is what SetSmallFont leaves room
        // for; the capital W has the second line to itself.
        canvas.SetFont(smallFont);
        if (!flags.isEmpty())
            canvas.TextOut(x + 2, rows[7] + 1, flags);
        if (day->HasCreatedWaking())
            canvas.TextOut(x + 2, rows[7] + FSmallTextHeight + 2, QStringLiteral("W"));
        canvas.SetFont(mainFont);
    }
    // Closes the month row at the right, unless the last label runs beyond the last day, where the
    // line would cut through its text.
    if (monthX < x) {
        canvas.MoveTo(x, rows[4]);
        canvas.LineTo(x, rows[5]);
    }
}

// Fills the cell with one coloured strip per work period, each as wide as its share of the total,
// then writes the hours over them. A day without periods gets just the outline.
void TDrawMaxMinMeanGraph::DrawWorkHoursCell(int x1, int top, int day, int bottom, int x2)
{
    TCanvas& canvas = Canvas();
    const TAverageEverythingByDay* summary = SummaryOf(FDrawScore, day);
    const TWorkExposureLengthListReadOnly* periods = summary ? summary->GetWorkExposureLengths() : nullptr;
    if (!periods || periods->GetCount() == 0) {
        canvas.Rectangle(x1, top, x2, bottom + 1);
        return;
    }
    const TDateTime total = periods->GetTotalLength();
    {
        TKeepState keep(canvas);
        canvas.SetBrush(QBrush(Qt::white, Qt::SolidPattern));
        canvas.Pen().setStyle(Qt::NoPen);
        const TWorkExposureListReadOnly* exposures =
            FDrawScore->GetInterpreter().GetInterpretationReadOnly()->GetWorkExposures();
        const int count = periods->GetCount();
        const int inner = x2 - x1 - 1;
        QColor colour = Qt::white;
        int x = x1;
        for (int p = 0; p < count; ++p) {
            const TWorkExposureLength* period = periods->GetItem(p);
            int width;
            // The last strip takes whatever is left, so rounding leaves no gap. In a cell from 80
            // to 101 three equal periods get 7, 7 and the remaining 7. When the total is 0 the
            // strips share the width equally.
            if (p == count - 1)
                width = x2 - x;
            else if (total > 0)
                width = static_cast<int>(Round(period->GetLength() * inner / total));
            else
                width = inner / count;
            const int index = period->WorkExposureIndex;
            // A period without a matching exposure keeps the colour of the strip before it, or
            // white if it is the first.
            if (index >= 0 && index < exposures->GetCount())
                colour = ColorToQColor(exposures->GetItem(index)->GetColour());
            canvas.Brush().setColor(colour);
            canvas.Rectangle(x, top, x + width, bottom + 1);
            x += width;
        }
    }
    // The first guard has put the pen back, so the outline, drawn last over the strips, has the
    // table's own border.
    TKeepState keep(canvas);
    canvas.Brush().setStyle(Qt::NoBrush);
    canvas.SetBkMode(TBkMode::bkTransparent);
    // The total is in days, and the part of a day is rounded to whole hours: 1.5 gives 24 + 12 =
    // 36.
    const qint64 hours = Trunc(total) * 24 + Round(Frac(total) * 24);
    canvas.TextOut(x1 + 1, top + 1, QString::number(hours));
    canvas.Rectangle(x1, top, x2, bottom + 1);
}

// ---------------------------------------------------------------------------------------------------
// Legend, watermark, header, %DV band

void TDrawMaxMinMeanGraph::DrawLegend()
{
    if (!FShowLegend)
        return;
    // Placed after the last day of the record, not the last shown one, so on a narrow canvas the
    // legend comes into view only when the first day is far enough on.
    const int x = DayLeft(DayCount()) + 5;
    if (x >= FAvailableWidth)
        return;
    TCanvas& canvas = Canvas();
    TKeepState keep(canvas);
    const int l = FLegendRowHeight;
    const int r = FLineHeight / 5;
    const int top = PlotTop();
    auto rowTop = [&](int k) { return top + k * (l + 1); };
    canvas.SetBkMode(TBkMode::bkTransparent);

    for (int k = 0; k < 5; ++k) {
        const int y = rowTop(k) + l / 2;
        // Counts down from the maximum to the minimum, in the order of the texts below. Rows 3 and
        // 4 copy the black line of a complex and the red one of a suspect pattern, the latter with
        // its middle circle.
        if (k < 3)
            SetLinePen(2 - k, canvas.Pen());
        else
            canvas.SetPen(QPen(k == 3 ? Qt::black : Qt::red, 1, Qt::SolidLine));
        canvas.MoveTo(x, y);
        canvas.LineTo(x + l, y);
        if (k >= 3) {
            canvas.Ellipse(x, y - r, x + 2 * r, y + r);
            canvas.Ellipse(x + l - 2 * r, y - r, x + l, y + r);
        }
        if (k == 4)
            canvas.Ellipse(x + l / 2 - r, y - r, x + l / 2 + r, y + r);
    }
    // This order serves both the boxes here and the sentences further down, so the two stay in
    // step.
    const int dayTypes[6] = {1, 2, 3, 4, 5, 0};
    for (int k = 0; k < 6; ++k) {
        const QRect box(x, rowTop(5 + k), l, l);
        canvas.SetPen(QPen(Qt::black, 1, Qt::SolidLine));
        canvas.Brush().setStyle(Qt::NoBrush);
        canvas.Rectangle(box);
        SetShiftPen(dayTypes[k]);
        DrawShiftPattern(canvas, box.adjusted(1, 1, -1, -1), dayTypes[k], FDayWidth);
    }
    {
        canvas.SetPen(QPen(Qt::black, 1, Qt::SolidLine));
        QBrush brush;
        SetExcludedBrush(brush);
        canvas.SetBrush(brush);
        canvas.Rectangle(QRect(x, rowTop(11), l, l));
    }
    canvas.SetBrush(QBrush(Qt::white, Qt::SolidPattern));
    canvas.SetBkMode(TBkMode::bkTransparent);
    const TFont mainFont = canvas.GetFont();
    SetSmallFont();
    // Rows 12 to 15; the order must match the last four texts.
    const char* letters[4] = {"c", "e", "w", "W"};
    for (int k = 0; k < 4; ++k)
        canvas.TextOut(x + 2, rowTop(12 + k) + (l - FSmallTextHeight) / 2, QString::fromLatin1(letters[k]));
    canvas.SetFont(mainFont);

    // Text k stands beside sample k. There are sixteen of each: five lines, six day types, the
    // excluded box and four letters. A new sample needs its text at the same place.
    QStringList texts{QStringLiteral("Daily Max"), QStringLiteral("Daily Mean"), QStringLiteral("Daily Min"),
                      QStringLiteral("Serix 2b score for period"), QStringLiteral("Infection?")};
    for (int type : dayTypes)
        texts << DayTypeSentence(static_cast<TDayType>(type));
    texts << DayExcludedText << QStringLiteral("There are comments for day")
          << QStringLiteral("Day is marked for exclusion") << QStringLiteral("Missing waking reading(s)")
          << QStringLiteral("Waking reading(s) Created");
    const int textX = x + l + 2 * r;
    for (int k = 0; k < texts.size(); ++k)
        canvas.TextOut(textX, rowTop(k) + (l - FLineHeight) / 2, texts[k]);
}

void TDrawMaxMinMeanGraph::DrawWatermark()
{
    if (FScaleFactor == 1.0f || !FWatermark)
        return;
    // SRCAND combines the image with what is already there, so white parts of the watermark leave
    // the graph as it is and dark lines stay visible. That is why it can be drawn last.
    Canvas().StretchDraw(QRect(0, FTopMargin, GetWidth(), GetHeight()), *FWatermark, SRCAND);
}

// Needs a record. A missing score or device header leaves its line with the label alone, so the
// other lines keep their places.
void TDrawMaxMinMeanGraph::DrawHeaderText(int y)
{
    TCanvas& canvas = Canvas();
    const int step = static_cast<int>(Round(1.25L * FLineHeight));
    const TDemographicReadOnly* header = FRecord->GetDemographic();
    const TReadOnlyCorvaneHeader* device = FRecord->GetCorvaneHeader();
    const QStringList lines{
        QStringLiteral("Date Printed: ") + FormatDateTime(QStringLiteral("dd mmmm yyyy, hh:mm:ss"), Now()),
        QStringLiteral("Method of Interpretation: ") +
            (FScore ? FScore->GetInterpreter().GetInterpretationReadOnly()->GetSummaryText() : QString()),
        QStringLiteral("Patient Name: ") + header->GetFullName(),
        QStringLiteral("Patient ID: ") + header->GetPatientID(),
        QStringLiteral("Serix Filename: ") + FRecord->GetFileName(),
        QStringLiteral("Converted From: ") + (device ? device->GetSourceFile() : QString())};
    for (const QString& line : lines) {
        canvas.TextOut(2, y, line);
        y += step;
    }
}

void TDrawMaxMinMeanGraph::DrawDV()
{
    // The fields are filled in afresh each time, because the first day and the sizes may have
    // changed since the last drawing.
    TDrawDVGraph& dv = *FDVGraph;
    dv.FirstDay = FFirstDay;
    dv.DayCount = FShownDayCount;
    dv.LeftOffset = 0;
    dv.TopY = FTopMargin - 1;
    dv.LeftMargin = FLeftMargin;
    dv.Score = FDrawScore;
    dv.Canvas = &Canvas();
    dv.DayWidth = FDayWidth;
    dv.PixelsPerCm = FPixelsPerCmY;
    dv.CharWidth = FCharWidth;
    dv.LineHeight = FLineHeight;
    dv.ShowLegend = FShowLegend;
    dv.Draw();
    // The band draws with the canvas's own pen and leaves its style and width behind; the table
    // and the text after it expect the plain ones.
    ResetPen();
    ResetBrush();
}

// ---------------------------------------------------------------------------------------------------
// Into a metafile

TDrawMaxMinMeanGraphToMetaFile::TDrawMaxMinMeanGraphToMetaFile(
    const TReferenceDevice& device, const QImage* watermark, IProcessUserMessage* userMessages,
    bool hideComplexes, const TCalculateSerix2bScore* uninterpretedScore, const TCalculateSerix2bScore* score,
    const TSpirometryRecordReadOnly* record)
    : TDrawMaxMinMeanGraph(nullptr), FDevice(device), FGivenScore(score),
      FGivenUninterpretedScore(uninterpretedScore), FGivenRecord(record), FGivenMessages(userMessages),
      FGivenHideComplexes(hideComplexes)
{
    // The arguments are only stored here. The measuring waits for AfterConstruction, since a
    // virtual call made in a constructor does not reach the derived class's version.
    FWatermark = watermark;
}

TDrawMaxMinMeanGraphToMetaFile::~TDrawMaxMinMeanGraphToMetaFile()
{
    // The canvas belongs to FMetafileCanvas, which is destroyed before the base class part;
    // clearing the pointer keeps that part from holding a dead canvas.
    FCanvas = nullptr;
}

// Measures first and creates the metafile afterwards, because its size follows from text widths
// that only a canvas can give. The scale must be set before PrepareMetrics, which uses it for the
// plot height.
void TDrawMaxMinMeanGraphToMetaFile::AfterConstruction()
{
    TDrawMaxMinMeanGraph::AfterConstruction();
    SetData(FGivenRecord, FGivenScore, FGivenMessages, FGivenHideComplexes, FGivenUninterpretedScore);
    FScaleFactor = FRecord && FRecord->GetDemographic()->GetHalfScale() == T3SYes ? 0.5f : 1.0f;
    int width = 0;
    int height = 0;
    {
        // Has no size and is never drawn on; it only supplies font measurements at the device's
        // resolution. FCanvas is cleared before it goes out of scope.
        TMetafileCanvas scratch(std::make_shared<TMetafile>(0, 0, FDevice.DpiX, FDevice.DpiY), FDevice);
        FCanvas = &scratch;
        PrepareMetrics();
        // An invalid range has no usable sizes, so the metafile is then 0 by 0.
        height = FValid ? GetHeight() : 0;
        width = FValid ? GetWidth() : 0;
        FCanvas = nullptr;
    }
    FMetafile = std::make_shared<TMetafile>(width, height, FDevice.DpiX, FDevice.DpiY);
    FMetafileCanvas = std::make_unique<TMetafileCanvas>(FMetafile, FDevice);
    FCanvas = FMetafileCanvas.get();
}

void TDrawMaxMinMeanGraphToMetaFile::GetAvailableSize()
{
    // The available room is the graph's own size, so from first day 0 the whole record is shown
    // and the top margin comes out as 0.
    FAvailableWidth = GetWidth();
    FAvailableHeight = GetHeight();
}

int TDrawMaxMinMeanGraphToMetaFile::GetHeight() const
{
    return FPlotHeight + FTableHeight + FHeaderHeight;
}

// Works once: the canvas is released at the end, and a second call returns false. False also means
// that there was no valid range, in which case only the background was filled.
bool TDrawMaxMinMeanGraphToMetaFile::Render()
{
    if (!FMetafileCanvas)
        return false;
    bool drawn = false;
    try {
        // Repeated although the sizes are known, because the fonts were set on the scratch canvas
        // and this one needs them too.
        PrepareMetrics();
        FillArea(FMetafile->GetWidth(), FMetafile->GetHeight());
        if (FValid) {
            DrawAll();
            drawn = true;
        }
    } catch (...) {
        // The canvas is released on a failure as well, so a graph that stopped halfway cannot be
        // drawn into again.
        FMetafileCanvas.reset();
        FCanvas = nullptr;
        throw;
    }
    FMetafileCanvas.reset();
    FCanvas = nullptr;
    return drawn;
}

void TDrawMaxMinMeanGraphToMetaFile::DrawAll()
{
    FMetafile->SetSize(GetWidth(), GetHeight());
    FTopMargin = 0;
    // The watermark comes last because it is blended with the finished drawing.
    DrawPlot();
    DrawValueAxis();
    DrawDV();
    DrawTable();
    DrawLegend();
    DrawWatermark();
}

// ---------------------------------------------------------------------------------------------------
// Black and white

void TDrawMaxMinMeanGraphToBlackWhiteMetaFile::AfterConstruction()
{
    // Switches off both the legend at the right and the one beside the band, as DrawDV passes the
    // flag on.
    FShowLegend = false;
    TDrawMaxMinMeanGraphToMetaFile::AfterConstruction();
}

// Ends one pixel after the closing line of the last day, with no room for a legend. With a margin
// of 80 and 30 days of 20 pixels the line is at 680 and the width 681.
int TDrawMaxMinMeanGraphToBlackWhiteMetaFile::GetWidth() const
{
    return DayLeft(DayCount());
}

// One pen serves every day type; the types still differ in pattern, as DrawShiftPattern is given
// the type itself.
void TDrawMaxMinMeanGraphToBlackWhiteMetaFile::SetShiftPen(int /*dayType*/)
{
    SetBlackWhiteShiftPen(Canvas().Pen(), FLineHeight);
}

void TDrawMaxMinMeanGraphToBlackWhiteMetaFile::SetExcludedBrush(QBrush& brush)
{
    SetMidGreySolidBrush(brush);
}

void TDrawMaxMinMeanGraphToBlackWhiteMetaFile::SetLinePen(int kind, QPen& pen)
{
    SetBlackWhiteGraphLinePen(static_cast<TAggregateType>(kind), pen, FLineHeight);
}
