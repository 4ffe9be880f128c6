#pragma once
// Pseudo days: one interpreted day of a serial record with its items, the record's own events of the
// day, its wakings, its day type and the comments that touch it; and the lists of them that the
// interpreter and its steps hand on.

#include "SerixComment.h"
#include "SerixConstants.h"
#include "sxdatetime.h"
#include "uspirometrytimeline.h"
#include "vornlists.h"
#include "vorntypes.h"

#include <QString>
#include <memory>

// ---------------------------------------------------------------------------------------------------
// Kinds of day and wakings

enum TDayKind : quint8 { dkBlank, dkWork, dkRest };
QString DayKindText(TDayKind kind); // "blank", "work", "rest"
TDayKind DayKindOfDayType(TDayType type);

enum TWakingSource : quint8 { wsPossiblyCreated, wsCreated, wsRecorded };
QString WakingSourceText(TWakingSource source);

// The shift kind by the start and the end of work, compared as whole milliseconds of the day.
TDayType ClassifyShiftKindByStart(TDateTime start);
TDayType ClassifyShiftKindByEnd(TDateTime end);
TDayType ClassifyShiftKind(TDateTime start, TDateTime end);
// start, end and disc: the first Start Work, the last End Work and the last Discontinuity, -1 for none.
TDayType DecideDayType(TDateTime start, TDateTime end, TDateTime disc);
// No event at all gives No Data.
TDayType DecideDayTypeOfItems(const TSpirometryListReadOnly& items);

// Bit set of the explanation flags of a list.
enum : quint8 { efDayInterpreted = 1, efTwoFiveTwo = 2 };

class TReadOnlyWaking : public TVornObject
{
    SX_VORN_CLASS(TReadOnlyWaking)
public:
    bool GetHasWakingReading() const { return FHasWakingReading; }
    qint32 GetWakeUpIndex() const { return FWakeUpIndex; }
    TDateTime GetWakeUpTime() const { return FWakeUpTime; }
    qint32 GetReadingIndex() const { return FReadingIndex; }
    TDateTime GetReadingTime() const { return FReadingTime; }
    Single GetReadingValue() const { return FReadingValue; }
    TWakingSource GetHowObtained() const { return FHowObtained; }
    T3S GetTakenAfterStartWork() const { return FTakenAfterStartWork; }

protected:
    bool FHasWakingReading = false;
    qint32 FWakeUpIndex = 0;
    TDateTime FWakeUpTime = 0;
    qint32 FReadingIndex = -1;
    TDateTime FReadingTime = 0;
    Single FReadingValue = 0;
    TWakingSource FHowObtained = wsPossiblyCreated;
    T3S FTakenAfterStartWork = T3SNotSure;
};

class TWaking : public TReadOnlyWaking
{
    SX_VORN_CLASS(TWaking)
public:
    void SetHasWakingReading(bool value) { FHasWakingReading = value; }
    void SetWakeUpIndex(qint32 value) { FWakeUpIndex = value; }
    void SetWakeUpTime(TDateTime value) { FWakeUpTime = value; }
    void SetReadingIndex(qint32 value) { FReadingIndex = value; }
    void SetReadingTime(TDateTime value) { FReadingTime = value; }
    void SetReadingValue(Single value) { FReadingValue = value; }
    void SetHowObtained(TWakingSource value) { FHowObtained = value; }
    void SetTakenAfterStartWork(T3S value) { FTakenAfterStartWork = value; }
    // Copies every field.
    void Assign(const TReadOnlyWaking& source);
};

// An owning list of wakings; Assign replaces the wakings by copies of the other list's.
class TWakingList : public TVerySimpleListWithCopy
{
    SX_VORN_CLASS(TWakingList)
public:
    // Raises EListError outside 0 .. count-1.
    TWaking* GetWaking(int index) const;
    TWaking* Add(std::unique_ptr<TWaking> waking);
    TWaking* Insert(int index, std::unique_ptr<TWaking> waking);
    std::unique_ptr<TVornObject> CopyItem(const TVornObject* item) const override;
    using TVerySimpleListWithCopy::Add;
    using TVerySimpleListWithCopy::Insert;
};

// ---------------------------------------------------------------------------------------------------
// One pseudo day

class TPseudoDayBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TPseudoDayBase)
public:
    TSpirometryListContainer FItems;
    TSpirometryItemReadOnlyObjectListContainer FRecordEvents;
    TWakingList FWakings;
    TDayType FDayType = dtNoData;
    TDayType FRecordedDayType = dtNoData;
    bool FReadingsExcluded = false;
    TSerixCommentReadOnlyObjectListContainer FComments;
    qint32 FSequence = 0;
    qint32 FPeriodLength = 0;
    qint32 FMergedDays = 0;
    TDateTime FStartTime = 0;
    TDateTime FEndTime = 0;
};

class TPseudoDayReadOnly : public TVornAccessListObjectOf<TPseudoDayBase>
{
    SX_VORN_CLASS(TPseudoDayReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    // Items and wakings as deep copies, record events and comments as references; no bracket.
    void Assign(const TVornAccessListObject& source) override;
    // Items, record events, types, flags, sequence, times, period length and merged days; wakings and
    // comments are not compared.
    bool SameAs(const TPseudoDayReadOnly& other) const;

    TSpirometryListReadOnly* GetItems() const { return FData->FItems.GetReadOnly(); }
    TSpirometryItemReadOnlyObjectListReadOnly* GetRecordEvents() const
    {
        return FData->FRecordEvents.GetReadOnly();
    }
    const TWakingList& GetWakings() const { return FData->FWakings; }
    TSerixCommentListReadOnly* GetComments() const { return FData->FComments.GetReadOnly(); }
    TDayType GetDayType() const { return FData->FDayType; }
    TDayType GetRecordedDayType() const { return FData->FRecordedDayType; }
    bool GetReadingsExcluded() const { return FData->FReadingsExcluded; }
    qint32 GetSequence() const { return FData->FSequence; }
    qint32 GetPeriodLength() const { return FData->FPeriodLength; }
    qint32 GetMergedDays() const { return FData->FMergedDays; }
    TDateTime GetStartTime() const { return FData->FStartTime; }
    TDateTime GetEndTime() const { return FData->FEndTime; }

    TDayKind GetDayKind() const { return DayKindOfDayType(GetDayType()); }
    QString GetDayTypeText() const { return DayTypeSentence(GetDayType()); }
    QString GetExplanation(quint8 flags, TReadingType readingType) const;

    // Indices kept in wakings may be stale after steps removed items: read items only through these.
    int GetItemCount() const { return GetItems()->GetCount(); }
    bool IsValidItemIndex(int index) const { return index >= 0 && index < GetItemCount(); }
    // Null for an index outside the items.
    const TSpirometryItemReadOnly* ItemAt(int index) const;
    // The interpreted reading at a valid index; null for any other index or kind.
    const TSpirometryInterpretedReadingReadOnly* InterpretedReadingAt(int index) const;

    // The first reading after the wake-up at `wakeUpIndex` when it is less than 90 minutes later; -1
    // otherwise, and for an index outside the items.
    int FindWakingReading(int wakeUpIndex) const;
    bool HasWakingWithoutReading() const;
    bool HasCreatedWaking() const;
    bool IsWakingReading(int itemIndex) const;
};

class TPseudoDay : public TPseudoDayReadOnly
{
    SX_VORN_CLASS(TPseudoDay)
public:
    using TPseudoDayReadOnly::TPseudoDayReadOnly;

    // The day becomes the owner item of its items, so editing them opens an edit of the day.
    void AttachedToList() override;

    TSpirometryList* GetItems() const { return FData->FItems.GetEditable(); }
    TSpirometryItemReadOnlyObjectList* GetRecordEvents() const { return FData->FRecordEvents.GetEditable(); }
    TSerixCommentReadOnlyObjectList* GetComments() const { return FData->FComments.GetList(); }
    // Changed inside the day's own bracket by the operations below; a step that edits wakings itself
    // brackets its edit with StartEdit/EndEdit.
    TWakingList& GetEditableWakings() const { return FData->FWakings; }

