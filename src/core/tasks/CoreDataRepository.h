#pragma once

#include "core/db/Batch.h"
#include "core/db/LiveQuery.h"
#include "core/model/CoreDataQueryDTO.h"
#include "core/model/Todo.h"
#include "core/model/TodoListChange.h"
#include "core/model/TodoWithCategory.h"
#include "core/tasks/CoreDataStamp.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// The only writer of task rows for the task services: stamps ids, the manual order key and the
// sync bookkeeping (see CoreDataStamp), then writes through CoreDataDao. Reads and live queries
// are passed through unchanged. Never queues upload intents; the service does.
//
// Every update, trash, delete-for-good and restore is stamped over the row as stored when it is
// written, read and written in one transaction (StoredRowEdit): nothing written meanwhile (a
// download's deletion, an upload's answer, a conflict mark) is lost. A write with a batch only
// joins the batch, stamped when the batch commits, over the row as the batch has left it (nothing
// notified; the caller commits and calls refreshStream). Reads see committed rows only.
// A new task, and an edit that files one under another list or parent task, check that list and
// parent in the write's own transaction (at the end of the batch): one gone for good by then is
// left, as a give-up leaves it (ParentPlacement). A restore checks the task's list too, set or not.
class CoreDataRepository
{
public:
    static CoreDataRepository &instance();

    // Inserts a new row (ignored when its `todoIndexId` exists). Always 0.
    QCoro::Task<int> insert(Todo todo, bool notify, std::optional<Batch> batch = std::nullopt);
    // Rewrites every column of the row with the record's `todoIndexId`; the rows changed (0 when
    // missing or batched).
    QCoro::Task<int> update(Todo todo, bool notify, std::optional<Batch> batch = std::nullopt);
    // An edit made from the row as stored when it is written, in one transaction: `change` turns
    // that row into the edited task, stamped as update stamps it. It runs on the database worker
    // and may use only what it holds. The rows changed (0 when missing).
    QCoro::Task<int> editStored(QString todoIndexId, std::function<Todo(Todo)> change, bool notify);
    // The update above joining `batch`; gives the row it writes as the row stands now, for what
    // the caller writes beside it in the same transaction.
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
    QCoro::Task<int> writeDeletionState(
        Todo todo, CoreDataStamp::DeletionState state, std::optional<Batch> batch);
};

} // namespace tarnwick
