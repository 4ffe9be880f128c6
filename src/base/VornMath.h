#pragma once
// Statistics accumulators (Reset, any number of Add, one Finalise, then the getters), one-way analysis of
// variance, Student's t, polygon area, combinations and small numeric helpers.

#include "sxexceptions.h"
#include "sxmath.h"

#include <QPoint>
#include <memory>
#include <span>
#include <vector>

SX_DECLARE_EXCEPTION(EVornDiv0, Exception)

// Codes of the values GetAggregate returns; 3 and 6 have no value here.
using TAggregateType = quint8;

// ---------------------------------------------------------------------------------------------------------
// Integers

class TIntegerMaxMinMeanTotalSDBase
{
public:
    qint32 Max = 0;
    qint32 Min = 0;
    // Totals and squares are 64-bit so that no realistic input overflows.
    qint64 Total = 0;
    Extended Mean = 0;
    Extended SD = 0;
    qint32 Count = 0;
    Extended SumOfSquares = 0;
};

class TIntegerMaxMinMeanTotalSD;

class TIntegerMaxMinMeanTotalSDReadOnly
{
public:
    explicit TIntegerMaxMinMeanTotalSDReadOnly(TIntegerMaxMinMeanTotalSDBase* base) : FBase(base) {}
    virtual ~TIntegerMaxMinMeanTotalSDReadOnly() = default;

    qint32 GetMin() const { return FBase->Min; }
    Extended GetMean() const { return FBase->Mean; }
    qint32 GetMax() const { return FBase->Max; }
    qint64 GetTotal() const { return FBase->Total; }
    Extended GetSD() const { return FBase->SD; }
    qint32 GetCount() const { return FBase->Count; }

protected:
    TIntegerMaxMinMeanTotalSDBase* FBase;
};

class TIntegerMaxMinMeanTotalSD : public TIntegerMaxMinMeanTotalSDReadOnly
{
public:
    using TIntegerMaxMinMeanTotalSDReadOnly::TIntegerMaxMinMeanTotalSDReadOnly;

    void Reset();
    void Add(qint32 value);
    void Finalise();
};

class TIntegerMaxMinMeanTotalSDContainer
{
public:
    TIntegerMaxMinMeanTotalSDContainer();

    const TIntegerMaxMinMeanTotalSDReadOnly* GetReadOnly() const { return FReadOnly.get(); }
    TIntegerMaxMinMeanTotalSD* GetEditable() { return FEditable.get(); }

private:
    std::unique_ptr<TIntegerMaxMinMeanTotalSDBase> FBase;
    std::unique_ptr<TIntegerMaxMinMeanTotalSDReadOnly> FReadOnly;
    std::unique_ptr<TIntegerMaxMinMeanTotalSD> FEditable;
};

// ---------------------------------------------------------------------------------------------------------
// Extended values

class TExtendedMaxMinMeanTotalSDBase
{
public:
    Extended Max = 0;
    Extended Min = 0;
    Extended Total = 0;
    Extended Mean = 0;
    Extended SD = 0;
    Extended SE = 0;
    qint32 Count = 0;
    Extended SumOfSquares = 0;
};

class TExtendedMaxMinMeanTotalSD;

class TExtendedMaxMinMeanTotalSDReadOnly
{
public:
    explicit TExtendedMaxMinMeanTotalSDReadOnly(TExtendedMaxMinMeanTotalSDBase* base) : FBase(base) {}
    virtual ~TExtendedMaxMinMeanTotalSDReadOnly() = default;

    Extended GetMin() const { return FBase->Min; }
    Extended GetMean() const { return FBase->Mean; }
    Extended GetMax() const { return FBase->Max; }
    Extended GetTotal() const { return FBase->Total; }
    Extended GetSD() const { return FBase->SD; }
    Extended GetSE() const { return FBase->SE; }
    qint32 GetCount() const { return FBase->Count; }
    // The running sum of the squared values; the analysis of variance needs it per group.
    Extended GetSumOfSquares() const { return FBase->SumOfSquares; }
    // Raises a plain Exception for a code that names no value.
    Extended GetAggregate(TAggregateType code) const;
    Extended GetMeanPlusSE() const { return FBase->Mean + FBase->SE; }
    Extended GetMeanMinusSE() const { return FBase->Mean - FBase->SE; }
    Extended GetUpper95CIOfMean() const { return FBase->Mean + 1.96L * FBase->SE; }
    Extended GetLower95CIOfMean() const { return FBase->Mean - 1.96L * FBase->SE; }
    Extended GetUpper95Range() const { return FBase->Mean + 1.96L * FBase->SD; }
    Extended GetLower95Range() const { return FBase->Mean - 1.96L * FBase->SD; }
    Extended GetCoefficientOfVariation() const;

protected:
    friend class TExtendedMaxMinMeanTotalSD;
    TExtendedMaxMinMeanTotalSDBase* FBase;
};

