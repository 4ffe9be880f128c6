/*
 * Sorts readings into two-hour slots of the clock and turns them into a daily curve, then compares
 * a work curve with a rest curve by the area between them. AddReading collects values and days per
 * slot; Finalise must follow, as it derives slot means, areas, the range in use and the mean
 * level. TAreaDifferences reads the finished areas of both curves and sums rest minus work over
 * the range they share. Slots form a circle, so indices are taken modulo SlotCount wherever a
 * calculation passes midnight.
 */
#include "uaveragepefbyhour.h"

#include <algorithm>
#include <vector>

namespace
{

// Slots are two hours wide and begin at 00:30, so the last one runs from 22:30 over midnight to
// 00:30.
constexpr qint32 SlotMSecs = 2 * MSecsPerHour;
constexpr qint32 FirstSlotStartMSecs = 30 * MSecsPerMinute;

// Guards the direct array accesses below. The count can be raised for the area table, which
// accepts one index more than there are slots.
void CheckSlot(int slot, int count = SlotCount)
{
    if (slot < 0 || slot >= count)
        throw ERangeError(SxMessages::RangeError);
}

// First and last slot holding enough readings to be in use, -1 when none.
void UsedRange(const TAveragePefByHourReadOnly& curve, int firstPosition, int lastPosition, int& first,
               int& last)
{
    first = -1;
    last = -1;
    // Positions may run past SlotCount - 1 so that a range over midnight stays ascending; only the
    // lookup is wrapped. The results are positions, not slots, and unused slots between them do
    // not break the range.
    for (int q = firstPosition; q <= lastPosition; ++q) {
        if (curve.IsSlotInUse(q % SlotCount)) {
            if (first < 0)
                first = q;
            last = q;
        }
    }
}

} // namespace

TDateTime SlotStartTime(int slot)
{
    // In days: 1/12 is two hours and 1/48 is half an hour, so slot 3 starts at 0.25 + 0.0208,
    // which is 06:30.
    return slot * (1.0 / 12) + 1.0 / 48;
}

int SlotOfTime(TDateTime dateTime)
{
    const qint32 t = TimeOfDayMSecs(dateTime);
    const qint32 lastSlotStart = FirstSlotStartMSecs + (SlotCount - 1) * SlotMSecs; // 22:30
    // The last slot wraps round midnight, so it takes both ends of the day: times after 22:30 and
    // times up to and including 00:30.
    if (t <= FirstSlotStartMSecs || t > lastSlotStart)
        return SlotCount - 1;
    // A slot excludes its start and includes its end; the - 1 puts a time on the boundary into the
    // earlier slot. 02:30 gives (7200000 - 1) / 7200000 = 0, one millisecond later gives 1.
    return (t - FirstSlotStartMSecs - 1) / SlotMSecs;
}

void AddDayOnce(TIntegerList& days, qint32 day)
{
    const int n = days.GetCount();
    // The list is kept ascending without duplicates. Days arriving in order are simply appended,
    // which avoids the search and the rebuild below.
    if (n == 0 || day > days.GetValue(n - 1)) {
        days.Add(day);
        return;
    }
    if (days.IndexOfValue(day) >= 0)
        return;
    std::vector<qint32> values;
    for (int i = 0; i < n; ++i)
        values.push_back(days.GetValue(i));
    // A late day is inserted at its sorted place and the list rebuilt: 5 added to 3, 7 gives 3, 5,
    // 7. The shortcut above depends on the last value being the largest.
    values.insert(std::upper_bound(values.begin(), values.end(), day), day);
    days.Clear();
    for (qint32 v : values)
        days.Add(v);
}

int DistinctDayCount(const std::vector<const TIntegerListReadOnly*>& lists)
{
    // Counts the union of the lists, so a day present in several counts once: 1, 2 and 2, 5 give
    // 3.
    std::vector<qint32> days;
    for (const TIntegerListReadOnly* list : lists)
        for (int i = 0; i < list->GetCount(); ++i)
            days.push_back(list->GetValue(i));
    if (days.empty())
        return 0;
    const auto [low, high] = std::minmax_element(days.begin(), days.end());
    // Widened to 64 bits before subtracting, as the difference of two 32-bit values can overflow.
    const qint64 span = qint64(*high) - qint64(*low) + 1;
    // The days of a record lie within a few years: marked in a table of the span, not sorted.
    if (span > 4 * qint64(days.size()) + 4096) {
        // With widely scattered values the table would be far larger than the data, so sorting is
        // used instead. For 10 entries the limit is a span of 4136.
        std::sort(days.begin(), days.end());
        return int(std::unique(days.begin(), days.end()) - days.begin());
    }
    const qint32 first = *low;
    std::vector<unsigned char> seen(size_t(span), 0);
    int count = 0;
    for (qint32 day : days) {
        unsigned char& mark = seen[size_t(qint64(day) - first)];
        // Adds 1 only on the first visit to a day, before its mark is set.
        count += mark == 0;
        mark = 1;
    }
    return count;
}

