#pragma once
// The blows of a reading taken with an electronic spirometer, each with its own values, the meter's
// verdict and up to two curves (flow-volume loop, volume-time graph), and the list of blows that a
// reading owns.

#include "sxmath.h"
#include "vornlists.h"
#include "vorntypes.h"

#include <QString>
#include <memory>
#include <vector>

class IProcessUserMessage;
class TTextFile;
class TXmlNode;

// Eleven measure slots: 0..9 the reading types, 10 without one.
inline constexpr int MeasureSlotCount = 11;
// The highest slot that has a reading type and is stored, copied and compared.
inline constexpr int LastStoredMeasureSlot = 9;

// Raises the platform's range error for a slot above 10.
void CheckMeasureSlot(int slot);
// Raises "Readings over 2147483647are not allowed" for a value not below 2147483647.
void CheckMeasureValue(Single value);
// "pef" ... "pif" for slots 0..9.
QString MeasureElementName(int slot);

// ---------------------------------------------------------------------------------------------------
// Curves

class TSpirometryGraphBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TSpirometryGraphBase)
public:
    // Reads the curve's key lines of the older day file, up to "ENDANYGRAPH:".
    virtual void ReadFromText(TTextFile& file, const QString& keyword) = 0;
    virtual void WriteToText(TTextFile& file) const = 0;
    virtual void WriteToXML(TXmlNode& parent) const = 0;
    virtual void ReadFromXML(const TXmlNode& element) = 0;
    virtual int GetCount() const = 0;
    virtual Single GetX(int index) const = 0;
    virtual Single GetY(int index) const = 0;
    // The largest value, starting from 0.
    virtual Single GetMaxX() const;
    virtual Single GetMaxY() const;
    virtual void SetCount(int count) = 0;
    virtual void SetY(int index, Single y) = 0;
    virtual void SetX(int index, Single x) = 0;
    // Copies a curve of the same kind; another kind raises the platform's invalid-cast error.
    virtual void Assign(const TSpirometryGraphBase& source) = 0;
    virtual QString GetTypeName() const = 0;

    // "fixedspace" or "xy"; another name raises EInvalidXML.
    static std::unique_ptr<TSpirometryGraphBase> CreateAppropriate(const QString& typeName);

protected:
    void CheckIndex(int index) const; // "Index out of bounds"
};

class TSpirometryGraphFixedSpacing : public TSpirometryGraphBase
{
    SX_VORN_CLASS(TSpirometryGraphFixedSpacing)
public:
    void ReadFromText(TTextFile& file, const QString& keyword) override;
    void WriteToText(TTextFile& file) const override;
    void WriteToXML(TXmlNode& parent) const override;
    void ReadFromXML(const TXmlNode& element) override;
    int GetCount() const override { return int(FYValues.size()); }
    Single GetX(int index) const override;
    Single GetY(int index) const override;
    // The x of the last point.
    Single GetMaxX() const override;
    void SetCount(int count) override;
    void SetY(int index, Single y) override;
    void SetX(int index, Single x) override; // always raises: x is evenly spaced
    void Assign(const TSpirometryGraphBase& source) override;
    QString GetTypeName() const override { return QStringLiteral("fixedspace"); }

    Single GetSpacing() const { return FSpacing; }
    Single GetFirstX() const { return FFirstX; }
    void SetSpacing(Single value) { FSpacing = value; }
    void SetFirstX(Single value) { FFirstX = value; }

private:
    Single FSpacing = 0;
    Single FFirstX = 0;
    std::vector<Single> FYValues;
};

class TSpirometryGraphXY : public TSpirometryGraphBase
{
    SX_VORN_CLASS(TSpirometryGraphXY)
public:
    void ReadFromText(TTextFile& file, const QString& keyword) override;
    void WriteToText(TTextFile& file) const override;
    void WriteToXML(TXmlNode& parent) const override;
    void ReadFromXML(const TXmlNode& element) override;
    int GetCount() const override { return int(FYValues.size()); }
    Single GetX(int index) const override;
    Single GetY(int index) const override;
    void SetCount(int count) override;
    void SetY(int index, Single y) override;
    void SetX(int index, Single x) override;
    void Assign(const TSpirometryGraphBase& source) override;
    QString GetTypeName() const override { return QStringLiteral("xy"); }

private:
    std::vector<Single> FYValues;
    std::vector<Single> FXValues;
};

