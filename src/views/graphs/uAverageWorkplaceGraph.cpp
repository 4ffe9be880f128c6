/*
 * Draws the selected measure of an average workplace as a graph with one column per survey day and
 * a table of dates, workers and hours below it. PrepareMetrics must run before Draw: it finds the
 * shown days and fixes the value range, font and row offsets that the drawing methods read. Draw
 * then works from back to front, with shading first, then the range and mean lines, the table and
 * the axis. Stored values are unscaled, so the multiplier is applied wherever one is turned into a
 * height.
 */
#include "uAverageWorkplaceGraph.h"

#include "SerixConstants.h"
#include "VornMath.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "uAverageWorkplace.h"
#include "uGraphHourParts.h"

#include <algorithm>
#include <climits>

namespace
{
// The pen of a graph line: 1 mean, 7 mean + 1.96 SD, 8 mean - 1.96 SD.
void SelectLinePen(TCanvas& canvas, TAggregateType statistic)
{
    QPen pen = canvas.GetPen();
    SetGraphLinePen(statistic, pen, false);
    canvas.SetPen(pen);
}
} // namespace

// The measure is looked up anew at each call, so a changed selection shows after the next
// PrepareMetrics and Draw. DayQualifies calls this first, which means a missing workplace raises
// before FWorkplace is used there.
const TAverageWorkplaceMeasure& TAverageWorkplaceGraph::Measure() const
{
    if (!FWorkplace)
        throw Exception(QStringLiteral("TAverageWorkplaceGraph: the graph has no workplace"));
    return *FWorkplace->GetSelectedMeasure();
}

// Indexes outside the survey simply do not qualify, so callers may ask about the neighbours of the
// first and last day.
bool TAverageWorkplaceGraph::DayQualifies(int day) const
{
    const TAverageWorkplaceMeasure& measure = Measure();
    return day >= 0 && day < measure.GetDayCount() &&
           measure.GetDayValues(day)->GetCount() >= FWorkplace->MinimumWorkers;
}

void TAverageWorkplaceGraph::PrepareMetrics()
{
    TSerixCategoryXValueYGraph::PrepareMetrics();
    const TAverageWorkplaceMeasure& measure = Measure();
    const Extended k = measure.GetMultiplier();
    FGridStep = measure.GetAxisStep();

    // The limits start reversed so that the first qualifying day replaces both. The day markers -1
    // and -2 make the category count -2 - (-1) + 1 = 0 when no day qualifies.
    FYMin = 1000000;
    FYMax = -1000000;
    FFirstShownDay = -1;
    FLastShownDay = -2;
    for (int day = 0; day < measure.GetDayCount(); ++day) {
        if (!DayQualifies(day))
            continue;
        if (FFirstShownDay == -1)
            FFirstShownDay = day;
        // Days between the first and last qualifying day keep their column even if they do not
        // qualify themselves.
        FLastShownDay = day;
        const TExtendedMaxMinMeanTotalSDReadOnly& values = *measure.GetDayValues(day);
        FYMin = std::min(FYMin, k * values.GetLower95Range());
        FYMax = std::max(FYMax, k * values.GetUpper95Range());
    }
    // Widens the range to whole grid steps and to at least three of them. With a step of 50,
    // limits of 412 and 455 become 400 and 500, and the upper one is then raised to 550. The same
    // rule gives a positive range when no day qualified.
    FYMin = RoundDownToMultiple(FYMin, FGridStep);
    FYMax = RoundUpToMultiple(FYMax, FGridStep);
    if (FYMax - FYMin < 3 * FGridStep)
        FYMax = FYMin + 3 * FGridStep;

    // A day is half a centimetre wide, so 20 days take 10 cm.
    FPixelsPerCategory = PixelsPerCmX() / 2;
    FCategoryCount = FLastShownDay - FFirstShownDay + 1;
    FPlotWidth = FCategoryCount * FPixelsPerCategory;

    TCanvas& canvas = Canvas();
    // The font is settled before anything is measured with it: line height, column widths and the
    // left area depend on it. Two digits must fit because the day of the month is written inside
    // one column.
    ShrinkFontToFit(canvas, QStringLiteral("00"), static_cast<int>(Trunc(0.9 * FPixelsPerCategory)));
    FLineHeight = canvas.TextHeight(QStringLiteral("0")) + 1;
    FTextGap = std::max(1, static_cast<int>(Trunc(0.05 * FPixelsPerCategory)));
    FPixelsPerGridStep = PixelsPerCmY();

    StartColumns(FLineHeight / 2, FLineHeight / 2, QStringLiteral("-100%"));
    AddColumns(FLineHeight / 2, 1);
    FLeftArea = canvas.TextWidth(QStringLiteral("Hours Exposed: "));
    FitPlotHeight();

    FRowGap = std::max(1, static_cast<int>(Trunc(0.05 * FLineHeight)));
    TIntegerList& rows = *FRowStack.GetEditable();
    // Offsets of the lower edges of the five table rows, measured from the bottom of the plot. A
    // line height of 12 gives a gap of 1 and offsets 13, 26, 39, 52 and 65.
    rows.Clear();
    for (int row = 1; row <= 5; ++row)
        rows.Add(row * (FLineHeight + FRowGap));
    AddRows(FLineHeight / 2, 1);
    FBottomArea = LastRow();
    // Room for the top label's upper half and for the right edge of the last day.
    FTopArea = FLineHeight / 2;
    FRightArea = 1;
}

