#pragma once
// Outlying readings of a record and stretches of days whose daily means dip as after an infection.

#include "VornMath.h"
#include "uPseudoDays.h"
#include "uaverageeverythingbyday.h"
#include "ulinesimplification.h"
#include "uspirometrytimeline.h"
#include "vorntypedlists.h"

#include <array>

class TCalculateSerix2bScore;

// Counts by the check status of the source reading, then the readings without one.
struct TExtremeReadingCounts {
    int Unchecked = 0;
    int Good = 0;
    int Suspect = 0;
    int Bad = 0;
    int WithoutSource = 0;
};

// References to interpreted readings that the pseudo days own.
class TSerixExtremeReadings : public TSpirometryItemReadOnlyObjectListContainer
{
    SX_VORN_CLASS(TSerixExtremeReadings)
public:
    TSpirometryItemReadOnlyObjectListReadOnly* GetReadings() const { return GetReadOnly(); }
    TSpirometryItemReadOnlyObjectList* GetReadingsEditable() const { return GetEditable(); }

    void SetBounds(Single lower, Single upper);
    Single GetLowerBound() const { return FLowerBound; }
    Single GetUpperBound() const { return FUpperBound; }
    void Clear() { GetEditable()->Clear(); }
    // Keeps a reference to a reading below the lower or above the upper bound.
    void AddIfOutlying(const TSpirometryInterpretedReadingReadOnly& reading);
    const TSpirometryInterpretedReadingReadOnly* GetReading(int index) const;
    // The first outlying reading later than the time; 0 when none is later, -1 when there is none.
    int IndexOfNextAfter(TDateTime dateTime) const;
    TExtremeReadingCounts CountByStatus() const;
    QString GetSummaryText() const;

private:
    Single FLowerBound = 0;
    Single FUpperBound = 0;
};

class TSerixSuspectPatternAnalysis
{
public:
    static constexpr int WindowLength = 4;

    TSerixSuspectPatternAnalysis() = default;
    TSerixSuspectPatternAnalysis(const TSerixSuspectPatternAnalysis&) = delete;
    TSerixSuspectPatternAnalysis& operator=(const TSerixSuspectPatternAnalysis&) = delete;

    // From the score's pseudo days, their day summaries, the statistics of all its readings and its rest
    // minus work value; each must outlive the analysis' reads.
    void Calculate(const TCalculateSerix2bScore* score, const TPseudoDayListReadOnly& days,
                   const TAverageEverythingByDayListReadOnly& summaries, const TXYAnalysisReadOnly& readings,
                   Extended restMinusWork);
    void FindPatterns(int windowLength);

    TVornFloatPointListReadOnly* GetPoints() const { return FPoints.GetReadOnly(); }
    TVornFloatPointListReadOnly* GetSimplifiedPoints() const { return FSimplification.GetPoints(); }
    Single GetThreshold() const { return FSimplification.GetThreshold(); }
    TIntegerListReadOnly* GetPatternStartDays() const { return FPatternStartDays.GetReadOnly(); }
    TIntegerListReadOnly* GetPatternMiddleDays() const { return FPatternMiddleDays.GetReadOnly(); }
    TIntegerListReadOnly* GetPatternEndDays() const { return FPatternEndDays.GetReadOnly(); }
    const TCalculateSerix2bScore* GetScore() const { return FScore; }
    // "Possible infection from dd/mm/yyyy to dd/mm/yyyy".
    QString GetPatternText(int index) const;

private:
    const TCalculateSerix2bScore* FScore = nullptr;                  // not owned
    const TPseudoDayListReadOnly* FDays = nullptr;                   // not owned
    const TAverageEverythingByDayListReadOnly* FSummaries = nullptr; // not owned
    const TXYAnalysisReadOnly* FReadings = nullptr;                  // not owned
    TVornFloatPointListContainer FPoints;
    TPeakTroughLineSimplification FSimplification;
    TIntegerListContainer FPatternStartDays;
    TIntegerListContainer FPatternMiddleDays;
    TIntegerListContainer FPatternEndDays;
};
