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
    // clock times, and all three block a plain reminder. An advance reminder is taken before
    // clock times: in "提前1时提醒" the "1时" is its amount and unit, not one o'clock.
    auto period = TimePeriodMatcher::scan(compact, m_used);
    const auto date = DateMatcher::scan(compact, m_used, clock);
    auto reminder = ReminderMatcher::scanAdvanceReminder(compact, m_used);
    const auto time = SpecificTimeMatcher::scan(compact, m_used);
    if (period && time) {
        TimePeriodMatcher::joinSpokenSuffix(*period, *time, compact, m_used);
    }
    if (!period && !date && !time) {
        return std::nullopt; // a reminder alone is nothing
    }
    if (!reminder) {
        reminder = ReminderMatcher::scanPlainReminder(compact, m_used);
    }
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
