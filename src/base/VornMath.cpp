/*
 * Gathers running statistics over integers, floating-point values and x/y pairs, and adds analysis
 * of variance, Student's t, polygon area and rounding on top. Each accumulator keeps its numbers
 * in one base object, which a read-only view and an editing view both point to, so a change
 * through the editor shows at once in the reader. Reset sets the starting extremes, Add updates
 * only counts, sums and extremes, and Finalise derives means and deviations, so derived getters
 * are meaningful only after it. The analysis of variance holds one floating-point accumulator per
 * group and combines their sums. The inverse t searches over the forward probability and remembers
 * recent results per thread.
 */
#include "VornMath.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr qint32 kMaxInteger = std::numeric_limits<qint32>::max();
constexpr qint32 kMinInteger = std::numeric_limits<qint32>::min();
constexpr Extended kMaxExtended = 1.1e4932L;
constexpr Extended kHalfPi = 1.57079632679489661923132169163975144L;

// The sample standard deviation from the running sums; a variance below zero (rounding) gives 0.
Extended SampleSD(Extended sumOfSquares, Extended squaredTotalOverCount, qint32 count)
{
    // Needs a count of at least 2, which the callers check, because the divisor is count - 1. For
    // 2, 4, 6 the squares add up to 56 and the squared total over the count is 144 / 3 = 48, so
    // the variance is 8 / 2 = 4 and the result 2.
    const Extended variance = (sumOfSquares - squaredTotalOverCount) / (count - 1);
    return variance < 0 ? 0 : std::sqrt(variance);
}

// Takes one value into the count, the extremes and the total of an accumulator.
template <class TBase, class T> void AddToRange(TBase& b, T value)
{
    // The new count is worked out first and stored last, so if the checked addition raises, the
    // accumulator is unchanged.
    const qint32 count = CheckedAdd(b.Count, 1);
    // Two separate tests, not an else-if: after Reset the extremes are crossed, and the first
    // value has to set both.
    if (value < b.Min)
        b.Min = value;
    if (value > b.Max)
        b.Max = value;
    b.Total += value;
    b.Count = count;
}

