#pragma once
// The timeline of a serial record: wake-up, start work, end work, go to bed, medication, reading,
// interpreted reading and discontinuity items in one list ordered by time, with its searches, its
// check of the order of events, the adjustment of events stamped with a reading, and the editing
// operations that insert or remove periods of time.

#include "SerixConstants.h"
#include "sxdatetime.h"
#include "uspirometryblows.h"
#include "vornlists.h"

#include <QString>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class IProcessUserMessage;
class TTextFile;
class TXmlNode;

// A set of item kinds; a kind above 15 is never in a set.
using TEventTypes = TCodeSet<TEventType, int>;

inline constexpr TEventTypes WakeUpEvents{etWakeUp};   // 2
inline constexpr TEventTypes GoToBedEvents{etGoToBed}; // 16
inline constexpr TEventTypes ReadingEvents{etReading}; // 64
inline constexpr TEventTypes NextOrPreviousEvents{etWakeUp, etStartWork, etEndWork, etGoToBed,
                                                  etMedication}; // 62
inline constexpr TEventTypes SequenceEvents{etWakeUp, etStartWork, etEndWork, etGoToBed,
                                            etDiscontinuity}; // 286

// Marker and event name of a kind; a kind without one raises ESDFException "Not an event marker: ".
QString EventMarker(int kind);
QString EventNameOfKind(int kind);
// The rank that orders items of equal time; kind 0 or above 8 raises.
int EventRank(int kind);

// What the record-file forms of items need of the record they belong to: the work exposures of its
// interpretation settings.
class ISpirometryItemRecord
{
public:
    virtual ~ISpirometryItemRecord() = default;
    // The name of the exposure at an index; an index outside the list raises EListError.
    virtual QString GetWorkExposureName(int index) const = 0;
    // The index of the exposure of that name, ignoring case; -1 when there is none.
    virtual int IndexOfWorkExposureName(const QString& name) const = 0;
};

class TWorkExposureListReadOnly;

// The record-file forms of items over a list of work exposures (the record's, as its header hands
// out its interpretation settings).
class TWorkExposureItemRecord : public ISpirometryItemRecord
{
public:
    explicit TWorkExposureItemRecord(const TWorkExposureListReadOnly& exposures) : FExposures(exposures) {}
    QString GetWorkExposureName(int index) const override;
    int IndexOfWorkExposureName(const QString& name) const override;

private:
    const TWorkExposureListReadOnly& FExposures;
};

// ---------------------------------------------------------------------------------------------------
// Item data

class TSpirometryItemBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TSpirometryItemBase)
public:
    TDateTime FDateTime = 0;
};

class TSpirometryEventBase : public TSpirometryItemBase
{
    SX_VORN_CLASS(TSpirometryEventBase)
};

class TSpirometryStartWorkBase : public TSpirometryEventBase
{
    SX_VORN_CLASS(TSpirometryStartWorkBase)
public:
    qint32 FWorkExposureIndex = 0;
};

class TSpirometryReadingReadOnly;

class TSpirometryInterpretedReadingBase : public TSpirometryItemBase
{
    SX_VORN_CLASS(TSpirometryInterpretedReadingBase)
public:
    Single FValue = 0;
    const TSpirometryReadingReadOnly* FReading = nullptr; // not owned
};

class TSpirometryReadingBase : public TSpirometryItemBase
{
    SX_VORN_CLASS(TSpirometryReadingBase)
public:
    TReadingStatus FStatus = rsUnchecked;
    QString FUserName;
    QString FComment;
    Single FValues[MeasureSlotCount] = {};
    T3S FQuality[MeasureSlotCount] = {};
    quint8 FNBlows = 0;