class TSpirometryGraphReadOnly : public TVornAccessListObjectOf<TSpirometryGraphBase>
{
    SX_VORN_CLASS(TSpirometryGraphReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    bool HasGraph() const { return FData != nullptr; }
    // A view without a curve has no points.
    int GetCount() const { return FData ? FData->GetCount() : 0; }
    Single GetX(int index) const;
    Single GetY(int index) const;
    Single GetMaxX() const { return FData ? FData->GetMaxX() : 0; }
    Single GetMaxY() const { return FData ? FData->GetMaxY() : 0; }
    QString GetTypeName() const { return FData ? FData->GetTypeName() : QString(); }
    // Equal counts and, point by point, equal x and y.
    bool SameGraph(const TSpirometryGraphReadOnly& other) const;
    void WriteToXML(TXmlNode& parent) const;
    void WriteToText(TTextFile& file) const;
    // Copies the other curve's points into this one's.
    void Assign(const TVornAccessListObject& source) override;

private:
    friend class TSpirometryGraphContainer;
    void SetGraphData(TSpirometryGraphBase* data) { FData = data; }
};

class TSpirometryGraph : public TSpirometryGraphReadOnly
{
    SX_VORN_CLASS(TSpirometryGraph)
public:
    using TSpirometryGraphReadOnly::TSpirometryGraphReadOnly;

    void SetX(int index, Single x);
    void SetY(int index, Single y);
    void SetCount(int count);
};

class TSpirometryGraphContainer : public TVornContainerListObject
{
    SX_VORN_CLASS(TSpirometryGraphContainer)
public:
    // Both views, without a curve.
    TSpirometryGraphContainer();
    // Both views over the curve, which the container owns from now on.
    explicit TSpirometryGraphContainer(std::unique_ptr<TSpirometryGraphBase> graph);
    static std::unique_ptr<TSpirometryGraphContainer>
    CreateWithGraph(std::unique_ptr<TSpirometryGraphBase> graph)
    {
        return std::make_unique<TSpirometryGraphContainer>(std::move(graph));
    }

    TSpirometryGraphReadOnly* GetReadOnly() const override
    {
        return static_cast<TSpirometryGraphReadOnly*>(FReadOnly.get());
    }
    TSpirometryGraph* GetEditable() const override { return static_cast<TSpirometryGraph*>(FEditable.get()); }
    TSpirometryGraphBase* GetGraph() const { return static_cast<TSpirometryGraphBase*>(FBase.get()); }
    bool HasGraph() const { return FBase != nullptr; }

    // Reads "fvloop" or "vtgraph": its first child gives the kind of curve.
    void ReadFromXML(const TXmlNode& element);
    // Reads a curve block of the older day file up to "ENDANYGRAPH:"; only fixed-spacing curves are
    // read, so the container may stay without a curve.
    void ReadFromText(TTextFile& file);

private:
    void SetGraph(std::unique_ptr<TSpirometryGraphBase> graph);
};

// ---------------------------------------------------------------------------------------------------
// Blows

class TSpirometryBlowBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TSpirometryBlowBase)
public:
    Single FValues[MeasureSlotCount] = {};
    std::unique_ptr<TSpirometryGraphContainer> FFlowVolumeLoop;
    std::unique_ptr<TSpirometryGraphContainer> FVolumeTimeGraph;
    T3S FQuality = T3SNotSure;
};