// The mean and the sample standard deviation of an accumulator with a sum of squares; no values give
// zero extremes.
template <class TBase> void FinaliseMeanAndSD(TBase& b)
{
    // Replaces the crossed starting extremes of an empty accumulator. Call Reset before adding to
    // it again: with Min at 0, a first value of 5 would leave the minimum at 0.
    if (b.Count == 0) {
        b.Min = 0;
        b.Max = 0;
        b.Mean = 0;
    } else {
        b.Mean = static_cast<Extended>(b.Total) / b.Count;
    }
    if (b.Count > 1) {
        // Converted before squaring, so that the square of an integer total cannot overflow 64
        // bits.
        const Extended total = static_cast<Extended>(b.Total);
        b.SD = SampleSD(b.SumOfSquares, total * total / b.Count, b.Count);
    } else {
        b.SD = 0;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

TIntegerMaxMinMeanTotalSDContainer::TIntegerMaxMinMeanTotalSDContainer()
    : FBase(std::make_unique<TIntegerMaxMinMeanTotalSDBase>()),
      FReadOnly(std::make_unique<TIntegerMaxMinMeanTotalSDReadOnly>(FBase.get())),
      FEditable(std::make_unique<TIntegerMaxMinMeanTotalSD>(FBase.get()))
{
    // The base starts with both extremes at 0, which would count as if a 0 had been added; Reset
    // crosses them before the first Add.
    FEditable->Reset();
}

void TIntegerMaxMinMeanTotalSD::Reset()
{
    FBase->Count = 0;
    FBase->Total = 0;
    FBase->Mean = 0;
    FBase->SD = 0;
    FBase->SumOfSquares = 0;
    // Min starts at the largest value and Max at the smallest, so that the first value added
    // replaces them. Until Finalise, an empty accumulator returns these through its getters.
    FBase->Min = kMaxInteger;
    FBase->Max = kMinInteger;
}

void TIntegerMaxMinMeanTotalSD::Add(qint32 value)
{
    AddToRange(*FBase, value);
    // Widened before multiplying: 100000 squared is 10,000,000,000, which does not fit 32 bits.
    FBase->SumOfSquares += static_cast<qint64>(value) * value;
}

void TIntegerMaxMinMeanTotalSD::Finalise()
{
    FinaliseMeanAndSD(*FBase);
}

// ---------------------------------------------------------------------------------------------------------

TExtendedMaxMinMeanTotalSDContainer::TExtendedMaxMinMeanTotalSDContainer()
    : FBase(std::make_unique<TExtendedMaxMinMeanTotalSDBase>()),
      FReadOnly(std::make_unique<TExtendedMaxMinMeanTotalSDReadOnly>(FBase.get())),
      FEditable(std::make_unique<TExtendedMaxMinMeanTotalSD>(FBase.get()))
{
    FEditable->Reset();
}

// Codes 7 to 10 are computed on each call from the mean and SD or SE that Finalise left. With mean
// 10 and SD 2, code 7 gives 10 + 1.96 × 2 = 13.92 and code 8 gives 6.08.
Extended TExtendedMaxMinMeanTotalSDReadOnly::GetAggregate(TAggregateType code) const
{
    switch (code) {
    case 0:
        return FBase->Min;
    case 1:
        return FBase->Mean;
    case 2:
        return FBase->Max;
    case 4:
        return FBase->Count;
    case 5:
        return FBase->Total;
    case 7:
        return GetUpper95Range();
    case 8:
        return GetLower95Range();
    case 9:
        return GetUpper95CIOfMean();
    case 10:
        return GetLower95CIOfMean();
    default:
        throw Exception(QStringLiteral("TExtendedMaxMinMeanTotalSD: Unsupported aggregate type."));
    }
}

// SD as a fraction of the mean, so SD 2 with mean 10 gives 0.2; a negative mean gives a negative
// result, and a zero mean gives 0 instead of a division.
Extended TExtendedMaxMinMeanTotalSDReadOnly::GetCoefficientOfVariation() const
{
    return FBase->Mean == 0 ? 0 : FBase->SD / FBase->Mean;
}

// Copies the numbers, not the pointer, so both accumulators stay independent. The running sums
// come along, and more values can be added to the copy before another Finalise.
void TExtendedMaxMinMeanTotalSD::Assign(const TExtendedMaxMinMeanTotalSDReadOnly& source)
{
    *FBase = *source.FBase;
}

void TExtendedMaxMinMeanTotalSD::Reset()
{
    FBase->Count = 0;
    FBase->Total = 0;
    FBase->Mean = 0;
    FBase->SD = 0;
    FBase->SE = 0;
    FBase->SumOfSquares = 0;
    FBase->Min = kMaxExtended;
    FBase->Max = -kMaxExtended;
}

void TExtendedMaxMinMeanTotalSD::Add(Extended value)
{
    AddToRange(*FBase, value);
    FBase->SumOfSquares += value * value;
}

void TExtendedMaxMinMeanTotalSD::Finalise()
{
    TExtendedMaxMinMeanTotalSDBase& b = *FBase;
    FinaliseMeanAndSD(b);
    // SD 2 over 4 values gives 2 / 2 = 1. Depends on the SD just set by FinaliseMeanAndSD, so the
    // order matters.
    b.SE = b.Count > 1 ? b.SD / std::sqrt(static_cast<Extended>(b.Count)) : 0;
}

// ---------------------------------------------------------------------------------------------------------

TExtendedMaxMinMeanTotalSDContainer* TExtendedMaxMinMeanTotalSDListReadOnly::Container(qint32 index) const
{
    // Both GetItem versions pass through this check. It comes before the cast, which would turn a
    // negative index into a huge position.
    if (index < 0 || index >= GetCount())
        RaiseListIndexError(index);
    return FBase->FList[static_cast<std::size_t>(index)].get();
}

const TExtendedMaxMinMeanTotalSDReadOnly* TExtendedMaxMinMeanTotalSDListReadOnly::GetItem(qint32 index) const
{
    return Container(index)->GetReadOnly();
}

// The accumulator lives on the heap, so the pointer stays valid while the list grows, and ends
// with Clear or Assign.
TExtendedMaxMinMeanTotalSD* TExtendedMaxMinMeanTotalSDList::GetItem(qint32 index)
{
    return Container(index)->GetEditable();
}

qint32 TExtendedMaxMinMeanTotalSDList::Add(std::unique_ptr<TExtendedMaxMinMeanTotalSDContainer> item)
{
    FBase->FList.push_back(std::move(item));
    return GetCount() - 1;
}

void TExtendedMaxMinMeanTotalSDList::Clear()
{
    FBase->FList.clear();
}

void TExtendedMaxMinMeanTotalSDList::Assign(const TExtendedMaxMinMeanTotalSDListReadOnly& source)
{
    // Compares the shared bases, since two different views can stand for the same list; without
    // this, Clear would empty the source before it is copied.
    if (source.FBase == FBase)
        return;
    Clear();
    for (qint32 i = 0; i < source.GetCount(); ++i) {
        auto item = std::make_unique<TExtendedMaxMinMeanTotalSDContainer>();
        item->GetEditable()->Assign(*source.GetItem(i));
        Add(std::move(item));
    }
}

TExtendedMaxMinMeanTotalSDListContainer::TExtendedMaxMinMeanTotalSDListContainer()
    : FBase(std::make_unique<TExtendedMaxMinMeanTotalSDListBase>()),
      FReadOnly(std::make_unique<TExtendedMaxMinMeanTotalSDListReadOnly>(FBase.get())),
      FEditable(std::make_unique<TExtendedMaxMinMeanTotalSDList>(FBase.get()))
{
}

// ---------------------------------------------------------------------------------------------------------

TIntegerMaxMinModeTotalBase::TIntegerMaxMinModeTotalBase()
{
    // A temporary editor on this object sets the crossed extremes; it owns nothing, so its end
    // leaves the base alone.
    TIntegerMaxMinModeTotal(this).Reset();
}

TIntegerMaxMinModeTotalContainer::TIntegerMaxMinModeTotalContainer()
    : FBase(std::make_unique<TIntegerMaxMinModeTotalBase>()),
      FReadOnly(std::make_unique<TIntegerMaxMinModeTotalReadOnly>(FBase.get())),
      FEditable(std::make_unique<TIntegerMaxMinModeTotal>(FBase.get()))
{
}

void TIntegerMaxMinModeTotal::Reset()
{
    FBase->ModeRecs.clear();
    FBase->Count = 0;
    FBase->Total = 0;
    FBase->Mode = 0;
    FBase->Min = kMaxInteger;
    FBase->Max = kMinInteger;
}

void TIntegerMaxMinModeTotal::Assign(const TIntegerMaxMinModeTotalReadOnly& source)
{
    *FBase = *source.FBase;
}

void TIntegerMaxMinModeTotal::Add(qint32 value)
{
    AddToRange(*FBase, value);
    // A linear search, so the cost of each Add grows with the number of distinct values. New
    // values go to the end, which keeps the first-seen order that Finalise uses for ties.
    for (TIntegerModeRec& rec : FBase->ModeRecs) {
        if (rec.Value == value) {
            ++rec.Count;
            return;
        }
    }
    FBase->ModeRecs.push_back({value, 1});
}

void TIntegerMaxMinModeTotal::Finalise()
{
    TIntegerMaxMinModeTotalBase& b = *FBase;
    if (b.Count == 0) {
        b.Max = 0;
        b.Min = 0;
        b.Mode = 0;
    }
    qint32 best = 0;
    for (const TIntegerModeRec& rec : b.ModeRecs) {
        // The strict comparison lets the value seen first win a tie: 3, 5, 5, 3 gives the mode 3.
        if (rec.Count > best) {
            best = rec.Count;
            b.Mode = rec.Value;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

TXYAnalysisBase::TXYAnalysisBase()
{
    TXYAnalysis(this).Reset();
}

TXYAnalysisContainer::TXYAnalysisContainer()
    : FBase(std::make_unique<TXYAnalysisBase>()),
      FReadOnly(std::make_unique<TXYAnalysisReadOnly>(FBase.get())),
      FEditable(std::make_unique<TXYAnalysis>(FBase.get()))
{
}

// Least-squares line from the running sums; the intercept also needs the means, so Finalise must
// come first. For (1,3), (2,5), (3,7) the numerator is 34 - 6 × 15 / 3 = 4 and the denominator 14
// - 36 / 3 = 2, giving slope 2 and intercept 5 - 2 × 2 = 1.
void TXYAnalysisReadOnly::getLinearRegression(Extended& slope, Extended& intercept) const
{
    const TXYAnalysisBase& b = *FBase;
    if (b.Count == 0)
        throw Exception(QStringLiteral("TXYAnalysis.getLinearRegression: Divide by Zero"));
    const Extended numerator = b.SumXY - b.SumX * b.SumY / b.Count;
    const Extended exactDenominator = b.SumXSquared - b.SumX * b.SumX / b.Count;
    // The divisor is deliberately used in single precision, which affects the last digits of the
    // slope and also what counts as zero.
    const Single denominator = static_cast<Single>(exactDenominator);
    // Raises only when the narrowing itself made the value infinite; a sum that was already
    // infinite passes through.
    if (std::isinf(denominator) && std::isfinite(exactDenominator))
        throw EOverflow(SxMessages::Overflow);
    // When all x are equal the slope is 0 and the intercept becomes the mean of y.
    slope = denominator != 0 ? numerator / denominator : 0;
    intercept = b.MeanY - b.MeanX * slope;
}

void TXYAnalysis::Reset()
{
    TXYAnalysisBase& b = *FBase;
    b.Count = 0;
    b.SumXSquared = 0;
    b.SumYSquared = 0;
    b.SumXY = 0;
    b.SumX = 0;
    b.SumY = 0;
    b.MeanX = 0;
    b.MeanY = 0;
    b.SDX = 0;
    b.SDY = 0;
    b.SEY = 0;
    b.MinX = kMaxExtended;
    b.MinY = kMaxExtended;
    b.MaxX = -kMaxExtended;
    b.MaxY = -kMaxExtended;
}

void TXYAnalysis::Add(Extended x, Extended y)
{
    TXYAnalysisBase& b = *FBase;
    b.Count = CheckedAdd(b.Count, 1);
    if (x > b.MaxX)
        b.MaxX = x;
    if (x < b.MinX)
        b.MinX = x;
    if (y > b.MaxY)
        b.MaxY = y;
    if (y < b.MinY)
        b.MinY = y;
    b.SumX += x;
    b.SumXSquared += x * x;
    b.SumY += y;
    b.SumYSquared += y * y;
    b.SumXY += x * y;
}

void TXYAnalysis::Finalise()
{
    TXYAnalysisBase& b = *FBase;
    if (b.Count == 0) {
        b.MinX = 0;
        b.MaxX = 0;
        b.MinY = 0;
        b.MaxY = 0;
        return;
    }
    b.MeanX = b.SumX / b.Count;
    b.MeanY = b.SumY / b.Count;
    // One pair has means but no spread: SampleSD would divide by zero, so the deviations keep the
    // 0 from Reset.
    if (b.Count == 1)
        return;
    b.SDX = SampleSD(b.SumXSquared, b.SumX * b.SumX / b.Count, b.Count);
    b.SDY = SampleSD(b.SumYSquared, b.SumY * b.SumY / b.Count, b.Count);
    b.SEY = b.SDY / std::sqrt(static_cast<Extended>(b.Count));
}

// ---------------------------------------------------------------------------------------------------------

TOneWayAnovaContainer::TOneWayAnovaContainer()
    : FBase(std::make_unique<TOneWayAnovaBase>()),
      FReadOnly(std::make_unique<TOneWayAnovaReadOnly>(FBase.get())),
      FEditable(std::make_unique<TOneWayAnova>(FBase.get()))
{
}

// Also the way Finalise discards its results: a count of 0 leaves no groups, and pointers to
// earlier groups are then invalid.
void TOneWayAnova::Reset(qint32 groupCount)
{
    TOneWayAnovaBase& b = *FBase;
    b.SSTotal = 0;
    b.SSBetween = 0;
    b.SSWithin = 0;
    b.DFBetween = 0;
    b.DFWithin = 0;
    b.MSBetween = 0;
    b.MSWithin = 0;
    b.TotalCount = 0;
    TExtendedMaxMinMeanTotalSDList* groups = GetGroups();
    groups->Clear();
    for (qint32 i = 0; i < groupCount; ++i)
        groups->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
}

void TOneWayAnova::AddValue(qint32 group, Extended value)
{
    GetGroups()->GetItem(group)->Add(value);
}

// Run once per Reset, since the totals are added onto the zeros that Reset left. For groups 1, 2,
// 3 and 5, 6, 7 the raw sums are 124 and 12 + 108 = 120, and the correction is 24² / 6 = 96. That
// leaves 28 in total, 24 between and 4 within; with 1 and 4 degrees of freedom the mean squares
// are 24 and 1.
void TOneWayAnova::Finalise()
{
    TOneWayAnovaBase& b = *FBase;
    TExtendedMaxMinMeanTotalSDList* groups = GetGroups();
    const qint32 k = groups->GetCount();
    if (k <= 1) {
        Reset(0);
        return;
    }
    Extended grandTotal = 0;
    for (qint32 i = 0; i < k; ++i) {
        TExtendedMaxMinMeanTotalSD* group = groups->GetItem(i);
        group->Finalise();
        b.TotalCount = CheckedAdd(b.TotalCount, group->GetCount());
        b.SSTotal += group->GetSumOfSquares();
        // Tested before the division by the group's count. Reset destroys the groups, so the
        // message uses only the index.
        if (group->GetCount() == 0) {
            Reset(0);
            throw EVornDiv0(QStringLiteral("TOneWayAnova.Finalise: Group %1 has no data.").arg(i));
        }
        b.SSBetween += group->GetTotal() * group->GetTotal() / group->GetCount();
        grandTotal += group->GetTotal();
    }
    // No group is empty here, so a total equal to k means one value in each, which leaves no
    // degrees of freedom within the groups.
    if (b.TotalCount == k) {
        Reset(0);
        return;
    }
    const qint32 n = b.TotalCount;
    const Extended correction = grandTotal * grandTotal / n;
    b.SSTotal -= correction;
    b.SSBetween -= correction;
    b.SSWithin = b.SSTotal - b.SSBetween;
    b.DFBetween = k - 1;
    b.DFWithin = n - k;
    b.MSBetween = b.SSBetween / b.DFBetween;
    b.MSWithin = b.DFWithin == 0 ? 0 : b.SSWithin / b.DFWithin;
}

void TOneWayAnova::Assign(const TOneWayAnovaReadOnly& source)
{
    if (source.FBase == FBase)
        return;
    // Copied field by field because the base owns its groups through unique pointers and cannot be
    // copied whole; a new field has to be added here too.
    TOneWayAnovaBase& b = *FBase;
    const TOneWayAnovaBase& s = *source.FBase;
    b.SSTotal = s.SSTotal;
    b.SSBetween = s.SSBetween;
    b.SSWithin = s.SSWithin;
    b.DFBetween = s.DFBetween;
    b.DFWithin = s.DFWithin;
    b.MSBetween = s.MSBetween;
    b.MSWithin = s.MSWithin;
    b.TotalCount = s.TotalCount;
    GetGroups()->Assign(*source.GetGroups());
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
// 1 + the sum of the terms q·i/(i+1), then each times q·k/(k+1) for k = i + 2, i + 4, ... while k <= j.
Extended StudentSeries(Extended q, Extended i, Extended j)
{
    Extended term = 1;
    Extended sum = 1;
    // When j is below i the loop does not run and the sum is 1, which is what n = 2 and n = 3
    // need. For n = 5 it runs once and gives 1 + 2q / 3.
    for (Extended k = i; k <= j; k += 2) {
        term = term * q * k / (k + 1);
        sum += term;
    }
    return sum;
}
} // namespace

Extended StudentTProbability(Extended t, Extended n)
{
    if (n < 0 || std::isnan(n))
        throw EInvalidOp(SxMessages::InvalidOp);
    // The angle whose tangent is |t| / √n; the sign of t is dropped, which makes the result
    // two-tailed. An n of 0 passes the test above and arrives here as a zero divisor.
    const Extended theta = std::atan(CheckedFDiv(std::fabs(t), std::sqrt(n)));
    // With t = 1 the angle is a quarter of π and the result 0.5.
    if (n == 1)
        return 1 - theta / kHalfPi;
    const Extended s = std::sin(theta);
    const Extended c = std::cos(theta);
    // Odd n needs the angle itself plus a series in even steps, even n only the sine times a
    // series in odd steps. For n = 2 that leaves 1 - sin(theta).
    if (Frac(n / 2) != 0)
        return 1 - (theta + s * c * StudentSeries(c * c, 2, n - 3)) / kHalfPi;
    return 1 - s * StudentSeries(c * c, 1, n - 3);
}

namespace
{
// A score asks for the same few values again and again, each costing thousands of terms.
struct TInverseStudentTCache {
    struct TEntry {
        // Keeps an unfilled entry from matching a lookup of p = 0 and n = 0.
        bool Used = false;
        Extended P = 0;
        Extended N = 0;
        Extended T = 0;
    };
    std::array<TEntry, 8> Entries;
    std::size_t Next = 0;

    // Tells 0 from -0, which compare as equal; a NaN matches nothing and is calculated anew each
    // time.
    static bool Same(Extended a, Extended b) { return a == b && std::signbit(a) == std::signbit(b); }

    const Extended* Find(Extended p, Extended n) const
    {
        for (const TEntry& e : Entries)
            if (e.Used && Same(e.P, p) && Same(e.N, n))
                return &e.T;
        return nullptr;
    }

    void Add(Extended p, Extended n, Extended t)
    {
        Entries[Next] = {true, p, n, t};
        // Wraps round, so the ninth result overwrites the oldest one.
        Next = (Next + 1) % Entries.size();
    }
};
// One cache per thread, so no locking is needed.
thread_local TInverseStudentTCache InverseStudentTCache;

Extended CalculateInverseStudentT(Extended p, Extended n)
{
    Extended v = 0.5L;
    Extended step = 0.5L;
    Extended t = 0;
    while (step > 1e-6L) {
        // v stays strictly between 0 and 1, because the later steps add up to less than 0.5, so
        // this never divides by zero. The first try is v = 0.5, t = 1.
        t = 1 / v - 1;
        const Extended probability = StudentTProbability(t, n);
        step = step / 2;
        // A larger v means a smaller t and so a larger probability. For p = 0.05 and n = 1 the
        // first probability is 0.5, so v drops to 0.25 and the next t is 3.
        if (p >= probability)
            v = v + step;
        else
            v = v - step;
    }
    // This is the last t tried; the final move of v is not turned into a t.
    return t;
}
} // namespace

Extended InverseStudentT(Extended p, Extended n)
{
    if (const Extended* known = InverseStudentTCache.Find(p, n))
        return *known;
    const Extended t = CalculateInverseStudentT(p, n);
    InverseStudentTCache.Add(p, n, t);
    return t;
}

// ---------------------------------------------------------------------------------------------------------

double PolygonArea(std::span<const QPoint> points)
{
    // A triangle already takes four points, as the first is repeated at the end.
    if (points.size() < 4)
        throw Exception(QStringLiteral("PolygonArea:  Polygon is degenerate"));
    double sum = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Widened to 64 bits before multiplying. For (0,0), (4,0), (4,3), (0,0) the differences
        // are 0, 12 and 0, giving an area of 6.
        const qint64 a = static_cast<qint64>(points[i].x()) * points[i + 1].y();
        const qint64 b = static_cast<qint64>(points[i + 1].x()) * points[i].y();
        sum += static_cast<double>(a - b);
    }
    return sum / 2;
}

Extended SumExtendedArray(std::span<const Extended> values)
{
    Extended sum = 0;
    for (Extended v : values)
        sum += v;
    return sum;
}

qint32 IndexOfMaxExtended(std::span<const Extended> values)
{
    if (values.empty())
        throw ERangeError(SxMessages::RangeError);
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] > values[best])
            best = i;
    }
    return static_cast<qint32>(best);
}

// With step 5, 7 becomes 10 and -7 becomes -5. A negative step reverses the direction: 7 with step
// -5 gives 5.
Extended RoundUpToMultiple(Extended value, Extended step)
{
    return step * std::ceil(CheckedFDiv(value, step));
}

// With step 5, 7 becomes 5 and -7 becomes -10.
Extended RoundDownToMultiple(Extended value, Extended step)
{
    return step * std::floor(CheckedFDiv(value, step));
}

qint32 CeilToInt(Extended x)
{
    // Held in 64 bits so that adding 1 to the largest 32-bit value reaches the range check instead
    // of wrapping. Truncation already rounds negatives up, so only a positive fraction adds 1: 2.1
    // gives 3, -2.1 gives -2.
    qint64 result = Trunc(x);
    if (Frac(x) > 0)
        ++result;
    return CheckedToInt32(result);
}
