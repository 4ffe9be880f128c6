/*
 * Feeds small data sets into statistical accumulators and numeric routines and compares the
 * results with values worked out by hand or by a reference script. The accumulators share one
 * cycle: Reset, Add for each value, Finalise, then reading through the read-only face; derived
 * values are not ready before Finalise. Many tests reuse one container and fill it with unrelated
 * numbers first, so anything that survives a Reset shows up as a wrong result. Limits such as no
 * data, a single value, equal values and bad indexes are covered alongside the ordinary cases.
 */
#include "VornMath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr Extended kTol = 1e-9L;

// Runs the callable and returns the message of an E, or a marker text if nothing was thrown. An
// exception of another type is not caught here and fails the test.
template <typename E> QString MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Returns an accumulator that is already finalised, ready for reading its derived values.
TExtendedMaxMinMeanTotalSDContainer ExtendedOf(std::initializer_list<Extended> values)
{
    TExtendedMaxMinMeanTotalSDContainer c;
    for (Extended v : values)
        c.GetEditable()->Add(v);
    c.GetEditable()->Finalise();
    return c;
}
} // namespace

TEST(VornMath, ExtendedAccumulator)
{
    struct Case {
        const char* name;
        std::vector<Extended> values;
        Extended min, max, mean, sd, se;
    };
    // The deviation divides by n - 1. For {-5, -3} the mean is -4 and the squares add up to 2, so
    // sd is the root of 2 / 1 and se is that over the root of 2, which is 1. For {2, 4, 4, 6} the
    // squares add up to 8, giving the root of 8 / 3. With one value or none the result is 0, not a
    // division by zero.
    const Case cases[] = {
        {"two negatives", {-5, -3}, -5, -3, -4, std::sqrt(2.0L), 1},
        {"one value", {7}, 7, 7, 7, 0, 0},
        {"none", {}, 0, 0, 0, 0, 0},
        {"equal values", {0.1L, 0.1L, 0.1L}, 0.1L, 0.1L, 0.1L, 0, 0},
        {"four", {2, 4, 4, 6}, 2, 6, 4, std::sqrt(8.0L / 3), std::sqrt(8.0L / 3) / 2},
    };
    TExtendedMaxMinMeanTotalSDContainer c;
    TExtendedMaxMinMeanTotalSD* e = c.GetEditable();
    for (const Case& k : cases) {
        // Earlier contents must not leak through Reset.
        e->Add(1000);
        // The values 1000 and -1000 lie outside the range of every case, so a minimum or maximum
        // left over from them could not go unnoticed.
        e->Add(-1000);
        e->Finalise();
        e->Reset();
        for (Extended v : k.values)
            e->Add(v);
        e->Finalise();
        const TExtendedMaxMinMeanTotalSDReadOnly* r = c.GetReadOnly();
        EXPECT_EQ(r->GetCount(), static_cast<qint32>(k.values.size())) << k.name;
        EXPECT_EQ(r->GetMin(), k.min) << k.name;
        EXPECT_EQ(r->GetMax(), k.max) << k.name;
        EXPECT_NEAR(r->GetMean(), k.mean, kTol) << k.name;
        EXPECT_NEAR(r->GetSD(), k.sd, kTol) << k.name;
        EXPECT_NEAR(r->GetSE(), k.se, kTol) << k.name;
        // With three values of 0.1, rounding can push the difference of sums slightly below zero,
        // and its square root would then be NaN instead of 0.
        EXPECT_FALSE(std::isnan(r->GetSD())) << k.name;
    }
}

