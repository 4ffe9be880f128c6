/*
 * Groups readings by the time since the latest waking instead of by clock hour, and compares the
 * work curves with the rest curve; a reading 5 hours after waking lands in period 2, as 5/24 x 12
 * = 2.5. A curve, like the set of curves, is split into a data class, a read-only accessor, an
 * editable accessor and a container, the accessors reaching the data through FData. Items go in
 * with AddItem and Finalise closes the curves. The analyses of variance are filled before the
 * timepoint calculations, which take their required drops from them. Results of both versions are
 * kept side by side, the second marked V2.
 */
#pragma once
// Readings averaged by two-hour periods counted from the latest waking, with the minutes from waking
// to starting and ending work; the set of such curves by shift kind with its two analyses of variance
// and timepoint tests.

#include "SerixConstants.h"
#include "VornMath.h"
#include "uaveragepefbyhour.h"
#include "uaveragepefbyhourbyshift.h"
#include "vornlists.h"
#include "vorntypedlists.h"

#include <memory>
#include <vector>

// The two-hour period from waking of a time: the integer part of (time - waking) x 12, in whole
// milliseconds, so that a reading 2 hours after waking is in period 1.
qint32 PeriodFromWaking(TDateTime waking, TDateTime dateTime);
// Minutes between two times, to the nearest whole minute with halves to even.
qint32 MinutesBetween(TDateTime from, TDateTime to);

// Plain data of one curve, with no behaviour of its own. The accessors below read and write these
// fields, so a field added here also has to be considered in Assign and Reset.
class TAveragePEFByHourFromWakingBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TAveragePEFByHourFromWakingBase)
public:
    // Starts at 0, the state before any waking has been given; a reading can only be placed once a
    // waking time is known.
    TDateTime FWakingTime = 0;
    TIntegerMaxMinModeTotalContainer FStartWorkFromWaking;
    TIntegerMaxMinModeTotalContainer FEndWorkFromWaking;
    TExtendedMaxMinMeanTotalSDListContainer FPeriodStatistics;
    // Indexed by period, one owned list of days for each. The unique_ptr elements make the vector
    // uncopyable, so copying a curve means building new lists one by one, not assigning this
    // member.
    std::vector<std::unique_ptr<TIntegerListContainer>> FPeriodDays;
    // Both bounds start at -1, which is no valid period index, so code that loops from first to
    // last must check for it before indexing.
    qint32 FFirstUsedPeriod = -1;
    qint32 FLastUsedPeriod = -1;
    TExtendedListContainer FPeriodAreas;
    Single FTotalArea = 0;
    Single FMeanAreaPerHour = 0;
    qint32 FAreaSteps = 0;
    // Counts the periods that hold enough readings, which can be fewer than the periods held in
    // FPeriodStatistics.
    qint32 FUsedPeriodCount = 0;
};

