/*
 * Gathers statistics by shift while a record's days are added, and closes them at the end. Values
 * go to separate accumulators for rest, work and the three shift types, picked by day kind, day
 * type or both. Finalise closes them and has the rest before each shift worked out from the list
 * of periods. The averages by day of period are kept apart from these: a day's position in its run
 * picks the list entry that takes its values. Reset comes before the first add of a new record,
 * and Finalise after the last.
 */
#include "ushiftdata.h"

namespace
{

// The day types of the pseudo days that periods index.
TDayTypeOfDay DayTypesOfPeriods(const TPeriodListReadOnly& periods)
{
    // Captures the list by reference, so periods must outlive the returned function. Each call
    // searches the periods from the start and takes the first whose index range, both ends
    // included, holds the day.
    return [&periods](qint32 dayIndex) {
        for (int i = 0; i < periods.GetCount(); ++i) {
            const TOnePeriod* period = periods.GetItem(i);
            if (period->GetFirstDayIndex() <= dayIndex && dayIndex <= period->GetLastDayIndex())
                return period->GetDay(dayIndex - period->GetFirstDayIndex())->GetDayType();
        }
        // A day outside all the periods gets dtNoData, which Calculate passes over like any type
        // that is not a shift.
        return dtNoData;
    };
}

} // namespace

TDayTypeOfDay DayTypesOf(const TPseudoDayListReadOnly& days)
{
    return [&days](qint32 dayIndex) { return days.GetPseudoDay(dayIndex)->GetDayType(); };
}

void TPeriodLengthsByShift::Reset()
{
    for (auto* c : {&FRestRuns, &FWorkRuns, &FDayShiftRuns, &FRestBeforeDayShift, &FAfternoonShiftRuns,
                    &FRestBeforeAfternoonShift, &FNightShiftRuns, &FRestBeforeNightShift})
        c->GetEditable()->Reset();
}

void TPeriodLengthsByShift::Calculate(const TPeriodListReadOnly& periods, const TDayTypeOfDay& dayType)
{
    // The run lengths were added from outside before this call, so they can be closed at once. The
    // rest-before accumulators are closed at the end, because the loop still adds to them.
    for (auto* c : {&FRestRuns, &FWorkRuns, &FDayShiftRuns, &FAfternoonShiftRuns, &FNightShiftRuns})
        c->GetEditable()->Finalise();
    // Starts at 1 because the first period has no period before it to measure.
    for (int i = 1; i < periods.GetCount(); ++i) {
        const TOnePeriod* period = periods.GetItem(i);
        if (period->GetDayKind() != dkWork)
            continue;
        TIntegerMaxMinMeanTotalSDContainer* restBefore = nullptr;
        switch (dayType(period->GetFirstDayIndex())) {
        case dtDay:
            restBefore = &FRestBeforeDayShift;
            break;
        case dtAfternoon:
            restBefore = &FRestBeforeAfternoonShift;
            break;
        case dtNight:
            restBefore = &FRestBeforeNightShift;
            break;
        default:
            // Goes on with the next period, so a work period that starts on a day of another type
            // adds no sample, not even a 0.
            continue;
        }
        const TOnePeriod* before = periods.GetItem(i - 1);
        // Three days of rest followed by work that starts on a dtNight day add 3 to the rest
        // before night shift; work that directly follows a period of another kind adds 0.
        restBefore->GetEditable()->Add(before->GetDayKind() == dkRest ? before->GetDayCount() : 0);
    }
    for (auto* c : {&FRestBeforeDayShift, &FRestBeforeAfternoonShift, &FRestBeforeNightShift})
        c->GetEditable()->Finalise();
}

void TPeriodLengthsByShift::Calculate(const TPeriodListReadOnly& periods)
{
    Calculate(periods, DayTypesOfPeriods(periods));
}

// ---------------------------------------------------------------------------------------------------

