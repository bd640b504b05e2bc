#pragma once

#include "core/timeparse/TimePeriodMatch.h"
#include "core/timeparse/UsedPositions.h"

#include <QStringView>

#include <optional>

namespace tarnwick {

// Finds the one part-of-day word of the compact title and turns clock hours written with it
// into 24-hour form.
class TimePeriodMatcher
{
public:
    static std::optional<TimePeriodMatch> scan(const CompactText &compact, UsedPositions &used);
    static int adjustHourWithPeriod(QStringView word, int hour);
};

} // namespace tarnwick