TEST(VornMath, ExtendedAccumulatorBeforeFinaliseAndDerivedValues)
{
    TExtendedMaxMinMeanTotalSDContainer c;
    const TExtendedMaxMinMeanTotalSDReadOnly* r = c.GetReadOnly();
    // Before the first Add the minimum holds a huge positive number and the maximum a huge
    // negative one, so that the first value replaces both. Finalise turns them into 0 if nothing
    // was added.
    EXPECT_EQ(r->GetMin(), 1.1e4932L);
    EXPECT_EQ(r->GetMax(), -1.1e4932L);
    c.GetEditable()->Add(3);
    c.GetEditable()->Add(5);
    EXPECT_EQ(r->GetTotal(), 8);
    EXPECT_EQ(r->GetMean(), 0); // derived values wait for Finalise
    c.GetEditable()->Finalise();

    const Extended mean = 4, sd = std::sqrt(2.0L), se = 1;
    // For the values 3 and 5, code 4 yields the count 2 and code 5 the total 8. Codes 7 and 8 give
    // the mean plus and minus 1.96 deviations, and 9 and 10 do the same with the standard error.
    const std::pair<TAggregateType, Extended> aggregates[] = {
        {0, 3},
        {1, mean},
        {2, 5},
        {4, 2},
        {5, 8},
        {7, mean + 1.96L * sd},
        {8, mean - 1.96L * sd},
        {9, mean + 1.96L * se},
        {10, mean - 1.96L * se},
    };
    for (auto [code, value] : aggregates)
        EXPECT_NEAR(r->GetAggregate(code), value, kTol) << int(code);
    // The gaps at 3 and 6 are refused just like codes past the end, so a caller cannot assume that
    // the codes run without holes.
    for (TAggregateType code : {3, 6, 11, 255})
        EXPECT_EQ(MessageOf<Exception>([&] { r->GetAggregate(code); }),
                  "TExtendedMaxMinMeanTotalSD: Unsupported aggregate type.")
            << int(code);
    EXPECT_NEAR(r->GetMeanPlusSE(), 5, kTol);
    EXPECT_NEAR(r->GetMeanMinusSE(), 3, kTol);
    EXPECT_NEAR(r->GetCoefficientOfVariation(), sd / 4, kTol);
    // The mean of -1 and 1 is 0, and the coefficient would divide by it; the result is 0 instead.
    EXPECT_EQ(ExtendedOf({-1, 1}).GetReadOnly()->GetCoefficientOfVariation(), 0);

    TExtendedMaxMinMeanTotalSDContainer copy;
    copy.GetEditable()->Assign(*r);
    EXPECT_EQ(copy.GetReadOnly()->GetSE(), r->GetSE());
    // The sum of squares is 9 + 25.
    EXPECT_EQ(copy.GetReadOnly()->GetSumOfSquares(), 34);
    copy.GetEditable()->Add(10);
    EXPECT_EQ(r->GetCount(), 2); // a copy, not a view of the same data
}

TEST(VornMath, IntegerAccumulator)
{
    struct Case {
        const char* name;
        std::vector<qint32> values;
        qint32 min, max;
        qint64 total;
        Extended mean, sd;
    };
    // In "extremes" the total is -1 and the mean -0.5, so both values lie 2147483647.5 from the
    // mean and sd is that distance times the root of 2. The smallest value is written as a
    // subtraction because 2147483648 does not fit a 32-bit int.
    const Case cases[] = {
        {"none", {}, 0, 0, 0, 0, 0},
        {"one", {7}, 7, 7, 7, 7, 0},
        {"small", {1, 2, 3, 4}, 1, 4, 10, 2.5L, std::sqrt(5.0L / 3)},
        // Each square and the total's square are past the 32-bit range.
        {"large", {100000, 100002}, 100000, 100002, 200002, 100001, std::sqrt(2.0L)},
        {"extremes",
         {2147483647, -2147483647 - 1},
         -2147483647 - 1,
         2147483647,
         -1,
         -0.5L,
         std::sqrt(2.0L) * 2147483647.5L},
    };
    TIntegerMaxMinMeanTotalSDContainer c;
    for (const Case& k : cases) {
        c.GetEditable()->Add(5);
        c.GetEditable()->Reset();
        for (qint32 v : k.values)
            c.GetEditable()->Add(v);
        c.GetEditable()->Finalise();
        const TIntegerMaxMinMeanTotalSDReadOnly* r = c.GetReadOnly();
        EXPECT_EQ(r->GetCount(), static_cast<qint32>(k.values.size())) << k.name;
        EXPECT_EQ(r->GetMin(), k.min) << k.name;
        EXPECT_EQ(r->GetMax(), k.max) << k.name;
        EXPECT_EQ(r->GetTotal(), k.total) << k.name;
        EXPECT_NEAR(r->GetMean(), k.mean, kTol) << k.name;
        // The tolerance grows with the expected value. For "extremes" sd is about 3.04e9, so the
        // permitted error is about 3; for small results it stays near kTol.
        EXPECT_NEAR(r->GetSD(), k.sd, kTol * (1 + k.sd)) << k.name;
    }
}