TExtendedMaxMinMeanTotalSDContainer* TShiftData::Shift(TDayType type,
                                                       TExtendedMaxMinMeanTotalSDContainer& day,
                                                       TExtendedMaxMinMeanTotalSDContainer& afternoon,
                                                       TExtendedMaxMinMeanTotalSDContainer& night)
{
    // Picks by type alone. The null for other types is how callers learn that there is no shift
    // accumulator to add to.
    switch (type) {
    case dtDay:
        return &day;
    case dtAfternoon:
        return &afternoon;
    case dtNight:
        return &night;
    default:
        return nullptr;
    }
}

void TShiftData::Reset()
{
    for (auto* c :
         {&FRestReadings, &FWorkReadings, &FDayShiftReadings, &FAfternoonShiftReadings, &FNightShiftReadings,
          &FRestSleeping, &FWorkSleeping, &FDayShiftSleeping, &FAfternoonShiftSleeping, &FNightShiftSleeping,
          &FWorkWorking, &FDayShiftWorking, &FAfternoonShiftWorking, &FNightShiftWorking})
        c->GetEditable()->Reset();
    FDiurnalVariationByRecordMean.GetEditable()->Reset();
    FDiurnalVariationByPredicted.GetEditable()->Reset();
    FPeriodLengths.Reset();
}

void TShiftData::AddReading(TDayKind kind, TDayType type, Extended value)
{
    // Day kind and day type are tested separately, so one reading can count twice: under work and
    // under its shift. A work reading whose type is not a shift counts under work only.
    if (kind == dkRest)
        FRestReadings.GetEditable()->Add(value);
    else if (kind == dkWork)
        FWorkReadings.GetEditable()->Add(value);
    if (auto* shift = Shift(type, FDayShiftReadings, FAfternoonShiftReadings, FNightShiftReadings))
        shift->GetEditable()->Add(value);
}

void TShiftData::AddSleepingLength(const TAverageEverythingByDay& summary, TDayType type)
{
    const TDateTime length = summary.GetSleepingLengths()->GetTotalLength();
    // Here the type decides alone: the work accumulator takes a length only together with one of
    // the shifts, so a day whose type is neither rest nor a shift adds nothing.
    if (type == dtRest) {
        FRestSleeping.GetEditable()->Add(length);
    } else if (auto* shift = Shift(type, FDayShiftSleeping, FAfternoonShiftSleeping, FNightShiftSleeping)) {
        shift->GetEditable()->Add(length);
        FWorkSleeping.GetEditable()->Add(length);
    }
}

void TShiftData::AddWorkingLength(const TAverageEverythingByDay& summary, TDayType type)
{
    // The length is fetched only for a shift day; exposure on days of other types is not counted,
    // and there is no rest accumulator for it.
    if (auto* shift = Shift(type, FDayShiftWorking, FAfternoonShiftWorking, FNightShiftWorking)) {
        const TDateTime length = summary.GetWorkExposureLengths()->GetTotalLength();
        shift->GetEditable()->Add(length);
        FWorkWorking.GetEditable()->Add(length);
    }
}

void TShiftData::AddDiurnalVariation(const TDiurnalVariationPair& pair, TDayType type, TDayKind kind)
{
    // Pairs each accumulator set with its own value, so that both go through the same steps below
    // and cannot be sorted by different rules.
    const std::pair<TMeanExtendedByShift*, Extended> targets[] = {
        {FDiurnalVariationByRecordMean.GetEditable(), pair[0]},
        {FDiurnalVariationByPredicted.GetEditable(), pair[1]},
    };
    for (const auto& [byShift, value] : targets) {
        // The whole record takes the value whatever the kind and type are, so it also covers days
        // that are neither work nor rest.
        byShift->GetWholeRecord()->Add(value);
        if (kind == dkWork)
            byShift->GetWork()->Add(value);
        else if (kind == dkRest)
            byShift->GetRest()->Add(value);
        if (TExtendedMaxMinMeanTotalSD* shift = byShift->GetShift(type))
            shift->Add(value);
    }
}

