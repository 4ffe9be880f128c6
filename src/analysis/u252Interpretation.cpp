/*
 * Rebuilds a list of pseudo days so that a work period with readings takes five days and a rest
 * period with readings takes two, whatever its real length. Manipulate first runs a score over the
 * input, because the score supplies both the period bounds and the daily statistics.
 * TFTManipulation::Run then walks the periods, chooses a mapping by the number of days with
 * readings and appends copies, merges or a single empty day. Input, output and score are held as
 * plain pointers during the run, so all three must outlive it.
 */
#include "u252Interpretation.h"

#include "sdfexceptions.h"
#include "uCalculateSerix2bScore.h"

#include <memory>
#include <vector>

namespace
{

// The source days of each output day, 1-based among the period's days with readings; 0 stands for the
// period's last day with readings. A merge of a single day is not a copy.
struct TSource {
    int First;
    int Last;
    // A merge replaces the readings by three derived ones even for a single day, while a copy
    // keeps the day's own readings.
    bool Merge;
};
using TMapping = std::vector<TSource>;

constexpr TSource Copy(int day)
{
    return {day, day, false};
}

constexpr TSource Merge(int first, int last)
{
    return {first, last, true};
}

// Needs j of at least 1, since Run deals with periods without readings itself. First never exceeds
// j, so no entry points past the period. Short periods reuse days: j = 2 gives day 1, three merges
// of days 1 and 2, then day 2.
TMapping WorkMapping(int j)
{
    switch (j) {
    case 1:
        return {Copy(1), Copy(1), Copy(1), Copy(1), Copy(1)};
    case 2:
        return {Copy(1), Merge(1, 2), Merge(1, 2), Merge(1, 2), Copy(2)};
    case 3:
        return {Copy(1), Merge(1, 2), Copy(2), Merge(2, 3), Copy(3)};
    case 4:
        return {Copy(1), Copy(2), Merge(2, 3), Copy(3), Copy(4)};
    case 5:
        return {Copy(1), Copy(2), Copy(3), Copy(4), Copy(5)};
    default:
        // Six or more days fold their tail into the fifth entry: j = 8 gives copies of days 1 to 4
        // and a merge of days 5 to 8.
        return {Copy(1), Copy(2), Copy(3), Copy(4), Merge(5, 0)};
    }
}

// Up to j = 5 the last day with readings stays a day of its own and the earlier ones share the
// first entry, as j = 4 merges days 1 to 3 and copies day 4.
TMapping RestMapping(int j)
{
    switch (j) {
    case 1:
        return {Copy(1), Copy(1)};
    case 2:
        return {Copy(1), Copy(2)};
    case 3:
        return {Merge(1, 2), Copy(3)};
    case 4:
        return {Merge(1, 3), Copy(4)};
    case 5:
        return {Merge(1, 4), Copy(5)};
    default:
        // With j = 6 the second entry merges day 6 alone.
        return {Merge(1, 5), Merge(6, 0)};
    }
}

} // namespace

void T252Interpretation::Manipulate()
{
    const TPseudoDayListReadOnly& input = Input();
    FMode = 1;
    ClearOutputs();
    auto score = std::make_unique<TCalculateSerix2bScore>();
    // An Exception during the calculation ends up as a message in FSink and is not thrown on, so
    // the flag has to be tested before the score is used.
    score->CalculateForPseudoDays(input, FSink);
    if (score->GetIsCalculated()) {
        TFTManipulation manipulation;
        manipulation.Run(input, *OwnedDays(), *score);
    } else {
        PassThrough();
    }
}

void TFTManipulation::Run(const TPseudoDayListReadOnly& input, TPseudoDayList& output,
                          const TCalculateSerix2bScore& score)
{
    if (!score.GetIsCalculated())
        throw EInterpretationError(QStringLiteral("Must have valid data to perform 252 interpretation"));
    FInput = &input;
    FOutput = &output;
    FScore = &score;

    output.GetListReadOnly()->ForgetCollectedItems();
    output.Clear();
    output.CopySettings(input);
    // The input's flags are kept and the new one is added, so the record of earlier steps
    // survives.
    output.SetExplanationFlags(input.GetExplanationFlags() | efTwoFiveTwo);

    const TPeriodListReadOnly& periods = *score.GetPeriods();
    const TAverageEverythingByDayListReadOnly& summaries = *score.GetDaySummaries();
    output.BeginUpdates();
    try {
        for (int p = 0; p < periods.GetCount(); ++p) {
            const TOnePeriod& period = *periods.GetItem(p);
            // Holds input day indices, while the mappings count positions in this list. If days
            // 10, 12 and 13 have readings, position 2 means day 12.
            std::vector<int> dataDays;
            for (int d = period.GetFirstDayIndex(); d <= period.GetLastDayIndex(); ++d)
                if (d >= 0 && d < summaries.GetCount() && d < input.GetCount() &&
                    summaries.GetItem(d)->GetReadingStatistics()->GetCount() > 0)
                    dataDays.push_back(d);
            const int j = int(dataDays.size());
            const TDayKind kind = period.GetDayKind();
            // A period without readings still leaves one day in the output, so it does not vanish
            // between its neighbours.
            if (j == 0) {
                AddEmpty(kind == dkWork ? dtWork : kind == dkRest ? dtRest : dtNoData, 0);
                continue;
            }
            if (kind != dkWork && kind != dkRest) {
                AddEmpty(dtNoData, j);
                continue;
            }
            for (const TSource& source : kind == dkWork ? WorkMapping(j) : RestMapping(j)) {
                // Last is inclusive and 1-based, so it serves unchanged as the exclusive end of
                // the range: Merge(2, 3) takes dataDays[1] and dataDays[2].
                const int last = source.Last == 0 ? j : source.Last;
                if (source.Merge)
                    AddMerge(std::vector<int>(dataDays.begin() + (source.First - 1), dataDays.begin() + last),
                             j);
                else
                    AddCopy(dataDays[source.First - 1], j);
            }
        }
    } catch (...) {
        // Updates are closed on the failure path too, otherwise the output would stay in its
        // updating state.
        output.EndUpdates();
        throw;
    }
    output.EndUpdates();
}

