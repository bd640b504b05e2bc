#pragma once

#include "core/model/CoreDataQueryDTO.h"
#include "core/model/Todo.h"
#include "core/tasks/TaskServiceSupport.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tarnwick {

class CoreDataService;

// The two cascades that state changes share: up the parent chain and down the sub-task tree.
// Each row is asked the write gate silently: a refused row ends the walk up, and is skipped with
// its sub-tree on the way down. Every row is written at once, without notification.
class TaskWalks
{
public:
    // The row with one state changed.
    using Mark = std::function<Todo(const Todo &)>;

    // Writes `mark(row)`, then the same for each parent up the chain. The rows the first write
    // changed (0 when the row was refused).
    static QCoro::Task<int> markUp(
        CoreDataService *service, Todo row, Mark mark, taskservice::Visited visited, QString walkName);
    // Writes `mark(child)` for each row `childFilter` selects below `parent` (its parent list is
    // set here), depth first in query order, calling `onMarked` with each child as read before
    // its write.
    static QCoro::Task<void> markDown(CoreDataService *service, Todo parent, CoreDataQueryDTO childFilter,
        Mark mark, taskservice::Visited visited, std::function<void(const Todo &)> onMarked = {});
};

} // namespace tarnwick
