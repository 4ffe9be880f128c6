#pragma once
// Graphs drawn into metafiles for the graph tests: the records they drew, small graphs whose layout a
// test sets by hand, and a scored record.

#include "Demographic.h"
#include "interpretation.h"
#include "recordedmessages.h"
#include "sxmetafile.h"
#include "uCalculateSerix2bScore.h"
#include "uSerixGraphs.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QLine>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The lines a metafile holds, in order.
inline std::vector<QLine> LinesOf(const TMetafile& metafile)
{
    std::vector<QLine> lines;
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        if (r.Op == TMetafileOp::moLine)
            lines.emplace_back(r.From, r.To);
    }
    return lines;
}

struct TDrawnText {
    QPoint At;
    QString Text;
    int Escapement = 0;
    bool operator==(const TDrawnText&) const = default;
};

// The texts with where they start and the escapement of the font they were written in.
inline std::vector<TDrawnText> DrawnTexts(const TMetafile& metafile)
{
    std::vector<TDrawnText> texts;
    int escapement = 0;
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        if (r.Op == TMetafileOp::moFont)
            escapement = r.Font.Escapement;
        else if (r.Op == TMetafileOp::moText)
            texts.push_back({r.From, r.Text, escapement});
    }
    return texts;
}

inline std::vector<QRect> ImagesOf(const TMetafile& metafile, TRasterOp rop)
{
    std::vector<QRect> rects;
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        if (r.Op == TMetafileOp::moImage && r.Rop == rop)
            rects.push_back(r.Rect);
    }
    return rects;
}

// A canvas on a fresh metafile of a device with the fake text measurer (characters H / 2 wide, cells
// H + H / 4 high; the default 8-point font at 96 dpi is 11 pixels: 5 wide, 13 high).
struct TRecordingCanvas {
    explicit TRecordingCanvas(int dpi = 96)
        : Metafile(std::make_shared<TMetafile>(400, 400, dpi, dpi)),
          Canvas(Metafile, TestReferenceDevice(dpi))
    {
    }
    std::shared_ptr<TMetafile> Metafile;
    TMetafileCanvas Canvas;
};

// Graphs whose layout and drawing a test sets: Layout runs at the end of PrepareMetrics, Steps in Draw.
template <class TBase, class TSelf> class TScriptedGraph : public TBase
{
public:
    std::function<void(TSelf&)> Layout;
    std::function<void(TSelf&)> Steps;

    void PrepareMetrics() override
    {
        TBase::PrepareMetrics();
        if (Layout)
            Layout(static_cast<TSelf&>(*this));
    }
    void Draw() override
    {
        if (Steps)
            Steps(static_cast<TSelf&>(*this));
    }
};

class TTestValueGraph : public TScriptedGraph<TValueXValueYGraph, TTestValueGraph>
{
public:
    using TValueXValueYGraph::FBottomArea;
    using TValueXValueYGraph::FBottomNeed;
    using TValueXValueYGraph::FLeftArea;
    using TValueXValueYGraph::FLeftNeed;
    using TValueXValueYGraph::FPlotHeight;
    using TValueXValueYGraph::FPlotWidth;
    using TValueXValueYGraph::FTopArea;
    using TValueXValueYGraph::FXAxisAtY;
    using TValueXValueYGraph::FXMax;
    using TValueXValueYGraph::FXMin;
    using TValueXValueYGraph::FYAxisAtX;
    using TValueXValueYGraph::FYMax;
    using TValueXValueYGraph::FYMin;
};

class TTestCategoryGraph : public TScriptedGraph<TSerixCategoryXValueYGraph, TTestCategoryGraph>
{
public:
    using TSerixCategoryXValueYGraph::FBottomArea;
    using TSerixCategoryXValueYGraph::FCategoryCount;
    using TSerixCategoryXValueYGraph::FGridStep;
    using TSerixCategoryXValueYGraph::FLeftArea;
    using TSerixCategoryXValueYGraph::FPixelsPerGridStep;
    using TSerixCategoryXValueYGraph::FPlotHeight;
    using TSerixCategoryXValueYGraph::FPlotWidth;
    using TSerixCategoryXValueYGraph::FRightArea;
    using TSerixCategoryXValueYGraph::FScaleFactor;
    using TSerixCategoryXValueYGraph::FTopArea;
    using TSerixCategoryXValueYGraph::FYMax;
    using TSerixCategoryXValueYGraph::FYMin;
};

class TTestPeakFlowGraph : public TScriptedGraph<TPeakFlowPatientCategoryXValueYGraph, TTestPeakFlowGraph>
{
};

using TQuietMessages = TRecordedMessages;

// A week from Monday 5 March 2007 of a day worker (work 08:00 to 16:00 on weekdays) with PEF readings of
// 400 to 520 and FEV1 of 3, scored for the reading type asked.
struct TScoredRecord {
    explicit TScoredRecord(T3S halfScale = T3SNo, TReadingType readingType = rtPEF)
    {
        TSpirometryRecord* record = Container.GetRecord();
        TDemographic* header = record->GetDemographic();
        header->SetMeterType(mtMiniWrightLinear);
        header->SetHalfScale(halfScale);
        TSpirometryList* timeline = record->GetTimeline();
        const TDateTime monday = EncodeDate(2007, 3, 5);
        const int clocks[4] = {7, 12, 17, 22};
        const Single values[4] = {400, 440, 520, 480};
        for (int d = 0; d < 7; ++d) {
            const TDateTime date = monday + d;
            const bool work = d < 5;
            timeline->AddEvent(etWakeUp, date + EncodeTime(6, 30, 0, 0));
            if (work)
                timeline->AddStartWork(0, date + EncodeTime(8, 0, 0, 0));
            for (int r = 0; r < 4; ++r)
                timeline->AddReading(date + EncodeTime(clocks[r], 15, 0, 0), 1, {rtPEF, rtFEV1},
                                     {values[r], 3}, {T3SYes, T3SYes});
            if (work)
                timeline->AddEvent(etEndWork, date + EncodeTime(16, 0, 0, 0));
            timeline->AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
        }
        const TSpirometryRecordReadOnly& view = *Container.GetRecordReadOnly();
        Score.GetInterpreter().SetInterpretation(*view.GetDemographic()->GetInterpretation(), view);
        Score.GetInterpreter().GetInterpretation()->SetReadingType(readingType);
        Score.CalculateForRecord(view, &Messages);
    }

    const TSpirometryRecordReadOnly* Record() const { return Container.GetRecordReadOnly(); }

    TSpirometryRecordContainer Container;
    TCalculateSerix2bScore Score;
    TQuietMessages Messages;
};
