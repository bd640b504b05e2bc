#pragma once

#include "core/lists/TaskGroup.h"
#include "core/lists/TodoListGroup.h"

#include <optional>

namespace tarnwick {

// The date bucketing of the task lists. All dates are local calendar dates and every step
// between days is a calendar step (QDate::addDays), never 24 hours of clock time, so a day of
// 23 or 25 hours at a daylight-saving change buckets the same as any other.
class CoreDateUtil
{
public:
    // The bucket of one task (no window applied).
    static TaskGroup bucketOf(const Todo &todo, QDate today);

    // Whether a window ending on `until` shows the task: dated, started on or before `until`,
    // and not abandoned or completed before today's midnight.
    static bool inWindow(const Todo &todo, QDate until, QDate today);

    // The Monday that starts the Monday-to-Sunday week of `date`.
    static QDate mondayOf(QDate date);

    // The day groupers: each row under the local date of one of its times (epoch ms).
    static DayGroupedList groupMemos(const QList<TodoWithCategory> &rows); // generateTime
    static DayGroupedList groupCompleteTasks(const QList<TodoWithCategory> &rows); // completeTime
    static DayGroupedList groupDeprecatedTasks(const QList<TodoWithCategory> &rows); // deprecatedTime
    static DayGroupedList groupArchivedTasks(const QList<TodoWithCategory> &rows); // archivedTime
    static DayGroupedList groupDeletedTasks(const QList<TodoWithCategory> &rows); // deleteTime
};

} // namespace tarnwick
