#pragma once

#include <QDateTime>

namespace tarnwick {

// Day and week comparisons of local date-times. Weeks here start on Monday.
class DateTimeExtensions
{
public:
    // The same day at 00:00.
    static QDateTime dateOnly(const QDateTime &t);
    static bool isBeforeOrSame(const QDateTime &a, const QDateTime &b) { return a <= b; }
    static bool isAfterOrSame(const QDateTime &a, const QDateTime &b) { return a >= b; }
    // start ≤ t ≤ end.
    static bool isInRange(const QDateTime &t, const QDateTime &start, const QDateTime &end)
    {
        return start <= t && t <= end;
    }
    // The Mondays of both weeks are the same calendar day.
    static bool isSameWeek(const QDateTime &a, const QDateTime &b);
    // t shifted back to its week's Monday lies within first and last, each shifted likewise.
    static bool isInSameWeek(const QDateTime &t, const QDateTime &first, const QDateTime &last);
    // The same time of day on the Sunday that ends t's week.
    static QDateTime lastDayOfWeek(const QDateTime &t);
    // t moved back to the Monday of its week, time of day kept.
    static QDateTime mondayShifted(const QDateTime &t) { return t.addDays(1 - t.date().dayOfWeek()); }
};

} // namespace tarnwick