TEST(VornMath, ModeAccumulator)
{
    struct Case {
        std::vector<qint32> values;
        qint32 mode, min, max;
        qint64 total;
    };
    // In {3, 5, 5, 3} the 5 is the first to reach a count of two, yet 3 wins because it appeared
    // first. Ties depend on first appearance, not on which value gets to the top count first.
    const Case cases[] = {
        {{3, 5, 5, 3}, 3, 3, 5, 16}, // the first seen of equal counts
        {{4, 5, 5}, 5, 4, 5, 14},    {{}, 0, 0, 0, 0},
        {{-2}, -2, -2, -2, -2},      {{1, 2, 3, 2, 1, 1}, 1, 1, 3, 10},
    };
    TIntegerMaxMinModeTotalContainer c;
    for (const Case& k : cases) {
        // Three 9s would equal or beat the top count of every case, so counts that outlived the
        // Reset would show up as a mode of 9.
        for (qint32 v : {9, 9, 9})
            c.GetEditable()->Add(v);
        c.GetEditable()->Finalise();
        c.GetEditable()->Reset();
        for (qint32 v : k.values)
            c.GetEditable()->Add(v);
        c.GetEditable()->Finalise();
        const TIntegerMaxMinModeTotalReadOnly* r = c.GetReadOnly();
        EXPECT_EQ(r->GetMode(), k.mode);
        EXPECT_EQ(r->GetMin(), k.min);
        EXPECT_EQ(r->GetMax(), k.max);
        EXPECT_EQ(r->GetTotal(), k.total);
        EXPECT_EQ(r->GetCount(), static_cast<qint32>(k.values.size()));
    }

    // A copy carries the counts: one more 5 in the copy outweighs the two 3s there only.
    TIntegerMaxMinModeTotalContainer copy;
    c.GetEditable()->Reset();
    for (qint32 v : {3, 5, 5, 3})
        c.GetEditable()->Add(v);
    // The copy is made before Finalise, so it must carry the running counts and not just finished
    // results. After one more 5 the copy holds three 5s against two 3s, while the original still
    // has its tie and answers 3.
    copy.GetEditable()->Assign(*c.GetReadOnly());
    copy.GetEditable()->Add(5);
    copy.GetEditable()->Finalise();
    c.GetEditable()->Finalise();
    EXPECT_EQ(copy.GetReadOnly()->GetMode(), 5);
    EXPECT_EQ(c.GetReadOnly()->GetMode(), 3);
}

