/*
 * Groups the readings of a diary by two-hour periods counted from the last waking, in separate
 * curves for rest, work and three shifts, and tests each work curve against rest. Items must
 * arrive in time order, because each curve remembers the current waking time and places later
 * readings by it. Finalising a curve then settles its means, its areas and its range of periods in
 * use. The area differences, the analysis of variance and the timepoint tests read those results,
 * so they come afterwards, and the timepoint tests also need the matching analysis filled first.
 */
#include "uaveragepefbyhourfromwaking.h"

#include "uspirometrytimeline.h"

#include <cmath>

namespace
{

// The width of one period. The area formulas below rely on it being two hours.
constexpr qint64 PeriodMSecs = 2 * MSecsPerHour;

std::unique_ptr<TIntegerListContainer> NewDayList()
{
    // Each day once, through AddDayOnce.
    return std::make_unique<TIntegerListContainer>();
}

// A period beyond the end of a curve has a value count of 0, so curves of different lengths can be
// asked about the same period.
bool HasEnoughForComparison(const TAveragePefByHourFromWakingReadOnly& curve, int period)
{
    return curve.GetPeriodValueCount(period) >= MinimumReadingsPerComparison;
}

// The measured mean only, without the interpolation GetPeriodMean does for gaps, so a test never
// rests on an estimated value. The period must exist in the curve.
Extended PeriodStatisticsMean(const TAveragePefByHourFromWakingReadOnly& curve, int period)
{
    return curve.GetSlotStatistics()->GetItem(period)->GetMean();
}

int DistinctDays(const TAveragePefByHourFromWakingReadOnly& curve, const std::vector<int>& periods)
{
    // One day can have readings in several periods, so the lists are counted together; adding up
    // their lengths would count such a day more than once.
    std::vector<const TIntegerListReadOnly*> lists;
    for (int p : periods)
        lists.push_back(curve.GetPeriodDays(p));
    return DistinctDayCount(lists);
}

// The periods from start to end that both curves hold enough values in.
std::vector<int> ComparedPeriods(const TAveragePefByHourFromWakingReadOnly& curve,
                                 const TAveragePefByHourFromWakingReadOnly& rest, int start, int end)
{
    // The result is in ascending order, which CompareWithRest relies on for its drop location, and
    // is empty when start lies after end.
    std::vector<int> periods;
    for (int p = start; p <= end; ++p)
        if (HasEnoughForComparison(rest, p) && HasEnoughForComparison(curve, p))
            periods.push_back(p);
    return periods;
}

} // namespace

// A reading 5 hours after waking falls in period 2, since 300 / 120 minutes truncates to 2.
// Truncation also means that a time one hour before waking gives 0, and only two hours or more
// before it give a negative period.
qint32 PeriodFromWaking(TDateTime waking, TDateTime dateTime)
{
    // Integer division truncates towards zero, as the integer part does.
    return CheckedToInt32(DurationMSecs(waking, dateTime) / PeriodMSecs);
}

// The distance in whole minutes, whichever time comes first. Half minutes round to the even
// number: 90 seconds become 2 minutes, and 150 seconds become 2 as well.
qint32 MinutesBetween(TDateTime from, TDateTime to)
{
    qint64 d = DurationMSecs(from, to);
    if (d < 0)
        d = -d;
    qint64 minutes = d / MSecsPerMinute;
    const qint64 rest = d % MSecsPerMinute;
    if (rest > MSecsPerMinute / 2 || (rest == MSecsPerMinute / 2 && minutes % 2 == 1))
        ++minutes;
    return CheckedToInt32(minutes);
}

// ---------------------------------------------------------------------------------------------------

