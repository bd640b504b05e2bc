/*
 * Carries one state change from a task to its relatives through two recursive coroutines over the
 * repository. Both ask the service for write access before updating a row and hand one shared
 * `visited` set down the recursion. markDown skips rows already in that set, while markUp passes
 * it to nextParent, which picks the next row. Each step is awaited before the next begins.
 */
#include "core/tasks/TaskWalks.h"

#include "core/tasks/CoreDataService.h"

namespace tarnwick {

using namespace taskservice;

QCoro::Task<int> TaskWalks::markUp(
    CoreDataService *service, Todo row, Mark mark, Visited visited, QString walkName)
{
    visited->insert(row.todoIndexId);
    const bool allowed = co_await service->canCurrentUserWriteTodo(row);
    if (!allowed) {
        co_return 0;
    }
    const Todo marked = mark(row);
    const int changed = co_await repository().update(marked, false);
    const std::optional<Todo> parent = co_await nextParent(row, visited, walkName);
    if (parent) {
        // The recursive count is dropped, so the result speaks for the starting row alone.
        co_await markUp(service, *parent, mark, visited, walkName);
    }
    co_return changed;
}

QCoro::Task<void> TaskWalks::markDown(CoreDataService *service, Todo parent, CoreDataQueryDTO childFilter,
    Mark mark, Visited visited, std::function<void(const Todo &)> onMarked)
{
    childFilter.parentIndexIdList = { parent.todoIndexId };
    const QList<Todo> children = co_await repository().queryCoreDataList(childFilter);
    for (const Todo &child : children) {
        if (visited->contains(child.todoIndexId)) {
            continue;
        }
        // Entered before the gate is asked, so a refused child is not asked again when another
        // path reaches it.
        visited->insert(child.todoIndexId);
        const bool allowed = co_await service->canCurrentUserWriteTodo(child);
        if (!allowed) {
            continue;
        }
        const Todo marked = mark(child);
        co_await repository().update(marked, false);
        if (onMarked) {
            onMarked(child);
        }
        co_await markDown(service, child, childFilter, mark, visited, onMarked);
    }
}

} // namespace tarnwick
