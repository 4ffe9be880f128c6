/*
 * Sorts timed readings into two-hour slot curves by type of day, gathers modal work and waking
 * hours beside them, and tests in which slots the work and shift curves lie below the rest curve.
 * Data comes in through AddReading, AddEvent and AddWakingTimeOfDay after a Reset, and Finalise
 * closes the gathering. FillAnova or FillAnovaV2 then loads the rest days' readings into one
 * shared analysis of variance. Each fill resets that analysis, so CalculateTimepoints and
 * CalculateTimepointsV2 work from whichever fill ran last. The first comparison holds a curve's
 * slots against a single required drop and weighs where the drops fall; the second works out a
 * required drop for each slot.
 */
#include "uaveragepefbyhourbyshift.h"

#include "uspirometrytimeline.h"

#include <cmath>

namespace
{

constexpr qint32 SlotMSecs = 2 * MSecsPerHour;
constexpr qint32 FirstSlotStartMSecs = 30 * MSecsPerMinute;

void CopyCurve(TAveragePefByHourReadOnly& target, const TAveragePefByHourReadOnly& source)
{
    AssignCurve(target, source);
}

// The threshold is on the number of readings in the slot, not on the number of days they came
// from.
bool HasEnoughForComparison(const TAveragePefByHourReadOnly& curve, int slot)
{
    return curve.GetSlotStatistics(slot)->GetCount() >= MinimumReadingsPerComparison;
}

// The distinct day indices over the compared' day lists.
int DistinctDays(const TAveragePefByHourReadOnly& curve, const std::vector<int>& compared)
{
    // A day that contributed to several of the compared slots is counted once, because the lists
    // are merged rather than their lengths added.
    std::vector<const TIntegerListReadOnly*> lists;
    for (int slot : compared)
        lists.push_back(curve.GetSlotDays(slot));
    return DistinctDayCount(lists);
}

} // namespace

// Rounds to the nearest hour, with the half hour going up: 06:29 gives 6 and 06:30 gives 7. The
// result is not wrapped at midnight, so 23:45 gives 24 and not 0.
qint32 ModalHourOfTime(TDateTime dateTime)
{
    const qint32 t = TimeOfDayMSecs(dateTime);
    const qint32 hour = t / MSecsPerHour;
    const qint32 minutes = (t % MSecsPerHour) / MSecsPerMinute;
    return minutes >= 30 ? hour + 1 : hour;
}

bool IsInAnovaWindowAt(int slot, qint32 t)
{
    // The start is exclusive and the end inclusive, so neighbouring slots do not share a reading:
    // slot 3 runs from 06:30 to 08:30, and a reading at exactly 08:30 belongs to slot 3, not slot
    // 4.
    const qint32 start = FirstSlotStartMSecs + slot * SlotMSecs;
    if (t > start && t <= start + SlotMSecs)
        return true;
    // The last slot starts at 22:30 and runs past midnight, while t starts again from 0 there, so
    // its early morning part needs a test of its own.
    return slot == SlotCount - 1 && t < FirstSlotStartMSecs;
}

bool IsInAnovaWindow(int slot, TDateTime dateTime)
{
    return IsInAnovaWindowAt(slot, TimeOfDayMSecs(dateTime));
}

// Walks the days and their timeline in list order and hands over each item with the type of its
// day. Positions without a timeline item are passed over, so the callback needs no null test.
void ForEachItemOfDays(const TPseudoDayListReadOnly& days,
                       const std::function<void(TDayType, const TSpirometryItemReadOnly&)>& callback)
{
    for (int d = 0; d < days.GetCount(); ++d) {
        const TPseudoDayReadOnly& day = *days.GetPseudoDay(d);
        const TSpirometryListReadOnly& items = *day.GetItems();
        for (int i = 0; i < items.GetCount(); ++i)
            if (const TSpirometryItemReadOnly* item = items.GetTimelineItem(i))
                callback(day.GetDayType(), *item);
    }
}

Extended RootMeanSquareWithin(const TOneWayAnovaReadOnly& anova)
{
    // The test keeps a negative mean square away from the square root. A result of 0 makes the
    // required drop in CompareWithRestV2 zero, so that a mean just below rest already counts as a
    // drop.
    const Extended meanSquare = anova.GetMSWithin();
    return meanSquare > 0 ? std::sqrt(meanSquare) : 0;
}