void TAveragePefByHourFromWakingReadOnly::Assign(const TVornAccessListObject& source)
{
    const TAveragePEFByHourFromWakingBase* from =
        VornCast<TAveragePefByHourFromWakingReadOnly>(&source).GetData();
    // Copying a curve onto itself would clear FPeriodDays before the loop below could read it.
    if (from == FData)
        return;
    FData->FWakingTime = from->FWakingTime;
    FData->FStartWorkFromWaking.GetEditable()->Assign(*from->FStartWorkFromWaking.GetReadOnly());
    FData->FEndWorkFromWaking.GetEditable()->Assign(*from->FEndWorkFromWaking.GetReadOnly());
    FData->FPeriodStatistics.GetEditable()->Assign(*from->FPeriodStatistics.GetReadOnly());
    FData->FPeriodDays.clear();
    // The day lists are held by pointer, so each gets a new container of its own and the two
    // curves share none.
    for (const auto& days : from->FPeriodDays) {
        FData->FPeriodDays.push_back(NewDayList());
        FData->FPeriodDays.back()->GetEditable()->Assign(*days->GetReadOnly());
    }
    FData->FFirstUsedPeriod = from->FFirstUsedPeriod;
    FData->FLastUsedPeriod = from->FLastUsedPeriod;
    FData->FPeriodAreas.GetEditable()->Assign(*from->FPeriodAreas.GetReadOnly());
    FData->FTotalArea = from->FTotalArea;
    FData->FMeanAreaPerHour = from->FMeanAreaPerHour;
    FData->FAreaSteps = from->FAreaSteps;
    FData->FUsedPeriodCount = from->FUsedPeriodCount;
}

void TAveragePefByHourFromWakingReadOnly::Reset()
{
    FData->FStartWorkFromWaking.GetEditable()->Reset();
    FData->FEndWorkFromWaking.GetEditable()->Reset();
    FData->FPeriodStatistics.GetEditable()->Clear();
    FData->FPeriodDays.clear();
    FData->FPeriodAreas.GetEditable()->Clear();
    // 0 stands for no known waking: work events and readings are then passed over until the next
    // waking.
    FData->FWakingTime = 0;
    // Nothing stays in use once the periods are gone.
    FData->FFirstUsedPeriod = -1;
    // -1 marks a curve without periods in use; period 0 is a real period and could not serve for
    // that.
    FData->FLastUsedPeriod = -1;
    FData->FUsedPeriodCount = 0;
    FData->FTotalArea = 0;
    FData->FMeanAreaPerHour = 0;
    FData->FAreaSteps = 0;
}

// Works as a small state machine over FWakingTime: waking sets it, going to bed clears it, and the
// other items are measured from it. Items out of time order would therefore land in the wrong
// period or be dropped.
void TAveragePefByHourFromWakingReadOnly::AddItem(const TSpirometryItemReadOnly& item, qint32 dayIndex)
{
    switch (item.GetKind()) {
    case etGoToBed:
        // Readings taken after going to bed count for no period until the next waking is recorded.
        FData->FWakingTime = 0;
        break;
    case etWakeUp:
        FData->FWakingTime = item.GetDateTime();
        break;
    case etStartWork:
    case etEndWork:
        // Without a known waking there is nothing to measure from, so the work time is left out of
        // the modal figures.
        if (FData->FWakingTime != 0) {
            TIntegerMaxMinModeTotalContainer& minutes =
                item.GetKind() == etStartWork ? FData->FStartWorkFromWaking : FData->FEndWorkFromWaking;
            minutes.GetEditable()->Add(MinutesBetween(FData->FWakingTime, item.GetDateTime()));
        }
        break;
    case etInterpretedReading: {
        if (!(FData->FWakingTime > 0))
            break;
        const qint32 p = PeriodFromWaking(FData->FWakingTime, item.GetDateTime());
        if (p < 0)
            break;
        TExtendedMaxMinMeanTotalSDList* statistics = FData->FPeriodStatistics.GetEditable();
        // Both lists grow together, so one index serves for a period's statistics and its days. If
        // the first reading falls in period 2, periods 0 and 1 are created empty before it.
        while (statistics->GetCount() < p + 1) {
            statistics->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
            FData->FPeriodDays.push_back(NewDayList());
        }
        statistics->GetItem(p)->Add(item.AsInterpretedReading()->GetValue());
        // The day is noted beside the value because the tests divide by the number of days, not by
        // the number of readings.
        AddDayOnce(*FData->FPeriodDays[p]->GetEditable(), dayIndex);
        break;
    }
    default:
        break;
    }
}