void TAverageWorkplaceGraph::Draw()
{
    const TAverageWorkplaceMeasure& measure = Measure();
    // Nothing is drawn when the survey has no days or none has enough workers.
    if (measure.GetDayCount() == 0 || FFirstShownDay < 0)
        return;
    TKeepCanvasState keep(*this);
    DrawShading();
    DrawRangeLine(false);
    DrawRangeLine(true);
    DrawMeanLine();
    DrawTable();
    SelectLinePen(Canvas(), 1);
    DrawValueAxis(measure.GetValueFormat());
    DrawValueAxisTitle(0, measure.GetCaption());
}

// Marks days whose mean lies outside the overall 95 per cent range by filling the full plot
// height. Mean and limits are both unscaled, so they compare without the multiplier; a mean
// exactly on a limit is not shaded.
void TAverageWorkplaceGraph::DrawShading()
{
    TCanvas& canvas = Canvas();
    const TAverageWorkplaceMeasure& measure = Measure();
    const Extended upper = measure.GetOverall()->GetUpper95Range();
    const Extended lower = measure.GetOverall()->GetLower95Range();
    canvas.SetBkMode(TBkMode::bkTransparent);
    for (int day = FFirstShownDay; day <= FLastShownDay; ++day) {
        if (!DayQualifies(day))
            continue;
        const Extended mean = measure.GetDayValues(day)->GetMean();
        if (mean >= lower && mean <= upper)
            continue;
        const TColor colour = mean < lower ? BelowOverallRangeColour : AboveOverallRangeColour;
        canvas.SetBrush(SolidBrush(colour));
        // A pen in the fill colour keeps the rectangle from getting an outline of its own.
        SetSolidPen(canvas.Pen(), colour, 1);
        const int category = day - FFirstShownDay;
        canvas.Rectangle(CategoryLeft(category), PlotTop(), CategoryRight(category), PlotBottom());
    }
    // Dotted lines and texts leave what is under them.
    canvas.SetBrush(SolidBrush(clWhite));
    canvas.SetBkMode(TBkMode::bkTransparent);
}

// Joins the limits of neighbouring qualifying days from centre to centre and breaks at a gap. If
// days 3, 4 and 6 qualify, a line runs from 3 to 4, while day 6 has no neighbour and gets a level
// stroke across its column.
void TAverageWorkplaceGraph::DrawRangeLine(bool upper)
{
    TCanvas& canvas = Canvas();
    const TAverageWorkplaceMeasure& measure = Measure();
    const Extended k = measure.GetMultiplier();
    SelectLinePen(canvas, upper ? 7 : 8);
    // Past the last shown day counts as not qualifying.
    auto qualifies = [&](int day) { return day <= FLastShownDay && DayQualifies(day); };
    for (int day = FFirstShownDay; day <= FLastShownDay; ++day) {
        if (!qualifies(day))
            continue;
        const TExtendedMaxMinMeanTotalSDReadOnly& values = *measure.GetDayValues(day);
        const int y = ValueToY(k * (upper ? values.GetUpper95Range() : values.GetLower95Range()));
        const int category = day - FFirstShownDay;
        const bool previous = qualifies(day - 1);
        if (!previous && !qualifies(day + 1)) {
            canvas.MoveTo(CategoryLeft(category), y);
            canvas.LineTo(CategoryRight(category), y);
        } else if (!previous) {
            canvas.MoveTo(CategoryCentre(category), y);
        } else {
            // Continues from the canvas position left by the day before, so nothing in this loop
            // may move the pen in between.
            canvas.LineTo(CategoryCentre(category), y);
        }
    }
}