// ---------------------------------------------------------------------------------------------------

const TIntegerMaxMinModeTotalReadOnly* TModeWorkTimesByShift::At(int kind, int i) const
{
    if (i < 0 || i > 1)
        throw ERangeError(SxMessages::RangeError);
    // The accumulators lie in pairs, two for each kind: kind k has its index 0 at 2k and its index
    // 1 at 2k + 1. AddEvent uses 0 for start of work or waking, and 1 for end of work or going to
    // bed.
    return FAccumulators[2 * kind + i].GetReadOnly();
}

const TIntegerMaxMinModeTotalReadOnly* TModeWorkTimesByShift::GetRest(int i) const
{
    return At(RestKind, i);
}

const TIntegerMaxMinModeTotalReadOnly* TModeWorkTimesByShift::GetWork(int i) const
{
    return At(WorkKind, i);
}

const TIntegerMaxMinModeTotalReadOnly* TModeWorkTimesByShift::GetDayShift(int i) const
{
    return At(DayShiftKind, i);
}

const TIntegerMaxMinModeTotalReadOnly* TModeWorkTimesByShift::GetAfternoonShift(int i) const
{
    return At(AfternoonShiftKind, i);
}

const TIntegerMaxMinModeTotalReadOnly* TModeWorkTimesByShift::GetNightShift(int i) const
{
    return At(NightShiftKind, i);
}

// An hour from a shift day is counted twice, once for its own shift and once for work as a whole;
// a rest day's hour is counted once, and other day types add nothing. The index is checked before
// the day type is looked at, so a bad index raises ERangeError even for a day type that would be
// ignored.
void TModeWorkTimesByShift::AddHour(TDayType dayType, int i, TDateTime dateTime)
{
    At(RestKind, i); // checks the index
    const qint32 hour = ModalHourOfTime(dateTime);
    auto add = [&](int kind) { FAccumulators[2 * kind + i].GetEditable()->Add(hour); };
    switch (dayType) {
    case dtRest:
        add(RestKind);
        break;
    case dtDay:
        add(DayShiftKind);
        add(WorkKind);
        break;
    case dtAfternoon:
        add(AfternoonShiftKind);
        add(WorkKind);
        break;
    case dtNight:
        add(NightShiftKind);
        add(WorkKind);
        break;
    default:
        break;
    }
}

void TModeWorkTimesByShift::Reset()
{
    for (auto& accumulator : FAccumulators)
        accumulator.GetEditable()->Reset();
}

void TModeWorkTimesByShift::Finalise()
{
    for (auto& accumulator : FAccumulators)
        accumulator.GetEditable()->Finalise();
}

void TModeWorkTimesByShift::Assign(const TModeWorkTimesByShift& source)
{
    if (&source == this)
        return;
    for (std::size_t k = 0; k < FAccumulators.size(); ++k)
        FAccumulators[k].GetEditable()->Assign(*source.FAccumulators[k].GetReadOnly());
}

// ---------------------------------------------------------------------------------------------------

void TAveragePefByHourByShiftReadOnly::Assign(const TVornAccessListObject& source)
{
    const TAveragePefByHourByShiftbase* from = VornCast<TAveragePefByHourByShiftReadOnly>(&source).GetData();
    // Two different views can stand on the same data, so the data pointers are compared and not
    // the views themselves.
    if (from == FData)
        return;
    CopyCurve(*FData->FRest.GetEditable(), *from->FRest.GetReadOnly());
    CopyCurve(*FData->FDayShift.GetEditable(), *from->FDayShift.GetReadOnly());
    CopyCurve(*FData->FNightShift.GetEditable(), *from->FNightShift.GetReadOnly());
    CopyCurve(*FData->FAfternoonShift.GetEditable(), *from->FAfternoonShift.GetReadOnly());
    CopyCurve(*FData->FWork.GetEditable(), *from->FWork.GetReadOnly());
    TMeanExtendedByShift& times = *FData->FWakingTimesOfDay.GetEditable();
    // The edit bracket has to be closed on the failing path too, or the target would be left in
    // edit after the exception.
    times.StartEdit();
    try {
        times.Assign(*from->FWakingTimesOfDay.GetReadOnly());
    } catch (...) {
        try {
            times.EndEdit();
        } catch (...) {
            // the copy's own failure is the one reported
        }
        throw;
    }
    // Kept outside the try block, so that a failure of EndEdit itself reaches the caller and does
    // not lead to a second EndEdit.
    times.EndEdit();
    FData->FAnova.GetEditable()->Assign(*from->FAnova.GetReadOnly());
    FData->FCurrentGroup = from->FCurrentGroup;
    FData->FWorkAreaDifferences.Assign(from->FWorkAreaDifferences);
    FData->FDayShiftAreaDifferences.Assign(from->FDayShiftAreaDifferences);
    FData->FAfternoonShiftAreaDifferences.Assign(from->FAfternoonShiftAreaDifferences);
    FData->FNightShiftAreaDifferences.Assign(from->FNightShiftAreaDifferences);
    FData->FModeWorkTimes.Assign(from->FModeWorkTimes);
    FData->FModeWakingTimes.Assign(from->FModeWakingTimes);
    // A copy made part-way through the pass over the days goes on from the same waking.
    FData->FLatestWakingTime = from->FLatestWakingTime;
}

