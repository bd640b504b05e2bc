#pragma once

#include "core/db/Batch.h"
#include "core/db/LiveQuery.h"
#include "core/model/CoreDataQueryDTO.h"
#include "core/model/Todo.h"
#include "core/model/TodoListChange.h"
#include "core/model/TodoWithCategory.h"
#include "core/tasks/CoreDataStamp.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tarnwick {

// The only writer of task rows for the task services: stamps ids, the manual order key and the
// sync bookkeeping (see CoreDataStamp), then writes through CoreDataDao. Reads and live queries
// are passed through unchanged. Never queues upload intents; the service does.
//
// A write with a batch only joins the batch (nothing notified; the caller commits and calls
// refreshStream). Reads, including the stored row an update starts from, see committed rows only.
// A new task, and an edit that files one under another list or parent task, check that list and
// parent in the write's own transaction (at the end of the batch): one gone for good by then is
// left, as a give-up leaves it (ParentPlacement).
class CoreDataRepository
{
public:
    static CoreDataRepository &instance();

    // Inserts a new row (ignored when its `todoIndexId` exists). Always 0.
    QCoro::Task<int> insert(Todo todo, bool notify, std::optional<Batch> batch = std::nullopt);
    // Rewrites every column of the row with the record's `todoIndexId`; the rows changed (0 when
    // missing or batched).
    QCoro::Task<int> update(Todo todo, bool notify, std::optional<Batch> batch = std::nullopt);
    // The update above joining `batch`; gives the row it writes, for what the caller writes
    // beside it in the same transaction.
    QCoro::Task<Todo> joinUpdate(Todo todo, Batch batch);

    // The trash, delete-for-good and restore writes of one row (see CoreDataStamp), never
    // notified; the rows changed (0 when missing or batched).
    QCoro::Task<int> deleteTodo(Todo todo, std::optional<Batch> batch = std::nullopt);
    QCoro::Task<int> forceDelete(Todo todo, std::optional<Batch> batch = std::nullopt);
    QCoro::Task<int> restore(Todo todo, std::optional<Batch> batch = std::nullopt);

    QCoro::Task<std::optional<Todo>> queryCoreDataWithIndexId(QString todoIndexId);
    QCoro::Task<QList<Todo>> queryCoreDataWithIndexIds(QStringList todoIndexIds);
    QCoro::Task<QList<Todo>> queryCoreDataList(CoreDataQueryDTO query);
    QCoro::Task<std::optional<TodoWithCategory>> queryTodoWithCategory(QString todoIndexId);
    QCoro::Task<QList<TodoWithCategory>> queryTodoWithCategoryList(CoreDataQueryDTO query);
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> watchTodoWithCategoryList(CoreDataQueryDTO query);
    std::unique_ptr<LiveQuery<TodoListChange>> watchTodoWithCategoryChanges(CoreDataQueryDTO query);
    std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> watchTodoWithCategory(QString todoIndexId);

    // One event on the task change stream.
    void refreshStream();

private:
    CoreDataRepository() = default;
    // The row an update writes for the record, as it stands now, and the stored row it starts from.
    struct Stamped
    {
        Todo row;
        std::optional<Todo> stored;
    };
    QCoro::Task<Stamped> stampForUpdate(Todo todo);
    // Writes the row, new or an edit of `stored` (none when missing), in `batch` when given
    // (nothing notified), else in one transaction of its own, notified when asked. A list or parent
    // task the write files it under that is gone for good by then is left (ParentPlacement). The
    // rows an update changed; 0 when batched and for a new row.
    QCoro::Task<int> write(
        Todo row, bool isNew, std::optional<Todo> stored, bool notify, std::optional<Batch> batch);
    QCoro::Task<int> writeDeletionState(
        Todo todo, CoreDataStamp::DeletionState state, std::optional<Batch> batch);
};

} // namespace tarnwick
