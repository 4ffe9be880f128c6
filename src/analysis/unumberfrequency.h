#pragma once
// How often each digit stands as the units digit and as the tens digit of the readings.

#include "SerixConstants.h"
#include "sxmath.h"

#include <array>

class TNumberFrequency
{
public:
    void Reset();
    // Raise an Exception for a value that is not finite or not below 2^31 in magnitude.
    void AddUnitsDigit(Single x);
    void AddTensDigit(Single x);
    // Entries 0 to 9 become shares of the count.
    void Finalise();
    // Entry 0 to 10; another index raises ERangeError.
    Single GetFrequency(int index) const;
    qint32 GetCount() const { return FCount; }

private:
    std::array<Single, 11> FFrequencies{};
    qint32 FCount = 0;
};

class TNumberFrequencies
{
public:
    TNumberFrequency* GetUnits() { return &FUnits; }
    TNumberFrequency* GetTens() { return &FTens; }
    const TNumberFrequency* GetUnits() const { return &FUnits; }
    const TNumberFrequency* GetTens() const { return &FTens; }

private:
    TNumberFrequency FUnits;
    TNumberFrequency FTens;
};

// The value whose digits are counted: the reading times the reading type's digit multiplier, as a
// single (FEV1 2.34 gives 233.99998).
Single DigitPreferenceValue(Single reading, TReadingType type);