// ---------------------------------------------------------------------------------------------------

void TAveragePefByHourByShift::AddReading(qint32 dayIndex, TDayType dayType, TDayKind dayKind,
                                          TDateTime dateTime, Extended value)
{
    // A zero time means that there is no time to place the reading by, so it enters no curve.
    if (dateTime == 0)
        return;
    switch (dayType) {
    case dtRest:
        FData->FRest.GetEditable()->AddReading(dayIndex, dateTime, value);
        break;
    case dtDay:
        FData->FDayShift.GetEditable()->AddReading(dayIndex, dateTime, value);
        break;
    case dtAfternoon:
        FData->FAfternoonShift.GetEditable()->AddReading(dayIndex, dateTime, value);
        break;
    case dtNight:
        FData->FNightShift.GetEditable()->AddReading(dayIndex, dateTime, value);
        break;
    default:
        break;
    }
    // The work curve follows the day kind, not the day type. It is filled in addition to the
    // shift's curve, and a work day of a type without a curve of its own still counts here.
    if (dayKind == dkWork)
        FData->FWork.GetEditable()->AddReading(dayIndex, dateTime, value);
}

void TAveragePefByHourByShift::AddEvent(TDayType dayType, TEventType kind, TDateTime dateTime)
{
    // Stored before the zero test on purpose of order: a waking without a time sets the latest
    // waking back to 0 instead of leaving an earlier day's waking in force.
    if (kind == etWakeUp)
        FData->FLatestWakingTime = dateTime;
    if (dateTime == 0)
        return;
    switch (kind) {
    case etStartWork:
        FData->FModeWorkTimes.AddHour(dayType, 0, dateTime);
        break;
    case etEndWork:
        FData->FModeWorkTimes.AddHour(dayType, 1, dateTime);
        break;
    case etWakeUp:
        FData->FModeWakingTimes.AddHour(dayType, 0, dateTime);
        break;
    case etGoToBed:
        FData->FModeWakingTimes.AddHour(dayType, 1, dateTime);
        break;
    default:
        break;
    }
}

// Averages wakings as fractions of a day, so 06:00 is added as 0.25. A timed waking goes into the
// whole record whatever the day type, then into rest, or into its shift and work together.
void TAveragePefByHourByShift::AddWakingTimeOfDay(TDayType dayType, TEventType kind, TDateTime dateTime)
{
    if (kind != etWakeUp || dateTime == 0)
        return;
    const Extended f = Extended(TimeOfDayMSecs(dateTime)) / MSecsPerDay;
    TMeanExtendedByShift& times = *FData->FWakingTimesOfDay.GetEditable();
    times.GetWholeRecord()->Add(f);
    if (dayType == dtRest) {
        // GetShift gives null for a day type without a shift; such a waking stays in the whole
        // record only.
        times.GetRest()->Add(f);
    } else if (TExtendedMaxMinMeanTotalSD* shift = times.GetShift(dayType)) {
        shift->Add(f);
        times.GetWork()->Add(f);
    }
}