void TShiftData::Finalise(const TPeriodListReadOnly& periods, const TDayTypeOfDay& dayType)
{
    for (auto* c :
         {&FRestReadings, &FWorkReadings, &FDayShiftReadings, &FAfternoonShiftReadings, &FNightShiftReadings,
          &FRestSleeping, &FWorkSleeping, &FDayShiftSleeping, &FAfternoonShiftSleeping, &FNightShiftSleeping,
          &FWorkWorking, &FDayShiftWorking, &FAfternoonShiftWorking, &FNightShiftWorking})
        c->GetEditable()->Finalise();
    FDiurnalVariationByRecordMean.GetEditable()->Finalise();
    FDiurnalVariationByPredicted.GetEditable()->Finalise();
    // Calculate also closes the run lengths, so all runs must have been added through
    // GetPeriodLengths before this point.
    FPeriodLengths.Calculate(periods, dayType);
}

void TShiftData::Finalise(const TPeriodListReadOnly& periods)
{
    Finalise(periods, DayTypesOfPeriods(periods));
}

// ---------------------------------------------------------------------------------------------------

void TAverageDayOfPeriod::AddDay(const TDiurnalVariationPair& pair, Extended dayMean)
{
    // Counts the day together with its three samples; the order of the pair is record mean first,
    // predicted second.
    ++FData->FDayCount;
    FData->FDiurnalVariationByPredicted.GetEditable()->Add(pair[1]);
    FData->FDiurnalVariationByRecordMean.GetEditable()->Add(pair[0]);
    FData->FPefStatistics.GetEditable()->Add(dayMean);
}

void TAverageDayOfPeriod::Finalise()
{
    FData->FPefStatistics.GetEditable()->Finalise();
    FData->FDiurnalVariationByPredicted.GetEditable()->Finalise();
    FData->FDiurnalVariationByRecordMean.GetEditable()->Finalise();
}

// Each container starts with a data object of its own, which is what lets the list add blank
// entries and fill them later.
TAverageDayOfPeriodContainer::TAverageDayOfPeriodContainer()
    : TVornSimpleContainerListObjectOf(std::make_unique<TAverageDayOfPeriodBase>())
{
}

void TAverageDayOfPeriodList::AddDay(int position, const TDiurnalVariationPair& pair, Extended dayMean)
{
    // A position below 0 comes from a caller's position of 0, which is less than the first day of
    // a run; such a day is dropped before the list grows.
    if (dayMean == 0 || position < 0)
        return;
    // Position 4 on an empty list adds five entries. Those for earlier positions stay at a day
    // count of 0 until a day reaches them.
    while (GetCount() <= position)
        Add(std::make_unique<TAverageDayOfPeriodContainer>());
    GetItem(position)->AddDay(pair, dayMean);
}

void TAverageDayOfPeriodByShift::Reset()
{
    for (auto* list : {&FWork, &FRest, &FDayShift, &FAfternoonShift, &FNightShift})
        list->GetEditable()->Clear();
}

void TAverageDayOfPeriodByShift::AddDay(TDayKind kind, int kindPosition, const TDiurnalVariationPair& pair,
                                        Extended dayMean, int typePosition, TDayType type)
{
    // Positions arrive counted from 1 and list entries count from 0, so the third day of a work
    // run goes to entry 2.
    if (kind == dkWork)
        FWork.GetEditable()->AddDay(kindPosition - 1, pair, dayMean);
    else if (kind == dkRest)
        FRest.GetEditable()->AddDay(kindPosition - 1, pair, dayMean);
    TAverageDayOfPeriodListContainer* shift = nullptr;
    switch (type) {
    case dtDay:
        shift = &FDayShift;
        break;
    case dtAfternoon:
        shift = &FAfternoonShift;
        break;
    case dtNight:
        shift = &FNightShift;
        break;
    default:
        break;
    }
    // Uses the position in the run of the same type, which can differ from the position in the run
    // of the same kind used above.
    if (shift)
        shift->GetEditable()->AddDay(typePosition - 1, pair, dayMean);
}

void TAverageDayOfPeriodByShift::Finalise()
{
    // Goes through every entry, including those that were added only to fill a gap and hold no
    // days.
    for (auto* list : {&FWork, &FRest, &FDayShift, &FAfternoonShift, &FNightShift})
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetEditable()->GetItem(i)->Finalise();
}
