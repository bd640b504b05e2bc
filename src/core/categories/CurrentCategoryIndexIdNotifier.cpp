/*
 * Changes the selection first, then hands the same id to the entry preset hook when one is set.
 */
#include "core/categories/CurrentCategoryIndexIdNotifier.h"

#include "core/categories/CategoryHooks.h"

namespace tarnwick {

void CurrentCategoryIndexIdNotifier::setShowCategoryId(const QString &categoryIndexId)
{
    set(categoryIndexId);
    if (const auto &preset = categoryHooks().setPendingEntryCategoryIndexId) {
        preset(categoryIndexId);
    }
}

} // namespace tarnwick