// A period outside the curve gives 0 here, while GetPeriodDays raises ERangeError for it.
qint32 TAveragePefByHourFromWakingReadOnly::GetPeriodValueCount(int period) const
{
    if (period < 0 || period >= GetPeriodCount())
        return 0;
    return GetSlotStatistics()->GetItem(period)->GetCount();
}

TIntegerListReadOnly* TAveragePefByHourFromWakingReadOnly::GetPeriodDays(int period) const
{
    if (period < 0 || period >= int(FData->FPeriodDays.size()))
        throw ERangeError(SxMessages::RangeError);
    return FData->FPeriodDays[period]->GetReadOnly();
}

TIntegerList* TAveragePefByHourFromWakingReadOnly::GetPeriodDaysEditable(int period) const
{
    if (period < 0 || period >= int(FData->FPeriodDays.size()))
        throw ERangeError(SxMessages::RangeError);
    return FData->FPeriodDays[period]->GetEditable();
}

// Gives a period in use its own mean and fills a gap on the straight line between the nearest
// periods in use. With means of 400 in period 1 and 430 in period 4, an unused period 2 gives 400
// + 30 * 1 / 3 = 410. The result 0 means that there is no mean.
Extended TAveragePefByHourFromWakingReadOnly::GetPeriodMean(int period) const
{
    const int count = GetPeriodCount();
    if (period < 0 || period >= count)
        return 0;
    if (IsPeriodInUse(period))
        return PeriodStatisticsMean(*this, period);
    int previous = period - 1;
    while (previous >= 0 && !IsPeriodInUse(previous))
        --previous;
    int next = period + 1;
    while (next < count && !IsPeriodInUse(next))
        ++next;
    // A gap before the first or after the last period in use has a neighbour on one side only, and
    // the curve is not extended beyond its data.
    if (previous < 0 || next >= count)
        return 0;
    const Extended a = PeriodStatisticsMean(*this, previous);
    const Extended b = PeriodStatisticsMean(*this, next);
    return a + (b - a) * (period - previous) / Extended(next - previous);
}

// The order matters: the period statistics are finalised first, the areas are built from their
// means, and the totals are then summed over the range in use.
void TAveragePefByHourFromWakingReadOnly::Finalise()
{
    FData->FStartWorkFromWaking.GetEditable()->Finalise();
    FData->FEndWorkFromWaking.GetEditable()->Finalise();
    TExtendedMaxMinMeanTotalSDList* statistics = FData->FPeriodStatistics.GetEditable();
    const int count = statistics->GetCount();
    for (int i = 0; i < count; ++i)
        statistics->GetItem(i)->Finalise();

    // Finalising again recomputes the areas rather than appending to them.
    TExtendedList* areas = FData->FPeriodAreas.GetEditable();
    areas->Clear();
    // Area i spans the step from period i to i + 1, so the list is one shorter than the periods.
    for (int i = 0; i + 1 < count; ++i) {
        const Extended a = GetPeriodMean(i);
        const Extended b = GetPeriodMean(i + 1);
        // The trapezium between two means is two hours wide, so its area (a + b) / 2 * 2 is just a
        // + b: means of 400 and 420 give 820. A step with a missing mean at either end gets 0.
        areas->Add(a != 0 && b != 0 ? a + b : 0);
    }

    FData->FFirstUsedPeriod = -1;
    FData->FLastUsedPeriod = -1;
    FData->FUsedPeriodCount = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsPeriodInUse(i))
            continue;
        FData->FLastUsedPeriod = i;
        if (FData->FFirstUsedPeriod == -1)
            FData->FFirstUsedPeriod = i;
        ++FData->FUsedPeriodCount;
    }

    // Zeroed before the early return below, so a curve with fewer than two periods in use reports
    // no area.
    FData->FTotalArea = 0;
    FData->FMeanAreaPerHour = 0;
    FData->FAreaSteps = 0;
    const int first = FData->FFirstUsedPeriod;
    const int last = FData->FLastUsedPeriod;
    if (first == -1 || last == -1 || first == last)
        return;
    Extended total = 0;
    for (int i = first; i < last; ++i)
        total += areas->GetValue(i);
    FData->FTotalArea = Single(total);
    FData->FAreaSteps = last - first;
    // Each step covers two hours. Means of 400, 420 and 410 give areas of 820 and 830, and 1650 /
    // (2 * 2) is 412.5 per hour.
    FData->FMeanAreaPerHour = Single(FData->FTotalArea / (2.0L * FData->FAreaSteps));
}

