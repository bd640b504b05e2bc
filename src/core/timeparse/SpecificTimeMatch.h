#pragma once

#include "core/timeparse/MatchResult.h"

namespace tarnwick {

// A clock time as written: hour 0 to 24 on the face of the clock, minute 0 to 59.
struct SpecificTimeMatch : MatchResult
{
    int hour = 0;
    int minute = 0;

    bool operator==(const SpecificTimeMatch &) const = default;
};

} // namespace tarnwick
