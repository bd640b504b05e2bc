#pragma once

#include "core/base/ProviderContainer.h"
#include "core/tasks/CoreDataService.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnwick {

// What pages call to change tasks, memos and notes. Each operation awaits one CoreDataService
// call and adds no rule of its own.
class CoreDataOperations
{
public:
    explicit CoreDataOperations(CoreDataService &service)
        : m_service(service)
    {
    }

    // Creates a task (repeat dates precomputed, upload queued).
    QCoro::Task<void> add(Todo todo);
    // Creates a task with the tags of the given titles; the new id.
    QCoro::Task<QString> insertWithTagStringList(Todo todo, QStringList tagTitles);
    // Saves an edited task (nothing when the user may not write it).
    QCoro::Task<void> update(Todo todo);
    QCoro::Task<std::optional<Todo>> queryCoreDataWithIndexId(QString todoIndexId);
    QCoro::Task<QList<Todo>> queryCoreDataWithIndexIds(QStringList todoIndexIds);

    // A new open copy with its tags and sub-tasks; the copy's id.
    QCoro::Task<QString> duplicate(TodoWithCategory source);

    // Manual reordering within one group (see CoreDataService::reorder); keep the result's
    // `changedIds` and hand them to syncAfterReorder later.
    QCoro::Task<ReorderResult> reorder(QList<TodoWithCategory> rows, int gap, int oldIndex);
    QCoro::Task<void> syncAfterReorder(QStringList todoIndexIds);

    // Completes (true) or reopens (false) the item with its cascades.
    QCoro::Task<void> completeTask(TodoWithCategory item, bool complete);
    // Reopens the rows completed a moment ago (the undo bar).
    QCoro::Task<void> resetCompleteList(QList<Todo> rows);

    // Archives (true) or unarchives the task; `wholeSeries` archives its whole repeat series.
    QCoro::Task<void> archive(Todo task, bool wholeSeries, bool archive);
    QCoro::Task<void> archiveAll(QList<TodoWithCategory> rows, bool archive, bool withSubTasks);
    // Abandons (true) or takes back the task; `detach` ends only this occurrence of a series.
    QCoro::Task<void> deprecate(TodoWithCategory row, bool abandon, bool detach);
    // Moves the task with its sub-items to the trash.
    QCoro::Task<void> deleteTodo(Todo task);
    QCoro::Task<void> deleteAll(QList<TodoWithCategory> rows, bool withSubTasks);
    // Deletes the task (and its deleted sub-tasks) for good.
    QCoro::Task<void> forceDelete(Todo task);
    QCoro::Task<void> forceDeleteAll(QList<TodoWithCategory> rows, bool withSubTasks);
    // Brings the task and its parent chain back from the trash.
    // The rows restored: 0 when the write check refused (and said so).
    QCoro::Task<int> restore(Todo task);
    QCoro::Task<void> restoreAll(QList<TodoWithCategory> rows);

    // Saves `edited`, the current task with new date, time, period, reminder and repeat fields;
    // 1 when written, 0 when refused.
    QCoro::Task<int> changeDateTime(Todo current, Todo edited);
    // Moves the tasks to `date` (time of day and period length kept).
    QCoro::Task<void> moveListToDate(QList<TodoWithCategory> tasks, QDate date);

    // Moves the item with what is filed below it to the category ("" = the inbox).
    QCoro::Task<void> changeCategory(Todo task, QString targetCategoryIndexId);
    // Turns the item into a task, memo or note filed in `category` (none = the inbox).
    QCoro::Task<void> changeType(Todo record, std::optional<CategoryEntity> category, CoreDataType type);
    QCoro::Task<void> changeImportantLevel(Todo record, qint64 level);
    QCoro::Task<void> pinToTop(Todo record, bool pinned);
    QCoro::Task<void> changeExpanded(Todo record, bool expanded);

private:
    CoreDataService &m_service;
};

// The one CoreDataOperations over CoreDataService::instance(); never disposed.
inline const Provider<CoreDataOperations> coreDataOperationsProvider { [](ProviderContainer &) {
    return std::make_unique<CoreDataOperations>(CoreDataService::instance());
} };

// The process-wide container's CoreDataOperations.
inline CoreDataOperations &coreDataOperations()
{
    return globalProviderContainer().read(coreDataOperationsProvider);
}

} // namespace tarnwick