TEST(VornMath, XYAnalysis)
{
    struct Case {
        const char* name;
        std::vector<std::pair<Extended, Extended>> points;
        Extended slope, intercept, sdx, sdy;
    };
    // In "falling" both means are 2.5, the cross products add up to -4 and the x squares to 5, so
    // the slope is -0.8 and the intercept 2.5 + 0.8 * 2.5 = 4.5. When all x are equal no slope can
    // be computed, and the result is slope 0 with the mean of y as intercept, here 15 / 3 = 5.
    const Case cases[] = {
        {"line", {{0, 1}, {1, 3}, {2, 5}}, 2, 1, 1, 2},
        {"all x equal", {{2, 1}, {2, 4}, {2, 10}}, 0, 5, 0, std::sqrt(21.0L)},
        {"identical pairs", {{0.1L, 0.7L}, {0.1L, 0.7L}, {0.1L, 0.7L}}, 0, 0.7L, 0, 0},
        {"falling", {{1, 4}, {2, 2}, {3, 3}, {4, 1}}, -0.8L, 4.5L, std::sqrt(5.0L / 3), std::sqrt(5.0L / 3)},
        {"one point", {{3, 4}}, 0, 4, 0, 0},
    };
    TXYAnalysisContainer c;
    for (const Case& k : cases) {
        c.GetEditable()->Add(50, -50);
        c.GetEditable()->Reset();
        for (auto [x, y] : k.points)
            c.GetEditable()->Add(x, y);
        c.GetEditable()->Finalise();
        const TXYAnalysisReadOnly* r = c.GetReadOnly();
        // Starting from -99, which no case expects, shows that the call really writes both
        // outputs.
        Extended slope = -99, intercept = -99;
        r->getLinearRegression(slope, intercept);
        EXPECT_NEAR(slope, k.slope, 1e-6L) << k.name; // the denominator is single precision
        EXPECT_NEAR(intercept, k.intercept, 1e-6L) << k.name;
        EXPECT_NEAR(r->GetSDX(), k.sdx, kTol) << k.name;
        EXPECT_NEAR(r->GetSDY(), k.sdy, kTol) << k.name;
        EXPECT_FALSE(std::isnan(r->GetSDX()) || std::isnan(r->GetSDY())) << k.name;
    }

    c.GetEditable()->Reset();
    // The points come in unsorted, so the limits cannot simply be the first and last ones. The
    // mean of y is 6 and its squared deviations are 16, 16 and 0, so the deviation is the root of
    // 32 / 2, or 4; the limits below build on these two numbers.
    for (auto [x, y] : {std::pair<Extended, Extended>{1, 10}, {3, 2}, {2, 6}})
        c.GetEditable()->Add(x, y);
    c.GetEditable()->Finalise();
    const TXYAnalysisReadOnly* r = c.GetReadOnly();
    EXPECT_EQ(r->GetCount(), 3);
    EXPECT_EQ(r->GetMinX(), 1);
    EXPECT_EQ(r->GetMaxX(), 3);
    EXPECT_EQ(r->GetMinY(), 2);
    EXPECT_EQ(r->GetMaxY(), 10);
    EXPECT_EQ(r->GetSumX(), 6);
    EXPECT_EQ(r->GetSumY(), 18);
    EXPECT_EQ(r->GetSumXSquared(), 14);
    EXPECT_EQ(r->GetSumYSquared(), 140);
    EXPECT_EQ(r->GetSumXY(), 28);
    EXPECT_NEAR(r->GetSEY(), 4 / std::sqrt(3.0L), kTol);
    EXPECT_NEAR(r->GetUpperLimitY(), 6 + 1.96L * 4, kTol);
    EXPECT_NEAR(r->GetLowerLimitY(), 6 - 1.96L * 4, kTol);
    EXPECT_NEAR(r->GetLowerCIOfMeanY(), 6 - 1.96L * 4 / std::sqrt(3.0L), kTol);
}

// With no points Finalise sets the limits to 0, but a regression raises. This differs from points
// that all share one x, where a slope of 0 is returned.
TEST(VornMath, XYAnalysisWithoutData)
{
    TXYAnalysisContainer c;
    EXPECT_EQ(c.GetReadOnly()->GetMinX(), 1.1e4932L);
    c.GetEditable()->Finalise();
    const TXYAnalysisReadOnly* r = c.GetReadOnly();
    EXPECT_EQ(r->GetMinX(), 0);
    EXPECT_EQ(r->GetMaxY(), 0);
    Extended slope, intercept;
    EXPECT_EQ(MessageOf<Exception>([&] { r->getLinearRegression(slope, intercept); }),
              "TXYAnalysis.getLinearRegression: Divide by Zero");
}

TEST(VornMath, RegressionDividesBySinglePrecisionDenominator)
{
    // x = 0 and 0.1: the denominator 0.005 is not a float, so the slope shows the float's rounding.
    TXYAnalysisContainer c;
    c.GetEditable()->Add(0, 0);
    c.GetEditable()->Add(0.1L, 1);
    c.GetEditable()->Finalise();
    Extended slope, intercept;
    c.GetReadOnly()->getLinearRegression(slope, intercept);
    // With n = 2 the x squares give 0.01 - 0.01 / 2 = 0.005 and the cross products 0.1 - 0.1 / 2 =
    // 0.05. Only the denominator passes through float before the division.
    const Extended expected = 0.05L / static_cast<Extended>(static_cast<float>(0.005L));
    EXPECT_EQ(slope, expected);
    // Guards the test itself: if both quotients were equal, the check above could not tell the two
    // precisions apart.
    EXPECT_NE(slope, 0.05L / 0.005L);
}

