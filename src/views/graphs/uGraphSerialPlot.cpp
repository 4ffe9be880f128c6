#include "uGraphSerialPlot.h"

#include "SerixConstants.h"
#include "VornMath.h"
#include "VornSysUtils.h"
#include "sxformat.h"
#include "uCalculateSerix2bScore.h"
#include "uPseudoDays.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
TReadingType ReadingTypeOf(const TCalculateSerix2bScore& score)
{
    return score.GetInterpreter().GetInterpretationReadOnly()->GetReadingType();
}

// Day D's start: the pseudo day's, or for a day the score does not hold, midnight D days after the
// record's first date.
TDateTime DayStart(const TCalculateSerix2bScore& score, const TSpirometryRecordReadOnly& record, int day)
{
    const TPseudoDayListReadOnly* days = score.GetPseudoDays();
    if (days && day >= 0 && day < days->GetCount())
        return days->GetPseudoDay(day)->GetStartTime();
    return std::floor(record.GetTimeline()->GetFirstDate()) + day;
}
} // namespace

void TGraphSerialPlot::PrepareMetrics()
{
    TPeakFlowPatientCategoryXValueYGraph::PrepareMetrics();
    TCanvas& canvas = Canvas();
    const Single g0 = FGridStep;
    const TXYAnalysisReadOnly& xy = *FScore->GetXYAnalysis();
    int m = 1;
    for (;;) {
        FGridMultiplier = m;
        FGridStep = m * g0;
        FYMin = RoundDownToMultiple(xy.GetMinY(), FGridStep);
        FYMax = RoundUpToMultiple(xy.GetMaxY(), FGridStep);
        if (m == 1 && FYMax - FYMin < 3 * FGridStep)
            FYMax = FYMin + 3 * FGridStep;
        // A coarser grid can round every reading onto one line; that range counts as one step, so the
        // fitting below never divides by zero.
        if (FYMax == FYMin)
            FYMax = FYMin + FGridStep;

        FPixelsPerCategory = static_cast<int>(Round(PixelsPerCmX() * FCmPerDay));
        FCategoryCount = FLastDay - FFirstDay + 1;
        FPlotWidth = FCategoryCount * FPixelsPerCategory;

        const QString sample = QStringLiteral(" 00");
        ShrinkFontToFit(canvas, sample, static_cast<int>(Trunc(FPixelsPerCategory * 0.9)));
        ShrinkFontToFit(canvas, sample, static_cast<int>(Trunc(PixelsPerCmX() * 0.5)));

        auto measure = [&] {
            FLineHeight = canvas.TextHeight(QStringLiteral("0")) + 1;
            FLeftArea =
                canvas.TextWidth(QStringLiteral("00000")) + static_cast<int>(Round(1.5 * FLineHeight));
        };
        measure();
        while (FPixelsPerCategory < FLeftArea && canvas.GetFont().Height != 0) {
            TFont& font = canvas.Font();
            font.Height += font.Height < 0 ? 1 : -1;
            measure();
        }
        FTopArea = 2 * FLineHeight;
        FBottomArea = 2 * FLineHeight;
        FRightArea = 1; // the frame's right line

        if (FFitToHeight)
            FPixelsPerGridStep = static_cast<int>(std::max<qint64>(
                0, Trunc(CheckedFDiv(Extended(FTargetHeight - FTopArea - FBottomArea) * FGridStep,
                                     FYMax - FYMin))));
        else
            FPixelsPerGridStep = static_cast<int>(Round(CmToInches(canvas.GetDpiY()) * m * FCmPerGridStep));

        if (FLineHeight < FPixelsPerGridStep)
            break;
        ++m;
        if (FYMax - FYMin <= Extended(m) * g0)
            break;
    }
    FitPlotHeight();
    RemakeVerticalFont();
}

TDateTime TGraphSerialPlot::FirstDayStart() const
{
    return DayStart(*FScore, *FRecord, FFirstDay);
}

