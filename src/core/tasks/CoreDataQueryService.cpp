/*
 * Hands both live task list queries unchanged to the CoreDataService given at construction, which
 * must outlive this object, and builds such an object over the process-wide service; the returned
 * query belongs to the caller.
 */
#include "core/tasks/CoreDataQueryService.h"

#include "core/tasks/CoreDataService.h"

namespace tarnwick {

std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> CoreDataQueryServiceImpl::watchTodoWithCategoryList(
    CoreDataQueryDTO query)
{
    return m_service.watchTodoWithCategoryList(std::move(query));
}

std::unique_ptr<LiveQuery<TodoListChange>> CoreDataQueryServiceImpl::watchTodoWithCategoryChanges(
    CoreDataQueryDTO query)
{
    return m_service.watchTodoWithCategoryChanges(std::move(query));
}

std::unique_ptr<CoreDataQueryService> makeCoreDataQueryService()
{
    return std::make_unique<CoreDataQueryServiceImpl>(CoreDataService::instance());
}

} // namespace tarnwick
