#pragma once
// Day summaries: the readings of each pseudo day and its stretches of work and sleep, with statistics
// over the days that have readings; and six accumulators by shift kind.

#include "SerixConstants.h"
#include "VornMath.h"
#include "sxdatetime.h"
#include "uPseudoDays.h"
#include "usimplelistitem.h"
#include "vornlists.h"

#include <array>

class TSpirometryItemReadOnly;

// ---------------------------------------------------------------------------------------------------
// Whole record, work, day shift, afternoon shift, night shift, rest (in this order)

class TMeanExtendedByShiftBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TMeanExtendedByShiftBase)
public:
    std::array<TExtendedMaxMinMeanTotalSDContainer, 6> FStatistics;
};

class TMeanExtendedByShiftReadOnly : public TVornAccessListObjectOf<TMeanExtendedByShiftBase>
{
    SX_VORN_CLASS(TMeanExtendedByShiftReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    void Assign(const TVornAccessListObject& source) override;
    const TExtendedMaxMinMeanTotalSDReadOnly* GetWholeRecord() const { return At(0); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetWork() const { return At(1); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayShift() const { return At(2); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetAfternoonShift() const { return At(3); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetNightShift() const { return At(4); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetRest() const { return At(5); }

private:
    const TExtendedMaxMinMeanTotalSDReadOnly* At(int i) const { return FData->FStatistics[i].GetReadOnly(); }
};

class TMeanExtendedByShift : public TMeanExtendedByShiftReadOnly
{
    SX_VORN_CLASS(TMeanExtendedByShift)
public:
    using TMeanExtendedByShiftReadOnly::TMeanExtendedByShiftReadOnly;

    TExtendedMaxMinMeanTotalSD* GetWholeRecord() const { return At(0); }
    TExtendedMaxMinMeanTotalSD* GetWork() const { return At(1); }
    TExtendedMaxMinMeanTotalSD* GetDayShift() const { return At(2); }
    TExtendedMaxMinMeanTotalSD* GetAfternoonShift() const { return At(3); }
    TExtendedMaxMinMeanTotalSD* GetNightShift() const { return At(4); }
    TExtendedMaxMinMeanTotalSD* GetRest() const { return At(5); }
    // The accumulator of a shift day type (2, 3 or 4), nil for any other type.
    TExtendedMaxMinMeanTotalSD* GetShift(TDayType type) const;
    void Reset();
    void Finalise();

private:
    TExtendedMaxMinMeanTotalSD* At(int i) const { return FData->FStatistics[i].GetEditable(); }
};

class TMeanExtendedByShiftContainer
    : public TVornContainerListObjectOf<TMeanExtendedByShiftBase, TMeanExtendedByShiftReadOnly,
                                        TMeanExtendedByShift>
{
    SX_VORN_CLASS(TMeanExtendedByShiftContainer)
public:
    TMeanExtendedByShiftContainer();
};

// ---------------------------------------------------------------------------------------------------
// Stretches of work and sleep

class TWorkExposureLength : public TVornSimpleContainerListObjectReadOnly
{
    SX_VORN_CLASS(TWorkExposureLength)
public:
    qint32 WorkExposureIndex = 0;
    TDateTime Start = 0;
    TDateTime End = 0;
    // -1 when carried over from the day before or closed by the day's end.
    qint32 StartItemIndex = -1;
    qint32 EndItemIndex = -1;

    TDateTime GetLength() const { return End - Start; }
};

class TSleepingLength : public TVornSimpleContainerListObjectReadOnly
{
    SX_VORN_CLASS(TSleepingLength)
public:
    TDateTime Start = 0;
    TDateTime End = 0;
    qint32 StartItemIndex = -1;
    qint32 EndItemIndex = -1;

    TDateTime GetLength() const { return End - Start; }
};

class TWorkExposureLengthListReadOnly : public TVornSimpleListReadOnly
{
    SX_VORN_CLASS(TWorkExposureLengthListReadOnly)
public:
    const TWorkExposureLength* GetItem(int index) const
    {
        return SimpleListItem<const TWorkExposureLength>(*this, index);
    }
    // A stretch never closed (End 0) counts as length 0.
    TDateTime GetTotalLength() const;
};

class TWorkExposureLengthList : public TVornSimpleList
{
    SX_VORN_CLASS(TWorkExposureLengthList)
public:
    TWorkExposureLength* GetItem(int index) const
    {
        return SimpleListItem<TWorkExposureLength>(*this, index);
    }
    // Returns the new stretch's index.
    int Add(std::unique_ptr<TWorkExposureLength> item) { return TVornSimpleList::Add(std::move(item)); }
};

class TWorkExposureLengthListContainer
    : public TVornSimpleListContainerOf<TWorkExposureLengthListReadOnly, TWorkExposureLengthList>
{
    SX_VORN_CLASS(TWorkExposureLengthListContainer)
};

class TSleepingLengthListReadOnly : public TVornSimpleListReadOnly
{
    SX_VORN_CLASS(TSleepingLengthListReadOnly)
public:
    const TSleepingLength* GetItem(int index) const
    {
        return SimpleListItem<const TSleepingLength>(*this, index);
    }
    // A stretch never closed (End 0) counts as length 0.
    TDateTime GetTotalLength() const;
};

class TSleepingLengthList : public TVornSimpleList
{
    SX_VORN_CLASS(TSleepingLengthList)
public:
    TSleepingLength* GetItem(int index) const { return SimpleListItem<TSleepingLength>(*this, index); }
    int Add(std::unique_ptr<TSleepingLength> item) { return TVornSimpleList::Add(std::move(item)); }
};

class TSleepingLengthListContainer
    : public TVornSimpleListContainerOf<TSleepingLengthListReadOnly, TSleepingLengthList>
{
    SX_VORN_CLASS(TSleepingLengthListContainer)
};

// ---------------------------------------------------------------------------------------------------
// One day's summary

class TAverageEverythingByDay : public TVornSimpleContainerListObjectReadOnly
{
    SX_VORN_CLASS(TAverageEverythingByDay)
public:
    const TExtendedMaxMinMeanTotalSDReadOnly* GetReadingStatistics() const
    {
        return FReadingStatistics.GetReadOnly();
    }
    TWorkExposureLengthListReadOnly* GetWorkExposureLengths() const
    {
        return FWorkExposureLengths.GetReadOnly();
    }
    TSleepingLengthListReadOnly* GetSleepingLengths() const { return FSleepingLengths.GetReadOnly(); }
    qint32 GetOpenWorkExposure() const { return FOpenWorkExposure; }
    qint32 GetOpenSleeping() const { return FOpenSleeping; }
    bool HasReadings() const { return GetReadingStatistics()->GetCount() > 0; }

    TExtendedMaxMinMeanTotalSDContainer FReadingStatistics;
    TWorkExposureLengthListContainer FWorkExposureLengths;
    TSleepingLengthListContainer FSleepingLengths;
    qint32 FOpenWorkExposure = -1;
    qint32 FOpenSleeping = -1;
};

// ---------------------------------------------------------------------------------------------------
// The day summaries of a record

class TAverageEverythingByDayListBase : public TVornSimpleListBase
{
    SX_VORN_CLASS(TAverageEverythingByDayListBase)
public:
    using TVornSimpleListBase::TVornSimpleListBase;

    TExtendedMaxMinMeanTotalSDContainer FDayMaxima;
    TExtendedMaxMinMeanTotalSDContainer FDayMeans;
    TExtendedMaxMinMeanTotalSDContainer FDayMinima;
    TExtendedMaxMinMeanTotalSDContainer FReadingsPerDay;
    TIntegerMaxMinModeTotalContainer FReadingsPerDayMode;
};

class TAverageEverythingByDayListReadOnly : public TVornSimpleListReadOnly
{
    SX_VORN_CLASS(TAverageEverythingByDayListReadOnly)
public:
    const TAverageEverythingByDay* GetItem(int index) const
    {
        return SimpleListItem<const TAverageEverythingByDay>(*this, index);
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayMaxima() const
    {
        return Base()->FDayMaxima.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayMeans() const { return Base()->FDayMeans.GetReadOnly(); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDayMinima() const
    {
        return Base()->FDayMinima.GetReadOnly();
    }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetReadingsPerDay() const
    {
        return Base()->FReadingsPerDay.GetReadOnly();
    }
    const TIntegerMaxMinModeTotalReadOnly* GetReadingsPerDayMode() const
    {
        return Base()->FReadingsPerDayMode.GetReadOnly();
    }

protected:
    TAverageEverythingByDayListBase* Base() const
    {
        return static_cast<TAverageEverythingByDayListBase*>(FBase);
    }
};

class TAverageEverythingByDayList : public TVornSimpleList
{
    SX_VORN_CLASS(TAverageEverythingByDayList)
public:
    TAverageEverythingByDay* GetItem(int index) const
    {
        return SimpleListItem<TAverageEverythingByDay>(*this, index);
    }
    // Empties the list and its statistics and appends n new summaries.
    void Prepare(int n);
    void AddValue(int day, Extended value);
    // Opens and closes the day's stretches of work and sleep at its events; firstDay tells whether
    // the day is the first pseudo day of the record.
    void AddEvent(int day, const TSpirometryItemReadOnly& item, int itemIndex, bool firstDay);
    // Closes the day: finalises its readings and adds them to the list statistics, closes the open
    // stretches at the day's end time and reopens them at the next day's start time.
    void FinishDay(int day, TDateTime endTime, TDateTime nextStartTime);
    // The same with the end and start times of the pseudo days the summaries stand for.
    void FinishDay(int day, const TPseudoDayListReadOnly& days);
    void Finalise();

protected:
    TAverageEverythingByDayListBase* Base() const
    {
        return static_cast<TAverageEverythingByDayListBase*>(FBase);
    }
};

class TAverageEverythingByDayListContainer
    : public TVornSimpleListContainerOf<TAverageEverythingByDayListReadOnly, TAverageEverythingByDayList,
                                        TAverageEverythingByDayListBase>
{
    SX_VORN_CLASS(TAverageEverythingByDayListContainer)
};
