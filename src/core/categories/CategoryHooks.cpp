#include "core/categories/CategoryHooks.h"

#include "core/tasks/CoreDataService.h"

namespace tarnwick {

CategoryHooks defaultCategoryHooks()
{
    // Without this the tasks of a deleted category would stay live in a category nobody sees.
    return CategoryHooks { .deleteByCategoryIndexId = [](QString categoryIndexId) {
        return CoreDataService::instance().deleteByCategoryIndexId(std::move(categoryIndexId));
    } };
}

CategoryHooks &categoryHooks()
{
    static CategoryHooks hooks = defaultCategoryHooks();
    return hooks;
}

} // namespace tarnwick
