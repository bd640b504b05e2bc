#include "core/timeparse/LinearTimeParser.h"

#include "core/timeparse/DateMatcher.h"
#include "core/timeparse/ReminderMatcher.h"
#include "core/timeparse/SpecificTimeMatcher.h"
#include "core/timeparse/TimeComposer.h"
#include "core/timeparse/TimeParseText.h"
#include "core/timeparse/TimePeriodMatcher.h"
#include "core/timeparse/WallClock.h"

namespace tarnwick {

std::optional<LinearTimeResult> LinearTimeParser::parse(QStringView title, const QDateTime &now)
{
    return parse(title, WallClock(now));
}

std::optional<LinearTimeResult> LinearTimeParser::parse(QStringView title, qint64 nowEpochMs)
{
    return parse(title, WallClock(nowEpochMs));
}

std::optional<LinearTimeResult> LinearTimeParser::parse(QStringView title, const WallClock &clock)
{
    m_used.clear();
    const CompactText compact(title);

    // The order matters: a part-of-day word blocks dates and clock times over it, a date blocks
    // clock times, and all three block the reminder.
    const auto period = TimePeriodMatcher::scan(compact, m_used);
    const auto date = DateMatcher::scan(compact, m_used, clock);
    const auto time = SpecificTimeMatcher::scan(compact, m_used);
    if (!period && !date && !time) {
        return std::nullopt; // a reminder alone is nothing
    }
    auto reminder = ReminderMatcher::scan(compact, m_used);
    const TimeParseText::PositionMap positionMap = compact.hadSpaces()
        ? TimeParseText::positionMap(title, compact.view())
        : TimeParseText::PositionMap();
    auto result = TimeComposer::compose(date, period, time, std::move(reminder), clock, title, positionMap);
    if (!result) {
        return std::nullopt;
    }
    result->dateTime = clock.toLocal(result->dateTime);
    if (!result->dateTime.isValid()) {
        return std::nullopt;
    }
    return result;
}

} // namespace tarnwick
