#pragma once

#include <QtGlobal>

namespace tarnwick {

// Order-key arithmetic that cannot overflow: keys and counters come from other devices through
// sync, so a stored value may sit at the edge of the 64-bit range.
class TrendMath
{
public:
    // a + b, held at the 64-bit limits.
    static qint64 add(qint64 a, qint64 b);
    // (a + b) / 2 truncated toward zero, without overflow.
    static qint64 mean(qint64 a, qint64 b);
};

} // namespace tarnwick
