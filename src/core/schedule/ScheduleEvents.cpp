/*
 * Expands a dated task into calendar events. The first event comes from the task's own date, time
 * and period fields; each later one comes from asking the repeat rule for the next date, until the
 * cap, the end of the rule or an unreadable rule stops the loop. Length, all-day flag and colour
 * are worked out once and reused for each occurrence. Times are counted in minutes, so lengths
 * across midnight are plain subtraction.
 */
#include "core/schedule/ScheduleEvents.h"

#include "core/base/LogUtil.h"
#include "core/calendar/FestivalUtil.h"
#include "core/calendar/RepeatRuleFormatError.h"
#include "core/toolkit/ColorUtil.h"

#include <algorithm>

namespace tarnwick {

namespace {

// The task's date of the given fields; invalid when a part is missing or the date does not exist.
QDate scheduleDateOf(qint64 year, qint64 month, qint64 day)
{
    // The range is checked before the casts, so a huge stored number cannot be narrowed into a
    // plausible date. 31 April passes here, and QDate then makes it invalid.
    if (year < 1 || month < 1 || day < 1 || year > 9999 || month > 12 || day > 31) {
        return QDate();
    }
    return QDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

// Minutes since midnight, with each part clamped so the result stays within the day: hour 25 and
// minute 70 give 23 * 60 + 59 = 1439.
int scheduleMinuteOf(qint64 hour, qint64 minute)
{
    return static_cast<int>(std::clamp<qint64>(hour, 0, 23) * 60 + std::clamp<qint64>(minute, 0, 59));
}

constexpr LocalMinutes kHalfHour = 30;

} // namespace

DateTimeRange ScheduleEvents::getDateTimes(const Todo &todo)
{
    const QDate date = scheduleDateOf(todo.dateYear, todo.dateMonth, todo.dateDay);
    // The start date is not checked here; getTempAppointment turns an invalid one away before it
    // calls.
    const LocalMinutes midnight = toLocalMinutes(date);
    // An hour of -1 means the task has no time of day, and it is then treated like an all-day
    // task.
    const bool untimed = todo.isAllDay == 1 || todo.timeHour == -1;
    if (todo.isPeriod != 1) {
        if (untimed) {
            return { midnight, midnight, true };
        }
        // A task that is no period gets half an hour: 23:45 ends at 0:15 on the next day.
        const LocalMinutes start = midnight + scheduleMinuteOf(todo.timeHour, todo.timeMinute);
        return { start, start + kHalfHour, false };
    }
    const QDate endDate = scheduleDateOf(todo.dateYear2, todo.dateMonth2, todo.dateDay2);
    const bool hasEndDate = todo.dateYear2 != 0 && endDate.isValid();
    const bool hasEndTime = todo.timeHour2 != -1;
    if (untimed) {
        // An all-day period without an end date covers its one day (not half an hour of it).
        return { midnight, hasEndDate ? toLocalMinutes(endDate) : midnight, true };
    }
    const LocalMinutes start = midnight + scheduleMinuteOf(todo.timeHour, todo.timeMinute);
    if (!hasEndDate) {
        if (!hasEndTime) {
            return { start, start + kHalfHour, false };
        }
        return { start, midnight + scheduleMinuteOf(todo.timeHour2, todo.timeMinute2), false };
    }
    const LocalMinutes endMidnight = toLocalMinutes(endDate);
    if (!hasEndTime) {
        // With an end date but no end time, the period runs to 23:59 of its last day.
        return { start, endMidnight + 23 * 60 + 59, false };
    }
    return { start, endMidnight + scheduleMinuteOf(todo.timeHour2, todo.timeMinute2), false };
}

QColor ScheduleEvents::eventColor(const TodoWithCategory &task)
{
    QColor color = ColorUtil::fromCategory(task.category);
    color.setAlphaF(task.todo.complete == 1 || task.todo.deprecated == 1 ? 0.2f : 1.0f);
    return color;
}

qint64 ScheduleEvents::maxShownRepeat(const Todo &todo)
{
    // A weekly or monthly task without chosen days still has its own date to show.
    return std::max<qint64>(1, FestivalUtil::getMaxShownRepeat(todo));
}

MyEventList ScheduleEvents::getTempAppointment(
    const Options &options, std::shared_ptr<const TodoWithCategory> task)
{
    MyEventList events;
    const Todo &todo = task->todo;
    if (!options.showComplete && todo.complete != 0) {
        return events;
    }
    const QDate base = scheduleDateOf(todo.dateYear, todo.dateMonth, todo.dateDay);
    if (!base.isValid()) {
        return events;
    }
    const DateTimeRange first = getDateTimes(todo);
    const LocalMinutes length = first.end - first.start;
    const QColor color = eventColor(*task);
    const qint64 limit = maxShownRepeat(todo);
    const bool repeats = options.showRepeat && todo.repeatMode > 0 && limit > 1;
    // The reservation stops at 64 so that a very large cap does not claim memory for occurrences
    // that may never come; the list can still grow past it.
    events.reserve(repeats ? static_cast<qsizetype>(std::min<qint64>(limit, 64)) : 1);

    // The rule carries the progress of the loop: its date and number move on with each occurrence,
    // while `base` stays the task's first date.
    FestivalUtil::RepeatRule rule = FestivalUtil::RepeatRule::fromTodo(todo);
    LocalMinutes start = first.start;
    for (qint64 i = 0; i < limit; ++i) {
        // Every occurrence lasts as long as the first: its end is its start plus that length.
        events.push_back(MyEvent { start, start + length, first.isAllDay, color, i > 0, task });
        if (!repeats) {
            break;
        }
        std::optional<QDate> next;
        try {
            // A rule that cannot be read ends the expansion, but the events built so far are still
            // returned.
            next = FestivalUtil::getNextRepeatDateSub(rule, base, false);
        } catch (const RepeatRuleFormatError &e) {
            LogUtil::w(QStringLiteral("日程重复规则无法读取: %1").arg(QString::fromUtf8(e.what())));
            break;
        }
        if (!next) {
            break;
        }
        // Carries the time of day over: a start 555 minutes (9:15) after the midnight of the
        // rule's date lands 555 minutes after the next one. This must run before rule.date is
        // replaced.
        start = toLocalMinutes(*next) + (start - toLocalMinutes(rule.date));
        rule.date = *next;
        rule.number += 1;
    }
    return events;
}

MyEventList ScheduleEvents::getDataSource(const Options &options, const QList<TodoWithCategory> &tasks)
{
    MyEventList events;
    events.reserve(tasks.size());
    for (const TodoWithCategory &task : tasks) {
        // Each task is copied into a shared row of its own, so its events do not depend on the
        // caller's list.
        events.append(getTempAppointment(options, std::make_shared<const TodoWithCategory>(task)));
    }
    return events;
}

} // namespace tarnwick
