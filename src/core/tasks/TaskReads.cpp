/*
 * Forwards the reads, live queries and stream refresh of the task service to the one shared
 * CoreDataRepository, keeping no state of its own.
 */
#include "core/tasks/TaskReads.h"

#include "core/tasks/CoreDataRepository.h"

namespace tarnwick {

QCoro::Task<std::optional<Todo>> TaskReads::queryCoreDataWithIndexId(QString todoIndexId)
{
    co_return co_await CoreDataRepository::instance().queryCoreDataWithIndexId(todoIndexId);
}

// The ids are taken by value, so the coroutine holds its own list while suspended and can move it
// on to the repository.
QCoro::Task<QList<Todo>> TaskReads::queryCoreDataWithIndexIds(QStringList todoIndexIds)
{
    co_return co_await CoreDataRepository::instance().queryCoreDataWithIndexIds(std::move(todoIndexIds));
}

QCoro::Task<QList<Todo>> TaskReads::queryCoreDataList(CoreDataQueryDTO query)
{
    co_return co_await CoreDataRepository::instance().queryCoreDataList(query);
}

QCoro::Task<std::optional<TodoWithCategory>> TaskReads::queryTodoWithCategory(QString todoIndexId)
{
    co_return co_await CoreDataRepository::instance().queryTodoWithCategory(todoIndexId);
}

// The watch functions are plain calls, not coroutines: they hand back the live query at once, and
// the caller owns it through the unique_ptr.
std::unique_ptr<LiveQuery<TodoListChange>> TaskReads::watchTodoWithCategoryChanges(CoreDataQueryDTO query)
{
    return CoreDataRepository::instance().watchTodoWithCategoryChanges(std::move(query));
}

std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> TaskReads::watchTodoWithCategoryList(
    CoreDataQueryDTO query)
{
    return CoreDataRepository::instance().watchTodoWithCategoryList(std::move(query));
}

std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> TaskReads::watchTodoWithCategory(
    QString todoIndexId)
{
    return CoreDataRepository::instance().watchTodoWithCategory(std::move(todoIndexId));
}

void TaskReads::refreshStream()
{
    CoreDataRepository::instance().refreshStream();
}

} // namespace tarnwick
