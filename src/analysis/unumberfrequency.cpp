/*
 * Counts one decimal digit of each value into ten entries, which Finalise then divides in place by
 * the number of values, so Reset has to come before counting starts again.
 */
#include "unumberfrequency.h"

#include <cmath>

namespace
{

qint32 DigitBase(Single x)
{
    const double magnitude = std::fabs(double(x));
    // Written as a negated test so that NaN, which fails the comparison, is rejected too.
    if (!(magnitude < 2147483648.0))
        throw Exception(QStringLiteral("Cannot calculate for readings greater than ") +
                        QString::number(2147483647));
    return qint32(magnitude);
}

} // namespace

void TNumberFrequency::Reset()
{
    FFrequencies.fill(0);
    FCount = 0;
}

void TNumberFrequency::AddUnitsDigit(Single x)
{
    const qint32 n = DigitBase(x);
    ++FCount;
    FFrequencies[n % 10] += 1;
}

void TNumberFrequency::AddTensDigit(Single x)
{
    const qint32 n = DigitBase(x);
    ++FCount;
    // 237 gives 37 / 10 = 3; a value below 10 counts as tens digit 0.
    FFrequencies[(n % 100) / 10] += 1;
}

void TNumberFrequency::Finalise()
{
    if (FCount == 0)
        return;
    for (int i = 0; i < 10; ++i)
        FFrequencies[i] = Single(FFrequencies[i] / FCount);
}

Single TNumberFrequency::GetFrequency(int index) const
{
    if (index < 0 || index >= int(FFrequencies.size()))
        throw ERangeError(SxMessages::RangeError);
    return FFrequencies[index];
}

Single DigitPreferenceValue(Single reading, TReadingType type)
{
    const Single multiplier = Single(ReadingTypeDigitMultiplier(type));
    return reading * multiplier;
}
