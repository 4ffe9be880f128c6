#pragma once
// The two-hour curves of rest days, work days and each shift kind, with the modal hours of the day's
// events, the one-way analysis of variance of the rest-day readings by slot and the timepoint tests
// of each work curve against the rest curve.

#include "SerixConstants.h"
#include "VornMath.h"
#include "uPseudoDays.h"
#include "uaverageeverythingbyday.h"
#include "uaveragepefbyhour.h"
#include "vornlists.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

// The hour of the time of day, plus 1 when the minutes are 30 or more: 0 to 24.
qint32 ModalHourOfTime(TDateTime dateTime);

// A reading belongs to a slot's window of the analysis of variance when its time of day lies after
// the slot's start and at or before two hours later; slot 11 also takes the times before 00:30.
bool IsInAnovaWindow(int slot, TDateTime dateTime);

// Calls back with every item of every day in order, with the day's type.
void ForEachItemOfDays(const TPseudoDayListReadOnly& days,
                       const std::function<void(TDayType, const TSpirometryItemReadOnly&)>& callback);

// ---------------------------------------------------------------------------------------------------
// Modal hours by shift kind: two accumulators (index 0 and 1) for each of rest, work, day shift,
// afternoon shift and night shift.

class TModeWorkTimesByShift
{
public:
    TModeWorkTimesByShift() = default;
    TModeWorkTimesByShift(const TModeWorkTimesByShift&) = delete;
    TModeWorkTimesByShift& operator=(const TModeWorkTimesByShift&) = delete;
    virtual ~TModeWorkTimesByShift() = default;

    // Index 0 or 1; another raises ERangeError.
    const TIntegerMaxMinModeTotalReadOnly* GetRest(int i) const;
    const TIntegerMaxMinModeTotalReadOnly* GetWork(int i) const;
    const TIntegerMaxMinModeTotalReadOnly* GetDayShift(int i) const;
    const TIntegerMaxMinModeTotalReadOnly* GetAfternoonShift(int i) const;
    const TIntegerMaxMinModeTotalReadOnly* GetNightShift(int i) const;

    // Counts the hour of the time at index i: under rest for a rest day, under the shift and under work
    // for a day of type 2, 3 or 4, nowhere for other types.
    void AddHour(TDayType dayType, int i, TDateTime dateTime);
    void Reset();
    void Finalise();
    void Assign(const TModeWorkTimesByShift& source);

private:
    enum { RestKind, WorkKind, DayShiftKind, AfternoonShiftKind, NightShiftKind, KindCount };
    const TIntegerMaxMinModeTotalReadOnly* At(int kind, int i) const;

    std::array<TIntegerMaxMinModeTotalContainer, 2 * KindCount> FAccumulators;
};

// The same layout; index 0 counts waking, index 1 going to bed.
class TModeWakingTimesByShift : public TModeWorkTimesByShift
{
};

// ---------------------------------------------------------------------------------------------------
// The set

class TAveragePefByHourByShiftbase : public TVornBaseListObject
{
    SX_VORN_CLASS(TAveragePefByHourByShiftbase)
public:
    TDateTime FLatestWakingTime = 0;
    TAveragePefByHourContainer FRest;
    TAverageWorkPefByHourContainer FDayShift;
    TAverageWorkPefByHourContainer FNightShift;
    TAverageWorkPefByHourContainer FAfternoonShift;
    TAverageWorkPefByHourContainer FWork;
    TOneWayAnovaContainer FAnova;
    qint32 FCurrentGroup = 0;
    TAreaDifferences FWorkAreaDifferences;
    TAreaDifferences FDayShiftAreaDifferences;
    TAreaDifferences FAfternoonShiftAreaDifferences;
    TAreaDifferences FNightShiftAreaDifferences;
    TModeWorkTimesByShift FModeWorkTimes;
    TModeWakingTimesByShift FModeWakingTimes;
    TMeanExtendedByShiftContainer FWakingTimesOfDay;
};

class TAveragePefByHourByShiftReadOnly : public TVornAccessListObjectOf<TAveragePefByHourByShiftbase>
{
    SX_VORN_CLASS(TAveragePefByHourByShiftReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    void Assign(const TVornAccessListObject& source) override;

    const TAveragePefByHourReadOnly* GetRest() const { return FData->FRest.GetReadOnly(); }
    const TAverageWorkPefByHourReadOnly* GetWork() const { return FData->FWork.GetReadOnly(); }
    const TAverageWorkPefByHourReadOnly* GetDayShift() const { return FData->FDayShift.GetReadOnly(); }
    const TAverageWorkPefByHourReadOnly* GetAfternoonShift() const
    {
        return FData->FAfternoonShift.GetReadOnly();
    }
    const TAverageWorkPefByHourReadOnly* GetNightShift() const { return FData->FNightShift.GetReadOnly(); }
    const TAreaDifferences& GetWorkAreaDifferences() const { return FData->FWorkAreaDifferences; }
    const TAreaDifferences& GetDayShiftAreaDifferences() const { return FData->FDayShiftAreaDifferences; }
    const TAreaDifferences& GetAfternoonShiftAreaDifferences() const
    {
        return FData->FAfternoonShiftAreaDifferences;
    }
    const TAreaDifferences& GetNightShiftAreaDifferences() const { return FData->FNightShiftAreaDifferences; }
    const TModeWorkTimesByShift& GetModeWorkTimes() const { return FData->FModeWorkTimes; }
    const TModeWakingTimesByShift& GetModeWakingTimes() const { return FData->FModeWakingTimes; }
    // Times of day of the wakings as fractions of a day.
    const TMeanExtendedByShiftReadOnly* GetWakingTimesOfDay() const
    {
        return FData->FWakingTimesOfDay.GetReadOnly();
    }
    const TOneWayAnovaReadOnly* GetOneWayAnova() const { return FData->FAnova.GetReadOnly(); }
    TDateTime GetLatestWakingTime() const { return FData->FLatestWakingTime; }
};

class TAveragePefByHourByShift : public TAveragePefByHourByShiftReadOnly
{
    SX_VORN_CLASS(TAveragePefByHourByShift)
public:
    using TAveragePefByHourByShiftReadOnly::TAveragePefByHourByShiftReadOnly;

