/*
 * Holds the drawing steps that graphs with time slots share: the series with markers and error
 * bars, the shaded bands for work times, and the legend line. They keep no data of their own. The
 * caller passes in the graph, whose canvas, line height and scales are used, and callbacks that
 * choose the usable slots or turn hours into a rectangle. The two band functions restore the
 * canvas state, while the series and legend functions leave their pen, brush or font changes
 * behind for the caller to handle.
 */
#include "uGraphHourParts.h"

#include "SerixConstants.h"
#include "VornMath.h"

#include <algorithm>

QBrush SolidBrush(TColor colour)
{
    return QBrush(ColorToQColor(colour), Qt::SolidPattern);
}

void SetSolidPen(QPen& pen, TColor colour, int width)
{
    pen.setColor(ColorToQColor(colour));
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(width);
}

// usable returns null for a slot that is to be left out. Sizes follow the line height: at 20 the
// marker reaches 4 pixels each way and the line is 2 wide. onCross may be empty and is called for
// work series only, right after the cross is drawn.
void DrawSlotSeries(TCategoryXValueYGraph& graph, int slotCount, const TUsableSlot& usable, TColor colour,
                    bool isRest, const std::function<void(int slot, QPoint at)>& onCross)
{
    TCanvas& canvas = graph.Canvas();
    const int h = graph.GetLineHeight();
    const int e = h / 5;
    const int lineWidth = static_cast<int>(Round(h / 10.0));
    const bool errorBars = !SerixOptions().GetHideHourlyErrorBars();
    canvas.Pen().setColor(ColorToQColor(colour));
    int previousSlot = -1;
    QPoint previous;
    for (int i = 0; i < slotCount; ++i) {
        const TExtendedMaxMinMeanTotalSDReadOnly* statistics = usable(i);
        if (!statistics)
            continue;
        const Extended mean = statistics->GetMean();
        const QPoint p = graph.PointAt(i, mean);
        // Set anew for each slot, because bridging a gap further down switches the brush off.
        canvas.SetBrush(SolidBrush(colour));
        if (isRest) {
            canvas.Rectangle(p.x() - e, p.y() - e, p.x() + e, p.y() + e);
        } else {
            SetSolidPen(canvas.Pen(), colour, lineWidth);
            canvas.MoveTo(p.x() - e, p.y() - e);
            canvas.LineTo(p.x() + e, p.y() + e);
            canvas.MoveTo(p.x() - e, p.y() + e);
            canvas.LineTo(p.x() + e, p.y() - e);
            if (onCross)
                onCross(i, p);
        }
        if (errorBars) {
            SetSolidPen(canvas.Pen(), colour, 1);
            // The ends are held to the axis range, so a large standard error cannot draw outside
            // the plot.
            for (const Extended v : {std::min(mean + statistics->GetSE(), graph.GetYMax()),
                                     std::max(mean - statistics->GetSE(), graph.GetYMin())}) {
                const int y = graph.ValueToY(v);
                canvas.MoveTo(p.x() - e, y);
                canvas.LineTo(p.x() + e, y);
            }
        }
        // At slot 0 the initial -1 would pass for a neighbour, so this test has to come before the
        // comparison with i - 1.
        if (previousSlot >= 0) {
            if (previousSlot == i - 1) {
                SetSolidPen(canvas.Pen(), colour, lineWidth);
            } else {
                // A thin dotted line bridges left-out slots: if 2 and 4 are usable but 3 is not,
                // it runs from 2 to 4.
                canvas.Pen().setStyle(Qt::DotLine);
                canvas.Pen().setWidth(1);
                canvas.Brush().setStyle(Qt::NoBrush);
            }
            canvas.MoveTo(previous.x(), previous.y());
            canvas.LineTo(p.x(), p.y());
        }
        previousSlot = i;
        previous = p;
    }
}