// The day lists take each day once through AddDayOnce.
TAveragePefByHourBase::TAveragePefByHourBase() = default;

// ---------------------------------------------------------------------------------------------------

void TAveragePefByHourReadOnly::Assign(const TVornAccessListObject& source)
{
    const TAveragePefByHourBase* from = VornCast<TAveragePefByHourReadOnly>(&source).GetData();
    // Nothing to copy when both accessors share the same data.
    if (from == FData)
        return;
    for (int k = 0; k < SlotCount; ++k) {
        FData->FSlotStatistics[k].GetEditable()->Assign(*from->FSlotStatistics[k].GetReadOnly());
        FData->FSlotDays[k].GetEditable()->Assign(*from->FSlotDays[k].GetReadOnly());
    }
    FData->FSlotAreas = from->FSlotAreas;
    FData->FTotalArea = from->FTotalArea;
    FData->FMeanAreaPerHour = from->FMeanAreaPerHour;
    FData->FAreaSteps = from->FAreaSteps;
    FData->FUsedSlotCount = from->FUsedSlotCount;
    FData->FFirstUsedSlot = from->FFirstUsedSlot;
    FData->FLastUsedSlot = from->FLastUsedSlot;
}

void TAveragePefByHourReadOnly::Reset()
{
    for (int k = 0; k < SlotCount; ++k) {
        FData->FSlotStatistics[k].GetEditable()->Reset();
        FData->FSlotDays[k].GetEditable()->Clear();
    }
    FData->FSlotAreas.fill(0);
    FData->FTotalArea = 0;
    FData->FMeanAreaPerHour = 0;
    FData->FAreaSteps = 0;
    FData->FUsedSlotCount = 0;
}

void TAveragePefByHourReadOnly::AddReading(qint32 dayIndex, TDateTime dateTime, Extended value)
{
    const int slot = SlotOfTime(dateTime);
    FData->FSlotStatistics[slot].GetEditable()->Add(value);
    // The number of readings and the number of different days are kept apart: three readings on
    // one day in a slot give a count of 3 but one day.
    AddDayOnce(*FData->FSlotDays[slot].GetEditable(), dayIndex);
}

void TAveragePefByHourReadOnly::Finalise()
{
    // The statistics come first because the areas below are built from their means.
    for (auto& statistics : FData->FSlotStatistics)
        statistics.GetEditable()->Finalise();

    for (int k = 0; k < SlotCount; ++k) {
        const Single a = GetSlotMean(k);
        const Single b = GetSlotMean((k + 1) % SlotCount);
        // The area under the line between two neighbouring slot means: two hours times (a + b) / 2
        // is a + b, so 400 and 420 give 820. A mean of 0 stands for no value and makes the area 0.
        // The last slot is joined to the first.
        FData->FSlotAreas[k] = (a != 0 && b != 0) ? a + b : 0;
    }

    FData->FFirstUsedSlot = -1;
    FData->FLastUsedSlot = -1;
    FData->FUsedSlotCount = 0;
    for (int k = 0; k < SlotCount; ++k) {
        if (!IsSlotInUse(k))
            continue;
        FData->FLastUsedSlot = k;
        if (FData->FFirstUsedSlot == -1)
            FData->FFirstUsedSlot = k;
        ++FData->FUsedSlotCount;
    }
    // The range in use covers the whole clock.
    if (FData->FLastUsedSlot == SlotCount - 1 && FData->FFirstUsedSlot == 0)
        FData->FLastUsedSlot = SlotCount;

    // These stay 0 when no slot or just one is in use, as a single point spans no area.
    FData->FTotalArea = 0;
    FData->FAreaSteps = 0;
    FData->FMeanAreaPerHour = 0;
    const int first = FData->FFirstUsedSlot;
    const int last = FData->FLastUsedSlot;
    if (first == -1 || last == -1 || first == last)
        return;
    Extended total = 0;
    // The area at k reaches from slot k to k + 1, so the last position is excluded. Unused slots
    // inside the range contribute through their interpolated means.
    for (int k = first; k < last; ++k)
        total += FData->FSlotAreas[k];
    FData->FTotalArea = Single(total);
    FData->FAreaSteps = last - first;
    // Each step is two hours, so the result is back on the scale of the readings: a flat curve at
    // 400 over three steps has area 2400, and 2400 / 6 = 400.
    FData->FMeanAreaPerHour = Single(FData->FTotalArea / (2.0L * FData->FAreaSteps));
}

