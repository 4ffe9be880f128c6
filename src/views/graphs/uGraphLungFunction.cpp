/*
 * Draws the curves of a list of blows into a plot whose outer size is fixed in pixels. SetBlows
 * comes before Draw: it stores the size and takes the axis maxima from the largest values of the
 * blows. Draw then measures, which turns the given size less the margins into the plot size, and
 * paints background, axes and curves in that order. Derived classes supply the label steps, the
 * titles and the choice of curve.
 */
#include "uGraphLungFunction.h"

#include "VornMath.h"
#include "uspirometryblows.h"

#include <algorithm>

namespace
{
enum class TCurveKind { FlowVolume, VolumeTime };

const TSpirometryGraphReadOnly* CurveOf(const TSpirometryBlowReadOnly& blow, TCurveKind kind)
{
    return kind == TCurveKind::FlowVolume ? blow.GetFlowVolumeLoop() : blow.GetVolumeTimeGraph();
}

// The largest x and y of the blows' curves of the kind, from 0.
std::pair<Single, Single> LargestOf(const TSpirometryBlowListReadOnly* blows, TCurveKind kind)
{
    // Starting from 0 means a null list, or blows without this curve, give (0, 0).
    Single x = 0;
    Single y = 0;
    for (int i = 0; blows && i < blows->GetCount(); ++i) {
        // A blow may lack one of its curves; it is skipped here and again when drawing.
        if (const TSpirometryGraphReadOnly* curve = CurveOf(*blows->GetBlow(i), kind)) {
            x = std::max(x, curve->GetMaxX());
            y = std::max(y, curve->GetMaxY());
        }
    }
    return {x, y};
}

void DrawCurvesOf(TGraphLungFunction& graph, const TSpirometryBlowListReadOnly* blows, TCurveKind kind,
                  Single xFactor, Single yFactor)
{
    for (int i = 0; blows && i < blows->GetCount(); ++i) {
        if (const TSpirometryGraphReadOnly* curve = CurveOf(*blows->GetBlow(i), kind))
            graph.DrawCurve(*curve, xFactor, yFactor);
    }
}
} // namespace

void TGraphLungFunction::PrepareMetrics()
{
    TStandardGraph::PrepareMetrics();
    FXAxisAtY = 0;
    FYAxisAtX = 0;
    FXMin = 0;
    FYMin = 0;
    FTopArea = FLineHeight;
    FRightArea = 2 * FDigitWidth;
    StartRows(FLineHeight / 2, 0);
    AddRows(0, 1);
    AddRows(FLineHeight / 2, 0);
    // The rows and columns collect the space the labels and titles take beside the axes. Both
    // needs must be known before the two Fit calls, and those must run before the plot size is
    // worked out.
    FBottomNeed = LastRow();
    const int v = FVerticalLineHeight;
    StartColumns(v / 2, 0, QStringLiteral("00.00"));
    AddColumns(0, 1);
    AddColumns(FLineHeight / 2, 0);
    FLeftNeed = LastColumn();
    FitBottomAreaToNeed();
    FitLeftAreaToNeed();
    // The plot gets what the margins leave: height 300 with 15 above and 45 below leaves 240.
    FPlotHeight = FGivenHeight - FTopArea - FBottomArea;
    FPlotWidth = FGivenWidth - FLeftArea - FRightArea;
}

void TGraphLungFunction::Draw()
{
    ResetCanvas();
    // Everything after this converts values to pixels, so the metrics must be ready first.
    PrepareMetrics();
    FillBackground();
    DrawDecoration();
    DrawXTitle();
    DrawXScale();
    DrawYTitle();
    DrawYScale();
    DrawCurves();
}

void TGraphLungFunction::DrawXTitle()
{
    // Row and column numbers here and in the scales refer to the layout built in PrepareMetrics;
    // change them together.
    DrawXTitleAt(ValueToY(FXAxisAtY) + RowAt(3));
}