// Assign replaces the whole contents of the target with independent copies. The target starts with
// three items against two in the source, so it has to shrink as well as overwrite.
TEST(VornMath, ExtendedListAssignCopies)
{
    TExtendedMaxMinMeanTotalSDListContainer source;
    for (Extended v : {1, 2}) {
        auto item = std::make_unique<TExtendedMaxMinMeanTotalSDContainer>();
        item->GetEditable()->Add(v);
        // Each item holds v and 3v. The second one therefore has 2 and 6, with mean 4 and squares
        // 4 + 36 = 40; the first has mean 2.
        item->GetEditable()->Add(v * 3);
        item->GetEditable()->Finalise();
        // Add returns the index of the new item, so the values 1 and 2 land at 0 and 1.
        EXPECT_EQ(source.GetEditable()->Add(std::move(item)), static_cast<qint32>(v) - 1);
    }
    TExtendedMaxMinMeanTotalSDListContainer target;
    target.GetEditable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
    target.GetEditable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
    target.GetEditable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
    target.GetEditable()->Assign(*source.GetReadOnly());
    ASSERT_EQ(target.GetCount(), 2);
    EXPECT_EQ(target.GetReadOnly()->GetItem(1)->GetMean(), 4);
    EXPECT_EQ(target.GetReadOnly()->GetItem(1)->GetSumOfSquares(), 40);
    target.GetEditable()->GetItem(0)->Reset();
    EXPECT_EQ(source.GetReadOnly()->GetItem(0)->GetMean(), 2);

    // Assigning a list to itself must not clear it before reading from it.
    source.GetEditable()->Assign(*source.GetReadOnly());
    EXPECT_EQ(source.GetCount(), 2);
    EXPECT_EQ(MessageOf<EListError>([&] { source.GetReadOnly()->GetItem(2); }),
              "List index out of bounds (2)");
    EXPECT_THROW(source.GetEditable()->GetItem(-1), EListError);
}

namespace
{
struct AnovaCase {
    const char* name;
    std::vector<std::vector<Extended>> groups;
    Extended ssTotal, ssBetween, ssWithin;
    qint32 dfBetween, dfWithin;
    Extended msBetween, msWithin;
};

// Reset sets the number of groups, and values are then added by group index, so an empty inner
// vector leaves a group without data. Finalise is left to the caller because some tests expect it
// to raise.
void FillAnova(TOneWayAnova* a, const std::vector<std::vector<Extended>>& groups)
{
    a->Reset(static_cast<qint32>(groups.size()));
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (Extended v : groups[g])
            a->AddValue(static_cast<qint32>(g), v);
}
} // namespace

TEST(VornMath, OneWayAnovaMatchesExactArithmetic)
{
    // Expected values from tests/base/vornmath_reference.py (Python 3 standard library, exact rational
    // arithmetic from deviations about the group means).
    const AnovaCase cases[] = {
        {"two groups", {{1, 2, 3}, {4, 5, 6}}, 17.5L, 13.5L, 4, 1, 4, 13.5L, 1},
        {"peak flows",
         {{410, 425, 398}, {380, 372, 391, 385}, {402, 415}, {395, 388, 400}},
         2490.25L,
         1773.0833333333333L,
         717.16666666666663L,
         3,
         8,
         591.02777777777783L,
         89.645833333333329L},
        {"fractions",
         {{2.5L, 3.25L, 4.75L, 3.5L}, {5.25L, 6.75L, 6}, {1, 2}},
         29.638888888888889L,
         25.388888888888889L,
         4.25L,
         2,
         6,
         12.694444444444445L,
         0.70833333333333337L},
    };
    // One container serves all the cases, so the sums and group counts of one case must be gone
    // before the next.
    TOneWayAnovaContainer c;
    for (const AnovaCase& k : cases) {
        // For {1, 2, 3} and {4, 5, 6} the overall mean is 3.5. Between the groups that makes 6 *
        // 1.5 * 1.5 = 13.5, within them 2 + 2 = 4, and together 17.5. The degrees of freedom are 2
        // - 1 and 6 - 2.
        FillAnova(c.GetEditable(), k.groups);
        c.GetEditable()->Finalise();
        const TOneWayAnovaReadOnly* r = c.GetReadOnly();
        EXPECT_NEAR(r->GetSSTotal(), k.ssTotal, kTol) << k.name;
        EXPECT_NEAR(r->GetSSBetween(), k.ssBetween, kTol) << k.name;
        EXPECT_NEAR(r->GetSSWithin(), k.ssWithin, kTol) << k.name;
        EXPECT_EQ(r->GetDFBetween(), k.dfBetween) << k.name;
        EXPECT_EQ(r->GetDFWithin(), k.dfWithin) << k.name;
        EXPECT_NEAR(r->GetMSBetween(), k.msBetween, kTol) << k.name;
        EXPECT_NEAR(r->GetMSWithin(), k.msWithin, kTol) << k.name;
        EXPECT_EQ(r->GetGroups()->GetCount(), static_cast<qint32>(k.groups.size())) << k.name;
    }
    // These read the last case: 4 + 3 + 2 values, and a second group of 5.25, 6.75 and 6 with mean
    // 6.
    EXPECT_EQ(c.GetReadOnly()->GetTotalCount(), 9);
    EXPECT_EQ(c.GetReadOnly()->GetGroups()->GetItem(1)->GetMean(), 6);
}

