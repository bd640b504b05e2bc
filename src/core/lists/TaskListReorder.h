#pragma once

#include "core/lists/TodoListGroup.h"

#include <QStringList>

#include <optional>

namespace tarnwick {

// The rules of moving a row of the grouped task list in manual order, and the optimistic order
// that shows a move before the database has answered. Pure: the list model applies them.
class TaskListReorder
{
public:
    static inline const QString kManualKey = QStringLiteral("task_group_title_manual_all");

    // One row of the flattened list: a group's title row (no task) or a task row.
    struct Entry
    {
        QString groupKey;
        std::optional<TodoWithCategory> task;
    };

    // What a requested move comes to: a warning (nothing moves), nothing at all, or the move of
    // the manual group's task at `from` (its place among the group's rows) before the row that
    // is `gap`-th among them.
    struct Decision
    {
        enum Kind { ignore, warn, move } kind = ignore;
        QString warning;
        int from = -1;
        int gap = -1;
    };

    // Checks the move of the child at `from` to the insertion index `to` (counted before the
    // row is taken out) against the list's rules.
    static Decision decide(const QList<Entry> &entries, int from, int to, bool manualOrder);

    // `ids` with the element at `from` taken out and put back before the `gap`-th one;
    // unchanged when an argument is out of range.
    static QStringList reorderIdsByGapIndex(const QStringList &ids, int gap, int from);

    // The ids of `order` that occur in `ids`, in its order and each once, then the other ids of
    // `ids` in their own order.
    static QStringList applyOptimisticOrderIds(const QStringList &order, const QStringList &ids);
    // The same for tasks, by todoIndexId.
    static QList<TodoWithCategory> applyOptimisticOrderToTodoList(
        const QStringList &order, const QList<TodoWithCategory> &tasks);

    static QStringList idsOf(const QList<TodoWithCategory> &tasks);
};

} // namespace tarnwick