TAveragePefByHourFromWakingContainer::TAveragePefByHourFromWakingContainer()
    : TVornContainerListObjectOf(std::make_unique<TAveragePEFByHourFromWakingBase>())
{
    GetReadOnly()->Reset();
}

// ---------------------------------------------------------------------------------------------------

void TAverageWorkPefByHourFromWakingReadOnly::Assign(const TVornAccessListObject& source)
{
    // The cast to the derived data relies on VornCast having taken the source as a work curve.
    const auto* from = static_cast<const TAverageWorkPEFByHourFromWakingBase*>(
        VornCast<TAverageWorkPefByHourFromWakingReadOnly>(&source).GetData());
    TAverageWorkPEFByHourFromWakingBase* to = Work();
    if (from != to) {
        to->FSignificantDrops.GetEditable()->Assign(*from->FSignificantDrops.GetReadOnly());
        to->FDropLocation = from->FDropLocation;
        to->FSignificantDropCount = from->FSignificantDropCount;
        to->FComparisonCount = from->FComparisonCount;
        to->FAnySignificantDrop = from->FAnySignificantDrop;
        to->FComparisonConfidence = from->FComparisonConfidence;
        to->FTStatistic = from->FTStatistic;
        to->FRequiredDrop = from->FRequiredDrop;
        to->FSignificantDropsV2.GetEditable()->Assign(*from->FSignificantDropsV2.GetReadOnly());
        to->FRequiredDropsV2.GetEditable()->Assign(*from->FRequiredDropsV2.GetReadOnly());
        to->FSignificantDropCountV2 = from->FSignificantDropCountV2;
        to->FComparisonCountV2 = from->FComparisonCountV2;
        to->FAnySignificantDropV2 = from->FAnySignificantDropV2;
        to->FComparisonConfidenceV2 = from->FComparisonConfidenceV2;
        to->FTStatisticV2 = from->FTStatisticV2;
    }
    // Called outside the check above because the inherited Assign makes its own check for a copy
    // onto itself.
    TAveragePefByHourFromWakingReadOnly::Assign(source);
}

void TAverageWorkPefByHourFromWakingReadOnly::Reset()
{
    TAverageWorkPEFByHourFromWakingBase* data = Work();
    data->FSignificantDrops.GetEditable()->Clear();
    data->FSignificantDropsV2.GetEditable()->Clear();
    data->FRequiredDropsV2.GetEditable()->Clear();
    data->FDropLocation = 0;
    data->FSignificantDropCount = 0;
    data->FComparisonCount = 0;
    // Not sure, rather than no, is the answer as long as no comparison has been made.
    data->FAnySignificantDrop = T3SNotSure;
    data->FComparisonConfidence = 0;
    data->FTStatistic = 0;
    data->FRequiredDrop = 0;
    data->FSignificantDropCountV2 = 0;
    data->FComparisonCountV2 = 0;
    data->FAnySignificantDropV2 = T3SNotSure;
    data->FComparisonConfidenceV2 = 0;
    data->FTStatisticV2 = 0;
    TAveragePefByHourFromWakingReadOnly::Reset();
}

TAverageWorkPefByHourFromWakingContainer::TAverageWorkPefByHourFromWakingContainer()
    : TVornContainerListObjectOf(std::make_unique<TAverageWorkPEFByHourFromWakingBase>())
{
    GetReadOnly()->Reset();
}

// ---------------------------------------------------------------------------------------------------