// Draws the means as steps: a level stroke across each day, joined to the next by a vertical at
// the shared edge. A day that does not qualify lifts the pen, and the line starts afresh after it.
void TAverageWorkplaceGraph::DrawMeanLine()
{
    TCanvas& canvas = Canvas();
    const TAverageWorkplaceMeasure& measure = Measure();
    const Extended k = measure.GetMultiplier();
    SelectLinePen(canvas, 1);
    bool penDown = false;
    for (int day = FFirstShownDay; day <= FLastShownDay; ++day) {
        if (!DayQualifies(day)) {
            penDown = false;
            continue;
        }
        const int y = ValueToY(k * measure.GetDayValues(day)->GetMean());
        const int category = day - FFirstShownDay;
        if (penDown)
            canvas.LineTo(CategoryLeft(category), y);
        else
            canvas.MoveTo(CategoryLeft(category), y);
        canvas.LineTo(CategoryRight(category), y);
        penDown = true;
    }
}

// Fills a column for each shown day, including those with too few workers for the lines above.
// From top to bottom the rows hold weekday, day of the month, month, workers and mean hours.
void TAverageWorkplaceGraph::DrawTable()
{
    TCanvas& canvas = Canvas();
    const TAverageWorkplaceMeasure& measure = Measure();
    SelectLinePen(canvas, 1);
    const int y0 = ValueToY(FYMin);
    const int r[5] = {RowAt(0), RowAt(1), RowAt(2), RowAt(3), RowAt(4)};
    auto vertical = [&](int x, int from, int to) {
        canvas.MoveTo(x, y0 + from);
        canvas.LineTo(x, y0 + to);
    };

    // These values make the first column write a label with month and year, placed at its own left
    // edge.
    int labelEnd = INT_MIN;
    int labelledMonth = -1;
    int labelledYear = -1;
    for (int day = FFirstShownDay; day <= FLastShownDay; ++day) {
        const int category = day - FFirstShownDay;
        const int x = CategoryLeft(category);
        const int x2 = CategoryRight(category);
        const TDateTime date = FWorkplace->GetFirstDay() + day;
        canvas.TextOut(x + FTextGap, y0 + FRowGap, FormatDateTime(QStringLiteral("ddd"), date).left(1));
        canvas.TextOut(x + FTextGap, y0 + r[0] + FRowGap, Format(QStringLiteral("%.0d"), {DayOf(date)}));
        const int month = MonthOf(date);
        const int year = YearOf(date);
        // A month is labelled where it begins, with the year added when that changes too.
        if (month != labelledMonth || year != labelledYear) {
            const QString label = FormatDateTime(
                year != labelledYear ? QStringLiteral("mmmm, yyyy") : QStringLiteral("mmmm"), date);
            // A label too long for its month pushes the next one right. If January's label ends at
            // 184 and February's column begins at 120, February's divider and text start at 184.
            const int t = std::max(x, labelEnd);
            canvas.MoveTo(t, y0 + r[1]);
            canvas.LineTo(t, y0 + r[2]);
            canvas.TextOut(t + FTextGap, y0 + r[1] + FRowGap, label);
            labelEnd = t + canvas.TextWidth(label) + 2 * FTextGap;
            labelledMonth = month;
            labelledYear = year;
        }
        canvas.TextOut(x + FTextGap, y0 + r[2] + FRowGap,
                       Format(QStringLiteral("%.0d"), {measure.GetDayValues(day)->GetCount()}));
        canvas.TextOut(x + FTextGap, y0 + r[3] + FRowGap,
                       Format(QStringLiteral("%.0f"), {measure.GetDayHours(day)->GetMean()}));
        // The day dividers leave out the month row, where a label runs across several columns.
        vertical(x2, 0, r[1]);
        vertical(x2, r[2], r[4]);
    }

    const int left = CategoryLeft(0);
    const int right = LastCategoryRight();
    for (int offset : {0, r[0], r[1], r[2], r[3], r[4]}) {
        canvas.MoveTo(left, y0 + offset);
        canvas.LineTo(right, y0 + offset);
    }
    vertical(left, 0, r[4]);

    // Row titles left of the plot, each with a rule below it that continues the table's horizontal
    // line.
    const struct {
        const char* Text;
        int Top;
        int Line;
    } labels[] = {{"Date:", r[1], r[2]}, {"Workers:", r[2], r[3]}, {"Hours Exposed:", r[3], r[4]}};
    for (const auto& label : labels) {
        canvas.TextOut(FLeft + FTextGap, y0 + label.Top + FRowGap, QString::fromLatin1(label.Text));
        canvas.MoveTo(FLeft, y0 + label.Line);
        canvas.LineTo(FLeft + FLeftArea, y0 + label.Line);
    }
}
