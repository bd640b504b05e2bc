#pragma once

#include "core/model/Todo.h"

namespace tarnwick {

// Posted on eventBus() once for every task the task service marks completed; the undo bar
// listens for the life of the process.
struct TaskCompletedEvent
{
    Todo todo;
};

} // namespace tarnwick
