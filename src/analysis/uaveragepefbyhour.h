#pragma once
// Readings averaged in the twelve two-hour slots of the clock, with the areas under the curve, and the
// rest-minus-work differences of those areas.

#include "SerixConstants.h"
#include "VornMath.h"
#include "sxdatetime.h"
#include "sxmath.h"
#include "vornlists.h"
#include "vorntypedlists.h"
#include "vorntypes.h"

#include <array>
#include <vector>

class TAveragePefByHourFromWakingReadOnly;

inline constexpr int SlotCount = 12;

// 00:30 + 2k hours, as a fraction of a day.
TDateTime SlotStartTime(int slot);
// Slot k (0 to 10) takes the times after 00:30 + 2k hours up to and including 02:30 + 2k hours; slot
// 11 takes every other time.
int SlotOfTime(TDateTime dateTime);

// Adds a day to a list of the days that contributed, keeping each day once and the list ascending.
// Days arrive in order, so a day after the last is appended at once: the list's own duplicate search
// would cost a pass over all its days for every reading.
void AddDayOnce(TIntegerList& days, qint32 day);
// The number of different days in the day lists together.
int DistinctDayCount(const std::vector<const TIntegerListReadOnly*>& lists);

class TAveragePefByHourBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TAveragePefByHourBase)
public:
    TAveragePefByHourBase();

    std::array<TExtendedMaxMinMeanTotalSDContainer, SlotCount> FSlotStatistics;
    std::array<TIntegerListContainer, SlotCount> FSlotDays;
    std::array<Single, SlotCount + 1> FSlotAreas{};
    Single FTotalArea = 0;
    Single FMeanAreaPerHour = 0;
    qint32 FAreaSteps = 0;
    qint32 FUsedSlotCount = 0;
    qint32 FFirstUsedSlot = -1;
    qint32 FLastUsedSlot = -1;
};

class TAveragePefByHourReadOnly : public TVornAccessListObjectOf<TAveragePefByHourBase>
{
    SX_VORN_CLASS(TAveragePefByHourReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    void Assign(const TVornAccessListObject& source) override;
    virtual void Reset();
    virtual void AddReading(qint32 dayIndex, TDateTime dateTime, Extended value);
    virtual void Finalise();

    // Slot indexes 0 to 11 (areas 0 to 12); another index raises ERangeError.
    const TExtendedMaxMinMeanTotalSDReadOnly* GetSlotStatistics(int slot) const;
    TExtendedMaxMinMeanTotalSD* GetSlotStatisticsEditable(int slot) const;
    TIntegerListReadOnly* GetSlotDays(int slot) const;
    TIntegerList* GetSlotDaysEditable(int slot) const;
    Single GetSlotArea(int index) const;
    // The slot's mean when it is in use, else interpolated around the clock between the nearest slots
    // in use; 0 when fewer than two slots are in use.
    Single GetSlotMean(int slot) const;
    bool IsSlotInUse(int slot) const;

    Single GetTotalArea() const { return FData->FTotalArea; }
    Single GetMeanAreaPerHour() const { return FData->FMeanAreaPerHour; }
    qint32 GetAreaSteps() const { return FData->FAreaSteps; }
    qint32 GetUsedSlotCount() const { return FData->FUsedSlotCount; }
    qint32 GetFirstUsedSlot() const { return FData->FFirstUsedSlot; }
    qint32 GetLastUsedSlot() const { return FData->FLastUsedSlot; }

protected:
    // Public in the editable views.
    void SetSlotArea(int index, Single value);
    void SetTotalArea(Single value) { SetInEdit(FData->FTotalArea, value); }
    void SetMeanAreaPerHour(Single value) { SetInEdit(FData->FMeanAreaPerHour, value); }
    void SetAreaSteps(qint32 value) { SetInEdit(FData->FAreaSteps, value); }
    void SetUsedSlotCount(qint32 value) { SetInEdit(FData->FUsedSlotCount, value); }
};

class TAveragePefByHour : public TAveragePefByHourReadOnly
{
    SX_VORN_CLASS(TAveragePefByHour)
public:
    using TAveragePefByHourReadOnly::TAveragePefByHourReadOnly;

