#pragma once

#include "core/timeparse/SpecificTimeMatch.h"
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
    // The hour of `hour` o'clock said with `word`, counted from the midnight that starts the
    // word's day: 24 and above fall after the next midnight ("今晚三点" is 27, the next day's
    // 03:00).
    static int adjustHourWithPeriod(QStringView word, int hour);
    // Days from today to the day `word` names: 1 for "明早" and "明晚", else 0.
    static int dayOffset(QStringView word);
    // "明早上8点", "今晚上9点": spoken with its "上", a combined word ("明早", "今晚", ...) runs
    // into the clock time after it. The "上" joins the period match when `time` starts right
    // after it, so the phrase holds all of it; "明早上班" keeps its "上班".
    static void joinSpokenSuffix(TimePeriodMatch &period, const SpecificTimeMatch &time,
        const CompactText &compact, UsedPositions &used);
};

} // namespace tarnwick
