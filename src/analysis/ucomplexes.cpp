/*
 * Gathers consecutive days of one kind into periods, takes three periods in a row as a complex,
 * and scores each complex from 1 to 4 by the largest of four linear functions. The order is Init,
 * AddDay for the days in sequence, Finalise, then Build, which creates and calculates the
 * complexes. Complexes keep pointers into the periods, so the period list must stay alive and
 * unchanged while they are in use. The list functions at the end average the scores.
 */
#include "ucomplexes.h"

#include "uPseudoDays.h"

namespace
{

// Needed because operator[] of std::array does no range check of its own. An index equal to count
// is refused too.
void CheckIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw ERangeError(SxMessages::RangeError);
}

} // namespace

// The row order fixes the meaning of the score, as row k gives score k + 1, and the first five
// columns must stay in the order of FDifferences in TOneRWRComplex::Calculate.
const std::array<std::array<Extended, 6>, 4> RWRCoefficients = {{
    {-0.129L, 0.034L, 0.109L, -0.030L, -0.038L, -2.073L},
    {-0.128L, 0.020L, 0.130L, 0.001L, -0.018L, -2.107L},
    {-0.124L, -0.011L, 0.176L, 0.001L, 0.003L, -2.635L},
    {-0.178L, 0.032L, 0.327L, -0.043L, 0.003L, -4.901L},
}};

// Seven weights and a constant, in the order of FDifferences in TOneWRWComplex::Calculate.
const std::array<std::array<Extended, 8>, 4> WRWCoefficients = {{
    {-0.068L, -0.043L, 0.094L, -0.037L, 0.013L, 0.009L, -0.017L, -2.925L},
    {-0.084L, -0.044L, 0.166L, -0.017L, 0.008L, -0.009L, 0.004L, -2.369L},
    {-0.030L, 0.065L, -0.025L, 0.002L, 0.032L, -0.015L, 0.056L, -3.489L},
    {-0.149L, -0.057L, 0.361L, -0.036L, 0.012L, -0.002L, 0.021L, -6.595L},
}};

// ---------------------------------------------------------------------------------------------------

TPseudoDayReadOnly* TOnePeriod::GetDay(int offset) const
{
    // Init may leave the day list null; the caller then gets the same kind of list error as for a
    // day that does not exist.
    if (!FDays)
        RaiseListIndexError(FFirstDay + offset);
    return FDays->GetPseudoDay(FFirstDay + offset);
}

// Must precede AddDay, because each period copies the score and day pointers when it is created.
void TPeriodList::Init(const TCalculateSerix2bScore* score, const TPseudoDayListReadOnly* days)
{
    Clear();
    FScore = score;
    FDays = days;
    FLastKind = dkBlank;
}

void TPeriodList::AddDay(const TAverageEverythingByDay& summary, qint32 dayIndex, TDayKind kind)
{
    // The count test matters when the first day is blank: FLastKind starts as dkBlank too, so the
    // kinds would match and there would be no period to add to. Kinds rest, rest, work, blank give
    // three periods of 2, 1 and 1 days.
    if (GetCount() == 0 || kind != FLastKind) {
        auto period = std::make_unique<TOnePeriod>();
        period->FScore = FScore;
        period->FDays = FDays;
        period->FFirstDay = dayIndex;
        period->FDayCount = 0;
        period->FDayKind = kind;
        period->FIsQuality = false;
        TVornSimpleList::Add(std::move(period));
    }
    FLastKind = kind;
    TOnePeriod* last = GetItem(GetCount() - 1);
    const TExtendedMaxMinMeanTotalSDReadOnly* readings = summary.GetReadingStatistics();
    // A day without readings still lengthens the period but adds nothing to the statistics, so
    // their count can be below FDayCount.
    if (readings->GetCount() > 0) {
        last->FDailyMinima.GetEditable()->Add(readings->GetMin());
        last->FDailyMeans.GetEditable()->Add(readings->GetMean());
        last->FDailyMaxima.GetEditable()->Add(readings->GetMax());
    }
    // The last day is worked out as first day + count - 1, so days have to arrive in order and
    // without gaps.
    ++last->FDayCount;
}

void TPeriodList::Finalise()
{
    for (int i = 0; i < GetCount(); ++i) {
        TOnePeriod* period = GetItem(i);
        period->FDailyMinima.GetEditable()->Finalise();
        period->FDailyMeans.GetEditable()->Finalise();
        period->FDailyMaxima.GetEditable()->Finalise();
    }
}

// ---------------------------------------------------------------------------------------------------