void TFTManipulation::AddEmpty(TDayType type, int periodLength)
{
    TPseudoDay* day = FOutput->AddDay(std::make_unique<TPseudoDayContainer>());
    day->SetDayType(type);
    day->SetPeriodLength(periodLength);
    day->SetMergedDays(0);
}

// Takes over the whole input day and then overwrites only the two counts that describe its place
// in the new list.
void TFTManipulation::AddCopy(int dayIndex, int periodLength)
{
    TPseudoDay* day = FOutput->AddDay(std::make_unique<TPseudoDayContainer>(*FInput->GetPseudoDay(dayIndex)));
    day->SetPeriodLength(periodLength);
    day->SetMergedDays(1);
}

// The days must be non-empty and in ascending order: the first gives the start time, the last the
// end time, and their number is a divisor.
void TFTManipulation::AddMerge(const std::vector<int>& merged, int periodLength)
{
    const int firstDay = merged.front();
    const int lastDay = merged.back();
    const TAverageEverythingByDayListReadOnly& summaries = *FScore->GetDaySummaries();
    TPseudoDay* day = FOutput->AddDay(std::make_unique<TPseudoDayContainer>());

    // The merged day keeps a type shared by all its days; any mixture, such as dtDay with dtNight,
    // becomes dtWork.
    TDayType type = FInput->GetPseudoDay(firstDay)->GetDayType();
    for (int d : merged)
        if (FInput->GetPseudoDay(d)->GetDayType() != type)
            type = dtWork;
    day->SetPeriodLength(periodLength);
    day->SetMergedDays(int(merged.size()));
    day->SetDayType(type);
    day->SetStartTime(FInput->GetPseudoDay(firstDay)->GetStartTime());
    day->SetEndTime(FInput->GetPseudoDay(lastDay)->GetEndTime());

    day->StartEdit();
    try {
        for (int d : merged) {
            const TPseudoDayReadOnly& source = *FInput->GetPseudoDay(d);
            const TWakingList& wakings = source.GetWakings();
            for (int w = 0; w < wakings.GetCount(); ++w) {
                auto copy = std::make_unique<TWaking>();
                copy->Assign(*wakings.GetWaking(w));
                // Indices may be stale after earlier steps removed items; then the stored times stand.
                if (const TSpirometryItemReadOnly* item = source.ItemAt(copy->GetWakeUpIndex()))
                    copy->SetWakeUpTime(item->GetDateTime());
                if (const TSpirometryItemReadOnly* item = source.ItemAt(copy->GetReadingIndex()))
                    copy->SetReadingTime(item->GetDateTime());
                // The indices point into the source day's items, which the merged day does not
                // share, so only the times are carried over.
                copy->SetWakeUpIndex(-1);
                copy->SetReadingIndex(-1);
                day->GetEditableWakings().Add(std::move(copy));
            }
        }
    } catch (...) {
        day->EndEdit();
        throw;
    }
    day->EndEdit();

    // Minimum and maximum are averaged per day, but the mean is taken over all readings, so a day
    // with more readings weighs more in it.
    Extended minima = 0, maxima = 0, total = 0;
    qint64 readings = 0;
    for (int d : merged) {
        const TExtendedMaxMinMeanTotalSDReadOnly& statistics = *summaries.GetItem(d)->GetReadingStatistics();
        minima += statistics.GetMin();
        maxima += statistics.GetMax();
        total += statistics.GetTotal();
        readings += statistics.GetCount();
    }
    const Extended meanMin = minima / Extended(merged.size());
    const Extended meanMax = maxima / Extended(merged.size());
    const Extended mean = readings > 0 ? total / readings : 0;

    TSpirometryList& items = *day->GetItems();
    items.BeginUpdates();
    try {
        // The middle value is chosen so that the three readings average to the mean. Minima 300
        // and 320, maxima 500 and 480 and totals 2000 of 5 and 1260 of 3 give 310, 490 and a mean
        // of 407.5, hence 1222.5 - 490 - 310 = 422.5.
        for (Extended value : {meanMin, 3 * mean - meanMax - meanMin, meanMax}) {
            std::unique_ptr<TSpirometryContainer> reading =
                TSpirometryContainer::FactoryCreate(etInterpretedReading);
            reading->SetDateTime(MergedReadingsDateTime);
            reading->GetInterpretedReading()->SetValue(Single(value));
            items.AddItem(std::move(reading));
        }
        // Events are copied from the source days, but their readings are not, as the three above
        // stand for them.
        for (int d : merged) {
            const TSpirometryListReadOnly& sourceItems = *FInput->GetPseudoDay(d)->GetItems();
            for (int i = 0; i < sourceItems.GetCount(); ++i) {
                const TSpirometryItemReadOnly& item = *sourceItems.GetTimelineItem(i);
                if (item.IsEvent())
                    items.AddItem(TSpirometryContainer::CreateCopy(item));
            }
        }
    } catch (...) {
        items.EndUpdates();
        throw;
    }
    items.EndUpdates();
}
