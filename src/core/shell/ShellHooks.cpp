/*
 * Hands out one shared hook table, built on first call.
 */
#include "core/shell/ShellHooks.h"

namespace tarnwick {

ShellHooks &shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

} // namespace tarnwick
