/*
 * Rebuilds or thins the list of pseudo days held by one interpretation step. The removing steps
 * copy their input, work out the indexes of the unwanted days from a per-day list of reading
 * counts or day types, and hand those indexes to DeleteDays. The two rebuilding steps start from
 * emptied outputs and collect the input's items into one timeline, which must be in order before
 * new days are made from it.
 */
#include "uDayInterpretations.h"

#include "sdfexceptions.h"

namespace
{

std::vector<TDayType> DayTypes(const TPseudoDayList& days)
{
    std::vector<TDayType> types;
    for (int i = 0; i < days.GetCount(); ++i)
        types.push_back(days.GetPseudoDay(i)->GetDayType());
    return types;
}

// Works from the last index to the first, so doomed must be in ascending order. With {1, 3}, day 3
// goes first and day 1 keeps its place; the other way round, removing day 1 would shift day 3 to
// place 2.
void DeleteDays(TPseudoDayList& days, const std::vector<int>& doomed)
{
    if (doomed.empty())
        return;
    days.GetListReadOnly()->ForgetCollectedItems();
    days.BeginUpdates();
    try {
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
            days.Delete(*it);
    } catch (...) {
        days.EndUpdates();
        throw;
    }
    days.EndUpdates();
}

} // namespace

void TWakeBedInterpretation::Manipulate()
{
    TPseudoDayListReadOnly& input = Input();
    FMode = 1;
    ClearOutputs();
    TPseudoDayList* output = OwnedDays();
    output->CopySettings(input);
    input.CollectItems();
    const TSpirometryItemReadOnlyObjectListReadOnly& all = *input.GetAllItems();
    if (!all.EventsInCorrectOrder())
        throw EInterpretationError(
            QStringLiteral("Events must be in the correct order to perform wake-bed interpretation"));

    std::vector<TEventType> kinds;
    for (int i = 0; i < all.GetCount(); ++i)
        kinds.push_back(all.GetTimelineItem(i)->GetKind());
    for (const auto& [wake, bed] : WakeBedSpans(kinds)) {
        auto container = std::make_unique<TPseudoDayContainer>();
        TPseudoDay* day = container->GetDay();
        TSpirometryList* items = day->GetItems();
        items->BeginUpdates();
        try {
            // Both ends belong to the day: a span from 2 to 5 copies items 2, 3, 4 and 5.
            for (int i = wake; i <= bed; ++i)
                items->AddItem(TSpirometryContainer::CreateCopy(*all.GetTimelineItem(i)));
        } catch (...) {
            items->EndUpdates();
            throw;
        }
        items->EndUpdates();
        output->AddDay(std::move(container));
    }
    output->UpdateDayTypes();
    output->UpdateRecordedDayTypes();
    output->BuildAllWakings();
    // Each day runs from the time of its waking to the time of its going to bed.
    output->UpdateAllTimes();
}

void TExcludeDaysWithFewReadingsInterpretation::Manipulate()
{
    CopyInput();
    TPseudoDayList& days = *OwnedDays();
    std::vector<int> counts;
    for (int i = 0; i < days.GetCount(); ++i) {
        const TSpirometryListReadOnly& items = *days.GetPseudoDay(i)->TPseudoDayReadOnly::GetItems();
        int n = 0;
        for (int j = 0; j < items.GetCount(); ++j)
            if (items.GetTimelineItem(j)->IsReading())
                ++n;
        // A day without readings adds a 0, so that place i in counts stays the index of day i.
        counts.push_back(n);
    }
    DeleteDays(days, FewReadingsDeletions(counts, FThreshold));
}

void TLeftTrimLongOffInterpretation::Manipulate()
{
    CopyInput();
    TPseudoDayList& days = *OwnedDays();
    DeleteDays(days, LeftTrimDeletions(DayTypes(days), FLongOffLength, FDaysTrimmed));
}

void TCurbDaysInterpretation::Manipulate()
{
    CopyInput();
    TPseudoDayList& days = *OwnedDays();
    DeleteDays(days, CurbDeletions(DayTypes(days), FTest, FDirection, FLimit));
}

void TDayInterpretation::Manipulate()
{
    TPseudoDayListReadOnly& input = Input();
    FMode = 1;
    ClearOutputs();
    input.CollectItems();
    if (!input.GetAllItems()->EventsInCorrectOrder()) {
        CopyInput();
        throw EInterpretationError(
            QStringLiteral("Events must be in the correct order to perform day interpretation"));
    }
    FKestin = std::make_unique<TKestinInterpretation>();
    FKestin->InterpretDays(input, *OwnedDays());
    if (FKestin->GetDidNotInterpret()) {
        // Drops whatever the attempt had put in the output before the input is handed on.
        ClearOutputs();
        PassThrough();
    }
}