    TSpirometryReadingBase() = default;
    ~TSpirometryReadingBase() override;
    // The blow list, made when first asked for (most readings have none); readers on several threads
    // may ask at once.
    TSpirometryBlowListContainer& Blows() const;
    bool HasBlowList() const { return FBlows.load(std::memory_order_acquire) != nullptr; }
    int GetBlowCount() const;
    // The blow list's owner item, now or when the list is made.
    void SetBlowsOwner(TVornAccessListObject* owner);

private:
    mutable std::atomic<TSpirometryBlowListContainer*> FBlows{nullptr};
    TVornAccessListObject* FBlowsOwner = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// Item views

class TSpirometryInterpretedReadingReadOnly;

class TSpirometryItemReadOnly : public TVornAccessListObject
{
    SX_VORN_CLASS(TSpirometryItemReadOnly)
public:
    explicit TSpirometryItemReadOnly(TSpirometryItemBase* data) : FItem(data) {}

    // Copies the time; kinds with fields copy those too.
    void Assign(const TVornAccessListObject& source) override;
    // Reads the kind's own fields from an item line of an older text file; returns 1.
    virtual int ReadFromText(TTextFile& file);
    virtual void ReadDescendantFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                                       IProcessUserMessage& processor);
    virtual TEventType GetKind() const = 0;
    virtual QString GetElementName() const = 0;
    virtual void WriteDescendantToXML(TXmlNode& element, const ISpirometryItemRecord* record) const;
    // Equal times (to the millisecond); kinds with fields compare those too.
    virtual bool SameData(const TSpirometryItemReadOnly& other) const;
    // One item line of the older text format, full and short form.
    virtual void WriteToText(TTextFile& file) const;
    virtual void WriteShortText(TTextFile& file) const;

    TDateTime GetDateTime() const { return FItem->FDateTime; }
    bool IsEvent() const;
    bool IsReading() const;
    // The same object as the other view, unchecked.
    const TSpirometryReadingReadOnly* AsReading() const;
    const TSpirometryInterpretedReadingReadOnly* AsInterpretedReading() const;
    void WriteToXML(TXmlNode& parent, const ISpirometryItemRecord* record) const;
    // "datetime" is required; the time is stored as read, without the 1900 check.
    void ReadFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                     IProcessUserMessage& processor);
    QString GetMarker() const { return EventMarker(GetKind()); }
    QString GetEventName() const { return EventNameOfKind(GetKind()); }

    TSpirometryItemBase* GetItemData() const { return FItem; }

protected:
    // The line up to the kind's own fields: date and time, the file code and the blanks around it.
    void WriteTextStart(TTextFile& file) const;

    TSpirometryItemBase* FItem;
};

class TSpirometryEventReadOnly : public TSpirometryItemReadOnly
{
    SX_VORN_CLASS(TSpirometryEventReadOnly)
public:
    using TSpirometryItemReadOnly::TSpirometryItemReadOnly;
};

// The events without fields of their own.
template <TEventType Kind> class TSpirometrySimpleEventReadOnly : public TSpirometryEventReadOnly
{
public:
    using TSpirometryEventReadOnly::TSpirometryEventReadOnly;
    TEventType GetKind() const override { return Kind; }
};

