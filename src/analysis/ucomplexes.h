#pragma once
// Periods (runs of days of one day kind) and complexes (three alternating periods) with their
// discriminant scores.

#include "VornMath.h"
#include "uaverageeverythingbyday.h"
#include "usimplelistitem.h"
#include "vornlists.h"

#include <array>

class TCalculateSerix2bScore;
class TPseudoDayListReadOnly;
class TPseudoDayReadOnly;

class TOnePeriod : public TVornSimpleContainerListObjectReadOnly
{
    SX_VORN_CLASS(TOnePeriod)
public:
    const TCalculateSerix2bScore* GetScore() const { return FScore; }
    // The pseudo day FirstDay + offset of the score; raises EListError when the period list was given
    // no pseudo days or the day is outside them.
    TPseudoDayReadOnly* GetDay(int offset) const;
    TPseudoDayReadOnly* GetFirstDay() const { return GetDay(0); }
    TPseudoDayReadOnly* GetLastDay() const { return GetDay(FDayCount - 1); }
    qint32 GetFirstDayIndex() const { return FFirstDay; }
    qint32 GetLastDayIndex() const { return FFirstDay + FDayCount - 1; }
    qint32 GetDayCount() const { return FDayCount; }
    TDayKind GetDayKind() const { return FDayKind; }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDailyMinima() const { return FDailyMinima.GetReadOnly(); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDailyMeans() const { return FDailyMeans.GetReadOnly(); }
    const TExtendedMaxMinMeanTotalSDReadOnly* GetDailyMaxima() const { return FDailyMaxima.GetReadOnly(); }
    bool GetIsQuality() const { return FIsQuality; }
    void SetIsQuality(bool value) { FIsQuality = value; }

    const TCalculateSerix2bScore* FScore = nullptr; // not owned
    const TPseudoDayListReadOnly* FDays = nullptr;  // not owned: the score's pseudo days
    qint32 FFirstDay = 0;
    qint32 FDayCount = 0;
    TDayKind FDayKind = dkBlank;
    TExtendedMaxMinMeanTotalSDContainer FDailyMinima;
    TExtendedMaxMinMeanTotalSDContainer FDailyMeans;
    TExtendedMaxMinMeanTotalSDContainer FDailyMaxima;
    bool FIsQuality = false;
};

class TPeriodListReadOnly : public TVornSimpleListReadOnly
{
    SX_VORN_CLASS(TPeriodListReadOnly)
public:
    TOnePeriod* GetItem(int index) const { return SimpleListItem<TOnePeriod>(*this, index); }
};

class TPeriodList : public TVornSimpleList
{
    SX_VORN_CLASS(TPeriodList)
public:
    TOnePeriod* GetItem(int index) const { return SimpleListItem<TOnePeriod>(*this, index); }
    // days: the score's pseudo days that the periods index.
    void Init(const TCalculateSerix2bScore* score, const TPseudoDayListReadOnly* days = nullptr);
    // A day of another kind than the last starts a new period; a day with readings adds its lowest,
    // mean and highest reading to the period's statistics.
    void AddDay(const TAverageEverythingByDay& summary, qint32 dayIndex, TDayKind kind);
    void Finalise();

    const TCalculateSerix2bScore* GetScore() const { return FScore; }
    TDayKind GetLastKind() const { return FLastKind; }

private:
    const TCalculateSerix2bScore* FScore = nullptr; // not owned
    const TPseudoDayListReadOnly* FDays = nullptr;  // not owned
    TDayKind FLastKind = dkBlank;
};

class TPeriodListContainer : public TVornSimpleListContainerOf<TPeriodListReadOnly, TPeriodList>
{
    SX_VORN_CLASS(TPeriodListContainer)
};

// ---------------------------------------------------------------------------------------------------

class TOneComplex : public TVornSimpleContainerListObjectReadOnly
{
    SX_VORN_CLASS(TOneComplex)
public:
    // Over three periods of a period list that outlives the complex.
    TOneComplex(const TCalculateSerix2bScore* score, const TPeriodListReadOnly& periods, qint32 firstPeriod);

    virtual void Calculate() = 0;
    // Term 0 to 5 (rest-work-rest) or 0 to 7 (work-rest-work) of function 0 to 3; another index raises
    // ERangeError.
    virtual Single GetTerm(int function, int term) const = 0;
    virtual bool IsWorkRestWork() const = 0;