    void SetDayType(TDayType value) { SetInEdit(FData->FDayType, value); }
    void SetRecordedDayType(TDayType value) { SetInEdit(FData->FRecordedDayType, value); }
    void SetStartTime(TDateTime value) { SetInEdit(FData->FStartTime, value); }
    void SetEndTime(TDateTime value) { SetInEdit(FData->FEndTime, value); }
    void SetReadingsExcluded(bool value) { SetInEdit(FData->FReadingsExcluded, value); }
    void SetSequence(qint32 value) { SetInEdit(FData->FSequence, value); }
    void SetPeriodLength(qint32 value) { SetInEdit(FData->FPeriodLength, value); }
    void SetMergedDays(qint32 value) { SetInEdit(FData->FMergedDays, value); }

    void UpdateDayType() { SetDayType(DecideDayTypeOfItems(*TPseudoDayReadOnly::GetItems())); }
    void UpdateRecordedDayType()
    {
        SetRecordedDayType(DecideDayTypeOfItems(*TPseudoDayReadOnly::GetRecordEvents()));
    }
    // Start at midnight of the first item's date, end at midnight of the last item's date; both 0
    // without items.
    void UpdateTimes();
    void BuildWakings();
    // Each waking's value becomes that of the interpreted reading at its reading index, 0 when there
    // is none there.
    void RefreshWakingValues();
};

class TPseudoDayContainer : public TVornContainerListObjectOf<TPseudoDayBase, TPseudoDayReadOnly, TPseudoDay>
{
    SX_VORN_CLASS(TPseudoDayContainer)
public:
    TPseudoDayContainer();
    // An empty day from midnight of `date` to 1 ms before the next midnight.
    explicit TPseudoDayContainer(TDateTime date);
    explicit TPseudoDayContainer(const TPseudoDayReadOnly& source);

    TPseudoDay* GetDay() const { return GetEditable(); }
};

// ---------------------------------------------------------------------------------------------------
// Lists of pseudo days

// The rules and the list-level settings, shared by the views of one list.
class TPseudoDayListBaseReadOnly : public TVornListBaseReadOnly
{
    SX_VORN_CLASS(TPseudoDayListBaseReadOnly)
public:
    using TVornListBaseReadOnly::TVornListBaseReadOnly;
    bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const override;

    quint8 FExplanationFlags = 0;
    TReadingType FReadingType = rtPEF;
    Single FLowerLimit = 0;
    Single FUpperLimit = 0;
    Single FPredictedValue = 0;
    TSpirometryItemReadOnlyObjectListContainer FAllItems;
    TSpirometryItemReadOnlyObjectListContainer FAllRecordEvents;
};

class TPseudoDayListBase : public TVornListBaseCopying<TPseudoDayContainer, TPseudoDayReadOnly>
{
    SX_VORN_CLASS(TPseudoDayListBase)
public:
    using TVornListBaseCopying::TVornListBaseCopying;
};

// The explanation of one reading, and whether the reading is notable (a waking reading, or its source
// reading has a comment).
struct TReadingExplanation {
    QString Text;
    bool Notable = false;
};

class TPseudoDayListReadOnly : public TVornSupportsReadOnlyObjectListReadOnly
{
    SX_VORN_CLASS(TPseudoDayListReadOnly)
public:
    using TVornSupportsReadOnlyObjectListReadOnly::TVornSupportsReadOnlyObjectListReadOnly;

    // Raises EListError outside 0 .. count-1.
    TPseudoDayReadOnly* GetPseudoDay(int index) const;
    TVornAccessListObject* GetItem(int index) const override { return GetPseudoDay(index); }

    TReadingType GetReadingType() const { return Settings()->FReadingType; }
    Single GetLowerLimit() const { return Settings()->FLowerLimit; }
    Single GetUpperLimit() const { return Settings()->FUpperLimit; }
    Single GetPredictedValue() const { return Settings()->FPredictedValue; }
    quint8 GetExplanationFlags() const { return Settings()->FExplanationFlags; }
    // Rebuilt by CollectItems; views of items of the days, valid while the days are.
    TSpirometryItemReadOnlyObjectListReadOnly* GetAllItems() const
    {
        return Settings()->FAllItems.GetReadOnly();
    }
    TSpirometryItemReadOnlyObjectListReadOnly* GetAllRecordEvents() const
    {
        return Settings()->FAllRecordEvents.GetReadOnly();
    }
    void CollectItems() const;
    // Empties the collected items; every operation that replaces the days calls it.
    void ForgetCollectedItems() const;

