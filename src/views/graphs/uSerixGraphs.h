#pragma once
// The layers every graph stands on. A graph works out its size in device pixels from the canvas it is
// given and draws itself with plain canvas operations, offset by its origin (Left, Top).
//
// Life of a graph: make it with CreateGraph (never call a virtual from a constructor), give it its data,
// Measure it on a canvas (ResetCanvas, PrepareMetrics; then GetWidth x GetHeight), then DrawAt an origin
// (FillBackground, ResetCanvas, PrepareMetrics, Draw). RenderGraph does both passes into a metafile.
//
// Rectangles (QRect) follow the canvas: their right and bottom edges, left + width and top + height,
// lie outside them.

#include "sxcanvas.h"
#include "sxmath.h"
#include "vorntypedlists.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class TMetafile;
class TSpirometryRecordReadOnly;
class TCalculateSerix2bScore;

class TGraph
{
public:
    TGraph();
    virtual ~TGraph();
    TGraph(const TGraph&) = delete;
    TGraph& operator=(const TGraph&) = delete;

    // Runs once after construction, when the object is whole: subclasses may call virtuals here.
    virtual void AfterConstruction() {}

    // The canvas is borrowed; set before every measuring or drawing pass.
    TCanvas* GetCanvas() const { return FCanvas; }
    void SetCanvas(TCanvas* canvas) { FCanvas = canvas; }
    // The canvas drawn on; raises when none is set.
    TCanvas& Canvas() const;
    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    void SetOrigin(int left, int top)
    {
        FLeft = left;
        FTop = top;
    }

    virtual int GetHeight() const = 0;
    virtual int GetWidth() const = 0;
    virtual void PrepareMetrics() = 0;
    // Pen black, solid (width kept); brush white, solid; font "Arial", black, no style (height kept);
    // then the upward font is made again.
    virtual void ResetCanvas();
    // P1 when High - Low is 0 or Value is Low, P2 when Value is High, otherwise in proportion, rounded
    // halves to even; values outside Low..High extrapolate.
    virtual int ValueToPixelY(int p1, int p2, Extended low, Extended high, Extended value) const;
    virtual int ValueToPixelX(int p1, int p2, Single low, Single high, Single value) const;
    // As DrawXAxisLabels, but each label is written upwards with its lower end at labelBottom.
    virtual void DrawXAxisVerticalLabels(int axisY, int tickEndY, const QString& format, int pixelOfFirst,
                                         int pixelOfLast, int labelBottom, Extended step, Extended first,
                                         Extended last);
    // A tick and a centred label for V = first, first + step, ... while V <= last (V added up in Extended,
    // so a last tick may drop), then the axis line.
    virtual void DrawXAxisLabels(int axisY, int tickEndY, const QString& format, int pixelOfFirst,
                                 int pixelOfLast, int labelTop, Extended step, Extended first, Extended last);
    // As the X axis, but V runs while V <= last + step / 2 and the labels end at labelRight.
    virtual void DrawYAxisLabels(int axisX, int tickEndX, const QString& format, int pixelOfFirst,
                                 int pixelOfLast, int labelRight, Extended step, Extended first,
                                 Extended last);
    virtual void Draw() = 0;

    // Sets the canvas, resets it and prepares the metrics; returns GetWidth x GetHeight.
    QSize Measure(TCanvas& canvas);
    void DrawAt(int left, int top, TCanvas& canvas);

    // The graph's area (size of the last measuring pass) in the canvas's current brush, without outline.
    void FillBackground();
    void RemakeVerticalFont();
    const TFont& GetVerticalFont() const { return FVerticalFont; }
    // Selects the upward font (in the canvas font's colour); returns the font it replaced.
    TFont SelectVerticalFont();
    void SaveCanvasState();
    void RestoreCanvasState();

    int CentredX(int a, int b, const QString& text) const;
    // Where upward text starts (its lower end) to be centred between a (top) and b (bottom).
    int CentredVerticalY(int a, int b, const QString& text) const;
    void TextOutCentred(int a, int b, const QString& text, int y);
    void VerticalTextOutCentred(int a, int b, const QString& text, int x);

protected:
    TCanvas* FCanvas = nullptr;
    TFont FSavedFont;
    QBrush FSavedBrush;
    QPen FSavedPen;
    TFont FVerticalFont;
    int FLeft = 0;
    int FTop = 0;
};

// Saves the graph's canvas state and restores it when the scope ends, also when drawing fails.
class TKeepCanvasState
{
public:
    explicit TKeepCanvasState(TGraph& graph) : FGraph(graph) { FGraph.SaveCanvasState(); }
    ~TKeepCanvasState() { FGraph.RestoreCanvasState(); }
    TKeepCanvasState(const TKeepCanvasState&) = delete;
    TKeepCanvasState& operator=(const TKeepCanvasState&) = delete;

private:
    TGraph& FGraph;
};

