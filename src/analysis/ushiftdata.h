/*
 * Declares two groups of accumulators that are filled day by day: TShiftData splits a record's
 * values by rest, work and shift, and TAverageDayOfPeriodByShift splits them by how far into a run
 * the day lies. Both follow the same order: Reset, the adds, Finalise, and then reading through
 * the read-only getters. TShiftData also owns the period lengths, whose runs are added from
 * outside while the rest before each shift is derived from the periods in Calculate. For the
 * averages by day, a base object holds the data, a read-only and an editable class reach it
 * through FData, and a container makes it a list item.
 */
#pragma once
// Statistics by shift kind (readings, sleeping and working lengths, diurnal variation, lengths of runs
// of days) and averages by day of period.

#include "VornMath.h"
#include "uaverageeverythingbyday.h"
#include "ucomplexes.h"
#include "usimplelistitem.h"

#include <array>
#include <functional>

// The day type of a pseudo day, by its index.
using TDayTypeOfDay = std::function<TDayType(qint32 dayIndex)>;
// The day types of a list of pseudo days, which must outlive the function.
TDayTypeOfDay DayTypesOf(const TPseudoDayListReadOnly& days);

// Diurnal variation by the whole-record mean [0] and by the predicted value [1].
using TDiurnalVariationPair = std::array<Extended, 2>;

// Calculate adds to the rest-before accumulators without clearing them, so a second call without
// Reset in between would count the same periods twice.
class TPeriodLengthsByShift
{
public:
    // Clears the run lengths as well as the rest-before lengths, so it has to come before the
    // first run is added.
    void Reset();
    // Finalises the run lengths, then adds for every work period after the first the length of the rest
    // period just before it (0 when the period before is not rest) by the shift type of its first day.
    void Calculate(const TPeriodListReadOnly& periods, const TDayTypeOfDay& dayType);
    // The same with the day types of the periods' own pseudo days.
    void Calculate(const TPeriodListReadOnly& periods);

    const TIntegerMaxMinMeanTotalSDReadOnly* GetRest() const { return FRestRuns.GetReadOnly(); }
    const TIntegerMaxMinMeanTotalSDReadOnly* GetWork() const { return FWorkRuns.GetReadOnly(); }
    const TIntegerMaxMinMeanTotalSDReadOnly* GetDayShift() const { return FDayShiftRuns.GetReadOnly(); }
    const TIntegerMaxMinMeanTotalSDReadOnly* GetAfternoonShift() const
    {
        return FAfternoonShiftRuns.GetReadOnly();
    }
    const TIntegerMaxMinMeanTotalSDReadOnly* GetNightShift() const { return FNightShiftRuns.GetReadOnly(); }
    // Holds one sample for each counted work period. The zeros for work that did not follow rest
    // are samples like the others and take part in the statistics.
    const TIntegerMaxMinMeanTotalSDReadOnly* GetRestBeforeDayShift() const
    {
        return FRestBeforeDayShift.GetReadOnly();
    }
    const TIntegerMaxMinMeanTotalSDReadOnly* GetRestBeforeAfternoonShift() const
    {
        return FRestBeforeAfternoonShift.GetReadOnly();
    }
    const TIntegerMaxMinMeanTotalSDReadOnly* GetRestBeforeNightShift() const
    {
        return FRestBeforeNightShift.GetReadOnly();
    }