// Accessor to one curve. AddItem, Finalise and Reset sit here and change the data, so holding this
// type by non-const reference does not mean that the curve stays as it is.
class TAveragePefByHourFromWakingReadOnly : public TVornAccessListObjectOf<TAveragePEFByHourFromWakingBase>
{
    SX_VORN_CLASS(TAveragePefByHourFromWakingReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    // Takes the general accessor type, so an override has to find out what kind of source it was
    // given before it can copy the curve's fields.
    void Assign(const TVornAccessListObject& source) override;
    // Virtual because the work curve has further results to clear: a reset through a reference to
    // this class must reach those too.
    virtual void Reset();
    // Wake Up and Go To Bed move the waking time; work events add their minutes from waking; an
    // interpreted reading goes to its period when there is a waking time.
    void AddItem(const TSpirometryItemReadOnly& item, qint32 dayIndex);
    // Called once the last item is in. It is not virtual and the work curve does not redeclare it,
    // so rest and work curves are closed by the same code; the timepoint results are written later
    // through the setters of the editable work class.
    void Finalise();
    // The period's mean when it is in use, else interpolated between the nearest periods in use on
    // either side (no wrap); 0 outside the periods and when a side has none.
    Extended GetPeriodMean(int period) const;

    // Size of the statistics list, the upper bound for a period index. It includes periods with
    // too few readings to be in use.
    qint32 GetPeriodCount() const { return FData->FPeriodStatistics.GetCount(); }
    const TExtendedMaxMinMeanTotalSDListReadOnly* GetSlotStatistics() const
    {
        return FData->FPeriodStatistics.GetReadOnly();
    }
    // An index outside the periods raises ERangeError.
    TIntegerListReadOnly* GetPeriodDays(int period) const;
    // Gives a list that can be changed although the method is const: const covers the accessor,
    // not the data that FData points to.
    TIntegerList* GetPeriodDaysEditable(int period) const;
    TExtendedListReadOnly* GetPeriodAreas() const { return FData->FPeriodAreas.GetReadOnly(); }
    const TIntegerMaxMinModeTotalReadOnly* GetStartWorkFromWaking() const
    {
        return FData->FStartWorkFromWaking.GetReadOnly();
    }
    const TIntegerMaxMinModeTotalReadOnly* GetEndWorkFromWaking() const
    {
        return FData->FEndWorkFromWaking.GetReadOnly();
    }
    TDateTime GetWakingTime() const { return FData->FWakingTime; }
    Single GetTotalArea() const { return FData->FTotalArea; }
    Single GetMeanAreaPerHour() const { return FData->FMeanAreaPerHour; }
    qint32 GetAreaSteps() const { return FData->FAreaSteps; }
    qint32 GetUsedPeriodCount() const { return FData->FUsedPeriodCount; }
    qint32 GetFirstUsedPeriod() const { return FData->FFirstUsedPeriod; }
    qint32 GetLastUsedPeriod() const { return FData->FLastUsedPeriod; }
    // Values in the period, 0 for a period not present.
    qint32 GetPeriodValueCount(int period) const;
    // A period with no or too few values is not in use. With a minimum of 3, for example, two
    // readings give false and three give true. An absent period counts as 0 values, so an index
    // outside the range can be asked about without a check first.
    bool IsPeriodInUse(int period) const { return GetPeriodValueCount(period) >= MinimumReadingsPerSlot; }
};

// Adds no members; it fills the editable place in the container template, which wants a data
// class, a read-only and an editable accessor.
class TAveragePefByHourFromWaking : public TAveragePefByHourFromWakingReadOnly
{
    SX_VORN_CLASS(TAveragePefByHourFromWaking)
public:
    using TAveragePefByHourFromWakingReadOnly::TAveragePefByHourFromWakingReadOnly;
};

class TAveragePefByHourFromWakingContainer
    : public TVornContainerListObjectOf<TAveragePEFByHourFromWakingBase, TAveragePefByHourFromWakingReadOnly,
                                        TAveragePefByHourFromWaking>
{
    SX_VORN_CLASS(TAveragePefByHourFromWakingContainer)
public:
    TAveragePefByHourFromWakingContainer();
};

// ---------------------------------------------------------------------------------------------------
// The work curve, with the timepoint results per period

class TAverageWorkPEFByHourFromWakingBase : public TAveragePEFByHourFromWakingBase
{
    // Extends the curve's data with the outcome of comparing it with rest, once for each version.
    // The first version keeps one required drop for the whole curve, the second a list of them.
    SX_VORN_CLASS(TAverageWorkPEFByHourFromWakingBase)
public:
    TT3SListContainer FSignificantDrops;
    quint8 FDropLocation = 0;
    qint32 FSignificantDropCount = 0;
    qint32 FComparisonCount = 0;
    // Three-state, starting at not sure, so that a curve which has not been compared reads as
    // undecided and not as free of drops.
    T3S FAnySignificantDrop = T3SNotSure;
    Extended FComparisonConfidence = 0;
    Extended FTStatistic = 0;
    Extended FRequiredDrop = 0;
    TT3SListContainer FSignificantDropsV2;
    // A list where the first version has the single FRequiredDrop, so code that handles both
    // versions cannot treat the two fields alike.
    TExtendedListContainer FRequiredDropsV2;
    qint32 FSignificantDropCountV2 = 0;
    qint32 FComparisonCountV2 = 0;
    T3S FAnySignificantDropV2 = T3SNotSure;
    Extended FComparisonConfidenceV2 = 0;
    Extended FTStatisticV2 = 0;
};

class TAverageWorkPefByHourFromWakingReadOnly : public TAveragePefByHourFromWakingReadOnly
{
    SX_VORN_CLASS(TAverageWorkPefByHourFromWakingReadOnly)
public:
    // Written out instead of inherited so that only a work data object is accepted. Work() relies
    // on this, as FData itself is typed as the plain curve data.
    explicit TAverageWorkPefByHourFromWakingReadOnly(TAverageWorkPEFByHourFromWakingBase* data)
        : TAveragePefByHourFromWakingReadOnly(data)
    {
    }