class TExtendedMaxMinMeanTotalSD : public TExtendedMaxMinMeanTotalSDReadOnly
{
public:
    using TExtendedMaxMinMeanTotalSDReadOnly::TExtendedMaxMinMeanTotalSDReadOnly;

    void Assign(const TExtendedMaxMinMeanTotalSDReadOnly& source);
    void Reset();
    void Add(Extended value);
    void Finalise();
};

class TExtendedMaxMinMeanTotalSDContainer
{
public:
    TExtendedMaxMinMeanTotalSDContainer();

    const TExtendedMaxMinMeanTotalSDReadOnly* GetReadOnly() const { return FReadOnly.get(); }
    TExtendedMaxMinMeanTotalSD* GetEditable() { return FEditable.get(); }

private:
    std::unique_ptr<TExtendedMaxMinMeanTotalSDBase> FBase;
    std::unique_ptr<TExtendedMaxMinMeanTotalSDReadOnly> FReadOnly;
    std::unique_ptr<TExtendedMaxMinMeanTotalSD> FEditable;
};

// An owning list of Extended accumulators, one per group of values.
class TExtendedMaxMinMeanTotalSDListBase
{
public:
    std::vector<std::unique_ptr<TExtendedMaxMinMeanTotalSDContainer>> FList;
};

class TExtendedMaxMinMeanTotalSDList;

class TExtendedMaxMinMeanTotalSDListReadOnly
{
public:
    explicit TExtendedMaxMinMeanTotalSDListReadOnly(TExtendedMaxMinMeanTotalSDListBase* base) : FBase(base) {}
    virtual ~TExtendedMaxMinMeanTotalSDListReadOnly() = default;

    qint32 GetCount() const { return static_cast<qint32>(FBase->FList.size()); }
    // Raises EListError for an index outside the list.
    const TExtendedMaxMinMeanTotalSDReadOnly* GetItem(qint32 index) const;

protected:
    friend class TExtendedMaxMinMeanTotalSDList;
    TExtendedMaxMinMeanTotalSDContainer* Container(qint32 index) const;
    TExtendedMaxMinMeanTotalSDListBase* FBase;
};

class TExtendedMaxMinMeanTotalSDList : public TExtendedMaxMinMeanTotalSDListReadOnly
{
public:
    using TExtendedMaxMinMeanTotalSDListReadOnly::GetItem;
    using TExtendedMaxMinMeanTotalSDListReadOnly::TExtendedMaxMinMeanTotalSDListReadOnly;

    TExtendedMaxMinMeanTotalSD* GetItem(qint32 index);
    // Takes ownership; returns the new item's index.
    qint32 Add(std::unique_ptr<TExtendedMaxMinMeanTotalSDContainer> item);
    void Clear();
    // Replaces the items with copies of the source's, in order.
    void Assign(const TExtendedMaxMinMeanTotalSDListReadOnly& source);
};

class TExtendedMaxMinMeanTotalSDListContainer
{
public:
    TExtendedMaxMinMeanTotalSDListContainer();

    const TExtendedMaxMinMeanTotalSDListReadOnly* GetReadOnly() const { return FReadOnly.get(); }
    TExtendedMaxMinMeanTotalSDList* GetEditable() { return FEditable.get(); }
    qint32 GetCount() const { return FReadOnly->GetCount(); }

private:
    std::unique_ptr<TExtendedMaxMinMeanTotalSDListBase> FBase;
    std::unique_ptr<TExtendedMaxMinMeanTotalSDListReadOnly> FReadOnly;
    std::unique_ptr<TExtendedMaxMinMeanTotalSDList> FEditable;
};

// ---------------------------------------------------------------------------------------------------------
// Integers with their most frequent value

class TIntegerModeRec
{
public:
    qint32 Value = 0;
    qint32 Count = 0;
};

// The values in the order in which they were first seen, each with its count.
using TIntegerModeRecList = std::vector<TIntegerModeRec>;

class TIntegerMaxMinModeTotalBase
{
public:
    TIntegerMaxMinModeTotalBase();

    TIntegerModeRecList ModeRecs;
    qint32 Max = 0;
    qint32 Min = 0;
    qint64 Total = 0;
    qint32 Mode = 0;
    qint32 Count = 0;
};

class TIntegerMaxMinModeTotal;

class TIntegerMaxMinModeTotalReadOnly
{
public:
    explicit TIntegerMaxMinModeTotalReadOnly(TIntegerMaxMinModeTotalBase* base) : FBase(base) {}
    virtual ~TIntegerMaxMinModeTotalReadOnly() = default;

