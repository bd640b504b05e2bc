#pragma once

#include "core/timeparse/MatchResult.h"

namespace tarnwick {

// A part-of-day word ("下午", "今晚", ...) and the hour it stands for when no clock time is written.
struct TimePeriodMatch : MatchResult
{
    QString pattern;
    int hour = 0;

    bool operator==(const TimePeriodMatch &) const = default;
};

} // namespace tarnwick