#define SX_SIMPLE_EVENT(Name, Kind, Element)                                                                 \
    class Name##ReadOnly : public TSpirometrySimpleEventReadOnly<Kind>                                       \
    {                                                                                                        \
        SX_VORN_CLASS(Name##ReadOnly)                                                                        \
    public:                                                                                                  \
        using TSpirometrySimpleEventReadOnly::TSpirometrySimpleEventReadOnly;                                \
        QString GetElementName() const override { return QStringLiteral(Element); }                          \
    };                                                                                                       \
    class Name : public Name##ReadOnly                                                                       \
    {                                                                                                        \
        SX_VORN_CLASS(Name)                                                                                  \
    public:                                                                                                  \
        using Name##ReadOnly::Name##ReadOnly;                                                                \
    };

SX_SIMPLE_EVENT(TSpirometryWakeUp, etWakeUp, "wakeup")
SX_SIMPLE_EVENT(TSpirometryEndWork, etEndWork, "endwork")
SX_SIMPLE_EVENT(TSpirometryGoToBed, etGoToBed, "gotobed")
SX_SIMPLE_EVENT(TSpirometryMedication, etMedication, "medication")
SX_SIMPLE_EVENT(TSpirometryDiscontinuity, etDiscontinuity, "discontinuity")
#undef SX_SIMPLE_EVENT

class TSpirometryStartWorkReadOnly : public TSpirometryEventReadOnly
{
    SX_VORN_CLASS(TSpirometryStartWorkReadOnly)
public:
    using TSpirometryEventReadOnly::TSpirometryEventReadOnly;

    void Assign(const TVornAccessListObject& source) override;
    TEventType GetKind() const override { return etStartWork; }
    QString GetElementName() const override { return QStringLiteral("startwork"); }
    void WriteDescendantToXML(TXmlNode& element, const ISpirometryItemRecord* record) const override;
    bool SameData(const TSpirometryItemReadOnly& other) const override;
    void WriteToText(TTextFile& file) const override;
    void WriteShortText(TTextFile& file) const override;

    qint32 GetWorkExposureIndex() const { return Data()->FWorkExposureIndex; }

protected:
    TSpirometryStartWorkBase* Data() const { return static_cast<TSpirometryStartWorkBase*>(FItem); }
};

class TSpirometryStartWork : public TSpirometryStartWorkReadOnly
{
    SX_VORN_CLASS(TSpirometryStartWork)
public:
    using TSpirometryStartWorkReadOnly::TSpirometryStartWorkReadOnly;

    int ReadFromText(TTextFile& file) override;
    void ReadDescendantFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                               IProcessUserMessage& processor) override;
    void SetWorkExposureIndex(qint32 value) { SetInEdit(Data()->FWorkExposureIndex, value); }
};

class TSpirometryInterpretedReadingReadOnly : public TSpirometryItemReadOnly
{
    SX_VORN_CLASS(TSpirometryInterpretedReadingReadOnly)
public:
    using TSpirometryItemReadOnly::TSpirometryItemReadOnly;

    void Assign(const TVornAccessListObject& source) override;
    TEventType GetKind() const override { return etInterpretedReading; }
    QString GetElementName() const override { return QStringLiteral("interpretedreading"); }

    Single GetValue() const { return Data()->FValue; }
    const TSpirometryReadingReadOnly* GetReading() const { return Data()->FReading; }

protected:
    TSpirometryInterpretedReadingBase* Data() const
    {
        return static_cast<TSpirometryInterpretedReadingBase*>(FItem);
    }
};

class TSpirometryInterpretedReading : public TSpirometryInterpretedReadingReadOnly
{
    SX_VORN_CLASS(TSpirometryInterpretedReading)
public:
    using TSpirometryInterpretedReadingReadOnly::TSpirometryInterpretedReadingReadOnly;

    // Stored without an edit bracket.
    void SetValue(Single value) { Data()->FValue = value; }
    void SetReading(const TSpirometryReadingReadOnly* reading) { Data()->FReading = reading; }
};

class TSpirometryReadingReadOnly : public TSpirometryItemReadOnly
{
    SX_VORN_CLASS(TSpirometryReadingReadOnly)
public:
    using TSpirometryItemReadOnly::TSpirometryItemReadOnly;

    // Time, values and flags of measureSlots 0..9, blows, status, comment, user name, number of blows.
    void Assign(const TVornAccessListObject& source) override;
    // The reading becomes the owner item of its blow list.
    void AttachedToList() override;
    TEventType GetKind() const override { return etReading; }
    QString GetElementName() const override { return QStringLiteral("reading"); }
    void WriteDescendantToXML(TXmlNode& element, const ISpirometryItemRecord* record) const override;
    bool SameData(const TSpirometryItemReadOnly& other) const override;
    void WriteToText(TTextFile& file) const override;
    void WriteShortText(TTextFile& file) const override;

