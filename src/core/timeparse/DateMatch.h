#pragma once

#include "core/timeparse/MatchResult.h"

#include <QDateTime>

namespace tarnwick {

// A date, weekday, relative day or duration found in the compact title.
struct DateMatch : MatchResult
{
    // Local wall-clock reading (WallClock).
    QDateTime dateTime;

    bool operator==(const DateMatch &) const = default;
};

} // namespace tarnwick
