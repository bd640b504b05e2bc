#pragma once

#include "core/model/TodoWithCategory.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tarnwick {

// One titled group of the task list, made fresh on every delivery. `key` is stable across
// deliveries ("task_group_title_…"): views use it as the group's identity and as the key of its
// expanded flag; manual reordering accepts drops only inside "task_group_title_manual_all".
// Never empty.
struct TodoListGroup
{
    QString key;
    QString title;
    QList<TodoWithCategory> todos;
};

// One day of a day-grouped list (memos, completed, abandoned, archived, trash): the local
// calendar day and its rows in the order they came.
struct DayGroup
{
    QDate day;
    QList<TodoWithCategory> todos;
};

// Days in the order in which they first occur among the rows.
using DayGroupedList = QList<DayGroup>;

} // namespace tarnwick
