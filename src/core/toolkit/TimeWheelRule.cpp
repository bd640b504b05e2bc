/*
 * Turns a number of minutes into day, hour and minute wheel positions and back, keeping no state
 * between calls.
 */
#include "core/toolkit/TimeWheelRule.h"

#include <algorithm>
#include <cstdlib>

namespace tarnwick {

TimeWheelRule::Positions TimeWheelRule::startPositions(int minutes)
{
    const int m = std::max(minutes, 0);
    const int day = m / kMinutesPerDay;
    int hour = m / 60 - 24 * day;
    if (hour < 0) {
        hour += 24;
    }
    return { day, hour, m % 60 };
}

int TimeWheelRule::dayCount(int startMinutes)
{
    // Position d needs d + 1 items: a start 150 days ahead gives 151, one 3 days ahead keeps 100.
    return std::max(kDefaultDayCount, startPositions(startMinutes).day + 1);
}

int TimeWheelRule::reduce(int raw, int count)
{
    if (count <= 0) {
        return 0;
    }
    // The C++ remainder takes the sign of raw, so count is added before a second remainder: -1
    // with 24 items gives -1, then 23.
    return ((raw % count) + count) % count;
}

int TimeWheelRule::totalMinutes(const Positions &raw, int dayCount)
{
    return reduce(raw.day, dayCount) * kMinutesPerDay + reduce(raw.hour, 24) * 60 + reduce(raw.minute, 60);
}

int TimeWheelRule::limitStep(int stored, int reported, qint64 lastMouseWheelUs, qint64 nowUs)
{
    const bool recentMouseWheel = lastMouseWheelUs != 0 && nowUs - lastMouseWheelUs < kMouseWheelWindowUs;
    if (recentMouseWheel && std::abs(reported - stored) > 1) {
        return reported > stored ? stored + 1 : stored - 1;
    }
    return reported;
}

QString TimeWheelRule::label(int value, bool twoDigits)
{
    return twoDigits ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value);
}

} // namespace tarnwick
