#pragma once
// Graphs turned into pictures: a metafile graph owns one graph and renders it into a metafile exactly as
// large as the graph measures on a reference device (the screen for screen reports, the printer for
// printed ones). Reports place the picture in their cells and windows copy it; the typed classes and
// lists let report generators keep families of graphs together.

#include "uAverageWorkplaceGraph.h"
#include "uGraphAverageHour.h"
#include "uGraphAverageHourFromWaking.h"
#include "uGraphDayOfPeriod.h"
#include "uGraphLungFunction.h"
#include "uGraphSerialPlot.h"
#include "vornlists.h"

#include <memory>

class TMetafile;

class TMetafileGraph : public TVornObject
{
    SX_VORN_CLASS(TMetafileGraph)
public:
    // The metafile graph owns the graph from now on.
    explicit TMetafileGraph(std::unique_ptr<TGraph> graph);
    ~TMetafileGraph() override;
    TMetafileGraph(const TMetafileGraph&) = delete;
    TMetafileGraph& operator=(const TMetafileGraph&) = delete;

    TGraph* GetGraph() const { return FGraph.get(); }
    // Null until the first Render, and after a Render that failed.
    const std::shared_ptr<TMetafile>& GetMetafile() const { return FMetafile; }
    // The canvas open on the picture while Render draws; null outside it.
    TCanvas* GetMetafileCanvas() const { return FMetafileCanvas; }

    // A measuring pass on a scratch metafile, then the drawing pass into a new picture of the measured
    // size, both for the device. A failing pass passes its exception on and leaves no picture.
    TMetafileGraph& Render(const TReferenceDevice& device);
    // The graph at (0, 0) on the metafile canvas.
    virtual void DrawGraph();

protected:
    std::unique_ptr<TGraph> FGraph;
    std::shared_ptr<TMetafile> FMetafile;
    TCanvas* FMetafileCanvas = nullptr;
};

// A metafile graph whose graph is a TGraphClass, below the parent metafile graph class.
template <class TGraphClass, class TParent = TMetafileGraph> class TMetafileGraphOf : public TParent
{
public:
    explicit TMetafileGraphOf(std::unique_ptr<TGraphClass> graph) : TParent(std::move(graph)) {}
    TGraphClass* GetGraph() const { return static_cast<TGraphClass*>(TParent::FGraph.get()); }
};

class TMetafileGraphSerixCategoryXValueY : public TMetafileGraphOf<TSerixCategoryXValueYGraph>
{
    SX_VORN_CLASS(TMetafileGraphSerixCategoryXValueY)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

class TMetafileGraphAverageWorkplace
    : public TMetafileGraphOf<TAverageWorkplaceGraph, TMetafileGraphSerixCategoryXValueY>
{
    SX_VORN_CLASS(TMetafileGraphAverageWorkplace)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
    // The workplace (borrowed) whose selected measure the graph draws.
    void SetWorkplace(const TAverageWorkplace* workplace) { GetGraph()->SetWorkplace(workplace); }
};

class TMetafileGraphPFPCategoryXValueY : public TMetafileGraphOf<TPeakFlowPatientCategoryXValueYGraph>
{
    SX_VORN_CLASS(TMetafileGraphPFPCategoryXValueY)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

// The colour or the black-and-white serial plot.
class TMetafileGraphSerialPlot : public TMetafileGraphOf<TGraphSerialPlot, TMetafileGraphPFPCategoryXValueY>
{
    SX_VORN_CLASS(TMetafileGraphSerialPlot)
public:
    using TMetafileGraphOf::TMetafileGraphOf;

    // The days FirstDay to FirstDay + dayCountLessOne of the record at the scale given, then Render.
    TMetafileGraphSerialPlot& RenderSerialPlot(const TReferenceDevice& device,
                                               const TSpirometryRecordReadOnly* record, bool fitToHeight,
                                               int targetHeight, Single cmPerGridStep, Single cmPerDay,
                                               int dayCountLessOne, int firstDay,
                                               const TCalculateSerix2bScore* score);
};

// Any average by hour graph but the exposure one.
class TMetafileGraphAverageHour
    : public TMetafileGraphOf<TGraphAverageHourRestWork, TMetafileGraphPFPCategoryXValueY>
{
    SX_VORN_CLASS(TMetafileGraphAverageHour)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

class TMetafileGraphAverageHourWE
    : public TMetafileGraphOf<TGraphAverageHourRestWE, TMetafileGraphPFPCategoryXValueY>
{
    SX_VORN_CLASS(TMetafileGraphAverageHourWE)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

// Any average from waking graph but the exposure one.
class TMetafileGraphAverageHourFromWake
    : public TMetafileGraphOf<TGraphAverageHourFromWaking, TMetafileGraphPFPCategoryXValueY>
{
    SX_VORN_CLASS(TMetafileGraphAverageHourFromWake)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

class TMetafileGraphAverageHourFromWakeWE
    : public TMetafileGraphOf<TGraphAverageHourFromWakingRestWE, TMetafileGraphPFPCategoryXValueY>
{
    SX_VORN_CLASS(TMetafileGraphAverageHourFromWakeWE)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

class TMetafileGraphNthDayOfPeriod
    : public TMetafileGraphOf<TGraphNthDayOfPeriod, TMetafileGraphPFPCategoryXValueY>
{
    SX_VORN_CLASS(TMetafileGraphNthDayOfPeriod)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

class TMetafileGraphNumberPreference
    : public TMetafileGraphOf<TGraphNumberPreference, TMetafileGraphPFPCategoryXValueY>
{
    SX_VORN_CLASS(TMetafileGraphNumberPreference)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

class TMetafileFlowVolumeLoops : public TMetafileGraphOf<TGraphFlowVolumeLoops>
{
    SX_VORN_CLASS(TMetafileFlowVolumeLoops)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

class TMetafileVolumeTimes : public TMetafileGraphOf<TGraphVolumeTimes>
{
    SX_VORN_CLASS(TMetafileVolumeTimes)
public:
    using TMetafileGraphOf::TMetafileGraphOf;
};

// Owning lists of metafile graphs: freeing or clearing a list frees its metafile graphs.
template <class TItem> class TMetafileGraphListOf : public TVerySimpleList
{
public:
    using TVerySimpleList::Add;
    // The list owns the metafile graph from now on.
    TItem* Add(std::unique_ptr<TItem> item)
    {
        TItem* added = item.get();
        TVerySimpleList::Add(std::unique_ptr<TVornObject>(std::move(item)));
        return added;
    }
    TItem* GetMetafileGraph(int index) const { return static_cast<TItem*>(GetItem(index)); }
};

class TMetafileGraphList : public TMetafileGraphListOf<TMetafileGraph>
{
    SX_VORN_CLASS(TMetafileGraphList)
};

class TMetafileGraphSerialPlotList : public TMetafileGraphListOf<TMetafileGraphSerialPlot>
{
    SX_VORN_CLASS(TMetafileGraphSerialPlotList)
};

class TMetafileGraphAverageHourWEList : public TMetafileGraphListOf<TMetafileGraphAverageHourWE>
{
    SX_VORN_CLASS(TMetafileGraphAverageHourWEList)
};

class TMetafileGraphAverageHourFromWakeWEList
    : public TMetafileGraphListOf<TMetafileGraphAverageHourFromWakeWE>
{
    SX_VORN_CLASS(TMetafileGraphAverageHourFromWakeWEList)
};