    using TAveragePefByHourReadOnly::SetAreaSteps;
    using TAveragePefByHourReadOnly::SetMeanAreaPerHour;
    using TAveragePefByHourReadOnly::SetSlotArea;
    using TAveragePefByHourReadOnly::SetTotalArea;
    using TAveragePefByHourReadOnly::SetUsedSlotCount;
};

class TAveragePefByHourContainer
    : public TVornContainerListObjectOf<TAveragePefByHourBase, TAveragePefByHourReadOnly, TAveragePefByHour>
{
    SX_VORN_CLASS(TAveragePefByHourContainer)
public:
    TAveragePefByHourContainer();
    explicit TAveragePefByHourContainer(const TAveragePefByHourReadOnly& source);
};

// ---------------------------------------------------------------------------------------------------
// The work curve, with the results of the timepoint comparisons against a rest curve

class TAverageWorkPefByHourBase : public TAveragePefByHourBase
{
    SX_VORN_CLASS(TAverageWorkPefByHourBase)
public:
    std::array<T3S, SlotCount> FSignificantDrops{};
    quint8 FDropLocation = 0;
    qint32 FSignificantDropCount = 0;
    qint32 FComparisonCount = 0;
    T3S FAnySignificantDrop = T3SNotSure;
    Extended FComparisonConfidence = 0;
    Extended FTStatistic = 0;
    Extended FRequiredDrop = 0;
    std::array<T3S, SlotCount> FSignificantDropsV2{};
    std::array<Single, SlotCount> FRequiredDropsV2{};
    qint32 FSignificantDropCountV2 = 0;
    qint32 FComparisonCountV2 = 0;
    Extended FComparisonConfidenceV2 = 0;
    Extended FTStatisticV2 = 0;
    T3S FAnySignificantDropV2 = T3SNotSure;
};

class TAverageWorkPefByHourReadOnly : public TAveragePefByHourReadOnly
{
    SX_VORN_CLASS(TAverageWorkPefByHourReadOnly)
public:
    explicit TAverageWorkPefByHourReadOnly(TAverageWorkPefByHourBase* data) : TAveragePefByHourReadOnly(data)
    {
    }

    void Assign(const TVornAccessListObject& source) override;
    void Reset() override;

    // Slot indexes 0 to 11; another raises ERangeError.
    T3S GetSignificantDrop(int slot) const;
    quint8 GetDropLocation() const { return Work()->FDropLocation; }
    qint32 GetSignificantDropCount() const { return Work()->FSignificantDropCount; }
    qint32 GetComparisonCount() const { return Work()->FComparisonCount; }
    T3S GetAnySignificantDrop() const { return Work()->FAnySignificantDrop; }
    Extended GetComparisonConfidence() const { return Work()->FComparisonConfidence; }
    Extended GetTStatistic() const { return Work()->FTStatistic; }
    Extended GetRequiredDrop() const { return Work()->FRequiredDrop; }
    T3S GetSignificantDropV2(int slot) const;
    Single GetRequiredDropV2(int slot) const;
    qint32 GetSignificantDropCountV2() const { return Work()->FSignificantDropCountV2; }
    qint32 GetComparisonCountV2() const { return Work()->FComparisonCountV2; }
    Extended GetComparisonConfidenceV2() const { return Work()->FComparisonConfidenceV2; }
    Extended GetTStatisticV2() const { return Work()->FTStatisticV2; }
    T3S GetAnySignificantDropV2() const { return Work()->FAnySignificantDropV2; }

protected:
    TAverageWorkPefByHourBase* Work() const { return static_cast<TAverageWorkPefByHourBase*>(FData); }
};

class TAverageWorkPefByHour : public TAverageWorkPefByHourReadOnly
{
    SX_VORN_CLASS(TAverageWorkPefByHour)
public:
    using TAverageWorkPefByHourReadOnly::TAverageWorkPefByHourReadOnly;

