/*
 * Declares a calculator that owns the days it scores and the results derived from them, together
 * with list types that hold several such calculators. A caller sets up the interpreter if a record
 * is to be interpreted, runs one of the calculation methods and then reads the results through the
 * getters. These return references or pointers to members, so they are valid only as long as the
 * score lives, and their content changes with the next calculation. Most results sit in containers
 * that give a read-only view to readers and an editable one to the calculation.
 */
#pragma once
// The Serix 2b score: one pass over the days and items of an interpreted record, then the statistics
// that the windows, reports, graphs and test scripts read.

#include "VornMath.h"
#include "uInterpreter.h"
#include "uPseudoDays.h"
#include "uSerixQuality.h"
#include "uaverageeverythingbyday.h"
#include "uaveragepefbyhourbyshift.h"
#include "uaveragepefbyhourfromwaking.h"
#include "ucomplexes.h"
#include "uextremereadings.h"
#include "unumberfrequency.h"
#include "ushiftdata.h"
#include "usimplelistitem.h"
#include "vornlists.h"

#include <memory>

class IProcessUserMessage;
class TSpirometryRecordReadOnly;

// Reports a failure of an analysis to the sink (none: nothing) as "Unexpected Calculation Error".
void ReportCalculationError(IProcessUserMessage* sink, const Exception& error);

// A fraction of a day: 0.0625 * 24 hours is 1.5 hours.
inline constexpr TDateTime AfterWakingWindow = 0.0625; // readings later than this reach the second set

class TCalculateSerix2bScore : public TVornSimpleContainerListObjectReadOnly
{
    SX_VORN_CLASS(TCalculateSerix2bScore)
public:
    TCalculateSerix2bScore();
    ~TCalculateSerix2bScore() override;
    // Periods and complexes are given the address of their score while they are built, so a member
    // by member copy could refer back to the wrong object.
    TCalculateSerix2bScore(const TCalculateSerix2bScore&) = delete;
    TCalculateSerix2bScore& operator=(const TCalculateSerix2bScore&) = delete;

    // The interpreter's settings are set by the caller first.
    void CalculateForRecord(const IInterpretedRecord& record, IProcessUserMessage* sink);
    // Wraps the record for the overload above and so uses the same interpreter settings.
    void CalculateForRecord(const TSpirometryRecordReadOnly& record, IProcessUserMessage* sink);
    // Skips the interpreter, so its settings have no effect on the days given here.
    void CalculateForPseudoDays(const TPseudoDayListReadOnly& days, IProcessUserMessage* sink);
    void CalculateForPseudoDayReferences(const TPseudoDayReadOnlyObjectListReadOnly& days,
                                         IProcessUserMessage* sink);
    // A failure is reported to the sink as "Unexpected Calculation Error"; whatever was computed before
    // it stays readable.
    void Calculate(IProcessUserMessage* sink);