    // The score adds the lengths of the runs as they end.
    TIntegerMaxMinMeanTotalSD* GetRestRunsEditable() { return FRestRuns.GetEditable(); }
    // Runs must go in before Calculate, which closes this accumulator first of all.
    TIntegerMaxMinMeanTotalSD* GetWorkRunsEditable() { return FWorkRuns.GetEditable(); }
    TIntegerMaxMinMeanTotalSD* GetDayShiftRunsEditable() { return FDayShiftRuns.GetEditable(); }
    TIntegerMaxMinMeanTotalSD* GetAfternoonShiftRunsEditable() { return FAfternoonShiftRuns.GetEditable(); }
    TIntegerMaxMinMeanTotalSD* GetNightShiftRunsEditable() { return FNightShiftRuns.GetEditable(); }

private:
    // The five run accumulators get their samples only through the editable getters; Calculate
    // does no more than close them.
    TIntegerMaxMinMeanTotalSDContainer FRestRuns;
    TIntegerMaxMinMeanTotalSDContainer FWorkRuns;
    TIntegerMaxMinMeanTotalSDContainer FDayShiftRuns;
    // Filled in Calculate, by the type of the first day of a work period only: work that starts
    // with a day shift and changes to nights later still counts here.
    TIntegerMaxMinMeanTotalSDContainer FRestBeforeDayShift;
    TIntegerMaxMinMeanTotalSDContainer FAfternoonShiftRuns;
    TIntegerMaxMinMeanTotalSDContainer FRestBeforeAfternoonShift;
    TIntegerMaxMinMeanTotalSDContainer FNightShiftRuns;
    TIntegerMaxMinMeanTotalSDContainer FRestBeforeNightShift;
};

// Day kind and day type are separate keys: readings and diurnal variation are sorted by both,
// sleeping and working lengths by type alone. The caller has to pass a kind and type that belong
// to the same day, as nothing here compares them.
class TShiftData
{
public:
    void Reset();
    // A reading of kind dkWork and type dtNight goes to both the work and the night shift
    // statistics.
    void AddReading(TDayKind kind, TDayType type, Extended value);
    // Takes the total sleeping length of the summary as one sample. A dtRest day goes to rest, a
    // shift day to its shift and to work.
    void AddSleepingLength(const TAverageEverythingByDay& summary, TDayType type);
    // Takes the total work exposure length of the summary as one sample, for the three shift types
    // only.
    void AddWorkingLength(const TAverageEverythingByDay& summary, TDayType type);
    // Adds each value of the pair to the whole record, and then to the groups that fit the day's
    // kind and type.
    void AddDiurnalVariation(const TDiurnalVariationPair& pair, TDayType type, TDayKind kind);
    // Meant to be called once, after the last add: it also adds the rest-before samples, which a
    // repeated call would add again. dayType is asked for the first day of work periods, by pseudo
    // day index.
    void Finalise(const TPeriodListReadOnly& periods, const TDayTypeOfDay& dayType);
    // Looks the day types up in the periods themselves, so no separate list of pseudo days is
    // needed.
    void Finalise(const TPeriodListReadOnly& periods);