// Shades the part of the spread outside the modal band. With starts from 1 to 4 (mode 2) and ends
// from 9 to 12 (mode 10), that is 1 to 2 and 10 to 12.
void DrawShiftSpreadBands(TGraph& graph, const TBand& band, const TWorkTimes& times)
{
    TKeepCanvasState keep(graph);
    TCanvas& canvas = graph.Canvas();
    SetSolidPen(canvas.Pen(), SpreadColour, canvas.GetPen().width());
    canvas.SetBrush(SolidBrush(SpreadColour));
    band(1, times.StartMin, times.StartMode);
    band(1, times.EndMode, times.EndMax);
}

// Covers the modal band and the spread inside it: for starts 1, 2, 4 and ends 9, 10, 12 (least,
// mode, greatest) it fills 2 to 10, then shades 2 to 4 and 9 to 10. The order matters, since each
// fill covers what lies beneath; the black outline comes last, without a fill, to stay visible.
void DrawShiftWorkBands(TGraph& graph, const TBand& band, const TWorkTimes& times)
{
    TKeepCanvasState keep(graph);
    TCanvas& canvas = graph.Canvas();
    canvas.SetBrush(SolidBrush(WorkBandColour));
    band(0, times.StartMode, times.EndMode);
    SetSolidPen(canvas.Pen(), SpreadColour, canvas.GetPen().width());
    canvas.SetBrush(SolidBrush(SpreadColour));
    band(1, times.StartMode, times.StartMax);
    band(1, times.EndMin, times.EndMode);
    canvas.Brush().setStyle(Qt::NoBrush);
    SetSolidPen(canvas.Pen(), clBlack, canvas.GetPen().width());
    band(0, times.StartMode, times.EndMode);
}

// Draws the line piece by piece, moving x on by each measured width, because the colours change
// within it. The first closing bracket belongs to one that opening has to bring.
void DrawSeriesLegend(TStandardGraph& graph, int left, int right, int y, const QString& opening,
                      const QString& seriesName, TColor workColour, TColor restColour)
{
    TCanvas& canvas = graph.Canvas();
    TFont& font = canvas.Font();
    const int h = graph.GetLineHeight();
    const int r = h / 5;
    // Centres the marker in the line: at height 20, r is 4 and the marker starts 6 down, leaving 6
    // below its 8 pixels.
    const int my = y + static_cast<int>(Round((h - 2 * r) / 2.0));
    // Each X stands in for a marker, so the centring is approximate: a marker really takes 3r with
    // its gap.
    int x = graph.CentredX(left, right, opening + seriesName + QStringLiteral(" X) (Rest X)"));
    font.Color = clBlack;
    canvas.TextOut(x, y, opening);
    x += canvas.TextWidth(opening);
    font.Color = workColour;
    canvas.TextOut(x, y, seriesName);
    x += canvas.TextWidth(seriesName + QLatin1Char(' '));
    SetSolidPen(canvas.Pen(), workColour, static_cast<int>(Round(h / 10.0)));
    canvas.MoveTo(x, my);
    canvas.LineTo(x + 2 * r, my + 2 * r);
    canvas.MoveTo(x, my + 2 * r);
    canvas.LineTo(x + 2 * r, my);
    x += 3 * r;
    font.Color = clBlack;
    const QString between = QStringLiteral(") (");
    canvas.TextOut(x, y, between);
    x += canvas.TextWidth(between);
    font.Color = restColour;
    canvas.TextOut(x, y, QStringLiteral("Rest"));
    x += canvas.TextWidth(QStringLiteral("Rest "));
    SetSolidPen(canvas.Pen(), restColour, 1);
    canvas.SetBrush(SolidBrush(restColour));
    canvas.Rectangle(x, my, x + 2 * r, my + 2 * r);
    canvas.Brush().setStyle(Qt::NoBrush); // the table's: text without a background
    x += 3 * r;
    font.Color = clBlack;
    canvas.TextOut(x, y, QStringLiteral(")"));
}
