#pragma once
// Pseudo days made by hand for the curve sets by shift, and the pass over them that the score makes.

#include "uPseudoDays.h"
#include "uaveragepefbyhourbyshift.h"
#include "uaveragepefbyhourfromwaking.h"

#include <initializer_list>

struct TDayItem {
    TEventType Kind;
    TDateTime DateTime;
    Single Value = 0;
};

inline TDayItem Wake(TDateTime t)
{
    return {etWakeUp, t};
}
inline TDayItem Bed(TDateTime t)
{
    return {etGoToBed, t};
}
inline TDayItem Start(TDateTime t)
{
    return {etStartWork, t};
}
inline TDayItem End(TDateTime t)
{
    return {etEndWork, t};
}
inline TDayItem Reading(TDateTime t, Single value)
{
    return {etInterpretedReading, t, value};
}

inline TDateTime At(TDateTime date, int h, int n, int s = 0, int ms = 0)
{
    return date + EncodeTime(h, n, s, ms);
}

class TShiftDays
{
public:
    // Appends a day of the type with the items in order; the day starts at midnight of its first item.
    void Add(TDayType type, std::initializer_list<TDayItem> items)
    {
        const TDateTime date = items.size() ? DateOf(items.begin()->DateTime) : EncodeDate(2020, 1, 1);
        TPseudoDay* day = FList.GetEditable()->AddDay(std::make_unique<TPseudoDayContainer>(date));
        for (const TDayItem& item : items) {
            std::unique_ptr<TSpirometryContainer> container = TSpirometryContainer::FactoryCreate(item.Kind);
            container->SetDateTime(item.DateTime);
            if (item.Kind == etInterpretedReading)
                container->GetInterpretedReading()->SetValue(item.Value);
            day->GetItems()->AddItem(std::move(container));
        }
        day->SetDayType(type);
    }

    const TPseudoDayListReadOnly& Days() const { return *FList.GetReadOnly(); }

    // The score's pass: every item to the set from waking, events to the hourly set, readings with a
    // value to the hourly curves.
    void Accumulate(TAveragePefByHourByShift* hourly, TAveragePefByHourFromWakingByShift* fromWaking) const
    {
        const TPseudoDayListReadOnly& days = Days();
        for (int d = 0; d < days.GetCount(); ++d) {
            const TPseudoDayReadOnly& day = *days.GetPseudoDay(d);
            const TSpirometryListReadOnly& items = *day.GetItems();
            for (int i = 0; i < items.GetCount(); ++i) {
                const TSpirometryItemReadOnly& item = *items.GetTimelineItem(i);
                if (fromWaking)
                    fromWaking->AddItem(day.GetDayType(), day.GetDayKind(), d, item);
                if (!hourly)
                    continue;
                if (item.IsEvent()) {
                    hourly->AddEvent(day.GetDayType(), item.GetKind(), item.GetDateTime());
                    hourly->AddWakingTimeOfDay(day.GetDayType(), item.GetKind(), item.GetDateTime());
                } else if (item.AsInterpretedReading()->GetValue() != 0) {
                    hourly->AddReading(d, day.GetDayType(), day.GetDayKind(), item.GetDateTime(),
                                       item.AsInterpretedReading()->GetValue());
                }
            }
        }
    }

private:
    TPseudoDayListContainer FList;
};