const TExtendedMaxMinMeanTotalSDReadOnly* TAveragePefByHourReadOnly::GetSlotStatistics(int slot) const
{
    CheckSlot(slot);
    return FData->FSlotStatistics[slot].GetReadOnly();
}

TExtendedMaxMinMeanTotalSD* TAveragePefByHourReadOnly::GetSlotStatisticsEditable(int slot) const
{
    CheckSlot(slot);
    return FData->FSlotStatistics[slot].GetEditable();
}

TIntegerListReadOnly* TAveragePefByHourReadOnly::GetSlotDays(int slot) const
{
    CheckSlot(slot);
    return FData->FSlotDays[slot].GetReadOnly();
}

TIntegerList* TAveragePefByHourReadOnly::GetSlotDaysEditable(int slot) const
{
    CheckSlot(slot);
    return FData->FSlotDays[slot].GetEditable();
}

Single TAveragePefByHourReadOnly::GetSlotArea(int index) const
{
    CheckSlot(index, SlotCount + 1);
    return FData->FSlotAreas[index];
}

bool TAveragePefByHourReadOnly::IsSlotInUse(int slot) const
{
    CheckSlot(slot);
    return FData->FSlotStatistics[slot].GetReadOnly()->GetCount() >= MinimumReadingsPerSlot;
}

Single TAveragePefByHourReadOnly::GetSlotMean(int slot) const
{
    CheckSlot(slot);
    // A slot with enough readings gives its own mean. Otherwise the value is interpolated in a
    // straight line between the nearest slots in use on either side, searching round the clock.
    if (IsSlotInUse(slot))
        return Single(GetSlotStatistics(slot)->GetMean());

    int previous = (slot + SlotCount - 1) % SlotCount;
    // Stopping at the slot itself ends the search when no other slot is in use.
    while (previous != slot && !IsSlotInUse(previous))
        previous = (previous + SlotCount - 1) % SlotCount;
    int next = (slot + 1) % SlotCount;
    while (next != slot && !IsSlotInUse(next))
        next = (next + 1) % SlotCount;
    // Interpolation needs two different neighbours; with none or only one slot in use the result
    // is 0, which Finalise reads as no value.
    if (slot == previous || slot == next || previous == next)
        return 0;

    // Positions past midnight are raised by SlotCount so that previous < s < n. For slot 0 between
    // slot 11 with mean 400 and slot 1 with mean 420, s is 12 and n is 13, giving 400 + 20 * 1 / 2
    // = 410.
    const int s = previous > slot ? slot + SlotCount : slot;
    const int n = previous > next ? next + SlotCount : next;
    const Extended meanPrevious = GetSlotStatistics(previous)->GetMean();
    const Extended meanNext = GetSlotStatistics(next)->GetMean();
    return Single(meanPrevious + (meanNext - meanPrevious) * (s - previous) / Extended(n - previous));
}

void TAveragePefByHourReadOnly::SetSlotArea(int index, Single value)
{
    CheckSlot(index, SlotCount + 1);
    SetInEdit(FData->FSlotAreas[index], value);
}

TAveragePefByHourContainer::TAveragePefByHourContainer()
    : TVornContainerListObjectOf(std::make_unique<TAveragePefByHourBase>())
{
    GetReadOnly()->Reset();
}

// Delegates to the default constructor so that the data exist and are reset before the copy is
// made into them.
TAveragePefByHourContainer::TAveragePefByHourContainer(const TAveragePefByHourReadOnly& source)
    : TAveragePefByHourContainer()
{
    GetEditable()->Assign(source);
}