    // Empty for a day index outside the list.
    QString GetDayExplanation(int dayIndex) const;
    // Empty unless the day index is valid and the item index lies within the day's items.
    TReadingExplanation GetReadingExplanation(int dayIndex, int itemIndex, bool withTime) const;
    // The next item of the kinds after (day, item), across days; both -1 when there is none.
    void FindNextItemAcrossDays(TEventTypes kinds, int& dayIndex, int& itemIndex) const;
    // The number of distinct day types among the work days.
    int CountShiftKinds() const;

    TPseudoDayListBaseReadOnly* Settings() const
    {
        return static_cast<TPseudoDayListBaseReadOnly*>(GetReadOnlyBase());
    }
};

class TPseudoDayList : public TVornList
{
    SX_VORN_CLASS(TPseudoDayList)
public:
    using TVornList::TVornList;

    TPseudoDayListReadOnly* GetListReadOnly() const
    {
        return static_cast<TPseudoDayListReadOnly*>(GetReadOnlyList());
    }
    // The editable day at an index; raises EListError outside 0 .. count-1.
    TPseudoDay* GetPseudoDay(int index) const;
    TPseudoDay* AddDay(std::unique_ptr<TPseudoDayContainer> day);
    // By start time, earlier first.
    void Sort() override;
    // Copies of the other list's days and its settings.
    void AssignWithSettings(const TPseudoDayListReadOnly& source);
    // The settings except the collected items.
    void CopySettings(const TPseudoDayListReadOnly& source);
    void SetExplanationFlags(quint8 value) { Settings()->FExplanationFlags = value; }
    void SetReadingType(TReadingType value) { Settings()->FReadingType = value; }
    void SetLowerLimit(Single value) { Settings()->FLowerLimit = value; }
    void SetUpperLimit(Single value) { Settings()->FUpperLimit = value; }
    void SetPredictedValue(Single value) { Settings()->FPredictedValue = value; }

    void UpdateDayTypes();
    void UpdateRecordedDayTypes();
    void BuildAllWakings();
    void UpdateAllTimes();
    // Each day references the record's comments that overlap it (bounds included) and are not deleted;
    // an excluding one sets the day's readings-excluded flag.
    void AttachComments(const TSerixCommentListReadOnly& comments);

    TPseudoDayListBaseReadOnly* Settings() const
    {
        return static_cast<TPseudoDayListBaseReadOnly*>(GetReadOnlyBase());
    }
};

class TPseudoDayListContainer : public TVornListContainerOf<TPseudoDayListBaseReadOnly, TPseudoDayListBase,
                                                            TPseudoDayListReadOnly, TPseudoDayList>
{
    SX_VORN_CLASS(TPseudoDayListContainer)
};

// References to days that another list owns, with their own copy of the list-level settings.
class TPseudoDayReadOnlyObjectListReadOnly : public TPseudoDayListReadOnly
{
    SX_VORN_CLASS(TPseudoDayReadOnlyObjectListReadOnly)
public:
    using TPseudoDayListReadOnly::TPseudoDayListReadOnly;
};

class TPseudoDayReadOnlyObjectList : public TVornReadOnlyObjectList
{
    SX_VORN_CLASS(TPseudoDayReadOnlyObjectList)
public:
    using TVornReadOnlyObjectList::TVornReadOnlyObjectList;

    int Add(TPseudoDayReadOnly* day) { return TVornReadOnlyObjectList::Add(day); }
    // By start time, earlier first.
    void Sort() override;
    // References to the other list's days, and its settings.
    void AssignWithSettings(const TPseudoDayListReadOnly& source);
    void CopySettings(const TPseudoDayListReadOnly& source);

    TPseudoDayListBaseReadOnly* Settings() const
    {
        return static_cast<TPseudoDayListBaseReadOnly*>(GetReadOnlyBase());
    }
};

class TPseudoDayReadOnlyObjectListContainer
    : public TVornReadOnlyObjectListContainerOf<
          TPseudoDayListBaseReadOnly, TPseudoDayReadOnlyObjectListReadOnly, TPseudoDayReadOnlyObjectList>
{
    SX_VORN_CLASS(TPseudoDayReadOnlyObjectListContainer)
};
