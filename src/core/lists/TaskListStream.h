#pragma once

#include "core/base/ProviderContainer.h"
#include "core/lists/ListQueryStream.h"
#include "core/lists/TaskGroupBuilder.h"

namespace tarnwick {

// The grouped task list of the task page: loading until the first delivery, then the groups of
// the current view (TaskGroupBuilder) after every change of the rows, or an error.
//
// Rebuilt (new query) when any input changes: the date of the day-change stream (so it regroups
// at midnight), the selected category, view kind and tag, the time selection, the list settings
// that shape it (order, important first, completed and abandoned shown) and the signed-in
// user's id.
using TaskListStream = ListQueryStream<QList<TodoListGroup>>;

// The inputs as they stand now.
TaskListInputs currentTaskListInputs(ProviderContainer &c);
std::unique_ptr<TaskListStream> makeTaskListStream(ProviderContainer &c);

inline const Provider<TaskListStream> taskListStreamProvider { [](ProviderContainer &c) {
    return makeTaskListStream(c);
} };

} // namespace tarnwick
