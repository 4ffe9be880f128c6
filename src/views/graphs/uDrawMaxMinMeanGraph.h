#pragma once
// The daily maximum/minimum/mean graph: one column half a centimetre wide per interpreted day with the
// day's highest, mean and lowest reading, the work pattern as hatching, the predicted value, the scores of
// the complexes and the suspected infections, the band of diurnal variation above, the table of days below
// and the legend to the right. It lays itself out on a fixed centimetre grid of the canvas's device.
//
// Made whole first (CreateGraph-style factories below), then given its data with SetData, then drawn. The
// outputs: into a metafile (colour, or black and white without legend and only as wide as the days), and
// on a window panel (ui/uDrawMaxMinMeanGraphToScreen.h).

#include "sxcanvas.h"
#include "sxdatetime.h"
#include "sxmath.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class IProcessUserMessage;
class TCalculateSerix2bScore;
class TMetafile;
class TMetafileCanvas;
class TSpirometryRecordReadOnly;

// The band of diurnal variation (%DV) above the daily columns: 0% at its foot, 50% two and a half
// centimetres higher.
class TDrawDVGraph
{
public:
    virtual ~TDrawDVGraph() = default;

    int RightX = 0;
    int LeftX = 0;
    int LineHeight = 0;
    int CharWidth = 0;
    int FirstDay = 0;
    int DayCount = 0;
    int LeftOffset = 0;
    int TopY = 0;
    int LeftMargin = 0;
    const TCalculateSerix2bScore* Score = nullptr;
    TCanvas* Canvas = nullptr;
    int DayWidth = 0;
    int PixelsPerCm = 0;
    bool ShowLegend = true;
    // Set by DrawLine: the record has no predicted value, so the variation is by the whole-record mean.
    bool ByRecordMean = false;

    int BandHeight() const;
    int DVToY(Extended value) const;

    virtual void DrawLine();
    // Right and bottom edges outside.
    virtual QRect MakeClipRegion(int left, int top, int right, int bottom) const;
    virtual void DrawReferenceLines();
    virtual void DrawTitle();
    virtual void DrawLegend();
    virtual void Draw();
};

class TDrawMaxMinMeanGraph
{
public:
    explicit TDrawMaxMinMeanGraph(TCanvas* canvas);
    virtual ~TDrawMaxMinMeanGraph();
    TDrawMaxMinMeanGraph(const TDrawMaxMinMeanGraph&) = delete;
    TDrawMaxMinMeanGraph& operator=(const TDrawMaxMinMeanGraph&) = delete;

    // Runs once after construction, when the object is whole.
    virtual void AfterConstruction();

    // Stores the data and recalculates. All borrowed; the uninterpreted score (the same record without
    // interpretation) may be null, and so may the sink.
    void SetData(const TSpirometryRecordReadOnly* record, const TCalculateSerix2bScore* score,
                 IProcessUserMessage* userMessages, bool hideComplexes,
                 const TCalculateSerix2bScore* uninterpretedScore);
    void SetFirstDay(int day);
    void SetAvailableWidth(int pixels);
    void SetAvailableHeight(int pixels);

    // True when not Valid; otherwise whether all days and the legend fit without scrolling.
    bool FitsWidth();
    bool HasValidScore() const;
    // The day under x, or -1.
    int DayAtX(int x) const;
    // Over the plot, from the first day's left edge to two pixels before the next day after the last.
    QRect DaysRect(int first, int last) const;
    int DayLeft(int i) const;
    int DayRight(int i) const;
    int ValueToY(Extended value) const;