void TAreaDifferences::CalculateFromWaking(const TAveragePefByHourFromWakingReadOnly& work,
                                           const TAveragePefByHourFromWakingReadOnly& rest)
{
    // The differences are rest minus work, so a positive value means that the work curve lies
    // below the rest curve.
    TExtendedList* differences = FDifferences.GetEditable();
    TBooleanList* used = FUsed.GetEditable();
    differences->Clear();
    used->Clear();
    // One entry for each period of the shorter curve. Those outside the compared steps keep 0 and
    // false, which tells them from a real difference of 0.
    const int count = std::min(work.GetPeriodCount(), rest.GetPeriodCount());
    for (int i = 0; i < count; ++i) {
        differences->Add(0);
        used->Add(false);
    }

    // Only the stretch where both curves are in use is compared: rest periods 1 to 4 and work
    // periods 2 to 6 give steps 2 and 3. If either curve has nothing in use, its last period of -1
    // makes end negative and the method stops.
    const int start = std::max(work.GetFirstUsedPeriod(), rest.GetFirstUsedPeriod());
    const int end = std::min(work.GetLastUsedPeriod(), rest.GetLastUsedPeriod());
    FTotal = 0;
    FMeanPerHour = 0;
    FStepCount = 0;
    // Ranges that do not overlap share no step.
    if (start < 0 || end < 0 || start >= end)
        return;
    // The end period itself is left out, as its area would span the step beyond the shared
    // stretch.
    for (int i = start; i < end; ++i) {
        const Extended difference = rest.GetPeriodAreas()->GetValue(i) - work.GetPeriodAreas()->GetValue(i);
        differences->SetValue(i, difference);
        used->SetValue(i, true);
        FTotal = Single(FTotal + difference);
    }
    FStepCount = Single(end - start);
    FMeanPerHour = Single(FTotal / (2.0L * FStepCount));
}

// ---------------------------------------------------------------------------------------------------

void TAveragePefByHourFromWakingByShiftReadOnly::Assign(const TVornAccessListObject& source)
{
    const TAveragePefByHourFromWakingByShiftBase* from =
        VornCast<TAveragePefByHourFromWakingByShiftReadOnly>(&source).GetData();
    if (from == FData)
        return;
    // Copies one curve inside its own edit. On failure the edit is still closed, and an exception
    // from closing it is swallowed so that the first one reaches the caller.
    auto copy = [](TAveragePefByHourFromWakingReadOnly& target,
                   const TAveragePefByHourFromWakingReadOnly& from) {
        target.StartEdit();
        try {
            target.Assign(from);
        } catch (...) {
            try {
                target.EndEdit();
            } catch (...) {
                // the copy's own failure is the one reported
            }
            throw;
        }
        target.EndEdit();
    };
    copy(*FData->FRest.GetEditable(), *from->FRest.GetReadOnly());
    copy(*FData->FDayShift.GetEditable(), *from->FDayShift.GetReadOnly());
    copy(*FData->FNightShift.GetEditable(), *from->FNightShift.GetReadOnly());
    copy(*FData->FAfternoonShift.GetEditable(), *from->FAfternoonShift.GetReadOnly());
    copy(*FData->FWork.GetEditable(), *from->FWork.GetReadOnly());
    FData->FAnova.GetEditable()->Assign(*from->FAnova.GetReadOnly());
    FData->FAnovaV2.GetEditable()->Assign(*from->FAnovaV2.GetReadOnly());
    FData->FWorkAreaDifferences.Assign(from->FWorkAreaDifferences);
    FData->FDayShiftAreaDifferences.Assign(from->FDayShiftAreaDifferences);
    FData->FAfternoonShiftAreaDifferences.Assign(from->FAfternoonShiftAreaDifferences);
    FData->FNightShiftAreaDifferences.Assign(from->FNightShiftAreaDifferences);
}

