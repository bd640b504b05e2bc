#pragma once

#include "core/db/Batch.h"
#include "core/model/Todo.h"
#include "core/model/TodoWithCategory.h"
#include "core/tasks/TaskCompletedEvent.h"
#include "core/tasks/TaskServiceSupport.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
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
    QCoro::Task<int> resetCompleteList(QList<Todo> rows, QHash<QString, QString> nextOccurrenceOf);

    QCoro::Task<int> copyTask(TodoWithCategory item, Batch batch);
    QCoro::Task<std::optional<QString>> continueSeries(TodoWithCategory item, Batch batch);
    QCoro::Task<bool> hasRepeatTaskOnDate(QDate date, QString groupIndexId);
    QCoro::Task<void> checkAndSupplementRepeatTasksOnStartup();
    QCoro::Task<void> batchUpdateRepeatTasksDates(QList<Todo> rows);
    QCoro::Task<QStringList> preCalculateNextRepeatDates(Todo todo);
    // `record` with `nextRepeatDates` made to follow its repeat rule ("[]" when it does not
    // repeat).
    QCoro::Task<Todo> withRepeatDates(Todo record);

private:
    struct SeriesStep
    {
        // The rule gives a next date (false: the series has ended).
        bool hasNextDate = false;
        // The occurrence made for it; none when a live row of the series already held the date.
        std::optional<QString> newId = std::nullopt;
    };
    QCoro::Task<SeriesStep> nextOccurrence(TodoWithCategory item, Batch batch);
    // Completes the open sub-tree below `parent`, collecting one event per row in order.
    QCoro::Task<void> completeSubTaskWalk(Todo parent, QList<TaskCompletedEvent> *events);
    // Deletes the open occurrence and its sub-task copies for good, with their tag links (taking
    // back what a completion made). False, and nothing written, when the row is gone, completed
    // or no longer live.
    QCoro::Task<bool> discardOccurrence(QString todoIndexId);

    CoreDataService &m_service;
};

} // namespace tarnwick
