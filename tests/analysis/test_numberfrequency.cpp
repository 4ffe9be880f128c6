/*
 * Checks the tally of last and second-last digits that shows whether readings favour certain
 * endings. Values are added one at a time, Finalise turns the counts into shares of the total, and
 * Reset returns the object to zero for another round. Volumes first pass through
 * DigitPreferenceValue, which scales them so that their decimals become the counted digits. Values
 * too large for an integer are refused before they are counted.
 */
#include "unumberfrequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(NumberFrequency, CountsUnitsAndTensDigits)
{
    struct Case {
        Single value;
        int units;
        int tens;
    };
    // The sign is ignored and the fraction is cut off, not rounded: 99.9 counts as 99, where
    // rounding to 100 would give 0 and 0. A missing tens digit counts as 0, as for 7. The last
    // value is the largest Single below 2147483648.
    const Case cases[] = {
        {455, 5, 5}, {1205, 5, 0}, {7, 7, 0}, {-455, 5, 5}, {99.9f, 9, 9}, {2147483520.0f, 0, 2},
    };
    for (const Case& c : cases) {
        TNumberFrequency units, tens;
        units.Reset();
        tens.Reset();
        units.AddUnitsDigit(c.value);
        tens.AddTensDigit(c.value);
        // Index 10 is a valid entry that no single digit can reach, so it must stay 0.
        for (int d = 0; d <= 10; ++d) {
            EXPECT_EQ(units.GetFrequency(d), d == c.units ? 1 : 0) << c.value << " units " << d;
            EXPECT_EQ(tens.GetFrequency(d), d == c.tens ? 1 : 0) << c.value << " tens " << d;
        }
        EXPECT_EQ(units.GetCount(), 1);
    }
}

TEST(NumberFrequency, VolumesCountHundredthsAndTenthsOfTheSingleProduct)
{
    const Single value = DigitPreferenceValue(2.34f, rtFEV1);
    EXPECT_FLOAT_EQ(value, 233.99998f);
    // Needed beside the check above, whose tolerance of four float steps would also accept 234.
    // Being just below 234 is what makes the units digit 3 instead of 4.
    EXPECT_LT(value, 234.0f);
    TNumberFrequencies digits;
    digits.GetUnits()->AddUnitsDigit(value);
    digits.GetTens()->AddTensDigit(value);
    EXPECT_EQ(digits.GetUnits()->GetFrequency(3), 1);
    EXPECT_EQ(digits.GetTens()->GetFrequency(3), 1);
    EXPECT_EQ(DigitPreferenceValue(455, rtPEF), 455);
}

TEST(NumberFrequency, FinaliseGivesSharesAndLeavesAnEmptyCountAtZero)
{
    TNumberFrequency units;
    // With nothing counted there is no total to divide by, so the entries must stay 0 and not
    // become NaN.
    units.Finalise();
    for (int d = 0; d <= 10; ++d)
        EXPECT_EQ(units.GetFrequency(d), 0);

    // Three of the four values end in 0 and one in 5, giving 3/4 and 1/4.
    for (Single v : {450.0f, 500.0f, 455.0f, 460.0f})
        units.AddUnitsDigit(v);
    units.Finalise();
    EXPECT_FLOAT_EQ(units.GetFrequency(0), 0.75f);
    EXPECT_FLOAT_EQ(units.GetFrequency(5), 0.25f);
    EXPECT_EQ(units.GetFrequency(10), 0);
    EXPECT_EQ(units.GetCount(), 4);
    units.Reset();
    EXPECT_EQ(units.GetCount(), 0);
    EXPECT_EQ(units.GetFrequency(0), 0);
}

TEST(NumberFrequency, RefusesValuesOutsideTheIntegerRange)
{
    // The limit applies to the size without the sign, so -2147483648 is refused although a signed
    // 32-bit integer can hold it.
    const Single refused[] = {2147483648.0f,
                              -2147483648.0f,
                              -3e9f,
                              1e30f,
                              std::numeric_limits<Single>::quiet_NaN(),
                              std::numeric_limits<Single>::infinity()};
    for (Single v : refused) {
        TNumberFrequency units;
        try {
            units.AddUnitsDigit(v);
            ADD_FAILURE() << v << " accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot calculate for readings greater than 2147483647") << v;
        }
        EXPECT_THROW(units.AddTensDigit(v), Exception) << v;
        // Both refused calls must leave the count as it was.
        EXPECT_EQ(units.GetCount(), 0) << v;
    }
}

TEST(NumberFrequency, FrequencyIndexOutsideTheEntriesIsARangeError)
{
    TNumberFrequency units;
    EXPECT_THROW(units.GetFrequency(-1), ERangeError);
    EXPECT_THROW(units.GetFrequency(11), ERangeError);
}

} // namespace