// Clears what the pass over the days gathers, and the area differences. The analysis of variance
// is left alone here, since FillAnovaOver resets it at the start of each fill.
void TAveragePefByHourByShift::Reset()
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
    FData->FModeWorkTimes.Reset();
    FData->FModeWakingTimes.Reset();
    FData->FWakingTimesOfDay.GetEditable()->Reset();
    FData->FLatestWakingTime = 0;
}

void TAveragePefByHourByShift::Finalise()
{
    FData->FRest.GetEditable()->Finalise();
    FData->FDayShift.GetEditable()->Finalise();
    FData->FNightShift.GetEditable()->Finalise();
    FData->FAfternoonShift.GetEditable()->Finalise();
    FData->FWork.GetEditable()->Finalise();
    FData->FModeWorkTimes.Finalise();
    FData->FModeWakingTimes.Finalise();
    FData->FWakingTimesOfDay.GetEditable()->Finalise();
}

void TAveragePefByHourByShift::FillAnova(const TPseudoDayListReadOnly& days)
{
    const TAveragePefByHourReadOnly& rest = *GetRest();
    // Limits the groups to the span of slots the rest curve uses. With no slot in use both ends
    // are -1, which gives the range 0 to -1 and so no groups.
    FillAnovaOver(days, std::max(rest.GetFirstUsedSlot(), 0),
                  std::min(rest.GetLastUsedSlot(), SlotCount - 1));
}

void TAveragePefByHourByShift::FillAnovaV2(const TPseudoDayListReadOnly& days)
{
    // Offers the whole clock; the reading count test in FillAnovaOver alone decides which slots
    // become groups.
    FillAnovaOver(days, 0, SlotCount - 1);
}

// Makes one group for each slot with enough rest readings and fills it with the rest days'
// interpreted readings. Groups are numbered by position in the compared list, not by slot: with
// slots 3, 4 and 7 compared, slot 7 is group 2.
void TAveragePefByHourByShift::FillAnovaOver(const TPseudoDayListReadOnly& days, int first, int last)
{
    const TAveragePefByHourReadOnly& rest = *GetRest();
    std::vector<int> compared;
    for (int s = first; s <= last; ++s)
        if (HasEnoughForComparison(rest, s))
            compared.push_back(s);

    TOneWayAnova& anova = *FData->FAnova.GetEditable();
    anova.Reset(qint32(compared.size()));
    // A rest day's interpreted readings with their times of day, taken once for all slots.
    struct TTimedReading {
        qint32 Time;
        const TSpirometryItemReadOnly* Item;
    };
    std::vector<TTimedReading> readings;
    for (int d = 0; d < days.GetCount(); ++d) {
        const TPseudoDayReadOnly& day = *days.GetPseudoDay(d);
        if (day.GetDayType() != dtRest)
            continue;
        const TSpirometryListReadOnly& items = *day.GetItems();
        bool timed = !compared.empty();
        readings.clear();
        try {
            for (int i = 0; timed && i < items.GetCount(); ++i) {
                const TSpirometryItemReadOnly* item = items.GetTimelineItem(i);
                if (item && item->GetKind() == etInterpretedReading)
                    readings.push_back({TimeOfDayMSecs(item->GetDateTime()), item});
            }
        } catch (const Exception&) {
            // The slot by slot walk below stops where it stopped before.
            timed = false;
        }
        // Values are added only once the times of the whole day have been taken. If taking them
        // raises, nothing of this day is in the analysis yet, and the walk below can start the day
        // afresh without counting a reading twice.
        if (timed) {
            qint32 group = 0;
            for (int slot : compared) {
                FData->FCurrentGroup = group;
                for (const TTimedReading& reading : readings)
                    if (IsInAnovaWindowAt(slot, reading.Time))
                        anova.AddValue(FData->FCurrentGroup,
                                       reading.Item->AsInterpretedReading()->GetValue());
                ++group;
            }
            continue;
        }
        // This walk has no try block around it, so an error that comes up again here leaves the
        // fill and reaches the caller.
        qint32 group = 0;
        for (int slot : compared) {
            FData->FCurrentGroup = group;
            for (int i = 0; i < items.GetCount(); ++i) {
                const TSpirometryItemReadOnly* item = items.GetTimelineItem(i);
                if (!item || item->GetKind() != etInterpretedReading ||
                    !IsInAnovaWindow(slot, item->GetDateTime()))
                    continue;
                anova.AddValue(FData->FCurrentGroup, item->AsInterpretedReading()->GetValue());
            }
            ++group;
        }
    }
    // A failure is swallowed because both comparisons look at the number of groups first and
    // return when it is 0, leaving their slots at not sure.
    try {
        anova.Finalise();
    } catch (const Exception&) {
        // a group without values leaves the analysis without groups
    }
}