    // The base versions of Assign and Reset know only the curve's own fields, so the timepoint
    // fields of both versions have to be handled in these overrides.
    void Assign(const TVornAccessListObject& source) override;
    void Reset() override;

    TT3SListReadOnly* GetSignificantDrops() const { return Work()->FSignificantDrops.GetReadOnly(); }
    quint8 GetDropLocation() const { return Work()->FDropLocation; }
    T3S GetAnySignificantDrop() const { return Work()->FAnySignificantDrop; }
    qint32 GetSignificantDropCount() const { return Work()->FSignificantDropCount; }
    qint32 GetComparisonCount() const { return Work()->FComparisonCount; }
    Extended GetComparisonConfidence() const { return Work()->FComparisonConfidence; }
    Extended GetTStatistic() const { return Work()->FTStatistic; }
    Extended GetRequiredDrop() const { return Work()->FRequiredDrop; }
    TT3SListReadOnly* GetSignificantDropsV2() const { return Work()->FSignificantDropsV2.GetReadOnly(); }
    TExtendedListReadOnly* GetRequiredDropsV2() const { return Work()->FRequiredDropsV2.GetReadOnly(); }
    T3S GetAnySignificantDropV2() const { return Work()->FAnySignificantDropV2; }
    qint32 GetSignificantDropCountV2() const { return Work()->FSignificantDropCountV2; }
    qint32 GetComparisonCountV2() const { return Work()->FComparisonCountV2; }
    Extended GetComparisonConfidenceV2() const { return Work()->FComparisonConfidenceV2; }
    Extended GetTStatisticV2() const { return Work()->FTStatisticV2; }

protected:
    // Unchecked downcast that rests on the constructor having taken work data. It returns a
    // non-const pointer from a const method, which is what lets the setters of the derived class
    // write through it.
    TAverageWorkPEFByHourFromWakingBase* Work() const
    {
        return static_cast<TAverageWorkPEFByHourFromWakingBase*>(FData);
    }
};

class TAverageWorkPefByHourFromWaking : public TAverageWorkPefByHourFromWakingReadOnly
{
    SX_VORN_CLASS(TAverageWorkPefByHourFromWaking)
public:
    using TAverageWorkPefByHourFromWakingReadOnly::TAverageWorkPefByHourFromWakingReadOnly;