    Single GetValue(int slot) const;
    T3S GetQuality(int slot) const;
    TReadingStatus GetStatus() const { return Data()->FStatus; }
    QString GetComment() const { return Data()->FComment; }
    QString GetUserName() const { return Data()->FUserName; }
    quint8 GetNBlows() const { return Data()->FNBlows; }
    TSpirometryBlowListReadOnly* GetBlows() const { return Data()->Blows().GetReadOnly(); }
    // The number of blows, without making an empty list.
    int GetBlowCount() const { return Data()->GetBlowCount(); }
    // A comment that is not blank, or a status other than Unchecked.
    bool HasComment() const;

protected:
    TSpirometryReadingBase* Data() const { return static_cast<TSpirometryReadingBase*>(FItem); }
};

class TSpirometryReading : public TSpirometryReadingReadOnly
{
    SX_VORN_CLASS(TSpirometryReading)
public:
    using TSpirometryReadingReadOnly::TSpirometryReadingReadOnly;

    int ReadFromText(TTextFile& file) override;
    void ReadDescendantFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                               IProcessUserMessage& processor) override;

    // A value not below 2147483647 raises "Readings over 2147483647are not allowed".
    void SetValue(int slot, Single value);
    void SetQuality(int slot, T3S value);
    void SetStatus(TReadingStatus value) { SetInEdit(Data()->FStatus, value); }
    void SetNBlows(quint8 value) { SetInEdit(Data()->FNBlows, value); }
    // All three in one bracket.
    void SetComment(TReadingStatus status, const QString& userName, const QString& comment);

    TSpirometryBlowList* GetBlows() const { return Data()->Blows().GetEditable(); }
    // A new blow with the values in the given measureSlots, the quality and the curves, which it owns.
    void AddBlow(T3S quality, const std::vector<Single>& values, const std::vector<quint8>& measureSlots,
                 std::unique_ptr<TSpirometryGraphContainer> flowVolumeLoop,
                 std::unique_ptr<TSpirometryGraphContainer> volumeTimeGraph);
    // Every value becomes the highest of the blows whose quality is not No (0 when there is none).
    void RecalculateFromBlows();
};

// ---------------------------------------------------------------------------------------------------
// Item containers

class TSpirometryReadingContainer;
class TSpirometryInterpretedReadingContainer;
class TSpirometryStartWorkContainer;

class TSpirometryContainer : public TVornContainerListObject
{
    SX_VORN_CLASS(TSpirometryContainer)
public:
    // A container of the kind with fresh data; another kind raises ESDFException.
    static std::unique_ptr<TSpirometryContainer> FactoryCreate(int kind);
    // By element name, compared exactly.
    static std::unique_ptr<TSpirometryContainer> FactoryCreate(const QString& elementName);
    // By the code of the older text files; a code above 8 raises the platform's range error.
    static std::unique_ptr<TSpirometryContainer> FactoryCreateFromSDFCode(int code);
    // A container of the item's kind holding a copy of the item.
    static std::unique_ptr<TSpirometryContainer> CreateCopy(const TSpirometryItemReadOnly& item);

    TSpirometryItemReadOnly* GetReadOnly() const override
    {
        return static_cast<TSpirometryItemReadOnly*>(FReadOnly.get());
    }
    // The editable view of the kind (every editable view derives from its kind's read-only view).
    TSpirometryItemReadOnly* GetEditable() const override
    {
        return static_cast<TSpirometryItemReadOnly*>(FEditable.get());
    }
    TSpirometryItemBase* GetData() const { return static_cast<TSpirometryItemBase*>(FBase.get()); }

    TEventType GetKind() const { return GetReadOnly()->GetKind(); }
    TDateTime GetDateTime() const { return GetData()->FDateTime; }
    // A time before 1900-01-01 (or not a number) raises "Dates before 1900 are not allowed".
    void SetDateTime(TDateTime value);

    // Typed editable views; another kind raises the platform's invalid-cast error.
    TSpirometryReading* GetReading() const;
    TSpirometryInterpretedReading* GetInterpretedReading() const;
    TSpirometryStartWork* GetStartWork() const;

protected:
    TSpirometryContainer() = default;
};

class TSpirometryEventContainer : public TSpirometryContainer
{
    SX_VORN_CLASS(TSpirometryEventContainer)
protected:
    TSpirometryEventContainer() = default;
};