// Compares four curves with the same rest curve. The modal waking hours, index 0 of each pair,
// serve only to tell drops around waking from drops at other times.
void TAveragePefByHourByShift::CalculateTimepoints()
{
    const TModeWakingTimesByShift& waking = FData->FModeWakingTimes;
    const TAveragePefByHourReadOnly& rest = *GetRest();
    const qint32 restWaking = waking.GetRest(0)->GetMode();
    CompareWithRest(*GetWorkEditable(), rest, waking.GetWork(0)->GetMode(), restWaking);
    CompareWithRest(*GetDayShiftEditable(), rest, waking.GetDayShift(0)->GetMode(), restWaking);
    CompareWithRest(*GetAfternoonShiftEditable(), rest, waking.GetAfternoonShift(0)->GetMode(), restWaking);
    CompareWithRest(*GetNightShiftEditable(), rest, waking.GetNightShift(0)->GetMode(), restWaking);
}

void TAveragePefByHourByShift::CalculateTimepointsV2()
{
    const TAveragePefByHourReadOnly& rest = *GetRest();
    CompareWithRestV2(*GetWorkEditable(), rest);
    CompareWithRestV2(*GetDayShiftEditable(), rest);
    CompareWithRestV2(*GetAfternoonShiftEditable(), rest);
    CompareWithRestV2(*GetNightShiftEditable(), rest);
}

void TAveragePefByHourByShift::CompareWithRest(TAverageWorkPefByHour& curve,
                                               const TAveragePefByHourReadOnly& rest, qint32 modalWaking,
                                               qint32 restWaking)
{
    const TOneWayAnovaReadOnly& anova = *GetOneWayAnova();
    // Set before the early returns below, so that a comparison that cannot be made leaves not sure
    // in each slot rather than an earlier answer.
    for (int s = 0; s < SlotCount; ++s)
        curve.SetSignificantDrop(s, T3SNotSure);
    if (anova.GetGroups()->GetCount() == 0)
        return;

    // Takes the overlap of the two used spans: rest slots 3 to 10 and curve slots 2 to 9 give 3 to
    // 9. An unused curve has -1 at both ends, which makes last smaller than first and ends the
    // comparison.
    const int first = std::max({rest.GetFirstUsedSlot(), curve.GetFirstUsedSlot(), 0});
    const int last = std::min({rest.GetLastUsedSlot(), curve.GetLastUsedSlot(), SlotCount - 1});
    if (last < first)
        return;
    std::vector<int> compared;
    for (int s = first; s <= last; ++s)
        if (HasEnoughForComparison(rest, s) && HasEnoughForComparison(curve, s))
            compared.push_back(s);
    if (compared.empty())
        return;

    const int restDays = DistinctDays(rest, compared);
    const int curveDays = DistinctDays(curve, compared);
    if (!SetRequiredDrop(curve, compared.size(), curveDays, restDays, anova))
        return;
    const Extended required = curve.GetRequiredDrop();

    curve.SetSignificantDropCount(0);
    curve.SetDropLocation(0);
    for (int s : compared) {
        curve.SetComparisonCount(curve.GetComparisonCount() + 1);
        const Extended restMean = rest.GetSlotStatistics(s)->GetMean();
        // Strictly below: with a rest mean of 400 and a required drop of 25, a mean of 374 is a
        // drop and 375 is not.
        if (curve.GetSlotStatistics(s)->GetMean() < restMean - required) {
            // Slot bounds in hours: 00:30 + 2s to 02:30 + 2s.
            const Extended start = SlotStartTime(s) * 24;
            const Extended end = SlotStartTime(s + 1) * 24;
            const bool atWaking =
                (start <= restWaking && restWaking <= end) || (start <= modalWaking && modalWaking <= end);
            // Location 1 means a single drop, in a slot holding one of the modal waking hours. A
            // second drop makes it 2 even if it is also at waking, because the location is then no
            // longer 0; a drop away from waking gives 2 at once.
            curve.SetDropLocation(atWaking && curve.GetDropLocation() == 0 ? 1 : 2);
            curve.SetSignificantDropCount(curve.GetSignificantDropCount() + 1);
            curve.SetSignificantDrop(s, T3SYes);
        } else {
            curve.SetSignificantDrop(s, T3SNo);
        }
    }
    // A lone drop around waking is not enough for an overall yes: its location is 1, so the answer
    // is no although the slot itself is marked.
    if (curve.GetSignificantDropCount() > 0 && curve.GetDropLocation() == 2)
        curve.SetAnySignificantDrop(T3SYes);
    else if (curve.GetComparisonCount() > 0)
        curve.SetAnySignificantDrop(T3SNo);
    else
        curve.SetAnySignificantDrop(T3SNotSure);
}