    virtual void CreateDVGraph();
    virtual void PrepareMetrics();
    virtual void GetAvailableSize() = 0;
    virtual void Calculate();
    virtual int GetHeight() const;
    virtual int GetWidth() const;
    virtual int GetContentHeight() const;
    // Identifies the patient: for pictures that never leave the program.
    virtual void DrawHeaderText(int y);
    virtual void DrawComplexes();
    virtual void DrawDV();
    virtual void DrawValueAxis();
    virtual void DrawTable();
    virtual void DrawWorkHoursCell(int x1, int top, int day, int bottom, int x2);
    virtual void DrawPlot();
    virtual void DrawShading();
    virtual void DrawMaxLine();
    virtual void DrawMeanLine();
    virtual void DrawSimplifiedLine();
    virtual void DrawSuspectPatterns();
    virtual void DrawMinLine();
    virtual void DrawPredictedLine();
    virtual void DrawLegend();
    virtual void DrawWatermark();
    // The colour pens and brush of the screen and the colour metafile.
    virtual void SetShiftPen(int dayType);
    virtual void SetExcludedBrush(QBrush& brush);
    // Kind 0 minimum, 1 mean, 2 maximum.
    virtual void SetLinePen(int kind, QPen& pen);
    virtual void ResetPen();
    virtual void ResetBrush();
    // "Arial" shrunk until "00" fits four fifths of a day.
    virtual void SetFont();
    // Shrunk until "ecw" fits a day less four pixels.
    virtual void SetSmallFont();

    TCanvas* GetCanvas() const { return FCanvas; }
    void SetCanvas(TCanvas* canvas) { FCanvas = canvas; }
    const TCalculateSerix2bScore* GetScore() const { return FScore; }
    const TCalculateSerix2bScore* GetDrawScore() const { return FDrawScore; }
    const TCalculateSerix2bScore* GetOwnedScore() const { return FOwnedScore.get(); }
    const TSpirometryRecordReadOnly* GetRecord() const { return FRecord; }
    TDrawDVGraph& GetDVGraph() const { return *FDVGraph; }
    bool GetShowLegend() const { return FShowLegend; }
    void SetShowLegend(bool value) { FShowLegend = value; }
    bool GetHideComplexes() const { return FHideComplexes; }
    bool GetValid() const { return FValid; }
    int GetFirstDay() const { return FFirstDay; }
    int GetShownDayCount() const { return FShownDayCount; }
    int GetDaysThatFit() const { return FDaysThatFit; }
    int GetDaysInWidth() const { return FDaysInWidth; }
    int GetAvailableWidth() const { return FAvailableWidth; }
    int GetAvailableHeight() const { return FAvailableHeight; }
    int GetTopMargin() const { return FTopMargin; }
    int GetHeaderHeight() const { return FHeaderHeight; }
    int GetLeftMargin() const { return FLeftMargin; }
    int GetPlotHeight() const { return FPlotHeight; }
    int GetTableHeight() const { return FTableHeight; }
    int GetLineHeight() const { return FLineHeight; }
    int GetCharWidth() const { return FCharWidth; }
    int GetSmallTextHeight() const { return FSmallTextHeight; }
    int GetPixelsPerCmY() const { return FPixelsPerCmY; }
    int GetDayWidth() const { return FDayWidth; }
    int GetLegendDays() const { return FLegendDays; }
    int GetLegendRowHeight() const { return FLegendRowHeight; }
    Extended GetYMin() const { return FYMin; }
    Extended GetYMax() const { return FYMax; }
    Extended GetGridStep() const { return FGridStep; }
    Single GetScaleFactor() const { return FScaleFactor; }
    void SetScaleFactor(Single value) { FScaleFactor = value; }
    const QImage* GetWatermark() const { return FWatermark; }
    void SetWatermark(const QImage* watermark) { FWatermark = watermark; }
    // The number of day summaries of the score drawn; 0 without one.
    int DayCount() const;
    int GetDayCount() const { return DayCount(); }

protected:
    TCanvas& Canvas() const;
    // The area in the canvas's brush, without outline.
    void FillArea(int width, int height);
    // The predicted value of the record for the reading type drawn (0 when none).
    Single PredictedValue() const;
    bool DayHasReadings(int i) const;
    int PlotTop() const { return FTopMargin + FHeaderHeight; }
    int PlotRightEdge() const { return FLeftMargin + FShownDayCount * FDayWidth; }
    // Where a moment falls along the shown days: the start side takes the first day that holds it, the
    // end side the last; -1 when no day from the first shown holds it or follows it.
    int TimeToX(bool endSide, TDateTime t) const;
    void DrawDayLine(int kind, bool maximum);