    const TExtendedMaxMinMeanTotalSDReadOnly* GetRestStatistics() const
    {
        return FRestReadings.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetWorkStatistics() const
    {
        return FWorkReadings.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayShiftStatistics() const
    {
        return FDayShiftReadings.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetAfternoonShiftStatistics() const
    {
        return FAfternoonShiftReadings.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetNightShiftStatistics() const
    {
        return FNightShiftReadings.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetRestSleeping() const { return FRestSleeping.GetReadOnly(); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetWorkSleeping() const { return FWorkSleeping.GetReadOnly(); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayShiftSleeping() const
    {
        return FDayShiftSleeping.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetAfternoonShiftSleeping() const
    {
        return FAfternoonShiftSleeping.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetNightShiftSleeping() const
    {
        return FNightShiftSleeping.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetWorkWorking() const { return FWorkWorking.GetReadOnly(); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayShiftWorking() const
    {
        return FDayShiftWorking.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetAfternoonShiftWorking() const
    {
        return FAfternoonShiftWorking.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetNightShiftWorking() const
    {
        return FNightShiftWorking.GetReadOnly();
    }
    TMeanExtendedByShiftReadOnly* GetDiurnalVariationByRecordMean() const
    {
        return FDiurnalVariationByRecordMean.GetReadOnly();
    }
    TMeanExtendedByShiftReadOnly* GetDiurnalVariationByPredicted() const
    {
        return FDiurnalVariationByPredicted.GetReadOnly();
    }
    // Editable access, through which the run lengths are added; they must all be in before
    // Finalise.
    TPeriodLengthsByShift& GetPeriodLengths() { return FPeriodLengths; }
    const TPeriodLengthsByShift& GetPeriodLengths() const { return FPeriodLengths; }

private:
    // The accumulator of a shift day type (2, 3 or 4) in a group of three, nil for another type.
    static TExtendedMaxMinMeanTotalSDContainer* Shift(TDayType type, TExtendedMaxMinMeanTotalSDContainer& day,
                                                      TExtendedMaxMinMeanTotalSDContainer& afternoon,
                                                      TExtendedMaxMinMeanTotalSDContainer& night);

    // Rest and work readings are sorted by day kind and the shift readings by day type, so the
    // work count need not equal the three shift counts added up.
    TExtendedMaxMinMeanTotalSDContainer FRestReadings;
    TExtendedMaxMinMeanTotalSDContainer FWorkReadings;
    TExtendedMaxMinMeanTotalSDContainer FDayShiftReadings;
    TExtendedMaxMinMeanTotalSDContainer FAfternoonShiftReadings;
    TExtendedMaxMinMeanTotalSDContainer FNightShiftReadings;
    TExtendedMaxMinMeanTotalSDContainer FRestSleeping;
    // Pools the three shifts: a length enters here exactly when it enters one of the shift
    // accumulators for sleeping.
    TExtendedMaxMinMeanTotalSDContainer FWorkSleeping;
    TExtendedMaxMinMeanTotalSDContainer FDayShiftSleeping;
    TExtendedMaxMinMeanTotalSDContainer FAfternoonShiftSleeping;
    TExtendedMaxMinMeanTotalSDContainer FNightShiftSleeping;
    // Pools the three shifts in the same way, so its samples are those of the next three
    // accumulators together.
    TExtendedMaxMinMeanTotalSDContainer FWorkWorking;
    TExtendedMaxMinMeanTotalSDContainer FDayShiftWorking;
    TExtendedMaxMinMeanTotalSDContainer FAfternoonShiftWorking;
    TExtendedMaxMinMeanTotalSDContainer FNightShiftWorking;
    // Takes element 0 of each pair, and the next field element 1; swapping them would exchange the
    // two results without any error.
    TMeanExtendedByShiftContainer FDiurnalVariationByRecordMean;
    TMeanExtendedByShiftContainer FDiurnalVariationByPredicted;
    TPeriodLengthsByShift FPeriodLengths;
};

// ---------------------------------------------------------------------------------------------------
// Averages by day of period: entry k averages the (k + 1)-th day of every run

class TAverageDayOfPeriodBase : public TVornSimpleBaseListObject
{
    SX_VORN_CLASS(TAverageDayOfPeriodBase)
public:
    // One sample for each day added, namely that day's mean, so a day with many readings weighs no
    // more than a day with few.
    TExtendedMaxMinMeanTotalSDContainer FPefStatistics;
    TExtendedMaxMinMeanTotalSDContainer FDiurnalVariationByPredicted;
    TExtendedMaxMinMeanTotalSDContainer FDiurnalVariationByRecordMean;
    // Goes up by one with each day added, and stays 0 in an entry that only fills a gap in the
    // list.
    qint32 FDayCount = 0;
};

// Holds no statistics of its own: each getter reads the base object through FData.
class TAverageDayOfPeriodReadOnly : public TVornSimpleAccessListObjectOf<TAverageDayOfPeriodBase>
{
    SX_VORN_CLASS(TAverageDayOfPeriodReadOnly)
public:
    using TVornSimpleAccessListObjectOf::TVornSimpleAccessListObjectOf;

    const TExtendedMaxMinMeanTotalSDReadOnly* GetPefStatistics() const
    {
        return FData->FPefStatistics.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDiurnalVariationByPredicted() const
    {
        return FData->FDiurnalVariationByPredicted.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDiurnalVariationByRecordMean() const
    {
        return FData->FDiurnalVariationByRecordMean.GetReadOnly();
    }
    qint32 GetDayCount() const { return FData->FDayCount; }
};

// Adds the two changing methods to the read-only class and writes to the same inherited FData
// member.
class TAverageDayOfPeriod : public TAverageDayOfPeriodReadOnly
{
    SX_VORN_CLASS(TAverageDayOfPeriod)
public:
    using TAverageDayOfPeriodReadOnly::TAverageDayOfPeriodReadOnly;

    // Does not test the day mean; days with a mean of 0 are kept out by
    // TAverageDayOfPeriodList::AddDay, so a direct call would count them.
    void AddDay(const TDiurnalVariationPair& pair, Extended dayMean);
    void Finalise();
};

// Makes one day position a list item, and ties the base object to the read-only and editable
// classes that reach it.
class TAverageDayOfPeriodContainer
    : public TVornSimpleContainerListObjectOf<TAverageDayOfPeriodBase, TAverageDayOfPeriodReadOnly,
                                              TAverageDayOfPeriod>
{
    SX_VORN_CLASS(TAverageDayOfPeriodContainer)
public:
    TAverageDayOfPeriodContainer();
};

class TAverageDayOfPeriodListReadOnly : public TVornSimpleListReadOnly
{
    SX_VORN_CLASS(TAverageDayOfPeriodListReadOnly)
public:
    // Position counts from 0, so entry 0 stands for the first days of runs. The items must be
    // TAverageDayOfPeriodContainer objects, because SimpleListItem casts to that class.
    TAverageDayOfPeriodReadOnly* GetItem(int position) const
    {
        return SimpleListItem<TAverageDayOfPeriodContainer>(*this, position)->GetReadOnly();
    }
};

class TAverageDayOfPeriodList : public TVornSimpleList
{
    SX_VORN_CLASS(TAverageDayOfPeriodList)
public:
    // Gives the editable form of the entry, although the method is const. It does not grow the
    // list; only AddDay does that.
    TAverageDayOfPeriod* GetItem(int position) const
    {
        return SimpleListItem<TAverageDayOfPeriodContainer>(*this, position)->GetEditable();
    }
    // Nothing for a day mean of 0; otherwise the list grows until the entry exists.
    void AddDay(int position, const TDiurnalVariationPair& pair, Extended dayMean);
};

class TAverageDayOfPeriodListContainer
    : public TVornSimpleListContainerOf<TAverageDayOfPeriodListReadOnly, TAverageDayOfPeriodList>
{
    SX_VORN_CLASS(TAverageDayOfPeriodListContainer)
};

// Keeps one list for each day kind and shift type. A day can enter two of them at different
// places: the third day of a work run that is also its first night goes to entry 2 of FWork and
// entry 0 of FNightShift.
class TAverageDayOfPeriodByShift
{
public:
    // Removes the entries themselves, so a list left long by an earlier record does not keep
    // trailing entries in the next one.
    void Reset();
    // Positions count from 1 within the day's run of its day kind and of its day type.
    void AddDay(TDayKind kind, int kindPosition, const TDiurnalVariationPair& pair, Extended dayMean,
                int typePosition, TDayType type);
    // Has to follow the last AddDay, as it closes the statistics of each entry in all five lists.
    void Finalise();

    TAverageDayOfPeriodListReadOnly* GetWork() const { return FWork.GetReadOnly(); }
    TAverageDayOfPeriodListReadOnly* GetRest() const { return FRest.GetReadOnly(); }
    TAverageDayOfPeriodListReadOnly* GetDayShift() const { return FDayShift.GetReadOnly(); }
    TAverageDayOfPeriodListReadOnly* GetAfternoonShift() const { return FAfternoonShift.GetReadOnly(); }
    TAverageDayOfPeriodListReadOnly* GetNightShift() const { return FNightShift.GetReadOnly(); }

private:
    // As long as the highest position at which a day with a nonzero mean was added, so the lists
    // can differ in length.
    TAverageDayOfPeriodListContainer FWork;
    TAverageDayOfPeriodListContainer FRest;
    TAverageDayOfPeriodListContainer FDayShift;
    TAverageDayOfPeriodListContainer FAfternoonShift;
    TAverageDayOfPeriodListContainer FNightShift;
};
