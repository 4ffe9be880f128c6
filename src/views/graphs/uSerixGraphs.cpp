/*
 * Turns data values into device pixels and draws graphs with plain canvas operations, measuring
 * first and drawing second. RenderGraph measures on a scratch metafile canvas, makes a metafile of
 * the resulting size, then draws into that. PrepareMetrics builds up through the layers: text
 * sizes first, then pixels per centimetre, then the record's scale, grid step and left margin.
 * Values reach the page through MapValue, relative to FLeft and FTop, so margins, plot size and
 * value ranges must be set before an axis or bar is drawn. Upward text borrows the canvas font
 * under a scope guard. Shift hatching stands apart from the graph classes and works on a bare
 * canvas and rectangle.
 */
#include "uSerixGraphs.h"

#include "Demographic.h"
#include "SerixConstants.h"
#include "VornMath.h"
#include "VornSysUtils.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmetafile.h"
#include "uCalculateSerix2bScore.h"
#include "uspirometryrecord.h"

#include <algorithm>

namespace
{
const QString SampleText = QStringLiteral("Ag");

// Puts the previous font back when the scope ends, also when text output fails.
class TFontBack
{
public:
    TFontBack(TCanvas& canvas, TFont previous) : FCanvas(canvas), FPrevious(std::move(previous)) {}
    ~TFontBack() { FCanvas.SetFont(FPrevious); }
    TFontBack(const TFontBack&) = delete;
    TFontBack& operator=(const TFontBack&) = delete;

private:
    TCanvas& FCanvas;
    TFont FPrevious;
};

int MapValue(int p1, int p2, Extended low, Extended high, Extended value)
{
    // An empty range would divide by zero below, so it collapses onto p1. The two exact matches
    // return the end pixels untouched by rounding.
    if (high - low == 0 || value == low)
        return p1;
    if (value == high)
        return p2;
    // Works for p1 above or below p2. With p1 = 100, p2 = 0, range 0 to 10 and value 2.5, the
    // fraction is 1 - 7.5 / 10 = 0.25, the offset 0.25 * -100 = -25 and the pixel 75.
    return p1 + static_cast<int>(Round((1 - (high - value) / (high - low)) * (p2 - p1)));
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// TGraph

TGraph::TGraph() = default;
TGraph::~TGraph() = default;

TCanvas& TGraph::Canvas() const
{
    if (!FCanvas)
        throw Exception(QStringLiteral("TGraph: the graph has no canvas to draw on"));
    return *FCanvas;
}

void TGraph::ResetCanvas()
{
    TCanvas& canvas = Canvas();
    QPen& pen = canvas.Pen();
    pen.setColor(Qt::black);
    pen.setStyle(Qt::SolidLine);
    canvas.SetBrush(QBrush(Qt::white, Qt::SolidPattern));
    // Height is left as it was, so the size of the text, and with it the metrics, follows the font
    // the canvas came with.
    TFont& font = canvas.Font();
    font.Name = QStringLiteral("Arial");
    font.Color = clBlack;
    font.Style = 0;
    font.Escapement = 0;
    RemakeVerticalFont();
}

void TGraph::RemakeVerticalFont()
{
    const TFont& font = Canvas().GetFont();
    // Starting from a fresh font means only the height and the resolution carry over from the
    // canvas font. The copy goes stale when the canvas font's height changes, which is why the
    // methods that write upwards call this again first.
    FVerticalFont = TFont();
    FVerticalFont.Name = QStringLiteral("Arial");
    FVerticalFont.Height = font.Height;
    FVerticalFont.PixelsPerInch = font.PixelsPerInch;
    FVerticalFont.Style = 0;
    FVerticalFont.Escapement = 900;
}

TFont TGraph::SelectVerticalFont()
{
    TCanvas& canvas = Canvas();
    // A copy, because the caller needs the old font after SetFont has replaced it; TFontBack takes
    // it over and puts it back.
    TFont previous = canvas.GetFont();
    TFont vertical = FVerticalFont;
    vertical.Color = previous.Color; // a font handle has no colour of its own
    canvas.SetFont(vertical);
    return previous;
}

void TGraph::SaveCanvasState()
{
    // There is one slot for each of font, pen and brush, so a second save before the restore
    // overwrites the first. Saves do not nest on the same graph.
    const TCanvas& canvas = Canvas();
    FSavedFont = canvas.GetFont();
    FSavedPen = canvas.GetPen();
    FSavedBrush = canvas.GetBrush();
}

void TGraph::RestoreCanvasState()
{
    // Returns quietly instead of going through Canvas(), which raises: TKeepCanvasState calls this
    // from its destructor, where an escaping exception would end the program.
    if (!FCanvas)
        return;
    FCanvas->SetFont(FSavedFont);
    FCanvas->SetPen(FSavedPen);
    FCanvas->SetBrush(FSavedBrush);
}

void TGraph::FillBackground()
{
    TCanvas& canvas = Canvas();
    // Only the pen's style is changed, and it is put back by hand, so the caller's colour and
    // width stay as they were.
    const Qt::PenStyle style = canvas.GetPen().style();
    canvas.Pen().setStyle(Qt::NoPen);
    canvas.Rectangle(FLeft, FTop, FLeft + GetWidth(), FTop + GetHeight());
    canvas.Pen().setStyle(style);
}

QSize TGraph::Measure(TCanvas& canvas)
{
    // The pointer stays set after the call. Whoever owns the canvas must clear or replace it
    // before the canvas dies, as TPassCanvas does.
    FCanvas = &canvas;
    ResetCanvas();
    PrepareMetrics();
    return QSize(GetWidth(), GetHeight());
}

void TGraph::DrawAt(int left, int top, TCanvas& canvas)
{
    FLeft = left;
    FTop = top;
    FCanvas = &canvas;
    // Comes before the reset, so the area is painted in the brush the caller left on the canvas.
    // Its size still rests on the previous pass's metrics, so Measure has to come first.
    FillBackground();
    ResetCanvas();
    PrepareMetrics();
    Draw();
}

int TGraph::CentredX(int a, int b, const QString& text) const
{
    // With a equal to b the text is centred on that one pixel, which the axis labels rely on: a =
    // b = 50 and a width of 20 give 50 + (-20) / 2 = 40. Text wider than the span overhangs on
    // both sides.
    return a + (b - a - Canvas().TextWidth(text)) / 2;
}

int TGraph::CentredVerticalY(int a, int b, const QString& text) const
{
    // Upward text starts at its lower end, so the spare length is taken off the bottom. For a =
    // 100, b = 300 and a text 60 long, it starts at 300 - 240... / 2 = 180 at most.
    return b - (b - a - Canvas().TextWidth(text)) / 2;
}

void TGraph::TextOutCentred(int a, int b, const QString& text, int y)
{
    Canvas().TextOut(CentredX(a, b, text), y, text);
}

void TGraph::VerticalTextOutCentred(int a, int b, const QString& text, int x)
{
    RemakeVerticalFont();
    // The upward font must be selected before CentredVerticalY runs, since that measures the text
    // in whatever font the canvas holds.
    TFontBack back(Canvas(), SelectVerticalFont());
    Canvas().TextOut(x, CentredVerticalY(a, b, text), text);
}

int TGraph::ValueToPixelY(int p1, int p2, Extended low, Extended high, Extended value) const
{
    return MapValue(p1, p2, low, high, value);
}

int TGraph::ValueToPixelX(int p1, int p2, Single low, Single high, Single value) const
{
    return MapValue(p1, p2, low, high, value);
}

void TGraph::DrawXAxisLabels(int axisY, int tickEndY, const QString& format, int pixelOfFirst,
                             int pixelOfLast, int labelTop, Extended step, Extended first, Extended last)
{
    TCanvas& canvas = Canvas();
    // Nothing is drawn beyond last. When first is greater than last there are no ticks at all, but
    // the axis line below is still drawn.
    for (Extended v = first; v <= last; v += step) {
        // Narrowing to Single absorbs tiny drift in the summed v, so a tick that lands just short
        // of last can still compare equal to it and fall exactly on pixelOfLast.
        const int x = ValueToPixelX(pixelOfFirst, pixelOfLast, static_cast<Single>(first),
                                    static_cast<Single>(last), static_cast<Single>(v));
        canvas.MoveTo(x, axisY);
        canvas.LineTo(x, tickEndY);
        TextOutCentred(x, x, Format(format, {v}), labelTop);
        // A zero step would repeat the same tick for ever and a negative one would run away from
        // last, so only the first tick is drawn. The other axis methods do the same.
        if (step <= 0)
            break;
    }
    canvas.MoveTo(pixelOfFirst, axisY);
    canvas.LineTo(pixelOfLast, axisY);
}

void TGraph::DrawXAxisVerticalLabels(int axisY, int tickEndY, const QString& format, int pixelOfFirst,
                                     int pixelOfLast, int labelBottom, Extended step, Extended first,
                                     Extended last)
{
    TCanvas& canvas = Canvas();
    RemakeVerticalFont();
    TFontBack back(canvas, SelectVerticalFont());
    for (Extended v = first; v <= last; v += step) {
        const int x = ValueToPixelX(pixelOfFirst, pixelOfLast, static_cast<Single>(first),
                                    static_cast<Single>(last), static_cast<Single>(v));
        canvas.MoveTo(x, axisY);
        canvas.LineTo(x, tickEndY);
        const QString label = Format(format, {v});
        canvas.TextOut(x - canvas.TextWidth(QStringLiteral("0")) / 2, labelBottom - canvas.TextHeight(label),
                       label);
        if (step <= 0)
            break;
    }
    canvas.MoveTo(pixelOfFirst, axisY);
    canvas.LineTo(pixelOfLast, axisY);
}

void TGraph::DrawYAxisLabels(int axisX, int tickEndX, const QString& format, int pixelOfFirst,
                             int pixelOfLast, int labelRight, Extended step, Extended first, Extended last)
{
    TCanvas& canvas = Canvas();
    // The half step of slack keeps the last tick when the sum has drifted slightly above last. For
    // 0 to 10 by 5 the limit is 12.5, so ticks fall at 0, 5 and 10, and 15 is left out.
    for (Extended v = first; v <= last + step / 2; v += step) {
        const int y = ValueToPixelY(pixelOfFirst, pixelOfLast, first, last, v);
        canvas.MoveTo(axisX, y);
        canvas.LineTo(tickEndX, y);
        const QString label = Format(format, {v});
        canvas.TextOut(labelRight - canvas.TextWidth(label), y - canvas.TextHeight(QStringLiteral("0")) / 2,
                       label);
        if (step <= 0)
            break;
    }
    canvas.MoveTo(axisX, pixelOfFirst);
    canvas.LineTo(axisX, pixelOfLast);
}

namespace
{
// The graph forgets a pass's canvas when the pass ends, also when it fails.
class TPassCanvas
{
public:
    // Does not hand its canvas to the graph; Measure and DrawAt do that.
    TPassCanvas(TGraph& graph, std::shared_ptr<TMetafile> metafile, const TReferenceDevice& device)
        : FGraph(graph), FCanvas(std::move(metafile), device)
    {
    }
    // This body runs before FCanvas is destroyed, so the graph is never left pointing at a dead
    // canvas.
    ~TPassCanvas() { FGraph.SetCanvas(nullptr); }
    TPassCanvas(const TPassCanvas&) = delete;
    TPassCanvas& operator=(const TPassCanvas&) = delete;
    TCanvas& Canvas() { return FCanvas; }

private:
    TGraph& FGraph;
    TMetafileCanvas FCanvas;
};
} // namespace

std::shared_ptr<TMetafile> RenderGraph(TGraph& graph, const TReferenceDevice& device)
{
    return RenderGraph(graph, device, [&graph](TCanvas& canvas) { graph.DrawAt(0, 0, canvas); });
}

std::shared_ptr<TMetafile> RenderGraph(TGraph& graph, const TReferenceDevice& device,
                                       const std::function<void(TCanvas&)>& draw)
{
    QSize size;
    {
        // The scratch metafile has no size of its own but shares the device and its resolution
        // with the real one, so text measures the same in both passes. The inner scope ends this
        // pass before the drawing pass begins.
        TPassCanvas pass(graph, std::make_shared<TMetafile>(0, 0, device.DpiX, device.DpiY), device);
        size = graph.Measure(pass.Canvas());
    }
    auto metafile = std::make_shared<TMetafile>(size.width(), size.height(), device.DpiX, device.DpiY);
    // Both sides must be empty to skip drawing; a graph with only one side at zero still goes
    // through draw.
    if (size.width() <= 0 && size.height() <= 0)
        return metafile;
    TPassCanvas pass(graph, metafile, device);
    // A draw function handed in by the caller has to set the graph's canvas itself, normally by
    // calling DrawAt, because the measuring pass has already cleared it.
    draw(pass.Canvas());
    return metafile;
}

// ---------------------------------------------------------------------------------------------------
// TStandardGraph

TStandardGraph::TStandardGraph() = default;
TStandardGraph::~TStandardGraph() = default;

void TStandardGraph::PrepareMetrics()
{
    TCanvas& canvas = Canvas();
    FLineHeight = canvas.TextHeight(SampleText);
    FDigitWidth = canvas.TextWidth(QStringLiteral("0"));
    RemakeVerticalFont();
    // From here on the canvas measures in the upward font, so the line height and digit width
    // above have to be taken first. The guard restores the upright font on return.
    TFontBack back(canvas, SelectVerticalFont());
    FVerticalLineHeight = canvas.TextHeight(SampleText);
}

void TStandardGraph::Append(TIntegerList& stack, int d)
{
    const int count = stack.GetCount();
    // Keeps running sums: 5, 3 and 12 are stored as 5, 8 and 20. Later entries build on earlier
    // ones, so the order of the calls decides the layout.
    stack.Add(count == 0 ? d : stack.GetValue(count - 1) + d);
}

void TStandardGraph::Restart(TIntegerList& stack, int a, int b, int c)
{
    stack.Clear();
    Append(stack, a);
    Append(stack, b);
    Append(stack, c);
}

void TStandardGraph::Extend(TIntegerList& stack, int a, int n, int each)
{
    // The gap a is an entry of its own, so n + 1 values are added. After 20, a = 4, n = 2 and each
    // = 12 give 24, 36 and 48.
    Append(stack, a);
    for (int i = 0; i < n; ++i)
        Append(stack, each);
}

int TStandardGraph::LastOf(const TIntegerListReadOnly& stack)
{
    const int count = stack.GetCount();
    return count == 0 ? 0 : stack.GetValue(count - 1);
}

void TStandardGraph::StartRows(int a, int b)
{
    // Measures in the font selected at this moment and needs a canvas, whereas AddRows uses the
    // line height stored by PrepareMetrics.
    Restart(*FRowStack.GetEditable(), a, b, Canvas().TextHeight(SampleText));
}

void TStandardGraph::AddRows(int a, int n)
{
    Extend(*FRowStack.GetEditable(), a, n, FLineHeight);
}

void TStandardGraph::StartColumns(int a, int b, const QString& sample)
{
    Restart(*FColumnStack.GetEditable(), a, b, Canvas().TextWidth(sample));
}

void TStandardGraph::AddColumns(int a, int n)
{
    Extend(*FColumnStack.GetEditable(), a, n, FVerticalLineHeight);
}

void TStandardGraph::TakeBottomAreaFromRows()
{
    // Copies the outermost offset once, so it must follow the last AddRows; rows added later do
    // not widen the margin.
    FBottomArea = LastRow();
}

// ---------------------------------------------------------------------------------------------------
// TValueXValueYGraph

int TValueXValueYGraph::ValueToX(Extended value) const
{
    const int left = FLeft + FLeftArea;
    return ValueToPixelX(left, left + FPlotWidth, static_cast<Single>(FXMin), static_cast<Single>(FXMax),
                         static_cast<Single>(value));
}

int TValueXValueYGraph::ValueToY(Extended value) const
{
    const int top = FTop + FTopArea;
    // Pixel rows grow downwards, so the plot's foot is passed for FYMin and its top for FYMax.
    return ValueToPixelY(top + FPlotHeight, top, FYMin, FYMax, value);
}

void TValueXValueYGraph::DrawXAxisVertical(int tickEnd, int labelBottom, const QString& format, Extended step)
{
    DrawXAxisVerticalLabels(ValueToY(FXAxisAtY), tickEnd, format, ValueToX(FXMin), ValueToX(FXMax),
                            labelBottom, step, FXMin, FXMax);
}

void TValueXValueYGraph::DrawXAxis(int tickEnd, int labelTop, const QString& format, Extended step)
{
    DrawXAxisLabels(ValueToY(FXAxisAtY), tickEnd, format, ValueToX(FXMin), ValueToX(FXMax), labelTop, step,
                    FXMin, FXMax);
}

void TValueXValueYGraph::DrawYAxis(int tickEnd, int labelRight, const QString& format, Extended step)
{
    DrawYAxisLabels(ValueToX(FYAxisAtX), tickEnd, format, ValueToY(FYMin), ValueToY(FYMax), labelRight, step,
                    FYMin, FYMax);
}

void TValueXValueYGraph::DrawXAxisTitle(int y, const QString& text)
{
    TextOutCentred(ValueToX(FXMin), ValueToX(FXMax), text, y);
}

void TValueXValueYGraph::DrawYAxisTitle(int x, const QString& text)
{
    VerticalTextOutCentred(ValueToY(FYMax), ValueToY(FYMin), text, x);
}

void TValueXValueYGraph::FitBottomAreaToNeed()
{
    // Only a difference of two positions counts, so the margins and the origin cancel out, but the
    // plot height and the Y range must already be set. With a need of 40 and the axis 15 pixels
    // above the foot the margin is 25; with the axis 50 above, it is 0. An axis below the foot
    // gives no room.
    const int room = std::max(0, ValueToY(FYMin) - ValueToY(FXAxisAtY));
    FBottomArea = std::max(0, FBottomNeed - room);
}

void TValueXValueYGraph::FitLeftAreaToNeed()
{
    // ValueToX itself uses FLeftArea, the field set below, but it shifts both positions equally
    // and drops out, so the old margin does not matter.
    const int room = std::max(0, ValueToX(FYAxisAtX) - ValueToX(FXMin));
    FLeftArea = std::max(0, FLeftNeed - room);
}

// ---------------------------------------------------------------------------------------------------
// TCategoryXValueYGraph

int TCategoryXValueYGraph::ValueToY(Extended value) const
{
    return ValueToPixelY(PlotBottom(), PlotTop(), FYMin, FYMax, value);
}

int TCategoryXValueYGraph::CategoryLeft(int i) const
{
    // Each edge is mapped from the whole plot width, so rounding does not add up and neighbours
    // share an edge. A width of 100 with 3 categories gives edges at 0, 33, 67 and 100. With no
    // categories every edge falls on PlotLeft.
    return ValueToPixelX(PlotLeft(), PlotRight(), 0, static_cast<Single>(FCategoryCount),
                         static_cast<Single>(i));
}

QRect TCategoryXValueYGraph::BarRect(int i, Extended value) const
{
    // A QRect made from two points counts both of them: edges 33 and 67 give a width of 35, and
    // the next bar also covers column 67. A value equal to FYMin still gives a bar one pixel high.
    return QRect(QPoint(CategoryLeft(i), ValueToY(value)), QPoint(CategoryRight(i), ValueToY(FYMin)));
}

QPoint TCategoryXValueYGraph::PointAt(int i, Extended value) const
{
    return QPoint(CategoryCentre(i), ValueToY(value));
}

void TCategoryXValueYGraph::DrawValueAxisLabels(int tickEndX, int labelRight, const QString& format,
                                                Extended step)
{
    DrawYAxisLabels(PlotLeft(), tickEndX, format, PlotBottom(), PlotTop(), labelRight, step, FYMin, FYMax);
}

// ---------------------------------------------------------------------------------------------------
// TSerixCategoryXValueYGraph

int TSerixCategoryXValueYGraph::PixelsPerCmX() const
{
    return static_cast<int>(Round(CmToInches(Canvas().GetDpiX())));
}

int TSerixCategoryXValueYGraph::PixelsPerCmY() const
{
    // The factor is applied before rounding, so the result is rounded once. PixelsPerCmX leaves it
    // out: half scale shortens the graph but does not narrow it.
    return static_cast<int>(Round(CmToInches(Canvas().GetDpiY()) * FScaleFactor));
}

void TSerixCategoryXValueYGraph::PrepareMetrics()
{
    TCategoryXValueYGraph::PrepareMetrics();
    // Must be set before PixelsPerCmY, which multiplies by it; otherwise a half scale left from an
    // earlier pass would shrink this one.
    FScaleFactor = 1.0f;
    FPixelsPerGridStep = PixelsPerCmY();
}

void TSerixCategoryXValueYGraph::FitPlotHeight()
{
    // Rounded up so the whole range fits: a range of 7 with a step of 2 and 37 pixels per step is
    // 3.5 * 37 = 129.5, giving 130. The range, the grid step and its pixels must be set first.
    FPlotHeight = CeilToInt(CheckedFDiv(FYMax - FYMin, FGridStep) * FPixelsPerGridStep);
}

void TSerixCategoryXValueYGraph::DrawValueAxis(const QString& format)
{
    const int left = CategoryLeft(0);
    // Columns are distances outwards from the plot, hence subtracted: the first is where ticks
    // end, the second where labels end. StartColumns must have run.
    DrawValueAxisLabels(left - ColumnAt(0), left - ColumnAt(1), format, FGridStep);
}

void TSerixCategoryXValueYGraph::DrawTitle(int offset, const QString& text)
{
    TextOutCentred(PlotLeft(), PlotRight(), text, FTop + offset);
}

void TSerixCategoryXValueYGraph::DrawValueAxisTitle(int offset, const QString& text)
{
    VerticalTextOutCentred(ValueToY(FYMax), ValueToY(FYMin), text, FLeft + offset);
}

void TSerixCategoryXValueYGraph::DrawWatermark()
{
    // The size checks also guard the divisions below.
    if (FScaleFactor == 1.0f || !FWatermark || FWatermark->width() == 0 || FWatermark->height() == 0)
        return;
    const int width = FWatermark->width();
    const int height = FWatermark->height();
    // Whole tiles only: a graph 250 wide with a tile of 100 gets 2 columns, and the last 50 pixels
    // stay bare.
    const int columns = GetWidth() / width;
    const int rows = GetHeight() / height;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j)
            Canvas().StretchDraw(QRect(FLeft + i * width, FTop + j * height, width, height), *FWatermark,
                                 SRCAND);
    }
}