int TGraphSerialPlot::DateToX(TDateTime time) const
{
    return CategoryLeft(0) + static_cast<int>(Round((time - FirstDayStart()) * FPixelsPerCategory));
}

void TGraphSerialPlot::SetShiftPen(int dayType)
{
    SetShiftKindPen(Canvas().Pen(), FLineHeight, static_cast<TDayType>(dayType));
}

void TGraphSerialPlot::SetReadingLinePen() {}

void TGraphSerialPlot::SetMarkerPen() {}

QRect TGraphSerialPlot::PeriodRect(TDateTime start, TDateTime end) const
{
    // A period may begin before the first day (sleep from the record's first midnight) or run past the
    // last: only the part over the shown days is drawn, never the axis beside them.
    const int left = CategoryLeft(0);
    const int right = LastCategoryRight();
    int x1 = std::max(DateToX(start), left);
    if (x1 == left)
        ++x1; // the frame's own line stays clear
    const int x2 = std::min(DateToX(end), right);
    if (x2 < x1)
        return QRect();
    return QRect(QPoint(x1, ValueToY(FYMax) + 1), QPoint(x2, ValueToY(FYMin)));
}

void TGraphSerialPlot::Draw()
{
    TCanvas& canvas = Canvas();
    const TReadingType type = ReadingTypeOf(*FScore);
    DrawTitle(0, QStringLiteral("Serial Plot"));
    DrawValueAxisTitle(0, ReadingTypeShortName(type));
    DrawValueAxis(ReadingTypeFormat(type));

    const int y0 = ValueToY(FYMin);
    for (int d = FFirstDay; d <= FLastDay; ++d) {
        const int x = CategoryLeft(d - FFirstDay);
        canvas.MoveTo(x, y0);
        canvas.LineTo(x, y0 + FLineHeight);
        canvas.TextOut(x + 1, y0 + 1, FormatDateTime(QStringLiteral(" dd"), DayStart(*FScore, *FRecord, d)));
    }
    canvas.TextOut(CategoryLeft(0) + 1, y0 + FLineHeight + 1,
                   FormatDateTime(QStringLiteral(" mmmm yyyy"), FirstDayStart()));

    canvas.Rectangle(CategoryLeft(0), ValueToY(FYMax), LastCategoryRight() + 1, y0 + 1);

    DrawWork();
    DrawSleep();
    DrawReadings();
}

namespace
{
// Calls back with the start and end of every closed period of the list on the days first to last.
template <class TPeriodList, class F>
void ForEachPeriod(const TAverageEverythingByDayListReadOnly& summaries, int first, int last,
                   TPeriodList* (TAverageEverythingByDay::*list)() const, F callback)
{
    for (int d = std::max(first, 0); d <= last && d < summaries.GetCount(); ++d) {
        const TPeriodList& periods = *(summaries.GetItem(d)->*list)();
        for (int i = 0; i < periods.GetCount(); ++i) {
            const auto& period = *periods.GetItem(i);
            if (period.End >= period.Start) // a period never closed has no end
                callback(period.Start, period.End);
        }
    }
}
} // namespace

void TGraphSerialPlot::DrawWork()
{
    TKeepCanvasState keep(*this);
    ForEachPeriod(*FScore->GetDaySummaries(), FFirstDay, FLastDay,
                  &TAverageEverythingByDay::GetWorkExposureLengths, [&](TDateTime start, TDateTime end) {
                      const QRect rect = PeriodRect(start, end);
                      if (rect.isEmpty())
                          return;
                      const TDayType dayType = ClassifyShiftKind(start, end);
                      SetShiftPen(dayType);
                      DrawShiftPattern(Canvas(), rect, dayType, PixelsPerCmX() / 2);
                  });
}