// Waking and going to bed go to all five curves whatever the day, because each keeps its own
// waking time and a reading may belong to a different kind of day than the waking before it. Other
// items go by kind to work or rest, and by type to a shift, so one item can enter two curves.
void TAveragePefByHourFromWakingByShift::AddItem(TDayType dayType, TDayKind dayKind, qint32 dayIndex,
                                                 const TSpirometryItemReadOnly& item)
{
    const bool waking = item.GetKind() == etWakeUp || item.GetKind() == etGoToBed;
    if (dayKind == dkWork || waking)
        FData->FWork.GetEditable()->AddItem(item, dayIndex);
    if (dayKind == dkRest || waking)
        FData->FRest.GetEditable()->AddItem(item, dayIndex);
    if (dayType == dtDay || waking)
        FData->FDayShift.GetEditable()->AddItem(item, dayIndex);
    if (dayType == dtAfternoon || waking)
        FData->FAfternoonShift.GetEditable()->AddItem(item, dayIndex);
    if (dayType == dtNight || waking)
        FData->FNightShift.GetEditable()->AddItem(item, dayIndex);
}

void TAveragePefByHourFromWakingByShift::Reset()
{
    FData->FRest.GetEditable()->Reset();
    FData->FDayShift.GetEditable()->Reset();
    FData->FNightShift.GetEditable()->Reset();
    FData->FAfternoonShift.GetEditable()->Reset();
    FData->FWork.GetEditable()->Reset();
    FData->FWorkAreaDifferences.Clear();
    FData->FDayShiftAreaDifferences.Clear();
    FData->FAfternoonShiftAreaDifferences.Clear();
    FData->FNightShiftAreaDifferences.Clear();
}

// Closes the five curves only. The area differences, the analysis and the timepoints are separate
// calls that read the ranges set here.
void TAveragePefByHourFromWakingByShift::Finalise()
{
    FData->FRest.GetEditable()->Finalise();
    FData->FDayShift.GetEditable()->Finalise();
    FData->FNightShift.GetEditable()->Finalise();
    FData->FAfternoonShift.GetEditable()->Finalise();
    FData->FWork.GetEditable()->Finalise();
}

// Lets period 0 form a group, in step with CompareWithRest, which may test it. FillAnovaV2 leaves
// it out, and CompareWithRestV2 starts at period 1.
void TAveragePefByHourFromWakingByShift::FillAnova(const TPseudoDayListReadOnly& days)
{
    FillAnovaOver(*FData->FAnova.GetEditable(), days, true);
}

void TAveragePefByHourFromWakingByShift::FillAnovaV2(const TPseudoDayListReadOnly& days)
{
    FillAnovaOver(*FData->FAnovaV2.GetEditable(), days, false);
}

void TAveragePefByHourFromWakingByShift::FillAnovaOver(TOneWayAnova& anova,
                                                       const TPseudoDayListReadOnly& days,
                                                       bool withPeriodZero)
{
    const TAveragePefByHourFromWakingReadOnly& rest = *GetRest();
    // Maps each rest period to its group, or to -1 when it has none, so that the groups are
    // numbered without gaps. With enough readings in periods 0, 1 and 3 the map is 0, 1, -1, 2;
    // without period zero it is -1, 0, -1, 1.
    std::vector<int> groupOfPeriod;
    int groups = 0;
    for (int j = 0; j <= rest.GetLastUsedPeriod(); ++j) {
        const bool grouped = HasEnoughForComparison(rest, j) && (withPeriodZero || j > 0);
        groupOfPeriod.push_back(grouped ? groups++ : -1);
    }
    anova.Reset(groups);

    TDateTime waking = 0;
    ForEachItemOfDays(days, [&](TDayType dayType, const TSpirometryItemReadOnly& item) {
        // Wakings are taken from days of every type, ahead of the rest-day filter, since a
        // rest-day reading may follow a waking that belongs to another day.
        if (item.GetKind() == etWakeUp)
            waking = item.GetDateTime();
        if (dayType != dtRest || item.GetKind() != etInterpretedReading || waking == 0)
            return;
        const qint32 p = PeriodFromWaking(waking, item.GetDateTime());
        // Drops readings before waking, beyond the rest curve's last period in use, or in a period
        // too thin to form a group.
        if (p >= 0 && p < int(groupOfPeriod.size()) && groupOfPeriod[p] >= 0)
            anova.AddValue(groupOfPeriod[p], item.AsInterpretedReading()->GetValue());
    });
    try {
        anova.Finalise();
    } catch (const Exception&) {
        // a group without values leaves the analysis without groups
    }
}

