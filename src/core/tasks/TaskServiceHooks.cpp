/*
 * Puts two free functions into the shell's hook table, through which the shell reaches
 * CoreDataService; its instance is looked up when a hook runs, not at install.
 */
#include "core/tasks/TaskServiceHooks.h"

#include "core/shell/ShellHooks.h"
#include "core/tasks/CoreDataService.h"

namespace tarnwick {

namespace {
QCoro::Task<void> topUpRepeatDates()
{
    co_await CoreDataService::instance().checkAndSupplementRepeatTasksOnStartup();
}

void refreshTodoStream()
{
    CoreDataService::instance().refreshStream();
}
} // namespace

void TaskServiceHooks::install()
{
    shellHooks().checkAndSupplementRepeatTasksOnStartup = &topUpRepeatDates;
    shellHooks().refreshTodoStream = &refreshTodoStream;
}

} // namespace tarnwick