// Builds a graph whole, then runs its AfterConstruction.
template <class TConcrete, class... TArgs> std::unique_ptr<TConcrete> CreateGraph(TArgs&&... args)
{
    auto graph = std::make_unique<TConcrete>(std::forward<TArgs>(args)...);
    graph->AfterConstruction();
    return graph;
}

// A measuring pass on a scratch metafile, then the drawing pass at (0, 0) into a metafile exactly as large
// as the graph measured, both for the device. A failing pass passes its exception on.
std::shared_ptr<TMetafile> RenderGraph(TGraph& graph, const TReferenceDevice& device);
// The same with the drawing pass handed to draw (which draws the graph on the canvas at an origin of
// its choice). A graph measured 0 x 0 gives an empty metafile without a drawing pass.
std::shared_ptr<TMetafile> RenderGraph(TGraph& graph, const TReferenceDevice& device,
                                       const std::function<void(TCanvas&)>& draw);

class TStandardGraph : public TGraph
{
public:
    TStandardGraph();
    ~TStandardGraph() override;

    // LineHeight and VerticalLineHeight: TextHeight("Ag") in the canvas font and in the upward font;
    // DigitWidth: TextWidth("0").
    void PrepareMetrics() override;

    // The stacks hold offsets counted outwards from the plot; each value appended adds to the last.
    virtual void StartRows(int a, int b);
    virtual void AddRows(int a, int n);
    virtual void StartColumns(int a, int b, const QString& sample);
    virtual void AddColumns(int a, int n);
    void TakeBottomAreaFromRows();
    const TIntegerListReadOnly& GetColumnStack() const { return *FColumnStack.GetReadOnly(); }
    const TIntegerListReadOnly& GetRowStack() const { return *FRowStack.GetReadOnly(); }
    int ColumnAt(int k) const { return GetColumnStack().GetValue(k); }
    int RowAt(int k) const { return GetRowStack().GetValue(k); }
    // The outermost offset; 0 for an empty stack.
    int LastColumn() const { return LastOf(GetColumnStack()); }
    int LastRow() const { return LastOf(GetRowStack()); }

    int GetLeftArea() const { return FLeftArea; }
    int GetBottomArea() const { return FBottomArea; }
    int GetTopArea() const { return FTopArea; }
    int GetRightArea() const { return FRightArea; }
    int GetLineHeight() const { return FLineHeight; }
    int GetVerticalLineHeight() const { return FVerticalLineHeight; }
    int GetDigitWidth() const { return FDigitWidth; }

protected:
    int FLeftArea = 0;
    int FBottomArea = 0;
    int FTopArea = 0;
    int FRightArea = 0;
    int FLineHeight = 0;
    int FVerticalLineHeight = 0;
    int FDigitWidth = 0;
    // Spacings that only the average workplace graph sets: between a cell edge and its text, and added
    // to every table row.
    int FTextGap = 0;
    int FRowGap = 0;
    TIntegerListContainer FColumnStack;
    TIntegerListContainer FRowStack;

private:
    static void Append(TIntegerList& stack, int d);
    static void Restart(TIntegerList& stack, int a, int b, int c);
    static void Extend(TIntegerList& stack, int a, int n, int each);
    static int LastOf(const TIntegerListReadOnly& stack);
};

// Numeric X and Y.
class TValueXValueYGraph : public TStandardGraph
{
public:
    int GetHeight() const override { return FTopArea + FPlotHeight + FBottomArea; }
    int GetWidth() const override { return FLeftArea + FPlotWidth + FRightArea; }

    virtual int ValueToX(Extended value) const;
    virtual int ValueToY(Extended value) const;
    // The X axis at ValueToY(XAxisAtY) from XMin to XMax; tickEnd and labelTop are pixels of the canvas.
    virtual void DrawXAxisVertical(int tickEnd, int labelBottom, const QString& format, Extended step);
    virtual void DrawXAxis(int tickEnd, int labelTop, const QString& format, Extended step);
    // The Y axis at ValueToX(YAxisAtX) from YMin to YMax.
    virtual void DrawYAxis(int tickEnd, int labelRight, const QString& format, Extended step);
    virtual void DrawXAxisTitle(int y, const QString& text);
    virtual void DrawYAxisTitle(int x, const QString& text);

    // The margins take only what the axes' labels need beyond the room the plot leaves below the X axis
    // and left of the Y axis.
    void FitBottomAreaToNeed();
    void FitLeftAreaToNeed();

