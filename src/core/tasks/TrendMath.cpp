/*
 * Adds and averages 64-bit order keys without wrapping, through an overflow check and a 128-bit
 * intermediate.
 */
#include "core/tasks/TrendMath.h"

#include <limits>

namespace tarnwick {

qint64 TrendMath::add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) {
        return sum;
    }
    // Overflow needs both operands of one sign, so `b` alone tells which limit was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 TrendMath::mean(qint64 a, qint64 b)
{
    return static_cast<qint64>((static_cast<__int128>(a) + b) / 2);
}

} // namespace tarnwick
