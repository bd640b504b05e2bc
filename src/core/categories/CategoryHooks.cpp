/*
 * Keeps the hooks in a function-local static, created on first call.
 */
#include "core/categories/CategoryHooks.h"

namespace tarnwick {

CategoryHooks &categoryHooks()
{
    static CategoryHooks hooks;
    return hooks;
}

} // namespace tarnwick