    // The writable access is for settings, which must be in place before CalculateForRecord runs.
    TInterpreter& GetInterpreter() { return FInterpreter; }
    const TInterpreter& GetInterpreter() const { return FInterpreter; }
    TPseudoDayListReadOnly* GetPseudoDays() const { return FPseudoDays.GetReadOnly(); }
    // Changing the days through this pointer does not update any result; Calculate has to be
    // called afterwards.
    TPseudoDayReadOnlyObjectList* GetPseudoDaysEditable() const { return FPseudoDays.GetEditable(); }
    // False before the first calculation and after one that failed while resetting or
    // accumulating. Results can be read in that case too, but may be partial.
    bool GetIsCalculated() const { return FIsCalculated; }
    const TXYAnalysisReadOnly* GetXYAnalysis() const { return FXYAnalysis.GetReadOnly(); }
    const TSerixQuality& GetQuality() const { return FQuality; }
    const TNumberFrequencies& GetDigitFrequencies() const { return FDigitFrequencies; }
    const TAverageDayOfPeriodByShift& GetAveragesByDayOfPeriod() const { return FAveragesByDayOfPeriod; }
    // Covers all nonzero readings, whereas the V2 set leaves out those within AfterWakingWindow of
    // the latest waking time.
    TAveragePefByHourByShiftReadOnly* GetAveragePefByHourByShift() const
    {
        return FHourlyByShift.GetReadOnly();
    }
    TAveragePefByHourByShiftReadOnly* GetAveragePefByHourByShiftV2() const
    {
        return FHourlyByShiftV2.GetReadOnly();
    }
    TAveragePefByHourFromWakingByShiftReadOnly* GetAveragePefByHourFromWakingByShift() const
    {
        return FFromWakingByShift.GetReadOnly();
    }
    // 0 when there are no summaries.
    int GetDayCount() const { return FDaySummaries.GetReadOnly()->GetCount(); }
    TAverageEverythingByDayListReadOnly* GetDaySummaries() const { return FDaySummaries.GetReadOnly(); }
    const TShiftData& GetShiftData() const { return FShiftData; }
    TPeriodListReadOnly* GetPeriods() const { return FPeriods.GetReadOnly(); }
    TComplexListReadOnly* GetComplexes() const { return FComplexes.GetReadOnly(); }
    // Changed only by the quality check, which marks the quality periods and complexes.
    TPeriodList* GetPeriodsEditable() const { return FPeriods.GetEditable(); }
    TComplexList* GetComplexesEditable() const { return FComplexes.GetEditable(); }

    const TSerixExtremeReadings& GetExtremeReadings() const { return FExtremeReadings; }
    const TSerixSuspectPatternAnalysis& GetSuspectPatterns() const { return FSuspectPatterns; }
    QString GetExtremeReadingsBoundsText() const;

    // [0] by the whole-record mean, [1] by the predicted value, in %; 0 for a divisor of 0 or less and
    // for a day without readings.
    TDiurnalVariationPair GetDayDiurnalVariation(int dayIndex) const;

    // Stays 0 unless the rest mean, the work mean and the predicted value are all above 0; the
    // shift variants follow the same rule.
    Single GetRestMinusWorkPercentPredicted() const { return FRestMinusWorkPercentPredicted; }
    // Signed: a negative value means that the rest mean is below the work mean. A 0 may also mean
    // that one of the means is missing.
    Single GetRestMinusWork() const { return FRestMinusWork; }
    Single GetRestMinusDayShiftPercentPredicted() const { return FRestMinusDayShiftPercentPredicted; }
    Single GetRestMinusDayShift() const { return FRestMinusDayShift; }
    Single GetRestMinusAfternoonShiftPercentPredicted() const
    {
        return FRestMinusAfternoonShiftPercentPredicted;
    }
    Single GetRestMinusAfternoonShift() const { return FRestMinusAfternoonShift; }
    Single GetRestMinusNightShiftPercentPredicted() const { return FRestMinusNightShiftPercentPredicted; }
    Single GetRestMinusNightShift() const { return FRestMinusNightShift; }
    // The mean over all complexes, while GetQualityComplexesScore counts only those that the
    // quality check accepted.
    Single GetAllComplexesScore() const { return FAllComplexesScore; }
    Single GetHighestThreeConsecutiveScore() const { return FHighestThreeConsecutiveScore; }
    Single GetHighestThreeConsecutiveQualityScore() const { return FHighestThreeConsecutiveQualityScore; }
    Single GetQualityComplexesScore() const { return FQualityComplexesScore; }

private:
    // Calculate runs ResetAll, AccumulateDays and FinishCalculation in this order; the other
    // private methods are steps of the last two.
    void ResetAll();
    void AccumulateDays();
    // itemIndex is the event's position on the timeline of its day, not in the whole record.
    void AddEvent(int dayIndex, int itemIndex, const TSpirometryItemReadOnly& event, TDayType type);
    void AddReading(int dayIndex, const TSpirometryItemReadOnly& item, TDayType type, TDayKind kind);
    // Expects the length of a completed run and the type of the days in it, not the type of the
    // day that ended it.
    void TypeRunEnded(int length, TDayType type);
    void KindRunEnded(int length, TDayKind kind);
    // Call once per day and in day order, after all items of that day have been added.
    void FinishDay(int dayIndex, TDayKind kind, int typeRun, TDayType type, int kindRun);
    void FinishCalculation();
    void CalculateRestMinus();

