/*
 * Sorts tasks into list groups by state and date, tests whether a task belongs in a date window,
 * and groups rows by the local day of a timestamp. Days are compared as yyyymmdd numbers, which
 * sort like the dates and also work when a stored month or day is 0; weeks need valid dates and
 * are compared by their Mondays.
 */
#include "core/lists/CoreDateUtil.h"

#include <QDateTime>
#include <QHash>


namespace tarnwick {

namespace {

// yyyymmdd of a date; 0 for an invalid one.
qint64 keyOf(QDate d) { return d.isValid() ? d.year() * 10000LL + d.month() * 100 + d.day() : 0; }

// Takes partly missing dates: 2030, 5, 0 gives 20300500, which sorts before each day of that
// month.
qint64 keyOf(qint64 y, qint64 m, qint64 d) { return y * 10000 + m * 100 + d; }

// A stored date that may be partly missing (month or day 0) reads as an invalid QDate.
QDate storedDate(qint64 y, qint64 m, qint64 d) { return QDate(int(y), int(m), int(d)); }

// A span touches the week when `monday` lies between the Mondays of its two ends: Wednesday to the
// next Tuesday touches both weeks.
bool weekBetween(QDate monday, QDate start, QDate end)
{
    if (!start.isValid() || !end.isValid()) {
        return false;
    }
    return CoreDateUtil::mondayOf(start) <= monday && monday <= CoreDateUtil::mondayOf(end);
}

// Groups follow the order in which their days are first met, and rows keep their order, so the
// caller's sorting decides both.
template <typename Field> DayGroupedList groupByDay(const QList<TodoWithCategory> &rows, Field field)
{
    DayGroupedList out;
    // Holds positions in `out`, which stay right when an append moves the groups in memory.
    QHash<QDate, qsizetype> index;
    for (const TodoWithCategory &row : rows) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(field(row.todo)).date();
        auto it = index.constFind(day);
        if (it == index.constEnd()) {
            it = index.insert(day, out.size());
            out.append(DayGroup { day, {} });
        }
        out[*it].todos.append(row);
    }
    return out;
}

} // namespace

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday goes back six days.
QDate CoreDateUtil::mondayOf(QDate date) { return date.addDays(-(date.dayOfWeek() - 1)); }

// The first match wins, so the order of the tests is the priority: a completed task with `top` set
// is still completed.
TaskGroup CoreDateUtil::bucketOf(const Todo &t, QDate today)
{
    if (t.deprecated == 1) {
        return TaskGroup::deprecated;
    }
    if (t.complete == 1) {
        return TaskGroup::completed;
    }
    if (t.top == 1) {
        return TaskGroup::top;
    }
    if (t.dateYear == 0) {
        return TaskGroup::noDate;
    }
    const QDate tomorrow = today.addDays(1);
    const qint64 todayKey = keyOf(today);
    const qint64 tomorrowKey = keyOf(tomorrow);
    const QDate thisMonday = mondayOf(today);
    const QDate nextMonday = mondayOf(today.addDays(7));
    const qint64 startKey = keyOf(t.dateYear, t.dateMonth, t.dateDay);
    const QDate start = storedDate(t.dateYear, t.dateMonth, t.dateDay);
    if (t.isPeriod != 1) {
        if (startKey < todayKey) {
            return TaskGroup::expired;
        }
        if (startKey == todayKey) {
            return TaskGroup::today;
        }
        // Tested before the weeks, so on a Sunday the following day is tomorrow, not nextWeek.
        if (startKey == tomorrowKey) {
            return TaskGroup::tomorrow;
        }
        if (start.isValid() && mondayOf(start) == thisMonday) {
            return TaskGroup::thisWeek;
        }
        if (start.isValid() && mondayOf(start) == nextMonday) {
            return TaskGroup::nextWeek;
        }
        // A date with no month or day that is not yet past also ends here, as the week tests need
        // a valid date.
        return TaskGroup::future;
    }
    const qint64 endKey = keyOf(t.dateYear2, t.dateMonth2, t.dateDay2);
    const QDate end = storedDate(t.dateYear2, t.dateMonth2, t.dateDay2);
    if (endKey < todayKey) {
        return TaskGroup::expired;
    }
    if (startKey <= todayKey && todayKey <= endKey) {
        return TaskGroup::today;
    }
    if (startKey <= tomorrowKey && tomorrowKey <= endKey) {
        return TaskGroup::tomorrow;
    }
    // A period across both weeks goes to the earlier one: on a Monday, Thursday to the Tuesday
    // after is thisWeek.
    if (weekBetween(thisMonday, start, end)) {
        return TaskGroup::thisWeek;
    }
    if (weekBetween(nextMonday, start, end)) {
        return TaskGroup::nextWeek;
    }
    return TaskGroup::future;
}

bool CoreDateUtil::inWindow(const Todo &t, QDate until, QDate today)
{
    if (t.dateYear <= 0) {
        return false;
    }
    // The first moment of today, also where a daylight-saving change skips midnight.
    const qint64 midnightMs = today.startOfDay().toMSecsSinceEpoch();
    if (t.deprecated == 1 && t.deprecatedTime < midnightMs) {
        return false;
    }
    if (t.complete == 1 && t.completeTime < midnightMs) {
        return false;
    }
    // There is no lower bound, so overdue tasks are included, and a period is judged by its start
    // alone.
    return keyOf(t.dateYear, t.dateMonth, t.dateDay) <= keyOf(until);
}

DayGroupedList CoreDateUtil::groupMemos(const QList<TodoWithCategory> &rows)
{
    return groupByDay(rows, [](const Todo &t) { return t.generateTime; });
}

DayGroupedList CoreDateUtil::groupCompleteTasks(const QList<TodoWithCategory> &rows)
{
    return groupByDay(rows, [](const Todo &t) { return t.completeTime; });
}

DayGroupedList CoreDateUtil::groupDeprecatedTasks(const QList<TodoWithCategory> &rows)
{
    return groupByDay(rows, [](const Todo &t) { return t.deprecatedTime; });
}

DayGroupedList CoreDateUtil::groupArchivedTasks(const QList<TodoWithCategory> &rows)
{
    return groupByDay(rows, [](const Todo &t) { return t.archivedTime; });
}

DayGroupedList CoreDateUtil::groupDeletedTasks(const QList<TodoWithCategory> &rows)
{
    return groupByDay(rows, [](const Todo &t) { return t.deleteTime; });
}

} // namespace tarnwick
