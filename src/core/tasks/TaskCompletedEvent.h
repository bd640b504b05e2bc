#pragma once

#include "core/model/Todo.h"

namespace tarnwick {

// Posted on eventBus() once for every task the task service marks completed, after the
// completion is committed; the undo bar listens for the life of the process.
struct TaskCompletedEvent
{
    // The row as it was before the completion was written.
    Todo todo;
};

} // namespace tarnwick