// ---------------------------------------------------------------------------------------------------
// TPeakFlowPatientCategoryXValueYGraph

void TPeakFlowPatientCategoryXValueYGraph::SetRecord(const TSpirometryRecordReadOnly* record,
                                                     const TCalculateSerix2bScore* score,
                                                     const QImage* watermark)
{
    // Only the pointers are kept, so all three objects must outlive the passes. PrepareMetrics
    // reads the record and score afresh each time and raises if either is null.
    FRecord = record;
    FScore = score;
    FWatermark = watermark;
}

void TPeakFlowPatientCategoryXValueYGraph::PrepareMetrics()
{
    TSerixCategoryXValueYGraph::PrepareMetrics();
    if (!FRecord || !FScore)
        throw Exception(QStringLiteral("TPeakFlowPatientCategoryXValueYGraph.PrepareMetrics: the graph has "
                                       "no record or score"));
    // Has to follow the inherited call, which sets the factor back to 1. Any answer other than
    // T3SYes means full scale.
    FScaleFactor = FRecord->GetDemographic()->GetHalfScale() == T3SYes ? 0.5f : 1.0f;
    FGridStep = static_cast<Single>(
        ReadingTypeStep(FScore->GetInterpreter().GetInterpretationReadOnly()->GetReadingType()));
    // Computed again because the inherited value was taken at full scale.
    FPixelsPerGridStep = PixelsPerCmY();
    // With an upward line height of 12 and "0.00" 24 wide, v is 6 and the columns become 6, 12,
    // 36, 48 and 60, so the left margin is 60.
    const int v = FVerticalLineHeight / 2;
    StartColumns(v, v, QStringLiteral("0.00"));
    AddColumns(FVerticalLineHeight, 1);
    FLeftArea = LastColumn();
}