TEST(VornMath, OneWayAnovaEndsWithoutGroups)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Extended>> groups;
        const char* error;
    };
    // A null error means that Finalise returns normally. One value per group leaves no degrees of
    // freedom within the groups, and a single group leaves none between them; both end quietly
    // with an empty result, while a group without data raises and names its index.
    const Case cases[] = {
        {"one value per group", {{1}, {5}, {9}}, nullptr},
        {"a single group", {{1, 2, 3}}, nullptr},
        {"no groups", {}, nullptr},
        {"an empty group", {{1, 2}, {}, {3, 4}}, "TOneWayAnova.Finalise: Group 1 has no data."},
        {"the first group empty", {{}, {1, 2}}, "TOneWayAnova.Finalise: Group 0 has no data."},
    };
    TOneWayAnovaContainer c;
    for (const Case& k : cases) {
        // A complete analysis runs first, so the zeros checked below must come from this case and
        // not from a container that was never filled.
        FillAnova(c.GetEditable(), {{1, 2, 3}, {4, 5, 6}});
        c.GetEditable()->Finalise();
        FillAnova(c.GetEditable(), k.groups);
        if (k.error) {
            EXPECT_EQ(MessageOf<EVornDiv0>([&] { c.GetEditable()->Finalise(); }), k.error) << k.name;
        } else {
            c.GetEditable()->Finalise();
        }
        const TOneWayAnovaReadOnly* r = c.GetReadOnly();
        // The groups are dropped in the failing cases as well, so a caller who catches the
        // exception finds no partial result. New values need another Reset first, as the AddValue
        // at the end shows.
        EXPECT_EQ(r->GetGroups()->GetCount(), 0) << k.name;
        EXPECT_EQ(r->GetTotalCount(), 0) << k.name;
        EXPECT_EQ(r->GetSSTotal(), 0) << k.name;
        EXPECT_EQ(r->GetSSBetween(), 0) << k.name;
        EXPECT_EQ(r->GetDFWithin(), 0) << k.name;
        EXPECT_EQ(r->GetMSWithin(), 0) << k.name;
    }
    EXPECT_EQ(EVornDiv0("x").ClassName(), "EVornDiv0");
    EXPECT_THROW(c.GetEditable()->AddValue(0, 1), EListError);
}

TEST(VornMath, OneWayAnovaAssign)
{
    TOneWayAnovaContainer source, target;
    FillAnova(source.GetEditable(), {{1, 2, 3}, {4, 5, 6}});
    source.GetEditable()->Finalise();
    // The target begins with three groups that were never finalised, so Assign has to replace both
    // the group list and the results.
    FillAnova(target.GetEditable(), {{7}, {8}, {9}});
    target.GetEditable()->Assign(*source.GetReadOnly());
    const TOneWayAnovaReadOnly* r = target.GetReadOnly();
    EXPECT_EQ(r->GetSSWithin(), 4);
    EXPECT_EQ(r->GetMSBetween(), 13.5L);
    EXPECT_EQ(r->GetDFWithin(), 4);
    EXPECT_EQ(r->GetTotalCount(), 6);
    ASSERT_EQ(r->GetGroups()->GetCount(), 2);
    EXPECT_EQ(r->GetGroups()->GetItem(1)->GetTotal(), 15);
    // Adding to a group of the target must leave the source group at three values, which shows
    // that the groups are copied and not shared.
    target.GetEditable()->GetGroups()->GetItem(0)->Add(100);
    EXPECT_EQ(source.GetReadOnly()->GetGroups()->GetItem(0)->GetCount(), 3);

    target.GetEditable()->Assign(*target.GetReadOnly());
    EXPECT_EQ(r->GetGroups()->GetCount(), 2);
}