class TSpirometryStartWorkContainer : public TSpirometryEventContainer
{
    SX_VORN_CLASS(TSpirometryStartWorkContainer)
public:
    TSpirometryStartWorkContainer();

private:
    TVornEmbeddedParts<TSpirometryStartWorkBase, TSpirometryStartWorkReadOnly, TSpirometryStartWork> FParts;
};

class TSpirometryReadingContainer : public TSpirometryContainer
{
    SX_VORN_CLASS(TSpirometryReadingContainer)
public:
    TSpirometryReadingContainer();

private:
    TVornEmbeddedParts<TSpirometryReadingBase, TSpirometryReadingReadOnly, TSpirometryReading> FParts;
};

class TSpirometryInterpretedReadingContainer : public TSpirometryContainer
{
    SX_VORN_CLASS(TSpirometryInterpretedReadingContainer)
public:
    TSpirometryInterpretedReadingContainer();

private:
    TVornEmbeddedParts<TSpirometryInterpretedReadingBase, TSpirometryInterpretedReadingReadOnly,
                       TSpirometryInterpretedReading>
        FParts;
};

// Tests whether a time may enter a timeline: not before 1900-01-01 and a number.
bool IsTimelineTime(TDateTime value);

// ---------------------------------------------------------------------------------------------------
// The timeline

// The timeline order: by time to the millisecond, then by the rank of the kind.
int CompareTimelineItems(const TSpirometryItemReadOnly& a, const TSpirometryItemReadOnly& b);

class TSpirometryListBaseReadOnly : public TVornListBaseReadOnly
{
    SX_VORN_CLASS(TSpirometryListBaseReadOnly)
public:
    using TVornListBaseReadOnly::TVornListBaseReadOnly;
    // Same kind and SameData.
    bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const override;
};

class TSpirometryListBase : public TVornListBase
{
    SX_VORN_CLASS(TSpirometryListBase)
public:
    using TVornListBase::TVornListBase;
    std::unique_ptr<TVornContainerListObject> CreateCopy(const TVornAccessListObject* item) const override;
};

// The result of the check of the order of events.
struct TEventOrder {
    bool InOrder = true;
    TDateTime FirstInvalid = 0; // 0 when none was found after the limit
};

// Item measure measureSlots present in some reading, bit n for slot n.
using TMeasureSlots = quint16;

// The searches and getters of a timeline, shared by its read-only and editable views.
template <class TBase> class TSpirometryListQueries : public TBase
{
public:
    using TBase::TBase;

    virtual TSpirometryItemReadOnly* GetTimelineItem(int index) const;

    // The item at the index as that view; another class raises the platform's invalid-cast error.
    const TSpirometryReadingReadOnly* GetReading(int index) const;
    const TSpirometryEventReadOnly* GetEvent(int index) const;
    const TSpirometryInterpretedReadingReadOnly* GetInterpretedReading(int index) const;
    const TSpirometryStartWorkReadOnly* GetStartWork(int index) const;

    TDateTime GetFirstDateTime() const;
    TDateTime GetLastDateTime() const;
    TDateTime GetFirstDate() const;
    TDateTime GetLastDate() const;
    int GetDayCount() const;
    int GetReadingCount() const;
    int GetEventCount() const;

    // The first index after `start` whose kind is in the set; -1 starts at the beginning.
    int FindNext(TEventTypes kinds, int start) const;
    // The last index before `start` whose kind is in the set; -1 starts at the end.
    int FindPrevious(TEventTypes kinds, int start) const;
    int FindNextEvent(int start) const { return FindNext(NextOrPreviousEvents, start); }
    int FindPreviousEvent(int start) const { return FindPrevious(NextOrPreviousEvents, start); }
    int FindNextAfter(TEventTypes kinds, int start, TDateTime time) const;
    int FindPreviousBefore(TEventTypes kinds, int start, TDateTime time) const;
    int IndexAtOrBefore(TDateTime time) const;
    int IndexAtOrAfter(TDateTime time) const;
    // The first item less than a second away.
    int IndexOfDateTime(TDateTime time) const;

    TEventOrder CheckEventOrder(TDateTime limit) const;
    bool EventsInCorrectOrder() const { return CheckEventOrder(0).InOrder; }
    TDateTime FirstInvalidEventAfter(TDateTime time) const { return CheckEventOrder(time).FirstInvalid; }

    bool HasBlows() const;
    TMeasureSlots MeasuresPresent() const;
    // Every interpreted reading whose time of day lies in the window, in list order. The window may
    // pass midnight (an end above 1.0); the whole-day part of the start is ignored.
    void ForEachInterpretedReadingInWindow(
        TDateTime windowStart, TDateTime windowEnd,
        const std::function<void(const TSpirometryItemReadOnly&)>& callback) const;

    // "timeline" with one element per item.
    void WriteToXML(TXmlNode& parent, const ISpirometryItemRecord* record) const;
};

