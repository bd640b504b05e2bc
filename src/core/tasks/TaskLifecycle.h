#pragma once

#include "core/db/Batch.h"
#include "core/model/Todo.h"
#include "core/model/TodoWithCategory.h"
#include "core/tasks/TaskServiceSupport.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarnwick {

class CoreDataService;
class SqlConnection;

// Archiving, abandoning, the trash, deleting for good and restoring, each with its walk over the
// sub-task tree or the parent chain. Reached through CoreDataService, which documents each
// operation; the `tally` of the inner forms collects write refusals for the bulk and
// whole-series forms, which warn of each at their end (none: the gate shows its toast at once).
class TaskLifecycle
{
public:
    explicit TaskLifecycle(CoreDataService &service)
        : m_service(service)
    {
    }

    QCoro::Task<int> archive(Todo task, bool wholeSeries, bool archive, bool withSubTasks, bool notify,
        bool syncData, taskservice::Tally tally);
    QCoro::Task<int> unArchiveParentTask(Todo task);
    QCoro::Task<int> archiveSubTask(Todo task);
    QCoro::Task<int> archiveAll(QList<TodoWithCategory> rows, bool archive, bool withSubTasks);

    QCoro::Task<int> deprecate(TodoWithCategory row, bool abandon, bool detach);
    QCoro::Task<int> unDeprecateParentTask(Todo task, bool notify);
    QCoro::Task<int> deprecateSubTask(Todo task);

    QCoro::Task<int> deleteTodo(Todo task, bool withSubTasks, bool notify, bool queue,
        std::optional<Batch> batch, taskservice::Tally tally);
    QCoro::Task<int> forceDelete(Todo task, bool notify, bool queue, std::optional<Batch> batch,
        bool includeSub, taskservice::Tally tally);
    QCoro::Task<int> forceDeleteSub(
        Batch batch, QList<Todo> deletedSubTasks, QString parentIndexId, taskservice::Tally tally);
    QCoro::Task<int> restore(
        Todo task, bool notify, bool queue, std::optional<Batch> batch, taskservice::Tally tally);
    QCoro::Task<int> deleteAll(QList<TodoWithCategory> rows, bool withSubTasks);
    QCoro::Task<int> forceDeleteAll(QList<TodoWithCategory> rows, bool withSubTasks);
    QCoro::Task<int> restoreAll(QList<TodoWithCategory> rows);
    QCoro::Task<QStringList> deleteByCategoryIndexId(QString categoryIndexId);

    // What trashing the tasks of a category did (trashCategoryTasksOn).
    struct CategoryTrash
    {
        // The top-level tasks selected, refused ones included, in selection order.
        QStringList selected;
        // The warning of each task the gate refused, and the error of each task without an id to
        // delete by, in the order met: shown once the transaction is over.
        QStringList refusals;
        QStringList missingIds;
    };
    // Moves the tasks of the category to the trash as deleteByCategoryIndexId selects them, each
    // with the sub-items that go with it, on the database worker inside the caller's transaction:
    // each task is gated as the gate would (samples exempt) with the lists as they stand, and
    // refused ones stay, their sub-items too. `listOf` (none: the same list) gives the list a
    // trashed task is to name: a task filed in a list that is leaving goes elsewhere in its own
    // trash write, which then stays one write (its deletion time equal to its sync time).
    static void trashCategoryTasksOn(SqlConnection &c, const QString &categoryIndexId, qint64 userId,
        qint64 nowMs, const std::function<QString(const QString &)> &listOf, CategoryTrash &out);
    // Shows what such a trashing refused: the errors, then the warnings.
    static void showTrashProblems(const CategoryTrash &trash);

private:
    QCoro::Task<int> deleteWalk(Todo task, bool withSubTasks, bool notify, bool queue,
        std::optional<Batch> batch, taskservice::Tally tally, taskservice::Visited visited);
    QCoro::Task<int> forceDeleteWalk(Todo task, bool notify, bool queue, std::optional<Batch> batch,
        bool includeSub, taskservice::Tally tally, taskservice::Visited visited);
    QCoro::Task<int> forceDeleteSubWalk(Batch batch, QList<Todo> deletedSubTasks, QString parentIndexId,
        taskservice::Tally tally, taskservice::Visited visited);
    QCoro::Task<int> restoreWalk(Todo task, bool notify, bool queue, std::optional<Batch> batch,
        taskservice::Tally tally, taskservice::Visited visited);
    // The gate of the trash and of deleting for good (sample tasks skip it), then the check that
    // the task has an id to delete by.
    QCoro::Task<bool> mayDelete(Todo task, taskservice::Tally tally);
    // Notifies (and queues the task) when the caller asked for it.
    QCoro::Task<void> finish(QString todoIndexId, bool notify, bool queue);
    // The task's own ids for the restore intents: its id, then up to 20 ancestor ids.
    QCoro::Task<QStringList> restoreIntentIds(Todo task);
    // Removes the task's live tag links (deleting it for good takes them; the trash keeps them so
    // that a restored task comes back with its tags).
    QCoro::Task<void> removeLinks(QString todoIndexId);

    CoreDataService &m_service;
};

} // namespace tarnwick