TOneComplex::TOneComplex(const TCalculateSerix2bScore* score, const TPeriodListReadOnly& periods,
                         qint32 firstPeriod)
    : FScore(score), FPeriods(&periods)
{
    // Keeps pointers to the statistics, not copies. The caller makes sure that firstPeriod + 2
    // exists.
    for (int i = 0; i < 3; ++i) {
        const TOnePeriod* period = periods.GetItem(firstPeriod + i);
        FPeriodIndexes[i] = firstPeriod + i;
        FPeriodMinima[i] = period->GetDailyMinima();
        FPeriodMeans[i] = period->GetDailyMeans();
        FPeriodMaxima[i] = period->GetDailyMaxima();
    }
}

qint32 TOneComplex::GetPeriodIndex(int i) const
{
    CheckIndex(i, 3);
    return FPeriodIndexes[i];
}

// The range check on i comes from GetPeriodIndex.
TOnePeriod* TOneComplex::GetPeriod(int i) const
{
    return FPeriods->GetItem(GetPeriodIndex(i));
}

const TExtendedMaxMinMeanTotalSDReadOnly* TOneComplex::GetPeriodMinima(int i) const
{
    CheckIndex(i, 3);
    return FPeriodMinima[i];
}

const TExtendedMaxMinMeanTotalSDReadOnly* TOneComplex::GetPeriodMeans(int i) const
{
    CheckIndex(i, 3);
    return FPeriodMeans[i];
}

const TExtendedMaxMinMeanTotalSDReadOnly* TOneComplex::GetPeriodMaxima(int i) const
{
    CheckIndex(i, 3);
    return FPeriodMaxima[i];
}

Extended TOneComplex::GetFunctionTotal(int k) const
{
    CheckIndex(k, 4);
    return FFunctionTotals[k];
}

// Reads terms as four rows laid end to end, so termsPerFunction must equal the row width of the
// caller's table. Totals of -1.2, 0.4, 0.1 and -3 make the second function the largest and the
// score 2.
void TOneComplex::Score(const Extended* terms, int termsPerFunction)
{
    for (int k = 0; k < 4; ++k) {
        Extended total = 0;
        for (int j = 0; j < termsPerFunction; ++j)
            total += terms[k * termsPerFunction + j];
        FFunctionTotals[k] = total;
    }
    FComplexScore = Single(1 + IndexOfMaxExtended(FFunctionTotals));
}

void TOneRWRComplex::Calculate()
{
    const auto& r1 = *FPeriodMeans[0];
    const auto& w = *FPeriodMeans[1];
    const auto& r2 = *FPeriodMeans[2];
    // The maximum of the daily means is the best day's mean, not the highest reading; the mean of
    // the daily maxima is a different value again.
    FValues = {
        r1.GetMean(),                // a
        w.GetMax(),                  // b
        r2.GetMax(),                 // c
        FPeriodMaxima[1]->GetMean(), // d
        w.GetMean(),                 // e
        r1.GetMin(),                 // f
        w.GetMin(),                  // g
        FPeriodMaxima[2]->GetMean(), // h
    };
    const auto& v = FValues;
    // D1 = a - b, D2 = c - d, D3 = a - e, D4 = f - g, D5 = h - d, each rest minus work. If the
    // first rest has daily means 400 and 420 and the work period 380 and 390, D1 is 410 - 390 = 20
    // and adds -0.129 x 20 = -2.58 to the first function.
    FDifferences = {v[0] - v[1], v[2] - v[3], v[0] - v[4], v[5] - v[6], v[7] - v[3]};
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 5; ++j)
            FTerms[k][j] = RWRCoefficients[k][j] * FDifferences[j];
        // Storing the constant as a last term lets Score simply add up the row.
        FTerms[k][5] = RWRCoefficients[k][5];
    }
    Score(FTerms[0].data(), 6);
}

Single TOneRWRComplex::GetTerm(int function, int term) const
{
    CheckIndex(function, 4);
    CheckIndex(term, 6);
    // Only the returned value is narrowed to Single; the totals are summed in Extended.
    return Single(FTerms[function][term]);
}

Extended TOneRWRComplex::GetValue(int i) const
{
    CheckIndex(i, int(FValues.size()));
    return FValues[i];
}

Extended TOneRWRComplex::GetDifference(int i) const
{
    CheckIndex(i, int(FDifferences.size()));
    return FDifferences[i];
}