    qint32 GetMax() const { return FBase->Max; }
    qint32 GetMin() const { return FBase->Min; }
    qint32 GetMode() const { return FBase->Mode; }
    qint32 GetCount() const { return FBase->Count; }
    qint64 GetTotal() const { return FBase->Total; }

protected:
    friend class TIntegerMaxMinModeTotal;
    TIntegerMaxMinModeTotalBase* FBase;
};

class TIntegerMaxMinModeTotal : public TIntegerMaxMinModeTotalReadOnly
{
public:
    using TIntegerMaxMinModeTotalReadOnly::TIntegerMaxMinModeTotalReadOnly;

    void Reset();
    void Assign(const TIntegerMaxMinModeTotalReadOnly& source);
    void Add(qint32 value);
    void Finalise();
};

class TIntegerMaxMinModeTotalContainer
{
public:
    TIntegerMaxMinModeTotalContainer();

    const TIntegerMaxMinModeTotalReadOnly* GetReadOnly() const { return FReadOnly.get(); }
    TIntegerMaxMinModeTotal* GetEditable() { return FEditable.get(); }

private:
    std::unique_ptr<TIntegerMaxMinModeTotalBase> FBase;
    std::unique_ptr<TIntegerMaxMinModeTotalReadOnly> FReadOnly;
    std::unique_ptr<TIntegerMaxMinModeTotal> FEditable;
};

// ---------------------------------------------------------------------------------------------------------
// Pairs of x and y with a least-squares line

class TXYAnalysisBase
{
public:
    TXYAnalysisBase();

    qint32 Count = 0;
    Extended SumXSquared = 0;
    Extended SumYSquared = 0;
    Extended SumXY = 0;
    Extended SumX = 0;
    Extended SumY = 0;
    Extended MeanX = 0;
    Extended MeanY = 0;
    Extended MinX = 0;
    Extended MaxX = 0;
    Extended MinY = 0;
    Extended MaxY = 0;
    Extended SDX = 0;
    Extended SDY = 0;
    Extended SEY = 0;
};

class TXYAnalysisReadOnly
{
public:
    explicit TXYAnalysisReadOnly(TXYAnalysisBase* base) : FBase(base) {}
    virtual ~TXYAnalysisReadOnly() = default;

    qint32 GetCount() const { return FBase->Count; }
    Extended GetMinX() const { return FBase->MinX; }
    Extended GetMeanX() const { return FBase->MeanX; }
    Extended GetMaxX() const { return FBase->MaxX; }
    Extended GetSumX() const { return FBase->SumX; }
    Extended GetSumXSquared() const { return FBase->SumXSquared; }
    Extended GetSDX() const { return FBase->SDX; }
    Extended GetMinY() const { return FBase->MinY; }
    Extended GetMeanY() const { return FBase->MeanY; }
    Extended GetMaxY() const { return FBase->MaxY; }
    Extended GetSumY() const { return FBase->SumY; }
    Extended GetSumYSquared() const { return FBase->SumYSquared; }
    Extended GetSDY() const { return FBase->SDY; }
    Extended GetSEY() const { return FBase->SEY; }
    Extended GetSumXY() const { return FBase->SumXY; }
    // Uses the means of the last Finalise. Raises a plain Exception when there is no data.
    void getLinearRegression(Extended& slope, Extended& intercept) const;
    Extended GetUpperLimitY() const { return FBase->MeanY + 1.96L * FBase->SDY; }
    Extended GetLowerLimitY() const { return FBase->MeanY - 1.96L * FBase->SDY; }
    Extended GetLowerCIOfMeanY() const { return FBase->MeanY - 1.96L * FBase->SEY; }

protected:
    TXYAnalysisBase* FBase;
};

class TXYAnalysis : public TXYAnalysisReadOnly
{
public:
    using TXYAnalysisReadOnly::TXYAnalysisReadOnly;

    void Reset();
    void Add(Extended x, Extended y);
    void Finalise();
};

class TXYAnalysisContainer
{
public:
    TXYAnalysisContainer();

    const TXYAnalysisReadOnly* GetReadOnly() const { return FReadOnly.get(); }
    TXYAnalysis* GetEditable() { return FEditable.get(); }

private:
    std::unique_ptr<TXYAnalysisBase> FBase;
    std::unique_ptr<TXYAnalysisReadOnly> FReadOnly;
    std::unique_ptr<TXYAnalysis> FEditable;
};

// ---------------------------------------------------------------------------------------------------------
// One-way analysis of variance

class TOneWayAnovaBase
{
public:
    Extended SSTotal = 0;
    Extended SSBetween = 0;
    Extended SSWithin = 0;
    qint32 DFBetween = 0;
    qint32 DFWithin = 0;
    Extended MSBetween = 0;
    Extended MSWithin = 0;
    TExtendedMaxMinMeanTotalSDListContainer Groups;
    qint32 TotalCount = 0;
};

