#pragma once
// Numeric types, rounding and the checked arithmetic the original's platform trapped.

#include <QtGlobal>
#include <cstdint>

using Extended = long double;
using Single = float;

// Halves go to the even neighbour. Raises EInvalidOp when the value has no Int64 result.
qint64 Round(Extended value);
// Towards zero. Raises EInvalidOp when the value has no Int64 result.
qint64 Trunc(Extended value);
Extended Frac(Extended value);
Extended Int(Extended value);

// 32-bit integer arithmetic that raises EIntOverflow, and division that raises EDivByZero.
qint32 CheckedAdd(qint32 a, qint32 b);
qint32 CheckedSub(qint32 a, qint32 b);
qint32 CheckedMul(qint32 a, qint32 b);
qint32 CheckedDiv(qint32 a, qint32 b);
qint32 CheckedMod(qint32 a, qint32 b);
// Narrows to 32 bits, raising ERangeError when the value does not fit.
qint32 CheckedToInt32(qint64 value);

// Floating-point division that raises EZeroDivide (x/0) or EInvalidOp (0/0), and a check that
// raises EInvalidOp for a value that is not finite.
Extended CheckedFDiv(Extended a, Extended b);
Extended CheckFinite(Extended value);
// Narrows to a single, raising EOverflow for a value beyond its range (or not finite), which would
// otherwise become infinite.
Single CheckedToSingle(Extended value);
bool IsFiniteValue(Extended value);
