#pragma once

#include "core/db/Batch.h"
#include "core/model/Todo.h"
#include "core/model/TodoWithCategory.h"
#include "core/tasks/TaskCompletedEvent.h"
#include "core/tasks/TaskServiceSupport.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QStringList>

namespace tarnwick {

class CoreDataService;

// Completing and reopening tasks, and the repeat series that completion continues: the next
// occurrence, the precomputed repeat dates and their top-up at start. Reached through
// CoreDataService, which documents each operation.
class TaskCompletion
{
public:
    explicit TaskCompletion(CoreDataService &service)
        : m_service(service)
    {
    }

    QCoro::Task<int> completeTask(TodoWithCategory item, bool complete);
    QCoro::Task<int> completeSubTask(Todo parent);
    QCoro::Task<int> unCompleteParentTask(Todo row, bool notify);
    QCoro::Task<int> resetCompleteList(QList<Todo> rows);

    QCoro::Task<int> copyTask(TodoWithCategory item, Batch batch);
    QCoro::Task<bool> hasRepeatTaskOnDate(QDate date, QString groupIndexId);
    QCoro::Task<void> checkAndSupplementRepeatTasksOnStartup();
    QCoro::Task<void> batchUpdateRepeatTasksDates(QList<Todo> rows);
    QCoro::Task<QStringList> preCalculateNextRepeatDates(Todo todo);
    // `record` with `nextRepeatDates` made to follow its repeat rule ("[]" when it does not
    // repeat).
    QCoro::Task<Todo> withRepeatDates(Todo record);

private:
    // Whether the rule gives a next date (false: the series has ended); the occurrence is made
    // unless a live row of the series already holds that date.
    QCoro::Task<bool> nextOccurrence(TodoWithCategory item, Batch batch);
    // Completes the open sub-tree below `parent`, collecting one event per row in order.
    QCoro::Task<void> completeSubTaskWalk(Todo parent, QList<TaskCompletedEvent> *events);

    CoreDataService &m_service;
};

} // namespace tarnwick