extern template class TSpirometryListQueries<TVornSupportsReadOnlyObjectListReadOnly>;
extern template class TSpirometryListQueries<TVornList>;
extern template class TSpirometryListQueries<TVornReadOnlyObjectList>;

// The item at an index of a list that holds item containers, as its read-only view (nil for a freed
// slot); the searches go through it.
inline TSpirometryItemReadOnly* TimelineItemOfContainer(const TVornItemList& list, int index)
{
    // An owning list holds nothing but item containers, so no run-time class test is needed here.
    auto* container = static_cast<TVornContainerListObject*>(list[index]);
    return container ? static_cast<TSpirometryItemReadOnly*>(container->GetReadOnly()) : nullptr;
}

class TSpirometryListReadOnly : public TSpirometryListQueries<TVornSupportsReadOnlyObjectListReadOnly>
{
    SX_VORN_CLASS(TSpirometryListReadOnly)
public:
    using TSpirometryListQueries::TSpirometryListQueries;
    TSpirometryItemReadOnly* GetTimelineItem(int index) const override
    {
        CheckIndex(index);
        return TimelineItemOfContainer(*FList, index);
    }
};

class TSpirometryListElectronicMeter : public TSpirometryListQueries<TVornList>
{
    SX_VORN_CLASS(TSpirometryListElectronicMeter)
public:
    using TSpirometryListQueries::TSpirometryListQueries;

    // Sorts, adjusts the events around readings with the notifier frozen, then the framework's
    // Changed (which sorts again and notifies).
    void Changed(TListChange change) override;
    void Sort() override;
    TSpirometryItemReadOnly* GetTimelineItem(int index) const override
    {
        CheckIndex(index);
        return TimelineItemOfContainer(*FList, index);
    }

    TSpirometryContainer* GetItemContainer(int index) const
    {
        return static_cast<TSpirometryContainer*>(GetContainer(index));
    }

    void AdjustEventsAroundReadings();

private:
    // What Sort does for a list that is in order.
    void NotifySorted();
};

class TSpirometryList : public TSpirometryListElectronicMeter
{
    SX_VORN_CLASS(TSpirometryList)
public:
    using TSpirometryListElectronicMeter::TSpirometryListElectronicMeter;

    // Typed editable views; a wrong kind raises the platform's invalid-cast error.
    TSpirometryReading* GetReading(int index) const { return GetItemContainer(index)->GetReading(); }
    TSpirometryInterpretedReading* GetInterpretedReading(int index) const
    {
        return GetItemContainer(index)->GetInterpretedReading();
    }
    TSpirometryStartWork* GetStartWork(int index) const { return GetItemContainer(index)->GetStartWork(); }