void TAveragePefByHourByShift::CompareWithRestV2(TAverageWorkPefByHour& curve,
                                                 const TAveragePefByHourReadOnly& rest)
{
    const TOneWayAnovaReadOnly& anova = *GetOneWayAnova();
    for (int s = 0; s < SlotCount; ++s)
        curve.SetSignificantDropV2(s, T3SNotSure);
    if (anova.GetGroups()->GetCount() == 0)
        return;

    std::vector<int> compared;
    for (int s = 0; s < SlotCount; ++s)
        if (HasEnoughForComparison(rest, s) && HasEnoughForComparison(curve, s))
            compared.push_back(s);
    if (compared.empty())
        return;
    // Spreads an overall confidence of 95% over the n compared slots by taking the nth root: one
    // slot keeps 0.95, while twelve slots need about 0.9957 each.
    const Extended confidence = std::pow(0.95L, 1.0L / compared.size());
    curve.SetComparisonConfidenceV2(confidence);
    const qint32 df = anova.GetDFWithin();
    // Without degrees of freedom there is no spread within the groups to judge by. The confidence
    // is already stored at this point, but the slots stay at not sure.
    if (df == 0)
        return;
    // The remaining tail is doubled for the call: 0.10 for one compared slot, about 0.0085 for
    // twelve.
    const Extended t = InverseStudentT(2 * (1 - confidence), df);
    curve.SetTStatisticV2(t);

    curve.SetSignificantDropCountV2(0);
    curve.SetComparisonCountV2(qint32(compared.size()));
    const Extended rootMeanSquare = RootMeanSquareWithin(anova);
    for (int s : compared) {
        const int curveDays = curve.GetSlotDays(s)->GetCount();
        const int restDays = rest.GetSlotDays(s)->GetCount();
        // Uses the slot's own numbers of days, not of readings, so slots with few days need a
        // larger drop. With 4 curve days, 12 rest days, t = 2 and a root mean square of 20, the
        // drop is 0.577 * 2 * 20, about 23.1.
        const Extended required = std::sqrt(1.0L / curveDays + 1.0L / restDays) * t * rootMeanSquare;
        // Only the stored value is narrowed to Single; the test below uses the full precision.
        curve.SetRequiredDropV2(s, Single(required));
        if (curve.GetSlotStatistics(s)->GetMean() < rest.GetSlotStatistics(s)->GetMean() - required) {
            curve.SetSignificantDropCountV2(curve.GetSignificantDropCountV2() + 1);
            curve.SetSignificantDropV2(s, T3SYes);
        } else {
            curve.SetSignificantDropV2(s, T3SNo);
        }
    }
    // One drop in any compared slot is enough here, since this version does not look at waking
    // hours.
    if (curve.GetSignificantDropCountV2() >= 1)
        curve.SetAnySignificantDropV2(T3SYes);
    else if (curve.GetComparisonCountV2() == 0)
        curve.SetAnySignificantDropV2(T3SNotSure);
    else
        curve.SetAnySignificantDropV2(T3SNo);
}

TAveragePefByHourByShiftContainer::TAveragePefByHourByShiftContainer()
    : TVornContainerListObjectOf(std::make_unique<TAveragePefByHourByShiftbase>())
{
    // A new container starts in the same state that a Reset gives before a new pass over the days.
    GetEditable()->Reset();
}