void TOneWRWComplex::Calculate()
{
    const auto& w1 = *FPeriodMeans[0];
    const auto& r = *FPeriodMeans[1];
    const auto& w2 = *FPeriodMeans[2];
    FValues = {
        r.GetMean(),                 // a
        w1.GetMax(),                 // b
        w1.GetMin(),                 // c
        w1.GetMean(),                // d
        FPeriodMinima[1]->GetMean(), // e
        FPeriodMaxima[0]->GetMean(), // f
        FPeriodMinima[0]->GetMean(), // g
        w2.GetMax(),                 // h
        FPeriodMaxima[1]->GetMean(), // i
        FPeriodMaxima[2]->GetMean(), // j
    };
    const auto& v = FValues;
    // Again rest minus work throughout. The second work period enters only through the last two
    // differences, e - h and i - j.
    FDifferences = {v[0] - v[1], v[0] - v[2], v[0] - v[3], v[4] - v[5],
                    v[0] - v[6], v[4] - v[7], v[8] - v[9]};
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 7; ++j)
            FTerms[k][j] = WRWCoefficients[k][j] * FDifferences[j];
        FTerms[k][7] = WRWCoefficients[k][7];
    }
    Score(FTerms[0].data(), 8);
}

Single TOneWRWComplex::GetTerm(int function, int term) const
{
    CheckIndex(function, 4);
    CheckIndex(term, 8);
    return Single(FTerms[function][term]);
}

Extended TOneWRWComplex::GetValue(int i) const
{
    CheckIndex(i, int(FValues.size()));
    return FValues[i];
}

Extended TOneWRWComplex::GetDifference(int i) const
{
    CheckIndex(i, int(FDifferences.size()));
    return FDifferences[i];
}

// ---------------------------------------------------------------------------------------------------

void TComplexList::Build(const TCalculateSerix2bScore* score, const TPeriodListReadOnly& periods)
{
    Clear();
    // The windows overlap: five periods give starts 0, 1 and 2, and fewer than three give none.
    for (int i = 0; i + 2 < periods.GetCount(); ++i) {
        bool usable = true;
        for (int p = i; p < i + 3; ++p) {
            const TOnePeriod* period = periods.GetItem(p);
            // One unusable period rules out each window that contains it. Of seven periods with
            // number 3 blank, only the windows starting at 0 and 4 remain.
            if (period->GetDayKind() == dkBlank || period->GetDailyMinima()->GetCount() == 0)
                usable = false;
        }
        if (!usable)
            continue;
        std::unique_ptr<TOneComplex> complex;
        // The first kind is enough to tell the pattern, since AddDay never puts two periods of the
        // same kind next to each other and blanks are already excluded.
        if (periods.GetItem(i)->GetDayKind() == dkWork)
            complex = std::make_unique<TOneWRWComplex>(score, periods, i);
        else
            complex = std::make_unique<TOneRWRComplex>(score, periods, i);
        // Called here and not in the constructor, where the virtual call could not reach the
        // derived class.
        complex->Calculate();
        Add(std::move(complex));
    }
}

Extended TComplexListReadOnly::MeanComplexScore(int first, int last, bool qualityOnly) const
{
    Extended sum = 0;
    int count = 0;
    for (int i = first; i <= last; ++i) {
        const TOneComplex* complex = GetItem(i);
        if (qualityOnly && !complex->GetIsQuality())
            continue;
        const Single score = complex->GetComplexScore();
        // The double weight goes into both sum and count: scores 1, 2 and 4 give (2 + 2 + 8) / 5 =
        // 2.4.
        if (score == 1 || score == 4) {
            sum += 2 * score;
            count += 2;
        } else {
            sum += score;
            count += 1;
        }
    }
    return count == 0 ? 0 : sum / count;
}

Extended TComplexListReadOnly::HighestThreeConsecutive(bool qualityOnly, Extended current) const
{
    Extended result = current;
    for (int i = 0; i + 2 < GetCount(); ++i) {
        const TOneComplex* a = GetItem(i);
        const TOneComplex* b = GetItem(i + 1);
        const TOneComplex* c = GetItem(i + 2);
        if (qualityOnly && !(a->GetIsQuality() && b->GetIsQuality() && c->GetIsQuality()))
            continue;
        // Build skips windows, so neighbours in the list need not be neighbours in time.
        // Consecutive complexes share two periods, which makes the middle period of one the first
        // of the next.
        if (a->GetPeriodIndex(1) != b->GetPeriodIndex(0) || b->GetPeriodIndex(1) != c->GetPeriodIndex(0))
            continue;
        // Quality was tested above for all three, so the mean need not filter again.
        const Extended m = MeanComplexScore(i, i + 2, false);
        if (m > result)
            result = m;
    }
    return result;
}
