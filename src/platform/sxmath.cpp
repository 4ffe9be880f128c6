/*
 * Arithmetic and conversions that raise an exception where plain C++ would overflow, divide by
 * zero or yield NaN or infinity. Conversions to integers round or truncate first, then test the
 * range, and cast last, since casting an unrepresentable value is undefined. Frac and Int are the
 * exceptions: they raise nothing.
 */
#include "sxmath.h"
#include "sxexceptions.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace
{
constexpr Extended kInt64Limit = 9223372036854775808.0L; // 2^63

void CheckInt64Range(Extended v)
{
    // The bounds differ because -2^63 fits in 64 bits and 2^63 does not.
    if (!std::isfinite(v) || v >= kInt64Limit || v < -kInt64Limit)
        throw EInvalidOp(SxMessages::InvalidOp);
}
} // namespace

qint64 Round(Extended value)
{
    // nearbyintl follows the current rounding mode, which is round-to-nearest-even by default.
    const Extended r = std::nearbyintl(value);
    // The rounded value is tested, as rounding can itself reach 2^63. Ties go to even: 2.5 gives 2
    // and 3.5 gives 4.
    CheckInt64Range(r);
    return static_cast<qint64>(r);
}

qint64 Trunc(Extended value)
{
    const Extended t = std::truncl(value);
    CheckInt64Range(t);
    return static_cast<qint64>(t);
}

Extended Frac(Extended value)
{
    // The sign is kept: -2.75 gives -0.75.
    return value - std::truncl(value);
}
Extended Int(Extended value)
{
    return std::truncl(value);
}

qint32 CheckedAdd(qint32 a, qint32 b)
{
    qint32 r;
    // The builtin reports overflow without the undefined behaviour of a plain signed addition.
    if (__builtin_add_overflow(a, b, &r))
        throw EIntOverflow(SxMessages::IntOverflow);
    return r;
}

qint32 CheckedSub(qint32 a, qint32 b)
{
    qint32 r;
    if (__builtin_sub_overflow(a, b, &r))
        throw EIntOverflow(SxMessages::IntOverflow);
    return r;
}

qint32 CheckedMul(qint32 a, qint32 b)
{
    qint32 r;
    if (__builtin_mul_overflow(a, b, &r))
        throw EIntOverflow(SxMessages::IntOverflow);
    return r;
}

qint32 CheckedDiv(qint32 a, qint32 b)
{
    if (b == 0)
        throw EDivByZero(SxMessages::DivByZero);
    // -2147483648 / -1 would be 2147483648, one above the largest qint32.
    if (a == std::numeric_limits<qint32>::min() && b == -1)
        throw EIntOverflow(SxMessages::IntOverflow);
    return a / b;
}

qint32 CheckedMod(qint32 a, qint32 b)
{
    if (b == 0)
        throw EDivByZero(SxMessages::DivByZero);
    // The remainder is 0 for every a, and the smallest qint32 % -1 would be undefined.
    if (b == -1)
        return 0;
    return a % b;
}

qint32 CheckedToInt32(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw ERangeError(SxMessages::RangeError);
    return static_cast<qint32>(value);
}

Extended CheckedFDiv(Extended a, Extended b)
{
    if (b == 0) {
        // 0 / 0 is an invalid operation, while 5 / 0 is a division by zero.
        if (a == 0 || std::isnan(a))
            throw EInvalidOp(SxMessages::InvalidOp);
        throw EZeroDivide(SxMessages::ZeroDivide);
    }
    return CheckFinite(a / b);
}

bool IsFiniteValue(Extended value)
{
    return std::isfinite(value);
}

Single CheckedToSingle(Extended value)
{
    if (std::isnan(value))
        throw EInvalidOp(SxMessages::InvalidOp);
    // Tested before narrowing, so a finite value too large for Single raises too.
    if (std::isinf(value) || std::fabs(value) > std::numeric_limits<Single>::max())
        throw EOverflow(SxMessages::Overflow);
    return Single(value);
}

Extended CheckFinite(Extended value)
{
    if (std::isnan(value))
        throw EInvalidOp(SxMessages::InvalidOp);
    if (std::isinf(value))
        throw EOverflow(SxMessages::Overflow);
    return value;
}