// Needs finalised curves, because it reads their areas and their first and last periods in use.
void TAveragePefByHourFromWakingByShift::CalculateAreaDifferences()
{
    const TAveragePefByHourFromWakingReadOnly& rest = *GetRest();
    FData->FWorkAreaDifferences.CalculateFromWaking(*GetWork(), rest);
    FData->FDayShiftAreaDifferences.CalculateFromWaking(*GetDayShift(), rest);
    FData->FAfternoonShiftAreaDifferences.CalculateFromWaking(*GetAfternoonShift(), rest);
    FData->FNightShiftAreaDifferences.CalculateFromWaking(*GetNightShift(), rest);
}

void TAveragePefByHourFromWakingByShift::CalculateTimepoints()
{
    const TAveragePefByHourFromWakingReadOnly& rest = *GetRest();
    CompareWithRest(*GetWorkEditable(), rest);
    CompareWithRest(*GetDayShiftEditable(), rest);
    CompareWithRest(*GetAfternoonShiftEditable(), rest);
    CompareWithRest(*GetNightShiftEditable(), rest);
}

void TAveragePefByHourFromWakingByShift::CalculateTimepointsV2()
{
    const TAveragePefByHourFromWakingReadOnly& rest = *GetRest();
    CompareWithRestV2(*GetWorkEditable(), rest);
    CompareWithRestV2(*GetDayShiftEditable(), rest);
    CompareWithRestV2(*GetAfternoonShiftEditable(), rest);
    CompareWithRestV2(*GetNightShiftEditable(), rest);
}

void TAveragePefByHourFromWakingByShift::CompareWithRest(TAverageWorkPefByHourFromWaking& curve,
                                                         const TAveragePefByHourFromWakingReadOnly& rest)
{
    const TOneWayAnovaReadOnly& anova = *GetOneWayAnova();
    TT3SList* drops = curve.GetSignificantDropsEditable();
    drops->Clear();
    // Without groups there is no spread to test against, so the curve ends up with an empty list
    // of drops.
    if (anova.GetGroups()->GetCount() == 0)
        return;

    // The range both curves have in use: rest 0 to 6 and curve 1 to 8 give 1 to 6. The bounds of 0
    // and -1 keep a curve without periods in use from yielding a period to compare.
    const int start = std::max({rest.GetFirstUsedPeriod(), curve.GetFirstUsedPeriod(), 0});
    const int end = std::max(std::min(rest.GetLastUsedPeriod(), curve.GetLastUsedPeriod()), -1);
    const std::vector<int> periods = ComparedPeriods(curve, rest, start, end);
    if (periods.empty())
        return;

    // Days are counted over all compared periods together, so one required drop holds for the
    // whole curve; CompareWithRestV2 works out one for each period.
    const int restDays = DistinctDays(rest, periods);
    const int curveDays = DistinctDays(curve, periods);
    if (!SetRequiredDrop(curve, periods.size(), curveDays, restDays, anova))
        return;
    const Extended required = curve.GetRequiredDrop();

    curve.SetSignificantDropCount(0);
    curve.SetDropLocation(0);
    // The list is indexed by period number, not by position among the compared periods, so it must
    // reach up to end.
    drops->SetCount(end + 1);
    for (int p : periods) {
        curve.SetComparisonCount(curve.GetComparisonCount() + 1);
        // The curve must lie below by more than the required drop: with a rest mean of 420 and 15
        // required, 404 is a drop and 405 is not.
        if (PeriodStatisticsMean(curve, p) < PeriodStatisticsMean(rest, p) - required) {
            // Only the first period of the shared range can fail this. As the periods ascend, a
            // later drop overwrites 1 with 2, and 2 is never set back to 1.
            const bool afterWaking = p > rest.GetFirstUsedPeriod() && p > curve.GetFirstUsedPeriod();
            curve.SetDropLocation(afterWaking ? 2 : 1);
            curve.SetSignificantDropCount(curve.GetSignificantDropCount() + 1);
            drops->SetValue(p, T3SYes);
        } else {
            drops->SetValue(p, T3SNo);
        }
    }
    // A drop in the first shared period alone leaves the location at 1 and does not make the curve
    // significant; it takes at least one drop in a later period.
    if (curve.GetSignificantDropCount() > 0 && curve.GetDropLocation() == 2)
        curve.SetAnySignificantDrop(T3SYes);
    else if (curve.GetComparisonCount() == 0)
        curve.SetAnySignificantDrop(T3SNotSure);
    else
        curve.SetAnySignificantDrop(T3SNo);
}