    TInterpreter FInterpreter;
    // The days being scored, with their settings; the calculation reads them from here and not
    // from the caller's list.
    TPseudoDayReadOnlyObjectListContainer FPseudoDays;
    bool FIsCalculated = false;
    // Whole-record statistics of the nonzero readings, the source of the mean and of the limits
    // used where none were entered.
    TXYAnalysisContainer FXYAnalysis;
    TSerixQuality FQuality;
    TSerixSuspectPatternAnalysis FSuspectPatterns;
    // Needs its bounds set before readings are offered to it.
    TSerixExtremeReadings FExtremeReadings;
    TNumberFrequencies FDigitFrequencies;
    TAverageDayOfPeriodByShift FAveragesByDayOfPeriod;
    TAveragePefByHourByShiftContainer FHourlyByShift;
    // Also keeps the latest waking time that decides whether a reading is accepted.
    TAveragePefByHourByShiftContainer FHourlyByShiftV2;
    TAveragePefByHourFromWakingByShiftContainer FFromWakingByShift;
    // One entry per pseudo day with the same index as in FPseudoDays.
    TAverageEverythingByDayListContainer FDaySummaries;
    TShiftData FShiftData;
    TPeriodListContainer FPeriods;
    TComplexListContainer FComplexes;

    // The differences and scores below are zeroed by ResetAll and filled in FinishCalculation.
    Single FRestMinusWorkPercentPredicted = 0;
    Single FRestMinusWork = 0;
    Single FRestMinusDayShiftPercentPredicted = 0;
    Single FRestMinusDayShift = 0;
    Single FRestMinusAfternoonShiftPercentPredicted = 0;
    Single FRestMinusAfternoonShift = 0;
    Single FRestMinusNightShiftPercentPredicted = 0;
    Single FRestMinusNightShift = 0;
    Single FAllComplexesScore = 0;
    Single FHighestThreeConsecutiveScore = 0;
    Single FHighestThreeConsecutiveQualityScore = 0;
    Single FQualityComplexesScore = 0;
};

// A read-only list still hands out writable scores: only the list itself is protected from change.
class TCalculateSerix2bScoreListReadOnly : public TVornSimpleListReadOnly
{
    SX_VORN_CLASS(TCalculateSerix2bScoreListReadOnly)
public:
    TCalculateSerix2bScore* GetItem(int index) const
    {
        return SimpleListItem<TCalculateSerix2bScore>(*this, index);
    }
};

class TCalculateSerix2bScoreList : public TVornSimpleList
{
    SX_VORN_CLASS(TCalculateSerix2bScoreList)
public:
    TCalculateSerix2bScore* GetItem(int index) const
    {
        return SimpleListItem<TCalculateSerix2bScore>(*this, index);
    }
    // Takes over the score; the caller's pointer is empty afterwards.
    int Add(std::unique_ptr<TCalculateSerix2bScore> score) { return TVornSimpleList::Add(std::move(score)); }
};

class TCalculateSerix2bScoreListContainer
    : public TVornSimpleListContainerOf<TCalculateSerix2bScoreListReadOnly, TCalculateSerix2bScoreList>
{
    SX_VORN_CLASS(TCalculateSerix2bScoreListContainer)
public:
    // Both getters only rename the inherited ones, giving the two views of the list clearer names.
    TCalculateSerix2bScoreListReadOnly* GetListReadOnly() const { return GetReadOnly(); }
    TCalculateSerix2bScoreList* GetList() const { return GetEditable(); }
};