// ---------------------------------------------------------------------------------------------------

void TAverageWorkPefByHourReadOnly::Assign(const TVornAccessListObject& source)
{
    const TAverageWorkPefByHourBase* from = static_cast<const TAverageWorkPefByHourBase*>(
        VornCast<TAverageWorkPefByHourReadOnly>(&source).GetData());
    TAverageWorkPefByHourBase* to = Work();
    if (from != to) {
        to->FSignificantDrops = from->FSignificantDrops;
        to->FDropLocation = from->FDropLocation;
        to->FSignificantDropCount = from->FSignificantDropCount;
        to->FComparisonCount = from->FComparisonCount;
        to->FAnySignificantDrop = from->FAnySignificantDrop;
        to->FComparisonConfidence = from->FComparisonConfidence;
        to->FTStatistic = from->FTStatistic;
        to->FRequiredDrop = from->FRequiredDrop;
        to->FSignificantDropsV2 = from->FSignificantDropsV2;
        to->FRequiredDropsV2 = from->FRequiredDropsV2;
        to->FSignificantDropCountV2 = from->FSignificantDropCountV2;
        to->FComparisonCountV2 = from->FComparisonCountV2;
        to->FComparisonConfidenceV2 = from->FComparisonConfidenceV2;
        to->FTStatisticV2 = from->FTStatisticV2;
        to->FAnySignificantDropV2 = from->FAnySignificantDropV2;
    }
    // The curve itself is copied by the base class, which makes its own check for shared data.
    TAveragePefByHourReadOnly::Assign(source);
}

void TAverageWorkPefByHourReadOnly::Reset()
{
    TAverageWorkPefByHourBase* data = Work();
    // Nothing has been compared yet, so the verdicts start as not sure rather than as no drop. The
    // required drops of the second set start at -1, which keeps an unset slot distinct from a
    // required drop of 0.
    data->FSignificantDrops.fill(T3SNotSure);
    data->FSignificantDropsV2.fill(T3SNotSure);
    data->FRequiredDropsV2.fill(-1);
    data->FDropLocation = 0;
    data->FSignificantDropCount = 0;
    data->FComparisonCount = 0;
    data->FAnySignificantDrop = T3SNotSure;
    data->FComparisonConfidence = 0;
    data->FTStatistic = 0;
    data->FRequiredDrop = 0;
    data->FSignificantDropCountV2 = 0;
    data->FComparisonCountV2 = 0;
    data->FComparisonConfidenceV2 = 0;
    data->FTStatisticV2 = 0;
    data->FAnySignificantDropV2 = T3SNotSure;
    TAveragePefByHourReadOnly::Reset();
}

T3S TAverageWorkPefByHourReadOnly::GetSignificantDrop(int slot) const
{
    CheckSlot(slot);
    return Work()->FSignificantDrops[slot];
}

T3S TAverageWorkPefByHourReadOnly::GetSignificantDropV2(int slot) const
{
    CheckSlot(slot);
    return Work()->FSignificantDropsV2[slot];
}

Single TAverageWorkPefByHourReadOnly::GetRequiredDropV2(int slot) const
{
    CheckSlot(slot);
    return Work()->FRequiredDropsV2[slot];
}

void TAverageWorkPefByHour::SetSignificantDrop(int slot, T3S value)
{
    CheckSlot(slot);
    SetInEdit(Work()->FSignificantDrops[slot], value);
}

void TAverageWorkPefByHour::SetSignificantDropV2(int slot, T3S value)
{
    CheckSlot(slot);
    SetInEdit(Work()->FSignificantDropsV2[slot], value);
}

void TAverageWorkPefByHour::SetRequiredDropV2(int slot, Single value)
{
    CheckSlot(slot);
    SetInEdit(Work()->FRequiredDropsV2[slot], value);
}

TAverageWorkPefByHourContainer::TAverageWorkPefByHourContainer()
    : TVornContainerListObjectOf(std::make_unique<TAverageWorkPefByHourBase>())
{
    GetReadOnly()->Reset();
}

TAverageWorkPefByHourContainer::TAverageWorkPefByHourContainer(const TAverageWorkPefByHourReadOnly& source)
    : TAverageWorkPefByHourContainer()
{
    GetEditable()->Assign(source);
}