void TGraphSerialPlot::DrawSleep()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    canvas.Pen().setStyle(Qt::NoPen);
    canvas.SetBrush(QBrush(ColorToQColor(RGBToColor(0xDC, 0xDC, 0xDC)), Qt::SolidPattern));
    ForEachPeriod(*FScore->GetDaySummaries(), FFirstDay, FLastDay,
                  &TAverageEverythingByDay::GetSleepingLengths, [&](TDateTime start, TDateTime end) {
                      // Without a pen the fill leaves out the right and bottom edges: the frame's
                      // bottom line stays.
                      const QRect rect = PeriodRect(start, end).adjusted(0, 0, -1, -1);
                      if (!rect.isEmpty())
                          canvas.Rectangle(rect);
                  });
}

void TGraphSerialPlot::DrawMarker(const QPoint& p, int e)
{
    Canvas().Rectangle(p.x() - e, p.y() - e, p.x() + e, p.y() + e);
}

namespace
{
// Puts the canvas's clip back when the scope ends, also when drawing fails.
class TClipBack
{
public:
    explicit TClipBack(TCanvas& canvas) : FCanvas(canvas), FClip(canvas.GetClipRect()) {}
    ~TClipBack() { FCanvas.SetClipRect(FClip); }
    TClipBack(const TClipBack&) = delete;
    TClipBack& operator=(const TClipBack&) = delete;

private:
    TCanvas& FCanvas;
    std::optional<QRect> FClip;
};
} // namespace

void TGraphSerialPlot::DrawReadings()
{
    TKeepCanvasState keep(*this);
    TCanvas& canvas = Canvas();
    // The window runs from midnight, a pseudo day from its own start: readings of the day before the
    // first (between midnight and waking) lie left of the frame and must not cross the axis.
    TClipBack clip(canvas);
    canvas.SetClipRect(
        QRect(QPoint(CategoryLeft(0), FTop), QPoint(LastCategoryRight(), FTop + GetHeight() - 1)));
    const int e = FLineHeight / 5;
    const TDateTime firstDate = std::floor(FRecord->GetTimeline()->GetFirstDate());
    const TDateTime windowStart = firstDate + FFirstDay;
    const TDateTime windowEnd = firstDate + FLastDay + 1;
    const TPseudoDayListReadOnly* days = FScore->GetPseudoDays();
    if (!days)
        return;
    days->CollectItems();
    const TSpirometryItemReadOnlyObjectListReadOnly& items = *days->GetAllItems();
    bool first = true;
    QPoint previous;
    for (int i = 0; i < items.GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = items.GetTimelineItem(i);
        if (item->GetKind() != etInterpretedReading)
            continue;
        const TSpirometryInterpretedReadingReadOnly* reading = item->AsInterpretedReading();
        if (!reading->GetReading() || item->GetDateTime() < windowStart)
            continue;
        if (item->GetDateTime() > windowEnd)
            break;
        const QPoint p(DateToX(reading->GetReading()->GetDateTime()), ValueToY(reading->GetValue()));
        if (first) {
            canvas.MoveTo(p.x(), p.y());
            first = false;
        } else {
            SetReadingLinePen();
            canvas.MoveTo(previous.x(), previous.y());
            canvas.LineTo(p.x(), p.y());
            SetMarkerPen();
            DrawMarker(previous, e);
        }
        previous = p;
    }
    if (!first) {
        SetMarkerPen();
        DrawMarker(previous, e);
    }
}

// ---------------------------------------------------------------------------------------------------
// Black and white

void TGraphSerialPlotBlackWhite::SetShiftPen(int)
{
    SetBlackWhiteShiftPen(Canvas().Pen(), FLineHeight);
}

void TGraphSerialPlotBlackWhite::SetReadingLinePen()
{
    Canvas().Pen().setWidth(static_cast<int>(Round(FLineHeight / 8.0)));
}

void TGraphSerialPlotBlackWhite::SetMarkerPen()
{
    Canvas().Pen().setWidth(1);
}
