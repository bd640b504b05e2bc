#pragma once

#include "core/db/LiveQuery.h"
#include "core/model/CoreDataQueryDTO.h"
#include "core/model/Todo.h"
#include "core/model/TodoListChange.h"
#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tarnwick {

// The task reads and live queries of the task service: committed rows only, passed through the
// repository unchanged. Reached through CoreDataService.
class TaskReads
{
public:
    QCoro::Task<std::optional<Todo>> queryCoreDataWithIndexId(QString todoIndexId);
    QCoro::Task<QList<Todo>> queryCoreDataWithIndexIds(QStringList todoIndexIds);
    QCoro::Task<QList<Todo>> queryCoreDataList(CoreDataQueryDTO query);
    QCoro::Task<std::optional<TodoWithCategory>> queryTodoWithCategory(QString todoIndexId);
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> watchTodoWithCategoryList(CoreDataQueryDTO query);
    std::unique_ptr<LiveQuery<TodoListChange>> watchTodoWithCategoryChanges(CoreDataQueryDTO query);
    std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> watchTodoWithCategory(QString todoIndexId);
    // One event on the task change stream (and the card refresh that goes with it).
    void refreshStream();
};

} // namespace tarnwick