void AssignCurve(TAveragePefByHourReadOnly& target, const TAveragePefByHourReadOnly& source)
{
    // The edit is ended on both paths, so a failed copy does not leave the target in edit. The
    // final EndEdit stands outside the try block so that its own failure reaches the caller and it
    // is not called twice.
    target.StartEdit();
    try {
        target.Assign(source);
    } catch (...) {
        try {
            target.EndEdit();
        } catch (...) {
            // the copy's own failure is the one reported
        }
        throw;
    }
    target.EndEdit();
}

// ---------------------------------------------------------------------------------------------------

TAreaDifferences::TAreaDifferences() = default;

void TAreaDifferences::Clear()
{
    FDifferences.GetEditable()->Clear();
    FUsed.GetEditable()->Clear();
}

void TAreaDifferences::Assign(const TAreaDifferences& other)
{
    // Self-assignment is skipped, so the lists are not copied onto themselves.
    if (&other == this)
        return;
    FDifferences.GetEditable()->Assign(*other.FDifferences.GetReadOnly());
    FUsed.GetEditable()->Assign(*other.FUsed.GetReadOnly());
    FTotal = other.FTotal;
    FMeanPerHour = other.FMeanPerHour;
    FStepCount = other.FStepCount;
}

Single TAreaDifferences::GetDifference(int index) const
{
    return Single(FDifferences.GetReadOnly()->GetValue(index));
}

bool TAreaDifferences::GetUsed(int index) const
{
    return FUsed.GetReadOnly()->GetValue(index);
}

void TAreaDifferences::Calculate(const TAveragePefByHourReadOnly& work, const TAveragePefByHourReadOnly& rest)
{
    // Both curves must be finalised first, because their slot areas are read, not recalculated.
    CalculateOver(work, rest, 0, SlotCount - 1);
}

void TAreaDifferences::CalculateNight(const TAveragePefByHourReadOnly& work,
                                      const TAveragePefByHourReadOnly& rest)
{
    // Starts at slot 6, 12:30, and runs through positions 6 to 17, so midnight lies in the middle.
    // Readings in the evening and early morning then form one short range instead of two ends of
    // the day.
    CalculateOver(work, rest, SlotCount / 2, SlotCount / 2 + SlotCount - 1);
}

void TAreaDifferences::CalculateOver(const TAveragePefByHourReadOnly& work,
                                     const TAveragePefByHourReadOnly& rest, int firstPosition,
                                     int lastPosition)
{
    TExtendedList* differences = FDifferences.GetEditable();
    TBooleanList* used = FUsed.GetEditable();
    differences->Clear();
    used->Clear();
    // One entry is made for every slot, so results can be set by slot number and slots outside the
    // shared range read as 0 and unused.
    for (int k = 0; k < SlotCount; ++k) {
        differences->Add(0);
        used->Add(false);
    }

    int firstWork, lastWork, firstRest, lastRest;
    UsedRange(work, firstPosition, lastPosition, firstWork, lastWork);
    UsedRange(rest, firstPosition, lastPosition, firstRest, lastRest);
    // The shared range runs from the later start to the earlier end: work in slots 2 to 7 and rest
    // in 4 to 10 give 4 to 7, which is three steps.
    const int start = std::max(firstWork, firstRest);
    int end = std::min(lastWork, lastRest);
    // Only when both curves reach both ends is the step from the last position back to the first
    // included, giving 12 steps instead of 11.
    if (end == lastPosition && start == firstPosition)
        end = lastPosition + 1;

    FTotal = 0;
    FMeanPerHour = 0;
    FStepCount = 0;
    // Ranges that do not overlap share no step.
    if (firstWork < 0 || firstRest < 0 || start >= end)
        return;

    for (int q = start; q < end; ++q) {
        const int slot = q % SlotCount;
        // Positive where the work curve lies below the rest curve: rest 820 and work 780 give 40.
        const Extended difference = Extended(rest.GetSlotArea(slot)) - Extended(work.GetSlotArea(slot));
        differences->SetValue(slot, difference);
        used->SetValue(slot, true);
        // The sum is rounded to Single at each step, whereas Finalise adds up in Extended and
        // rounds once.
        FTotal = Single(FTotal + difference);
    }
    FStepCount = Single(end - start);
    // Two hours per step: a total of 120 over three steps gives 120 / 6 = 20. The early return
    // above keeps the step count from being 0 here.
    FMeanPerHour = Single(FTotal / (2.0L * FStepCount));
}
