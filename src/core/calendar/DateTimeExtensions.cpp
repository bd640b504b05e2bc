/*
 * Weeks are compared by moving each date-time to its Monday; isSameWeek then ignores the time of
 * day, while isInSameWeek keeps it.
 */
#include "core/calendar/DateTimeExtensions.h"

namespace tarnwick {

QDateTime DateTimeExtensions::dateOnly(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(0, 0));
}

bool DateTimeExtensions::isSameWeek(const QDateTime &a, const QDateTime &b)
{
    return mondayShifted(a).date() == mondayShifted(b).date();
}

bool DateTimeExtensions::isInSameWeek(const QDateTime &t, const QDateTime &first, const QDateTime &last)
{
    return isInRange(mondayShifted(t), mondayShifted(first), mondayShifted(last));
}

QDateTime DateTimeExtensions::lastDayOfWeek(const QDateTime &t)
{
    // Monday is 1 and Sunday 7, so a Wednesday moves 4 days and a Sunday none.
    return t.addDays(7 - t.date().dayOfWeek());
}

} // namespace tarnwick
