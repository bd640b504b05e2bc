/*
 * Forwards each operation to one call on the CoreDataService it holds by reference and awaits it,
 * so a caller's task ends when the service's does. Arguments come in by value and are moved on,
 * which leaves the caller free to drop its own copies while the work is suspended. Where the
 * signature here is void, the row count the service gives is dropped, so such a caller cannot tell
 * a refused write from a finished one by the result. The service has to outlive every operation
 * still running.
 */
#include "core/tasks/CoreDataOperations.h"

namespace tarnwick {

QCoro::Task<void> CoreDataOperations::add(Todo todo)
{
    // The int dropped here says nothing: the service gives 0 both for a stored task and for a
    // refused one.
    co_await m_service.insert(std::move(todo));
}

QCoro::Task<QString> CoreDataOperations::insertWithTagStringList(Todo todo, QStringList tagTitles)
{
    // The id is empty when the user may not create in the task's category.
    co_return co_await m_service.insertWithTagStringList(std::move(todo), std::move(tagTitles));
}

QCoro::Task<void> CoreDataOperations::update(Todo todo)
{
    co_await m_service.update(std::move(todo));
}

QCoro::Task<std::optional<Todo>> CoreDataOperations::queryCoreDataWithIndexId(QString todoIndexId)
{
    co_return co_await m_service.queryCoreDataWithIndexId(std::move(todoIndexId));
}

QCoro::Task<QList<Todo>> CoreDataOperations::queryCoreDataWithIndexIds(QStringList todoIndexIds)
{
    co_return co_await m_service.queryCoreDataWithIndexIds(std::move(todoIndexIds));
}

QCoro::Task<QString> CoreDataOperations::duplicate(TodoWithCategory source)
{
    // An empty id means the copy was refused and nothing was written.
    co_return co_await m_service.duplicateTodo(std::move(source));
}

QCoro::Task<ReorderResult> CoreDataOperations::reorder(QList<TodoWithCategory> rows, int gap, int oldIndex)
{
    // A row index outside `rows` or a failed write check comes back as a refused result, not as an
    // error.
    co_return co_await m_service.reorder(std::move(rows), gap, oldIndex);
}

QCoro::Task<void> CoreDataOperations::syncAfterReorder(QStringList todoIndexIds)
{
    co_await m_service.syncAfterReorder(std::move(todoIndexIds));
}

QCoro::Task<void> CoreDataOperations::completeTask(TodoWithCategory item, bool complete)
{
    co_await m_service.completeTask(std::move(item), complete);
}

QCoro::Task<void> CoreDataOperations::resetCompleteList(QList<Todo> rows)
{
    co_await m_service.resetCompleteList(std::move(rows));
}

QCoro::Task<void> CoreDataOperations::archive(Todo task, bool wholeSeries, bool archive)
{
    // The two fixed flags are withSubTasks and notify, so sub-tasks go along with the task here;
    // syncData keeps the service's default.
    co_await m_service.archive(std::move(task), wholeSeries, archive, true, true);
}

QCoro::Task<void> CoreDataOperations::archiveAll(
    QList<TodoWithCategory> rows, bool archive, bool withSubTasks)
{
    co_await m_service.archiveAll(std::move(rows), archive, withSubTasks);
}

QCoro::Task<void> CoreDataOperations::deprecate(TodoWithCategory row, bool abandon, bool detach)
{
    co_await m_service.deprecate(std::move(row), abandon, detach);
}

QCoro::Task<void> CoreDataOperations::deleteTodo(Todo task)
{
    // The flags are withSubTasks, notify and queue, all on; no batch is handed over.
    co_await m_service.deleteTodo(std::move(task), true, true, true);
}

QCoro::Task<void> CoreDataOperations::deleteAll(QList<TodoWithCategory> rows, bool withSubTasks)
{
    co_await m_service.deleteAll(std::move(rows), withSubTasks);
}

QCoro::Task<void> CoreDataOperations::forceDelete(Todo task)
{
    // Here the flags are notify and queue; batch and includeSub keep their defaults.
    co_await m_service.forceDelete(std::move(task), true, true);
}

QCoro::Task<void> CoreDataOperations::forceDeleteAll(QList<TodoWithCategory> rows, bool withSubTasks)
{
    co_await m_service.forceDeleteAll(std::move(rows), withSubTasks);
}

QCoro::Task<int> CoreDataOperations::restore(Todo task)
{
    co_return co_await m_service.restore(std::move(task), true, true);
}

QCoro::Task<void> CoreDataOperations::restoreAll(QList<TodoWithCategory> rows)
{
    co_await m_service.restoreAll(std::move(rows));
}

QCoro::Task<int> CoreDataOperations::changeDateTime(Todo current, Todo edited)
{
    // The check is made against `current`, while `edited` is what gets written, so the two must
    // not be swapped.
    co_return co_await m_service.changeDateTime(std::move(current), std::move(edited));
}

QCoro::Task<void> CoreDataOperations::moveListToDate(QList<TodoWithCategory> tasks, QDate date)
{
    co_await m_service.moveListToDate(std::move(tasks), date);
}

QCoro::Task<void> CoreDataOperations::changeCategory(Todo task, QString targetCategoryIndexId)
{
    // A QCoro task starts running when it is called, so the work is under way before the await on
    // the next line, which waits for its end and drops the count.
    QCoro::Task<int> running = m_service.changeCategory(std::move(task), std::move(targetCategoryIndexId));
    co_await running;
}

QCoro::Task<void> CoreDataOperations::changeType(
    Todo record, std::optional<CategoryEntity> category, CoreDataType type)
{
    QCoro::Task<int> running = m_service.changeType(std::move(record), std::move(category), type);
    co_await running;
}

QCoro::Task<void> CoreDataOperations::changeImportantLevel(Todo record, qint64 level)
{
    QCoro::Task<int> running = m_service.changeImportantLevel(std::move(record), level);
    co_await running;
}

QCoro::Task<void> CoreDataOperations::pinToTop(Todo record, bool pinned)
{
    QCoro::Task<int> running = m_service.pinToTop(std::move(record), pinned);
    co_await running;
}

QCoro::Task<void> CoreDataOperations::changeExpanded(Todo record, bool expanded)
{
    QCoro::Task<int> running = m_service.changeExpanded(std::move(record), expanded);
    co_await running;
}

} // namespace tarnwick