void TAveragePefByHourFromWakingByShift::CompareWithRestV2(TAverageWorkPefByHourFromWaking& curve,
                                                           const TAveragePefByHourFromWakingReadOnly& rest)
{
    const TOneWayAnovaReadOnly& anova = *GetOneWayAnovaV2();
    TT3SList* drops = curve.GetSignificantDropsV2Editable();
    TExtendedList* requiredDrops = curve.GetRequiredDropsV2Editable();
    drops->Clear();
    requiredDrops->Clear();
    if (anova.GetGroups()->GetCount() == 0)
        return;

    // Starts no earlier than period 1, because the second analysis has no group for period 0.
    const int start = std::max({rest.GetFirstUsedPeriod(), curve.GetFirstUsedPeriod(), 1});
    const int end = std::max(std::min(rest.GetLastUsedPeriod(), curve.GetLastUsedPeriod()), -1);
    const std::vector<int> periods = ComparedPeriods(curve, rest, start, end);
    if (periods.empty())
        return;
    // Spreads an overall confidence of 0.95 over the comparisons: for 5 periods each must reach
    // the fifth root of 0.95, about 0.9898, which leaves about 0.0204 as the doubled tail passed
    // to InverseStudentT.
    const Extended confidence = std::pow(0.95L, 1.0L / periods.size());
    curve.SetComparisonConfidenceV2(confidence);
    const qint32 df = anova.GetDFWithin();
    if (df == 0)
        return;
    const Extended t = InverseStudentT(2 * (1 - confidence), df);
    curve.SetTStatisticV2(t);

    curve.SetSignificantDropCountV2(0);
    drops->SetCount(end + 1);
    // -1 marks a period that is not compared; the loop below overwrites it for the compared ones.
    for (int i = 0; i <= end; ++i)
        requiredDrops->Add(-1);
    const Extended rootMeanSquare = RootMeanSquareWithin(anova);
    for (int c : periods) {
        const int curveDays = curve.GetPeriodDays(c)->GetCount();
        const int restDays = rest.GetPeriodDays(c)->GetCount();
        // With 8 work days and 8 rest days, t of 2.4 and a root mean square of 30, the drop needed
        // is 0.5 * 2.4 * 30 = 36. Fewer days in a period raise it.
        const Extended required = std::sqrt(1.0L / curveDays + 1.0L / restDays) * t * rootMeanSquare;
        requiredDrops->SetValue(c, required);
        curve.SetComparisonCountV2(curve.GetComparisonCountV2() + 1);
        if (PeriodStatisticsMean(curve, c) < PeriodStatisticsMean(rest, c) - required) {
            curve.SetSignificantDropCountV2(curve.GetSignificantDropCountV2() + 1);
            drops->SetValue(c, T3SYes);
        } else {
            drops->SetValue(c, T3SNo);
        }
    }
    // A drop in one compared period is enough here, wherever it lies, unlike in CompareWithRest.
    if (curve.GetSignificantDropCountV2() >= 1)
        curve.SetAnySignificantDropV2(T3SYes);
    else if (curve.GetComparisonCountV2() == 0)
        curve.SetAnySignificantDropV2(T3SNotSure);
    else
        curve.SetAnySignificantDropV2(T3SNo);
}

TAveragePefByHourFromWakingByShiftContainer::TAveragePefByHourFromWakingByShiftContainer()
    : TVornContainerListObjectOf(std::make_unique<TAveragePefByHourFromWakingByShiftBase>())
{
    // Goes through the editable view, since the set's Reset belongs to that class and not to the
    // read-only one.
    GetEditable()->Reset();
}
