#pragma once

#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// What a task row's painter and actions need of the model the row stands in: the task as
// shown, and completion that shows its new state at once.
class TaskRowAccess
{
public:
    virtual ~TaskRowAccess() = default;
    // The task of a row as shown; none for a title row or a row out of range.
    virtual const TodoWithCategory *taskAt(int row) const = 0;
    // Completes an open task or reopens a completed one, showing the new state at once.
    virtual QCoro::Task<void> toggleComplete(QString todoIndexId) = 0;
};

} // namespace tarnwick
