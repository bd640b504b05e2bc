#pragma once

#include <QString>

namespace tarnwick {

// The time buckets of the task list in `time` order; the order is also the order on screen.
enum class TaskGroup { top, expired, today, tomorrow, thisWeek, nextWeek, future, noDate, completed, deprecated };

// The group key ("task_group_title_…"), the identity of the group's view and of its
// expanded flag.
QString taskGroupKey(TaskGroup group);
// The heading shown.
QString taskGroupTitle(TaskGroup group);

} // namespace tarnwick