TEST(VornMath, StudentTProbability)
{
    // Closed forms, and values from tests/base/vornmath_reference.py (Python 3 standard library: the
    // regularized incomplete beta function by its continued fraction).
    struct Case {
        Extended t, n, p;
    };
    // The probability covers both tails: t = 0 gives 1, and the sign of t makes no difference, as
    // 1 and -1 with n = 1 both give 0.5. For n = 2 the closed form is 1 - t / sqrt(t * t + 2).
    const Case cases[] = {
        {0, 1, 1},
        {0, 2, 1},
        {0, 7, 1},
        {0, 28, 1},
        {1, 1, 0.5L},
        {-1, 1, 0.5L},
        {1.5L, 2, 1 - 1.5L / std::sqrt(1.5L * 1.5L + 2)},
        {4, 2, 0.057190958417936616L},
        {0.3L, 1, 0.8144528418445155L},
        {0.7L, 3, 0.53432699830476382L},
        {3, 4, 0.039941968071718827L},
        {2, 5, 0.10193947882985836L},
        {-1.2L, 7, 0.26917193682720608L},
        {1.5L, 10, 0.16450732644544019L},
        {2.5L, 28, 0.018550923069545849L},
        {10, 30, 4.5752514082295825e-11L},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(StudentTProbability(k.t, k.n), k.p, kTol) << "t " << double(k.t) << " n " << double(k.n);
    // The error depends on both arguments. With n = 0 a nonzero t raises EZeroDivide, while t = 0
    // raises EInvalidOp, as does a negative n.
    EXPECT_THROW(StudentTProbability(1, 0), EZeroDivide);
    EXPECT_THROW(StudentTProbability(0, 0), EInvalidOp);
    EXPECT_THROW(StudentTProbability(1, -3), EInvalidOp);
}

TEST(VornMath, InverseStudentTIsTheBisection)
{
    // "steps" is the same 19-step bisection repeated in tests/base/vornmath_reference.py over its own
    // probability; "quantile" is the true quantile, which the bisection reaches only to about 1e-3.
    struct Case {
        Extended p, n, steps, quantile;
    };
    // A quantile of 0 means that no true value is given, and the looser comparison is skipped for
    // that case.
    const Case cases[] = {
        {0.05L, 10, 2.2281557283681526L, 2.228138851986L}, {0.05L, 1, 12.706517476667276L, 12.706204736175L},
        {0.025483L, 28, 2.3598943880853356L, 0},           {0.01L, 5, 4.0321825179724922L, 4.032142983558L},
        {0.1L, 3, 2.3533614332222554L, 2.353363434802L},
    };
    for (const Case& k : cases) {
        const Extended t = InverseStudentT(k.p, k.n);
        // The tight tolerance pins the number of steps and the starting interval, not just the
        // quality of the answer. A more accurate method would fail here.
        EXPECT_NEAR(t, k.steps, kTol) << double(k.p) << " " << double(k.n);
        if (k.quantile != 0) {
            EXPECT_NEAR(t, k.quantile, 1e-3L) << double(k.p) << " " << double(k.n);
        }
    }
    // For p = 0.05 and n = 1 the result is about 3.1e-4 above the true quantile, inside the 1e-3
    // allowed above but clearly not equal to it.
    EXPECT_GT(std::fabs(InverseStudentT(0.05L, 1) - 12.706204736175L), 1e-4L);
}

TEST(VornMath, PolygonArea)
{
    // The outlines are closed, with the last point repeating the first. The sign of the area gives
    // the direction: the same 4 by 3 rectangle yields 12 one way round and -12 the other.
    const std::vector<QPoint> ccw = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
    const std::vector<QPoint> cw = {{0, 0}, {0, 3}, {4, 3}, {4, 0}, {0, 0}};
    const std::vector<QPoint> triangle = {{1000, 0}, {0, 1000}, {-1000, 0}, {1000, 0}};
    // The area of 1e10 does not fit in 32 bits, so the products of coordinates have to be formed
    // in a wider type.
    const std::vector<QPoint> big = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}};
    EXPECT_EQ(PolygonArea(ccw), 12);
    EXPECT_EQ(PolygonArea(cw), -12);
    EXPECT_EQ(PolygonArea(triangle), 1000000);
    EXPECT_EQ(PolygonArea(big), 1e10);
    // Takes the first 0, 1 or 3 points of the rectangle. Even a closed triangle needs four
    // entries, so three are still too few.
    for (std::size_t n : {0, 1, 3})
        EXPECT_EQ(MessageOf<Exception>([&] { PolygonArea(std::span<const QPoint>(ccw.data(), n)); }),
                  "PolygonArea:  Polygon is degenerate")
            << n;
}