void TGraphLungFunction::DrawXScale()
{
    const int axis = ValueToY(FXAxisAtY);
    DrawXAxis(axis + RowAt(0), axis + RowAt(1), QStringLiteral("%.0f"), FXStep);
}

void TGraphLungFunction::DrawYTitle()
{
    DrawYTitleAt(ValueToX(FXMin) - ColumnAt(4));
}

void TGraphLungFunction::DrawYScale()
{
    const int axis = ValueToX(0);
    DrawYAxis(axis - ColumnAt(0), axis - ColumnAt(1), QStringLiteral("%.0f"), FYStep);
}

void TGraphLungFunction::DrawCurve(const TSpirometryGraphReadOnly& curve, Single xFactor, Single yFactor)
{
    // Without this, at(0) below would ask an empty curve for its first point.
    if (curve.GetCount() == 0)
        return;
    TCanvas& canvas = Canvas();
    auto at = [&](int i) {
        return QPoint(ValueToX(Single(curve.GetX(i) * xFactor)), ValueToY(Single(curve.GetY(i) * yFactor)));
    };
    const QPoint first = at(0);
    canvas.MoveTo(first.x(), first.y());
    // Starts at point 0 again, so the first line has no length and a single point still gets a
    // LineTo.
    for (int i = 0; i < curve.GetCount(); ++i) {
        const QPoint p = at(i);
        canvas.LineTo(p.x(), p.y());
    }
}

// ---------------------------------------------------------------------------------------------------

void TGraphFlowVolumeLoop::PrepareMetrics()
{
    TGraphLungFunction::PrepareMetrics();
    FXStep = 1;
    // Matches the rounding in SetBlows: a peak of 430 gives an axis to 500, labelled at each 100.
    FYStep = 100;
}

void TGraphFlowVolumeLoop::DrawXTitleAt(int y)
{
    DrawXAxisTitle(y, QStringLiteral("Volume (litres)"));
}

void TGraphFlowVolumeLoop::DrawYTitleAt(int x)
{
    DrawYAxisTitle(x, QStringLiteral("Flow (litres / minute)"));
}

void TGraphFlowVolumeLoops::SetBlows(const TSpirometryBlowListReadOnly* blows, int width, int height)
{
    // DrawCurves reads the list again, so it must outlive the drawing.
    FBlows = blows;
    FGivenWidth = width;
    FGivenHeight = height;
    // One range over all the blows puts every curve on the same scale.
    const auto [x, y] = LargestOf(blows, TCurveKind::FlowVolume);
    FXMax = RoundUpToMultiple(x, 1);
    FYMax = RoundUpToMultiple(y, 100);
}

void TGraphFlowVolumeLoops::DrawCurves()
{
    DrawCurvesOf(*this, FBlows, TCurveKind::FlowVolume, 1, 1);
}

void TGraphVolumeTime::PrepareMetrics()
{
    TGraphLungFunction::PrepareMetrics();
    FXStep = 1;
    FYStep = 1;
}

void TGraphVolumeTime::DrawXTitleAt(int y)
{
    DrawXAxisTitle(y, QStringLiteral("Time (seconds)"));
}

void TGraphVolumeTime::DrawYTitleAt(int x)
{
    DrawYAxisTitle(x, QStringLiteral("Volume (litres)"));
}

void TGraphVolumeTimes::SetBlows(const TSpirometryBlowListReadOnly* blows, int width, int height)
{
    FBlows = blows;
    FGivenWidth = width;
    FGivenHeight = height;
    const auto [x, y] = LargestOf(blows, TCurveKind::VolumeTime);
    // In single precision, as the curves are stored: 0.1 minute is 6 seconds, not a little more.
    FXMax = RoundUpToMultiple(Single(x * 60.0f), 1);
    FYMax = RoundUpToMultiple(y, 1);
}

void TGraphVolumeTimes::DrawCurves()
{
    // The 60 must equal the factor used for FXMax in SetBlows, or curves and axis part: 0.05
    // minute is drawn at 3 seconds.
    DrawCurvesOf(*this, FBlows, TCurveKind::VolumeTime, 60, 1);
}
