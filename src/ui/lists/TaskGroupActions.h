#pragma once

#include "core/model/TodoWithCategory.h"
#include "ui/lists/TaskRowPainter.h"

class QWidget;

namespace tarnwick {

// The batch button of a group: delete, archive or (overdue tasks) postpone the whole group,
// each after a confirmation. The group's tasks go to one operation of the task services, which
// reports what it did, refused rows included; nothing here claims a success of its own.
class TaskGroupActions
{
public:
    static void run(QWidget *context, TaskGroupDecoration::Batch batch, const QList<TodoWithCategory> &tasks);

    static void confirmDelete(QWidget *context, const QList<TodoWithCategory> &tasks);
    static void confirmArchive(QWidget *context, const QList<TodoWithCategory> &tasks);
    static void postpone(QWidget *context, const QList<TodoWithCategory> &tasks);
};

} // namespace tarnwick
