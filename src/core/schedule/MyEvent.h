#pragma once

#include "core/model/TodoWithCategory.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>

#include <memory>

namespace tarnwick {

// A wall-clock date-time as minutes since the start of Julian day 0: calendar arithmetic
// without a time zone, as the calendar shows local dates and times.
using LocalMinutes = qint64;

inline LocalMinutes toLocalMinutes(const QDate &date, int minuteOfDay = 0)
{
    return date.toJulianDay() * 1440 + minuteOfDay;
}
inline QDate localDateOf(LocalMinutes m)
{
    const qint64 day = m >= 0 ? m / 1440 : -((-m + 1439) / 1440);
    return QDate::fromJulianDay(day);
}
inline int localMinuteOfDay(LocalMinutes m)
{
    return static_cast<int>(m - localDateOf(m).toJulianDay() * 1440);
}
inline QDateTime toDateTime(LocalMinutes m)
{
    const int minute = localMinuteOfDay(m);
    return QDateTime(localDateOf(m), QTime(minute / 60, minute % 60));
}

// One calendar occurrence of a task. Every occurrence points at the stored joined task (with
// its real dates); the row is shared, never copied per occurrence.
struct MyEvent
{
    LocalMinutes startTime = 0;
    LocalMinutes endTime = 0;
    bool isAllDay = false;
    QColor color;
    // False for a task's first event, true for its later occurrences.
    bool isRepeatCopy = false;
    std::shared_ptr<const TodoWithCategory> todoWithCategory;

    const Todo &todo() const { return todoWithCategory->todo; }
    const QString &id() const { return todo().todoIndexId; }
    const QString &subject() const { return todo().title; }
    const QString &notes() const { return todo().content; }
    const QString &recurrenceId() const { return todo().groupIndexId; }
    QDate startDate() const { return localDateOf(startTime); }
    // The last day the event covers: its end's date, where an end before the start counts as the
    // start. A timed event that ends at midnight after its start ends with the day before (a task
    // at 23:30 lasts until 00:00 and covers no minute of the next day); all-day events and
    // all-day periods end on their end date.
    QDate endDate() const
    {
        if (!isAllDay && endTime > startTime && localMinuteOfDay(endTime) == 0) {
            return localDateOf(endTime - 1);
        }
        return localDateOf(std::max(startTime, endTime));
    }
};

using MyEventList = QList<MyEvent>;

} // namespace tarnwick