    // The lists are handed out to be changed in place, while single values go through the setters
    // below.
    TT3SList* GetSignificantDropsEditable() const { return Work()->FSignificantDrops.GetEditable(); }
    TT3SList* GetSignificantDropsV2Editable() const { return Work()->FSignificantDropsV2.GetEditable(); }
    TExtendedList* GetRequiredDropsV2Editable() const { return Work()->FRequiredDropsV2.GetEditable(); }
    // SetInEdit gets the field itself and the new value. Going through it, and not assigning to
    // Work() directly, keeps all these setters on one path.
    void SetDropLocation(quint8 value) { SetInEdit(Work()->FDropLocation, value); }
    // Each setter changes its own field only. The count of drops, the count of comparisons and the
    // any-drop flag describe one comparison, so whoever writes one has to bring the others into
    // line.
    void SetSignificantDropCount(qint32 value) { SetInEdit(Work()->FSignificantDropCount, value); }
    void SetComparisonCount(qint32 value) { SetInEdit(Work()->FComparisonCount, value); }
    void SetAnySignificantDrop(T3S value) { SetInEdit(Work()->FAnySignificantDrop, value); }
    void SetComparisonConfidence(Extended value) { SetInEdit(Work()->FComparisonConfidence, value); }
    void SetTStatistic(Extended value) { SetInEdit(Work()->FTStatistic, value); }
    void SetRequiredDrop(Extended value) { SetInEdit(Work()->FRequiredDrop, value); }
    void SetSignificantDropCountV2(qint32 value) { SetInEdit(Work()->FSignificantDropCountV2, value); }
    void SetComparisonCountV2(qint32 value) { SetInEdit(Work()->FComparisonCountV2, value); }
    void SetAnySignificantDropV2(T3S value) { SetInEdit(Work()->FAnySignificantDropV2, value); }
    void SetComparisonConfidenceV2(Extended value) { SetInEdit(Work()->FComparisonConfidenceV2, value); }
    void SetTStatisticV2(Extended value) { SetInEdit(Work()->FTStatisticV2, value); }
};

class TAverageWorkPefByHourFromWakingContainer
    : public TVornContainerListObjectOf<TAverageWorkPEFByHourFromWakingBase,
                                        TAverageWorkPefByHourFromWakingReadOnly,
                                        TAverageWorkPefByHourFromWaking>
{
    SX_VORN_CLASS(TAverageWorkPefByHourFromWakingContainer)
public:
    TAverageWorkPefByHourFromWakingContainer();
};

// ---------------------------------------------------------------------------------------------------
// The set by shift kind

class TAveragePefByHourFromWakingByShiftBase : public TVornBaseListObject
{
    // Owns the curves by value. Rest is a plain curve because it is the yardstick; the other four
    // are work curves, since each is compared with it and has to keep the outcome.
    SX_VORN_CLASS(TAveragePefByHourFromWakingByShiftBase)
public:
    TAveragePefByHourFromWakingContainer FRest;
    TAverageWorkPefByHourFromWakingContainer FDayShift;
    TAverageWorkPefByHourFromWakingContainer FNightShift;
    TAverageWorkPefByHourFromWakingContainer FAfternoonShift;
    TAverageWorkPefByHourFromWakingContainer FWork;
    TOneWayAnovaContainer FAnova;
    TOneWayAnovaContainer FAnovaV2;
    // The area differences are plain members, not containers, so they have no read-only and
    // editable pair; the accessors return const or non-const references instead.
    TAreaDifferences FWorkAreaDifferences;
    TAreaDifferences FDayShiftAreaDifferences;
    TAreaDifferences FAfternoonShiftAreaDifferences;
    TAreaDifferences FNightShiftAreaDifferences;
};

class TAveragePefByHourFromWakingByShiftReadOnly
    : public TVornAccessListObjectOf<TAveragePefByHourFromWakingByShiftBase>
{
    SX_VORN_CLASS(TAveragePefByHourFromWakingByShiftReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    void Assign(const TVornAccessListObject& source) override;

    const TOneWayAnovaReadOnly* GetOneWayAnova() const { return FData->FAnova.GetReadOnly(); }
    const TOneWayAnovaReadOnly* GetOneWayAnovaV2() const { return FData->FAnovaV2.GetReadOnly(); }
    const TAveragePefByHourFromWakingReadOnly* GetRest() const { return FData->FRest.GetReadOnly(); }
    const TAverageWorkPefByHourFromWakingReadOnly* GetWork() const { return FData->FWork.GetReadOnly(); }
    const TAverageWorkPefByHourFromWakingReadOnly* GetDayShift() const
    {
        return FData->FDayShift.GetReadOnly();
    }
    const TAverageWorkPefByHourFromWakingReadOnly* GetAfternoonShift() const
    {
        return FData->FAfternoonShift.GetReadOnly();
    }
    const TAverageWorkPefByHourFromWakingReadOnly* GetNightShift() const
    {
        return FData->FNightShift.GetReadOnly();
    }
    const TAreaDifferences& GetWorkAreaDifferences() const { return FData->FWorkAreaDifferences; }
    const TAreaDifferences& GetDayShiftAreaDifferences() const { return FData->FDayShiftAreaDifferences; }
    const TAreaDifferences& GetAfternoonShiftAreaDifferences() const
    {
        return FData->FAfternoonShiftAreaDifferences;
    }
    const TAreaDifferences& GetNightShiftAreaDifferences() const { return FData->FNightShiftAreaDifferences; }
};

// The calculations over the whole set live in this editable class, unlike those of a single curve,
// which sit in its read-only accessor.
class TAveragePefByHourFromWakingByShift : public TAveragePefByHourFromWakingByShiftReadOnly
{
    SX_VORN_CLASS(TAveragePefByHourFromWakingByShift)
public:
    using TAveragePefByHourFromWakingByShiftReadOnly::TAveragePefByHourFromWakingByShiftReadOnly;

    // Every curve follows every Wake Up and Go To Bed; readings and work events reach the curves of
    // their own day only.
    void AddItem(TDayType dayType, TDayKind dayKind, qint32 dayIndex, const TSpirometryItemReadOnly& item);
    void Reset();
    // Belongs after the last AddItem and before the area differences and timepoints, which work
    // from the closed curves.
    void Finalise();
    // The rest days' readings by period from the latest waking, which Go To Bed does not clear here;
    // the second version never forms a group of period 0.
    void FillAnova(const TPseudoDayListReadOnly& days);
    // Fills the second analysis only; the first is left as it is, so each version needs its own
    // call.
    void FillAnovaV2(const TPseudoDayListReadOnly& days);
    // Work, day shift, afternoon shift and night shift against rest, each with its area differences.
    void CalculateAreaDifferences();
    // Needs FillAnova to have run, since the required drop comes from the first analysis.
    void CalculateTimepoints();
    // Needs FillAnovaV2 to have run, for the same reason.
    void CalculateTimepointsV2();
    // One curve against a rest curve, by the drops this set's analyses of variance require.
    void CompareWithRest(TAverageWorkPefByHourFromWaking& curve,
                         const TAveragePefByHourFromWakingReadOnly& rest);
    // Rest is a parameter, so a curve can be set against a rest curve from elsewhere, while the
    // required drops still come from this set's second analysis.
    void CompareWithRestV2(TAverageWorkPefByHourFromWaking& curve,
                           const TAveragePefByHourFromWakingReadOnly& rest);

    TAveragePefByHourFromWaking* GetRestEditable() const { return FData->FRest.GetEditable(); }
    TAverageWorkPefByHourFromWaking* GetWorkEditable() const { return FData->FWork.GetEditable(); }
    TAverageWorkPefByHourFromWaking* GetDayShiftEditable() const { return FData->FDayShift.GetEditable(); }
    TAverageWorkPefByHourFromWaking* GetAfternoonShiftEditable() const
    {
        return FData->FAfternoonShift.GetEditable();
    }
    TAverageWorkPefByHourFromWaking* GetNightShiftEditable() const
    {
        return FData->FNightShift.GetEditable();
    }
    TOneWayAnova* GetOneWayAnovaEditable() const { return FData->FAnova.GetEditable(); }
    TOneWayAnova* GetOneWayAnovaV2Editable() const { return FData->FAnovaV2.GetEditable(); }
    // These four hide the const versions of the same names in the read-only class. Which one is
    // called depends on the static type of the accessor: through the read-only type the caller
    // gets a const reference, through this one a reference it can write to.
    TAreaDifferences& GetWorkAreaDifferences() const { return FData->FWorkAreaDifferences; }
    TAreaDifferences& GetDayShiftAreaDifferences() const { return FData->FDayShiftAreaDifferences; }
    TAreaDifferences& GetAfternoonShiftAreaDifferences() const
    {
        return FData->FAfternoonShiftAreaDifferences;
    }
    TAreaDifferences& GetNightShiftAreaDifferences() const { return FData->FNightShiftAreaDifferences; }

private:
    // Shared by both versions: the analysis to fill is passed in, and withPeriodZero carries the
    // difference between them, being false for the second.
    void FillAnovaOver(TOneWayAnova& anova, const TPseudoDayListReadOnly& days, bool withPeriodZero);
};

class TAveragePefByHourFromWakingByShiftContainer
    : public TVornContainerListObjectOf<TAveragePefByHourFromWakingByShiftBase,
                                        TAveragePefByHourFromWakingByShiftReadOnly,
                                        TAveragePefByHourFromWakingByShift>
{
    SX_VORN_CLASS(TAveragePefByHourFromWakingByShiftContainer)
public:
    TAveragePefByHourFromWakingByShiftContainer();
};