// ---------------------------------------------------------------------------------------------------
// Hatching

namespace
{
// Lines cut into bands of height s from the top, the last band maybe shorter. Falling lines ("\") start
// at the left edge and step right; rising lines ("/") are their mirror image from the right edge. U is
// the distance from that edge.
void HatchLines(TCanvas& canvas, const QRect& rect, int s, bool falling)
{
    const int width = rect.width();
    const int bottom = rect.top() + rect.height();
    // Working in distances from one edge lets a single set of loops draw both directions; only the
    // starting edge and the sign differ.
    const int edge = falling ? rect.left() : rect.left() + width;
    const int direction = falling ? 1 : -1;
    auto line = [&](int u1, int y1, int u2, int y2) {
        canvas.MoveTo(edge + direction * u1, y1);
        canvas.LineTo(edge + direction * u2, y2);
    };
    int bandTop = rect.top();
    // Needs s of at least 1, or the loop would not advance; DrawShiftPattern checks that. For a 25
    // by 25 rectangle at (0, 0) with s = 10, full bands start at 0 and 10, and the strip from 20
    // is left for the code below.
    for (; bandTop + s <= bottom; bandTop += s) {
        int u = 0;
        for (; u <= width - s; u += s)
            line(u, bandTop, u + s, bandTop + s);
        // The last line is cut at the far side and keeps its 45 degrees by dropping only as far as
        // the width left: in that example it runs from (20, 0) to (25, 5).
        if (width - u > 0)
            line(u, bandTop, width, bandTop + (width - u));
    }
    // The height left over, less than s. Lines here stop at the bottom after d pixels, though they
    // still start s apart so that they continue the bands above.
    const int d = bottom - bandTop;
    if (d <= 0)
        return;
    int u = 0;
    for (; u <= width - s; u += s)
        line(u, bandTop, u + d, bottom);
    // The final line ends at the side or the bottom, whichever comes first. A width that is a
    // multiple of s leaves nothing to draw.
    const int e = std::min(width - u, d);
    if (e > 0)
        line(u, bandTop, u + e, bandTop + e);
}
} // namespace

void DrawShiftPattern(TCanvas& canvas, const QRect& rect, int dayType, int spacing)
{
    // Whole-number division, so a spacing of 1 gives 0: the types drawn at half spacing then draw
    // nothing, while those at full spacing still do.
    const int half = spacing / 2;
    bool falling = false;
    bool rising = false;
    int s = spacing;
    switch (dayType) {
    case dtNoData:
        rising = true;
        break;
    case dtRest:
        return;
    case dtDay:
        falling = true;
        s = half;
        break;
    case dtAfternoon:
        rising = true;
        s = half;
        break;
    case dtNight:
        falling = rising = true;
        s = half;
        break;
    case dtWork:
        falling = true;
        break;
    default:
        throw Exception(QStringLiteral("Cannot draw background pattern - shift type not recognised ") +
                        QString::number(dayType));
    }
    if (s < 1)
        return; // finer than a pixel: the bands would never advance
    if (falling)
        HatchLines(canvas, rect, s, true);
    if (rising)
        HatchLines(canvas, rect, s, false);
}