    const TCalculateSerix2bScore* FScore = nullptr;
    const TCalculateSerix2bScore* FUninterpretedScore = nullptr;
    std::unique_ptr<TCalculateSerix2bScore> FOwnedScore;
    const TCalculateSerix2bScore* FDrawScore = nullptr;
    const TSpirometryRecordReadOnly* FRecord = nullptr;
    std::unique_ptr<TDrawDVGraph> FDVGraph;
    bool FShowLegend = true;
    bool FHideComplexes = false;
    TCanvas* FCanvas = nullptr;
    int FAvailableWidth = 0;
    int FAvailableHeight = 0;
    int FShownDayCount = 0;
    int FDaysThatFit = 0;
    int FFirstDay = 0;
    bool FValid = false;
    int FTopMargin = 0;
    int FHeaderHeight = 0;
    int FLeftMargin = 0;
    int FPlotHeight = 0;
    int FTableHeight = 0;
    int FLineHeight = 0;
    int FCharWidth = 0;
    int FSmallTextHeight = 0;
    Extended FYMin = 0;
    Extended FYMax = 0;
    Extended FGridStep = 0;
    int FPlotBottomOffset = 0;
    int FPlotTopOffset = 0;
    int FPixelsPerCmY = 0;
    int FDayWidth = 0;
    int FDaysInWidth = 0;
    int FLegendDays = 0;
    int FLegendRowHeight = 0;
    Single FScaleFactor = 1.0f;
    const QImage* FWatermark = nullptr;
    IProcessUserMessage* FUserMessages = nullptr;
};

// Into a metafile for the record report and the clipboard. Made by CreateMaxMinMeanGraphMetafile: the data
// is given and the picture measured before the metafile of that size is opened.
class TDrawMaxMinMeanGraphToMetaFile : public TDrawMaxMinMeanGraph
{
public:
    TDrawMaxMinMeanGraphToMetaFile(const TReferenceDevice& device, const QImage* watermark,
                                   IProcessUserMessage* userMessages, bool hideComplexes,
                                   const TCalculateSerix2bScore* uninterpretedScore,
                                   const TCalculateSerix2bScore* score,
                                   const TSpirometryRecordReadOnly* record);
    ~TDrawMaxMinMeanGraphToMetaFile() override;

    void AfterConstruction() override;
    // Draws the picture (a blank one of the measured size when the graph is not valid) and closes it.
    virtual bool Render();
    virtual void DrawAll();

    void GetAvailableSize() override;
    int GetHeight() const override;

    const std::shared_ptr<TMetafile>& GetMetafile() const { return FMetafile; }

protected:
    TReferenceDevice FDevice;
    const TCalculateSerix2bScore* FGivenScore;
    const TCalculateSerix2bScore* FGivenUninterpretedScore;
    const TSpirometryRecordReadOnly* FGivenRecord;
    IProcessUserMessage* FGivenMessages;
    bool FGivenHideComplexes;
    std::shared_ptr<TMetafile> FMetafile;
    std::unique_ptr<TMetafileCanvas> FMetafileCanvas;
};

// For printing: no legend (neither the graph's nor the band's), only as wide as the days, grey hatching,
// grey exclusion and black lines.
class TDrawMaxMinMeanGraphToBlackWhiteMetaFile : public TDrawMaxMinMeanGraphToMetaFile
{
public:
    using TDrawMaxMinMeanGraphToMetaFile::TDrawMaxMinMeanGraphToMetaFile;

    void AfterConstruction() override;
    int GetWidth() const override;
    void SetShiftPen(int dayType) override;
    void SetExcludedBrush(QBrush& brush) override;
    void SetLinePen(int kind, QPen& pen) override;
};

// Builds the drawer whole, then runs its AfterConstruction (data, measuring pass, metafile).
template <class TConcrete, class... TArgs> std::unique_ptr<TConcrete> CreateMaxMinMeanGraph(TArgs&&... args)
{
    auto graph = std::make_unique<TConcrete>(std::forward<TArgs>(args)...);
    graph->AfterConstruction();
    return graph;
}