    using TAveragePefByHourReadOnly::SetAreaSteps;
    using TAveragePefByHourReadOnly::SetMeanAreaPerHour;
    using TAveragePefByHourReadOnly::SetSlotArea;
    using TAveragePefByHourReadOnly::SetTotalArea;
    using TAveragePefByHourReadOnly::SetUsedSlotCount;

    void SetSignificantDrop(int slot, T3S value);
    void SetDropLocation(quint8 value) { SetInEdit(Work()->FDropLocation, value); }
    void SetSignificantDropCount(qint32 value) { SetInEdit(Work()->FSignificantDropCount, value); }
    void SetComparisonCount(qint32 value) { SetInEdit(Work()->FComparisonCount, value); }
    void SetAnySignificantDrop(T3S value) { SetInEdit(Work()->FAnySignificantDrop, value); }
    void SetComparisonConfidence(Extended value) { SetInEdit(Work()->FComparisonConfidence, value); }
    void SetTStatistic(Extended value) { SetInEdit(Work()->FTStatistic, value); }
    void SetRequiredDrop(Extended value) { SetInEdit(Work()->FRequiredDrop, value); }
    void SetSignificantDropV2(int slot, T3S value);
    void SetRequiredDropV2(int slot, Single value);
    void SetSignificantDropCountV2(qint32 value) { SetInEdit(Work()->FSignificantDropCountV2, value); }
    void SetComparisonCountV2(qint32 value) { SetInEdit(Work()->FComparisonCountV2, value); }
    void SetComparisonConfidenceV2(Extended value) { SetInEdit(Work()->FComparisonConfidenceV2, value); }
    void SetTStatisticV2(Extended value) { SetInEdit(Work()->FTStatisticV2, value); }
    void SetAnySignificantDropV2(T3S value) { SetInEdit(Work()->FAnySignificantDropV2, value); }
};

class TAverageWorkPefByHourContainer
    : public TVornContainerListObjectOf<TAverageWorkPefByHourBase, TAverageWorkPefByHourReadOnly,
                                        TAverageWorkPefByHour>
{
    SX_VORN_CLASS(TAverageWorkPefByHourContainer)
public:
    TAverageWorkPefByHourContainer();
    explicit TAverageWorkPefByHourContainer(const TAverageWorkPefByHourReadOnly& source);
};

// Copies a curve into another inside the target's edit bracket, closed also when the copy raises.
void AssignCurve(TAveragePefByHourReadOnly& target, const TAveragePefByHourReadOnly& source);

// ---------------------------------------------------------------------------------------------------
// Rest area minus work area, slot by slot

class TAreaDifferences
{
public:
    TAreaDifferences();
    TAreaDifferences(const TAreaDifferences&) = delete;
    TAreaDifferences& operator=(const TAreaDifferences&) = delete;

    // Over the slots both curves use, in clock order from midnight.
    void Calculate(const TAveragePefByHourReadOnly& work, const TAveragePefByHourReadOnly& rest);
    // The same in positions that start at noon (slot 6 first, slot 5 of the next morning last).
    void CalculateNight(const TAveragePefByHourReadOnly& work, const TAveragePefByHourReadOnly& rest);
    // Period by period from waking, over the periods both curves use, without wrap.
    void CalculateFromWaking(const TAveragePefByHourFromWakingReadOnly& work,
                             const TAveragePefByHourFromWakingReadOnly& rest);
    void Clear();
    void Assign(const TAreaDifferences& other);

    int GetCount() const { return FDifferences.GetCount(); }
    Single GetDifference(int index) const;
    bool GetUsed(int index) const;
    Single GetTotal() const { return FTotal; }
    Single GetMeanPerHour() const { return FMeanPerHour; }
    Single GetStepCount() const { return FStepCount; }

private:
    // Positions first to last (slot = position mod 12) that both curves use, the last end made one past.
    void CalculateOver(const TAveragePefByHourReadOnly& work, const TAveragePefByHourReadOnly& rest,
                       int firstPosition, int lastPosition);

    TExtendedListContainer FDifferences;
    TBooleanListContainer FUsed;
    Single FTotal = 0;
    Single FMeanPerHour = 0;
    Single FStepCount = 0;
};