    // Nothing when the time is 0. Type 1 adds to the rest curve, 2 to 4 to the shift's curve; a day of
    // kind work adds to the work curve besides.
    void AddReading(qint32 dayIndex, TDayType dayType, TDayKind dayKind, TDateTime dateTime, Extended value);
    // Wake Up sets the latest waking time (also a time of 0); the four day events count their hour.
    void AddEvent(TDayType dayType, TEventType kind, TDateTime dateTime);
    // A Wake Up's time of day goes to the whole record, and to rest or to its shift and work.
    void AddWakingTimeOfDay(TDayType dayType, TEventType kind, TDateTime dateTime);
    void Reset();
    void Finalise();

    // Groups of the rest-day readings: the slots from the rest curve's first to its last slot in use
    // that hold enough readings; the second version takes every such slot of the clock.
    void FillAnova(const TPseudoDayListReadOnly& days);
    void FillAnovaV2(const TPseudoDayListReadOnly& days);
    // Work, day shift, afternoon shift and night shift against rest.
    void CalculateTimepoints();
    void CalculateTimepointsV2();
    // One curve against a rest curve, by the drops this set's analysis of variance requires; a slot counts
    // as at waking when it holds either modal waking hour.
    void CompareWithRest(TAverageWorkPefByHour& curve, const TAveragePefByHourReadOnly& rest,
                         qint32 modalWaking, qint32 restModalWaking);
    void CompareWithRestV2(TAverageWorkPefByHour& curve, const TAveragePefByHourReadOnly& rest);

    TAveragePefByHour* GetRestEditable() const { return FData->FRest.GetEditable(); }
    TAverageWorkPefByHour* GetWorkEditable() const { return FData->FWork.GetEditable(); }
    TAverageWorkPefByHour* GetDayShiftEditable() const { return FData->FDayShift.GetEditable(); }
    TAverageWorkPefByHour* GetAfternoonShiftEditable() const { return FData->FAfternoonShift.GetEditable(); }
    TAverageWorkPefByHour* GetNightShiftEditable() const { return FData->FNightShift.GetEditable(); }
    TAreaDifferences& GetWorkAreaDifferences() const { return FData->FWorkAreaDifferences; }
    TAreaDifferences& GetDayShiftAreaDifferences() const { return FData->FDayShiftAreaDifferences; }
    TAreaDifferences& GetAfternoonShiftAreaDifferences() const
    {
        return FData->FAfternoonShiftAreaDifferences;
    }
    TAreaDifferences& GetNightShiftAreaDifferences() const { return FData->FNightShiftAreaDifferences; }
    TOneWayAnova* GetOneWayAnovaEditable() const { return FData->FAnova.GetEditable(); }
    qint32 GetCurrentGroup() const { return FData->FCurrentGroup; }
    void SetCurrentGroup(qint32 value) { SetInEdit(FData->FCurrentGroup, value); }

private:
    void FillAnovaOver(const TPseudoDayListReadOnly& days, int first, int last);
};

class TAveragePefByHourByShiftContainer
    : public TVornContainerListObjectOf<TAveragePefByHourByShiftbase, TAveragePefByHourByShiftReadOnly,
                                        TAveragePefByHourByShift>
{
    SX_VORN_CLASS(TAveragePefByHourByShiftContainer)
public:
    TAveragePefByHourByShiftContainer();
};

// The square root of the within-groups mean square, 0 when rounding left it below 0.
Extended RootMeanSquareWithin(const TOneWayAnovaReadOnly& anova);

// Sets a curve's comparison confidence over its compared slots or periods, then its t statistic and the
// drop a compared mean must reach; false (only the confidence set) when the analysis has no degrees of
// freedom within its groups.
template <class Curve>
bool SetRequiredDrop(Curve& curve, std::size_t comparisons, int curveDays, int restDays,
                     const TOneWayAnovaReadOnly& anova)
{
    const Extended confidence = std::pow(0.95L, 1.0L / comparisons);
    curve.SetComparisonConfidence(confidence);
    const qint32 df = anova.GetDFWithin();
    if (df == 0)
        return false;
    const Extended t = InverseStudentT(2 * (1 - confidence), df);
    curve.SetTStatistic(t);
    curve.SetRequiredDrop(std::sqrt(1.0L / curveDays + 1.0L / restDays) * t * RootMeanSquareWithin(anova));
    return true;
}
