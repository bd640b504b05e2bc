/*
 * Keeps a non-owning pointer to the process's window; QPointer makes instance() return nullptr
 * once that window is destroyed.
 */
#include "core/shell/WindowManager.h"

#include <QPointer>

namespace tarnwick {

namespace {
QPointer<WindowManager> g_manager;
} // namespace

WindowManager *WindowManager::instance()
{
    return g_manager.data();
}

void WindowManager::setInstance(WindowManager *manager)
{
    g_manager = manager;
}

} // namespace tarnwick
