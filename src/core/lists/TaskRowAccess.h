#pragma once

#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// What a task row's painter and actions need of the model the row stands in: the task as
// shown, and completion that shows its new state at once.
class TaskRowAccess
{
public:
    // Where a row stands among sub-tasks and what it shows of its own.
    struct SubTaskShape
    {
        // 0 for a task of the list itself, one more per sub-task step.
        int level = 0;
        // The row's expanded state as shown (the arrow is turned while it is set).
        bool expanded = false;
        // The sub-tasks shown under the row (0 while they are not shown) and how many of them
        // are completed.
        int count = 0;
        int completed = 0;
        // While the row's sub-tasks are watched: their list has not arrived yet (the row is drawn
        // as an empty box), or it failed with this text (the row shows the text instead).
        bool loading = false;
        QString error;
    };

    virtual ~TaskRowAccess() = default;
    // The task of a row as shown; none for a title row or a row out of range.
    virtual const TodoWithCategory *taskAt(int row) const = 0;
    // The item of a row, whatever its kind: lists that show memos and notes beside tasks answer
    // those rows too. Their rows slide under a swipe as task rows do.
    virtual const TodoWithCategory *itemAt(int row) const { return taskAt(row); }
    // Completes an open task or reopens a completed one, showing the new state at once.
    virtual QCoro::Task<void> toggleComplete(QString todoIndexId) = 0;
    // Lists that show no sub-tasks keep every row at level 0, collapsed.
    virtual SubTaskShape subTasksAt(int) const { return {}; }
    // Shows or hides the sub-tasks of a task row at once and stores the new expanded state.
    virtual void toggleSubTasks(int) { }
};

} // namespace tarnwick
