#pragma once

#include "core/base/ProviderContainer.h"
#include "core/db/LiveQuery.h"
#include "core/model/CoreDataQueryDTO.h"
#include "core/model/TodoListChange.h"
#include "core/model/TodoWithCategory.h"

#include <memory>

namespace tarnwick {

class CoreDataService;

// The task read service through which every live task list watches joined rows: the rows of
// the query at once, then again after every change of tasks, categories, tags, task–tag links
// or key-task marks. Destroying the returned query ends the subscription.
class CoreDataQueryService
{
public:
    virtual ~CoreDataQueryService() = default;
    virtual std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> watchTodoWithCategoryList(
        CoreDataQueryDTO query)
        = 0;
    // The live list for a listener that keeps the rows: after the first answer, only the rows
    // that changed and the list's order.
    virtual std::unique_ptr<LiveQuery<TodoListChange>> watchTodoWithCategoryChanges(CoreDataQueryDTO query) = 0;
};

// Forwards to the task service.
class CoreDataQueryServiceImpl final : public CoreDataQueryService
{
public:
    explicit CoreDataQueryServiceImpl(CoreDataService &service)
        : m_service(service)
    {
    }
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> watchTodoWithCategoryList(
        CoreDataQueryDTO query) override;
    std::unique_ptr<LiveQuery<TodoListChange>> watchTodoWithCategoryChanges(CoreDataQueryDTO query) override;

private:
    CoreDataService &m_service;
};

// Bound to the process-wide task service.
std::unique_ptr<CoreDataQueryService> makeCoreDataQueryService();
inline const Provider<CoreDataQueryService> coreDataQueryServiceProvider { [](ProviderContainer &) {
    return makeCoreDataQueryService();
} };

} // namespace tarnwick
