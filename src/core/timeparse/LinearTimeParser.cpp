#include "core/timeparse/LinearTimeParser.h"

#include "core/timeparse/DateMatcher.h"
#include "core/timeparse/ReminderMatcher.h"
#include "core/timeparse/SpecificTimeMatcher.h"
#include "core/timeparse/TimeComposer.h"
#include "core/timeparse/TimeParseText.h"
#include "core/timeparse/TimePeriodMatcher.h"

namespace tarnwick {

std::optional<LinearTimeResult> LinearTimeParser::parse(QStringView title, const QDateTime &now)
{
    m_used.clear();
    const QString compact = TimeParseText::removeSpaces(title);
    const QList<int> positionMap = TimeParseText::positionMap(title, compact);

    // The order matters: a part-of-day word blocks dates and clock times over it, a date blocks
    // clock times, and all three block the reminder.
    const auto period = TimePeriodMatcher::scan(compact, m_used);
    const auto date = DateMatcher::scan(compact, m_used, now);
    const auto time = SpecificTimeMatcher::scan(compact, m_used);
    auto reminder = ReminderMatcher::scan(compact, m_used);
    return TimeComposer::compose(date, period, time, std::move(reminder), now, title, positionMap);
}

} // namespace tarnwick