TEST(VornMath, ForEachCombination)
{
    const std::vector<char> source = {'a', 'b', 'c', 'd'};
    struct Case {
        std::size_t sourceCount, slotCount;
        std::vector<std::string> expected;
    };
    // Combinations come in order of source position, and items keep that order within each one. No
    // slots means one call with an empty choice, even for an empty source, whereas more slots than
    // items means no call at all.
    const Case cases[] = {
        {3, 2, {"ab", "ac", "bc"}},
        {3, 0, {""}},
        {3, 4, {}},
        {3, 3, {"abc"}},
        {4, 1, {"a", "b", "c", "d"}},
        {4, 3, {"abc", "abd", "acd", "bcd"}},
        {0, 0, {""}},
    };
    for (const Case& k : cases) {
        const std::vector<char> items(source.begin(), source.begin() + static_cast<long>(k.sourceCount));
        std::vector<char> selection(k.slotCount);
        std::vector<std::string> calls;
        // The size of `selection` sets how many items are chosen, and `calls` is handed through to
        // the callback as its first argument.
        ForEachCombination(
            items, selection,
            [](std::vector<std::string>& out, const std::vector<char>& chosen) {
                out.emplace_back(chosen.begin(), chosen.end());
                return false; // does not stop the enumeration
            },
            calls);
        EXPECT_EQ(calls, k.expected) << k.sourceCount << " choose " << k.slotCount;
    }
}

TEST(VornMath, SmallNumericRoutines)
{
    const Extended values[] = {1, 5, 3, 5, -2};
    EXPECT_EQ(SumExtendedArray(values), 12);
    EXPECT_EQ(SumExtendedArray({}), 0);
    // The largest value 5 stands at 1 and 3, and the first position is returned.
    EXPECT_EQ(IndexOfMaxExtended(values), 1);
    // The index counts from the start of the span, not of the array. The only value is -2, so a
    // search that began with a maximum of 0 would find nothing.
    EXPECT_EQ(IndexOfMaxExtended(std::span<const Extended>(values + 4, 1)), 0);
    // An empty input has no largest element and raises, unlike the sum above, which is 0.
    EXPECT_THROW(IndexOfMaxExtended({}), ERangeError);

    // Rounding goes towards plus or minus infinity and not away from zero, so -7 with step 5 gives
    // -5 up and -10 down. For 2.6 and 0.5 the quotient is 5.2, which gives 6 * 0.5 = 3 and 5 * 0.5
    // = 2.5.
    const Extended rounding[][4] = {
        // value, step, up, down
        {7, 5, 10, 5}, {-7, 5, -5, -10}, {10, 5, 10, 10}, {0, 5, 0, 0}, {2.6L, 0.5L, 3, 2.5L},
    };
    for (auto& r : rounding) {
        EXPECT_EQ(RoundUpToMultiple(r[0], r[1]), r[2]) << double(r[0]) << " " << double(r[1]);
        EXPECT_EQ(RoundDownToMultiple(r[0], r[1]), r[3]) << double(r[0]) << " " << double(r[1]);
    }
    EXPECT_THROW(RoundUpToMultiple(7, 0), EZeroDivide);
    EXPECT_THROW(RoundDownToMultiple(0, 0), EInvalidOp);

    // No tolerance is applied: even 1e-12 above zero rounds up to 1. Negative values move towards
    // zero, so -2.1 gives -2.
    const std::pair<Extended, qint32> ceilings[] = {{2.1L, 3}, {-2.1L, -2}, {3, 3},
                                                    {0, 0},    {-0.5L, 0},  {1e-12L, 1}};
    for (auto [x, c] : ceilings)
        EXPECT_EQ(CeilToInt(x), c) << double(x);
    // The value 3e9 is above 2147483647, the largest qint32, and must raise instead of wrapping
    // round.
    EXPECT_THROW(CeilToInt(3e9L), ERangeError);
}