class TOneWayAnova;

class TOneWayAnovaReadOnly
{
public:
    explicit TOneWayAnovaReadOnly(TOneWayAnovaBase* base) : FBase(base) {}
    virtual ~TOneWayAnovaReadOnly() = default;

    Extended GetSSTotal() const { return FBase->SSTotal; }
    Extended GetSSBetween() const { return FBase->SSBetween; }
    Extended GetSSWithin() const { return FBase->SSWithin; }
    qint32 GetDFBetween() const { return FBase->DFBetween; }
    qint32 GetDFWithin() const { return FBase->DFWithin; }
    Extended GetMSBetween() const { return FBase->MSBetween; }
    Extended GetMSWithin() const { return FBase->MSWithin; }
    qint32 GetTotalCount() const { return FBase->TotalCount; }
    const TExtendedMaxMinMeanTotalSDListReadOnly* GetGroups() const { return FBase->Groups.GetReadOnly(); }

protected:
    friend class TOneWayAnova;
    TOneWayAnovaBase* FBase;
};

class TOneWayAnova : public TOneWayAnovaReadOnly
{
public:
    using TOneWayAnovaReadOnly::GetGroups;
    using TOneWayAnovaReadOnly::TOneWayAnovaReadOnly;

    // Clears every result and makes groupCount new, empty groups.
    void Reset(qint32 groupCount);
    // Raises EListError for a group index outside the groups.
    void AddValue(qint32 group, Extended value);
    // Ends with no groups when there are fewer than two groups, when every group holds one value, and
    // after raising EVornDiv0 for a group without values.
    void Finalise();
    void Assign(const TOneWayAnovaReadOnly& source);
    TExtendedMaxMinMeanTotalSDList* GetGroups() { return FBase->Groups.GetEditable(); }
};

class TOneWayAnovaContainer
{
public:
    TOneWayAnovaContainer();

    const TOneWayAnovaReadOnly* GetReadOnly() const { return FReadOnly.get(); }
    TOneWayAnova* GetEditable() { return FEditable.get(); }

private:
    std::unique_ptr<TOneWayAnovaBase> FBase;
    std::unique_ptr<TOneWayAnovaReadOnly> FReadOnly;
    std::unique_ptr<TOneWayAnova> FEditable;
};

// ---------------------------------------------------------------------------------------------------------
// Student's t

// Two-tailed probability P(|T| >= |t|) with n degrees of freedom.
Extended StudentTProbability(Extended t, Extended n);
// t for a two-tailed probability by 19 halvings of v in (0, 1), t = 1/v - 1. Accurate to about 1e-5 t²;
// stored results depend on exactly these steps.
Extended InverseStudentT(Extended p, Extended n);

// ---------------------------------------------------------------------------------------------------------
// Geometry, combinations and small numeric routines

// Signed area of a closed polygon (last point equal to the first), positive counter-clockwise with y
// upwards. Raises a plain Exception for fewer than four points.
double PolygonArea(std::span<const QPoint> points);

// Calls callback(data, selection) for every choice of selection.size() source items, positions increasing,
// in lexicographic order; the callback's result is ignored. With an empty selection it is called once,
// with more slots than source items never.
template <typename Item, typename Callback, typename Data>
void ForEachCombination(const std::vector<Item>& source, std::vector<Item>& selection, Callback&& callback,
                        Data&& data)
{
    const std::size_t k = selection.size();
    const std::size_t n = source.size();
    if (k > n)
        return;
    std::vector<std::size_t> positions(k);
    for (std::size_t i = 0; i < k; ++i)
        positions[i] = i;
    for (;;) {
        for (std::size_t i = 0; i < k; ++i)
            selection[i] = source[positions[i]];
        callback(data, selection);
        // Advance the rightmost position that still has room.
        std::size_t i = k;
        while (i > 0 && positions[i - 1] == n - k + (i - 1))
            --i;
        if (i == 0)
            return;
        ++positions[i - 1];
        for (std::size_t j = i; j < k; ++j)
            positions[j] = positions[j - 1] + 1;
    }
}

Extended SumExtendedArray(std::span<const Extended> values);
// The first of equal maxima. Raises ERangeError for an empty array.
qint32 IndexOfMaxExtended(std::span<const Extended> values);
// step × ceiling(value / step) and step × floor(value / step); a zero step raises the platform's
// floating-point division error.
Extended RoundUpToMultiple(Extended value, Extended step);
Extended RoundDownToMultiple(Extended value, Extended step);
// The smallest Integer not below x; raises when there is none.
qint32 CeilToInt(Extended x);