class TSpirometryBlowReadOnly : public TVornAccessListObjectOf<TSpirometryBlowBase>
{
    SX_VORN_CLASS(TSpirometryBlowReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    Single GetValue(int slot) const;
    T3S GetQuality() const { return FData->FQuality; }
    bool HasFlowVolumeLoop() const { return FData->FFlowVolumeLoop != nullptr; }
    bool HasVolumeTimeGraph() const { return FData->FVolumeTimeGraph != nullptr; }
    // Null when the blow has no such curve.
    TSpirometryGraphReadOnly* GetFlowVolumeLoop() const;
    TSpirometryGraphReadOnly* GetVolumeTimeGraph() const;
    // Quality, values 0..9 and the curves; two absent curves are equal, an absent and a present not.
    bool SameAs(const TSpirometryBlowReadOnly& other) const;
    // Quality, values 0..9 and fresh copies of the other blow's curves.
    void Assign(const TVornAccessListObject& source) override;
    void WriteToXML(TXmlNode& parent) const;
};

class TSpirometryBlow : public TSpirometryBlowReadOnly
{
    SX_VORN_CLASS(TSpirometryBlow)
public:
    using TSpirometryBlowReadOnly::TSpirometryBlowReadOnly;

    void SetValue(int slot, Single value);
    void SetQuality(T3S value) { SetInEdit(FData->FQuality, value); }
    void AssignInEdit(const TSpirometryBlowReadOnly& source);
    // The blow takes either curve (an absent one leaves that curve absent).
    void SetGraphs(std::unique_ptr<TSpirometryGraphContainer> flowVolumeLoop,
                   std::unique_ptr<TSpirometryGraphContainer> volumeTimeGraph);
    // `label` names the blow in messages: index + " at " + the reading's time.
    void ReadFromXML(const TXmlNode& element, IProcessUserMessage& processor, const QString& label);
    // Key lines of the older day file up to "ENDBLOW:".
    void ReadFromText(TTextFile& file);
};

class TSpirometryBlowContainer
    : public TVornContainerListObjectOf<TSpirometryBlowBase, TSpirometryBlowReadOnly, TSpirometryBlow>
{
    SX_VORN_CLASS(TSpirometryBlowContainer)
public:
    TSpirometryBlowContainer() : TVornContainerListObjectOf(std::make_unique<TSpirometryBlowBase>()) {}
};

class TSpirometryBlowListBaseReadOnly : public TVornListBaseReadOnlySameAs<TSpirometryBlowReadOnly>
{
    SX_VORN_CLASS(TSpirometryBlowListBaseReadOnly)
public:
    using TVornListBaseReadOnlySameAs::TVornListBaseReadOnlySameAs;
};

class TSpirometryBlowListBase : public TVornListBase
{
    SX_VORN_CLASS(TSpirometryBlowListBase)
public:
    using TVornListBase::TVornListBase;
    std::unique_ptr<TVornContainerListObject> CreateCopy(const TVornAccessListObject* item) const override;
};

class TSpirometryBlowListReadOnly : public TVornListReadOnly
{
    SX_VORN_CLASS(TSpirometryBlowListReadOnly)
public:
    using TVornListReadOnly::TVornListReadOnly;

    TSpirometryBlowReadOnly* GetBlow(int index) const;
    bool HasFlowVolumeLoops() const;
    bool HasVolumeTimeGraphs() const;
    // One "blow" per blow into the given "blows" element.
    void WriteToXML(TXmlNode& parent) const;
};

class TSpirometryBlowList : public TVornList
{
    SX_VORN_CLASS(TSpirometryBlowList)
public:
    using TVornList::TVornList;

    TSpirometryBlowReadOnly* GetBlow(int index) const;
    TSpirometryBlowContainer* GetBlowContainer(int index) const;
    TSpirometryBlow* GetEditableBlow(int index) const;
    TSpirometryBlowContainer* AddBlow(std::unique_ptr<TSpirometryBlowContainer> blow);
    // Every child of "blows", whatever its name, is one blow; an error leaves the blows read so far.
    void ReadFromXML(const TXmlNode& element, IProcessUserMessage& processor, const QString& readingTime);
    // Blow lines of the older day file up to "ENDBLOWDATA:".
    void ReadFromText(TTextFile& file);
    // Blows keep the order in which they were added.
    void Sort() override;
};

class TSpirometryBlowListContainer
    : public TVornListContainerOf<TSpirometryBlowListBaseReadOnly, TSpirometryBlowListBase,
                                  TSpirometryBlowListReadOnly, TSpirometryBlowList>
{
    SX_VORN_CLASS(TSpirometryBlowListContainer)
};
