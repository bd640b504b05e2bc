/*
 * Derives a week's key, end and lookup window from the local calendar day of its start; both
 * factory functions go through the normalized start.
 */
#include "core/schedule/WeekSummaryRange.h"

namespace tarnwick {

QDateTime WeekSummaryRange::normalizedStart(const QDateTime &weekStart)
{
    return QDateTime(weekStart.toLocalTime().date(), QTime(0, 0));
}

WeekSummaryRange WeekSummaryRange::of(const QDateTime &weekStart)
{
    const QDate first = normalizedStart(weekStart).date();
    WeekSummaryRange range;
    range.start = QDateTime(first, QTime(0, 0)).toMSecsSinceEpoch();
    range.end = range.start + kSixDaysMs;
    range.windowFrom = range.start;
    // Taken from the calendar rather than by adding 24 hours, so a first day of 23 or 25 hours is
    // covered whole.
    range.windowTo = QDateTime(first.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    return range;
}

WeekSummaryRange WeekSummaryRange::ofStartMs(qint64 startMs)
{
    return of(QDateTime::fromMSecsSinceEpoch(startMs));
}

} // namespace tarnwick