    const TCalculateSerix2bScore* GetScore() const { return FScore; }
    // i 0 to 2; another raises ERangeError.
    qint32 GetPeriodIndex(int i) const;
    TOnePeriod* GetPeriod(int i) const;
    const TExtendedMaxMinMeanTotalSDReadOnly* GetPeriodMinima(int i) const;
    const TExtendedMaxMinMeanTotalSDReadOnly* GetPeriodMeans(int i) const;
    const TExtendedMaxMinMeanTotalSDReadOnly* GetPeriodMaxima(int i) const;
    // k 0 to 3; another raises ERangeError.
    Extended GetFunctionTotal(int k) const;
    Single GetComplexScore() const { return FComplexScore; }
    bool GetIsQuality() const { return FIsQuality; }
    void SetIsQuality(bool value) { FIsQuality = value; }

protected:
    // Function values from the terms; the score is 1 + the index of the first largest.
    void Score(const Extended* terms, int termsPerFunction);

    const TCalculateSerix2bScore* FScore; // not owned
    const TPeriodListReadOnly* FPeriods;  // not owned
    std::array<qint32, 3> FPeriodIndexes;
    std::array<const TExtendedMaxMinMeanTotalSDReadOnly*, 3> FPeriodMinima;
    std::array<const TExtendedMaxMinMeanTotalSDReadOnly*, 3> FPeriodMeans;
    std::array<const TExtendedMaxMinMeanTotalSDReadOnly*, 3> FPeriodMaxima;
    std::array<Extended, 4> FFunctionTotals{};
    Single FComplexScore = 0;
    bool FIsQuality = false;
};

// Rest, work, rest.
class TOneRWRComplex : public TOneComplex
{
    SX_VORN_CLASS(TOneRWRComplex)
public:
    using TOneComplex::TOneComplex;

    void Calculate() override;
    Single GetTerm(int function, int term) const override;
    bool IsWorkRestWork() const override { return false; }
    // Values a to h (0 to 7) and differences D1 to D5 (0 to 4).
    Extended GetValue(int i) const;
    Extended GetDifference(int i) const;

private:
    std::array<std::array<Extended, 6>, 4> FTerms{};
    std::array<Extended, 8> FValues{};
    std::array<Extended, 5> FDifferences{};
};

// Work, rest, work.
class TOneWRWComplex : public TOneComplex
{
    SX_VORN_CLASS(TOneWRWComplex)
public:
    using TOneComplex::TOneComplex;

    void Calculate() override;
    Single GetTerm(int function, int term) const override;
    bool IsWorkRestWork() const override { return true; }
    // Values a to j (0 to 9) and differences D1 to D7 (0 to 6).
    Extended GetValue(int i) const;
    Extended GetDifference(int i) const;

private:
    std::array<std::array<Extended, 8>, 4> FTerms{};
    std::array<Extended, 10> FValues{};
    std::array<Extended, 7> FDifferences{};
};

class TComplexListReadOnly : public TVornSimpleListReadOnly
{
    SX_VORN_CLASS(TComplexListReadOnly)
public:
    TOneComplex* GetItem(int index) const { return static_cast<TOneComplex*>(GetContainer(index)); }

    // Weighted mean of the complex scores from first to last: scores 1 and 4 count twice. 0 when no
    // complex counts.
    Extended MeanComplexScore(int first, int last, bool qualityOnly) const;
    // The highest mean of three complexes on consecutive periods, or current when that is higher.
    Extended HighestThreeConsecutive(bool qualityOnly, Extended current = 0) const;
};

class TComplexList : public TVornSimpleList
{
    SX_VORN_CLASS(TComplexList)
public:
    TOneComplex* GetItem(int index) const { return static_cast<TOneComplex*>(GetContainer(index)); }
    int Add(std::unique_ptr<TOneComplex> complex) { return TVornSimpleList::Add(std::move(complex)); }
    // Empties the list, then adds and calculates a complex for every three periods in a row none of
    // which is blank and each of which has a day with readings.
    void Build(const TCalculateSerix2bScore* score, const TPeriodListReadOnly& periods);
};

class TComplexListContainer : public TVornSimpleListContainerOf<TComplexListReadOnly, TComplexList>
{
    SX_VORN_CLASS(TComplexListContainer)
};

// The discriminant coefficients, per function: the differences' weights, then the constant.
extern const std::array<std::array<Extended, 6>, 4> RWRCoefficients;
extern const std::array<std::array<Extended, 8>, 4> WRWCoefficients;