    int GetPlotHeight() const { return FPlotHeight; }
    int GetPlotWidth() const { return FPlotWidth; }
    Extended GetYMin() const { return FYMin; }
    Extended GetYMax() const { return FYMax; }
    Extended GetXMin() const { return FXMin; }
    Extended GetXMax() const { return FXMax; }

protected:
    int FPlotHeight = 0;
    int FPlotWidth = 0;
    int FBottomNeed = 0;
    int FLeftNeed = 0;
    Extended FYMin = 0;
    Extended FYMax = 0;
    Extended FXAxisAtY = 0;
    Extended FXMin = 0;
    Extended FXMax = 0;
    Extended FYAxisAtX = 0;
};

// Categories along X, values up Y.
class TCategoryXValueYGraph : public TStandardGraph
{
public:
    int GetHeight() const override { return FTopArea + FPlotHeight + FBottomArea; }
    int GetWidth() const override { return FLeftArea + FPlotWidth + FRightArea; }

    virtual int PlotLeft() const { return FLeft + FLeftArea; }
    virtual int PlotRight() const { return PlotLeft() + FPlotWidth; }
    virtual int PlotTop() const { return FTop + FTopArea; }
    virtual int PlotBottom() const { return PlotTop() + FPlotHeight; }
    virtual int ValueToY(Extended value) const;

    int CategoryLeft(int i) const;
    int CategoryRight(int i) const { return CategoryLeft(i + 1); }
    int CategoryCentre(int i) const { return (CategoryLeft(i) + CategoryRight(i)) / 2; }
    int LastCategoryRight() const { return CategoryRight(FCategoryCount - 1); }
    // From the category's left edge and the value down to the plot's foot, both edges included.
    QRect BarRect(int i, Extended value) const;
    QPoint PointAt(int i, Extended value) const;
    void DrawValueAxisLabels(int tickEndX, int labelRight, const QString& format, Extended step);

    int GetPlotHeight() const { return FPlotHeight; }
    int GetPlotWidth() const { return FPlotWidth; }
    Extended GetYMin() const { return FYMin; }
    Extended GetYMax() const { return FYMax; }
    int GetCategoryCount() const { return FCategoryCount; }

protected:
    int FPlotHeight = 0;
    int FPlotWidth = 0;
    Extended FYMin = 0;
    Extended FYMax = 0;
    int FCategoryCount = 0;
};

// Sizes in centimetres of the canvas's device, the half scale and its watermark.
class TSerixCategoryXValueYGraph : public TCategoryXValueYGraph
{
public:
    int PixelsPerCmX() const;
    // After the scale factor.
    int PixelsPerCmY() const;
    // Inherited, then ScaleFactor 1.0 and one grid step per centimetre.
    void PrepareMetrics() override;
    // One grid step every PixelsPerGridStep pixels from YMin to YMax.
    void FitPlotHeight();
    // A tick and a label at every grid line, placed by the first two columns.
    virtual void DrawValueAxis(const QString& format);
    void DrawTitle(int offset, const QString& text);
    void DrawValueAxisTitle(int offset, const QString& text);
    // Half-scale graphs only: the watermark ANDed in whole tiles from the graph's top-left corner.
    void DrawWatermark();

    // Borrowed; may be null.
    const QImage* GetWatermark() const { return FWatermark; }
    void SetWatermark(const QImage* watermark) { FWatermark = watermark; }
    Single GetScaleFactor() const { return FScaleFactor; }
    Single GetGridStep() const { return FGridStep; }
    int GetPixelsPerGridStep() const { return FPixelsPerGridStep; }
    int GetPixelsPerCategory() const { return FPixelsPerCategory; }

protected:
    int FPixelsPerCategory = 0;
    int FPixelsPerGridStep = 0;
    Single FGridStep = 0;
    Single FScaleFactor = 1.0f;
    const QImage* FWatermark = nullptr;
};

// One record and its calculated score, both borrowed.
class TPeakFlowPatientCategoryXValueYGraph : public TSerixCategoryXValueYGraph
{
public:
    // The watermark may be null.
    virtual void SetRecord(const TSpirometryRecordReadOnly* record, const TCalculateSerix2bScore* score,
                           const QImage* watermark);
    // Inherited; then the record's half scale, the grid step of the score's reading type and the left
    // columns: tick, label gap, labels as wide as "0.00", a line's gap and the axis title.
    void PrepareMetrics() override;

    const TSpirometryRecordReadOnly* GetRecord() const { return FRecord; }
    const TCalculateSerix2bScore* GetScore() const { return FScore; }

protected:
    const TSpirometryRecordReadOnly* FRecord = nullptr;
    const TCalculateSerix2bScore* FScore = nullptr;
};

// Hatches the rectangle by day type in the canvas's pen at the spacing: 0 rising lines at the spacing,
// 1 nothing, 2 falling lines at half of it, 3 rising at half, 4 both at half, 5 falling at the spacing.
// Any other type raises Exception and draws nothing. A spacing that comes to less than a pixel draws
// nothing.
void DrawShiftPattern(TCanvas& canvas, const QRect& rect, int dayType, int spacing);