    // A time before 1900 raises "Dates before 1900 are not allowed." and frees the container.
    // Returns the container, which the list now owns.
    TSpirometryContainer* AddItem(std::unique_ptr<TSpirometryContainer> container);
    TSpirometryContainer* AddEvent(int kind, TDateTime time);
    TSpirometryContainer* AddStartWork(qint32 workExposureIndex, TDateTime time);
    TSpirometryContainer* AddReading(TDateTime time, quint8 nBlows, const std::vector<quint8>& measureSlots,
                                     const std::vector<Single>& values, const std::vector<T3S>& quality);
    // Takes over every item of another timeline, which is left empty, in one batch: as Assign, without
    // copying the items.
    void TakeItems(TSpirometryList& source);
    // The items of a "timeline" element; bad items are reported and passed over.
    void ReadFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                     IProcessUserMessage& processor);

    // Period edits. A shift that would move an item before 1900 raises before anything changes.
    void InsertHour(TDateTime time);
    void InsertDay(TDateTime time);
    void InsertYear(TDateTime time);
    void DeleteHour(TDateTime time);
    void DeleteDay(TDateTime time);
    void DeleteYear(TDateTime time);
    void ShiftByPeriodFrom(int months, int years, TDateTime days, TDateTime from);
    void ShiftByDaysFrom(TDateTime days, TDateTime from);
    void SetStartDate(TDateTime date);
    void DeletePeriod(int months, int years, TDateTime from, TDateTime days, bool events, bool readings);
    void DeleteItemsInRange(bool events, bool readings, TDateTime from, TDateTime to);
    void DeleteKindsInRange(TEventTypes kinds, TDateTime from, TDateTime to);
    void DistributeOverlappedItems();

private:
    void ReadItemsFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                          IProcessUserMessage& processor);
    struct TMove {
        TSpirometryContainer* Container;
        TDateTime OldTime;
        TDateTime NewTime;
    };
    // The moves of every item not earlier than `from` that `keep` accepts; raises before anything
    // changes when a new time is before 1900.
    std::vector<TMove> PlanShift(int months, TDateTime days, TDateTime from,
                                 const std::function<bool(const TSpirometryItemReadOnly&)>& keep) const;
    // Applies the moves; when one is refused, the ones made are undone and the error goes on.
    void ApplyMoves(const std::vector<TMove>& moves);
    void DeleteWhere(TDateTime from, TDateTime to,
                     const std::function<bool(const TSpirometryItemReadOnly&)>& doomed);
    void DeleteAndShift(int months, TDateTime days, TDateTime from);
};

class TSpirometryListContainer : public TVornListContainerOf<TSpirometryListBaseReadOnly, TSpirometryListBase,
                                                             TSpirometryListReadOnly, TSpirometryList>
{
    SX_VORN_CLASS(TSpirometryListContainer)
public:
    TSpirometryListContainer();
    ~TSpirometryListContainer() override;

private:
    std::unique_ptr<TSpirometryListElectronicMeter> FElectronicMeter;
};

// ---------------------------------------------------------------------------------------------------
// Lists of item views owned by a timeline (the items of one pseudo day, the interpreter's lists)

class TSpirometryItemReadOnlyObjectListReadOnly : public TSpirometryListReadOnly
{
    SX_VORN_CLASS(TSpirometryItemReadOnlyObjectListReadOnly)
public:
    using TSpirometryListReadOnly::TSpirometryListReadOnly;
    // The stored reference itself.
    TSpirometryItemReadOnly* GetTimelineItem(int index) const override;
};

class TSpirometryItemReadOnlyObjectList : public TSpirometryListQueries<TVornReadOnlyObjectList>
{
    SX_VORN_CLASS(TSpirometryItemReadOnlyObjectList)
public:
    using TSpirometryListQueries::TSpirometryListQueries;

    int Add(const TSpirometryItemReadOnly* item);
    // Every item of another list of items or of a timeline, in its order.
    void AddList(const TSpirometryListReadOnly& list);
    // The timeline order.
    void Sort() override;
};

class TSpirometryItemReadOnlyObjectListContainer
    : public TVornReadOnlyObjectListContainerOf<TSpirometryListBaseReadOnly,
                                                TSpirometryItemReadOnlyObjectListReadOnly,
                                                TSpirometryItemReadOnlyObjectList>
{
    SX_VORN_CLASS(TSpirometryItemReadOnlyObjectListContainer)
};
