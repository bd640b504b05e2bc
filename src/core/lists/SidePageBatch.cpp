/*
 * Gathers the archived tasks below a set of rows breadth first: each round queries the children of
 * the ids found in the round before, until a round brings nothing new.
 */
#include "core/lists/SidePageBatch.h"

#include "core/tasks/TaskServiceSupport.h"

#include <QSet>

namespace tarnwick {

QCoro::Task<QList<TodoWithCategory>> SidePageBatch::withArchivedSubTasks(QList<TodoWithCategory> rows)
{
    QSet<QString> seen;
    QStringList level;
    for (const TodoWithCategory &row : rows) {
        seen.insert(row.todo.todoIndexId);
        level.append(row.todo.todoIndexId);
    }
    // Level by level; ids already met stop the walk, so a loop of parent ids ends.
    while (!level.isEmpty()) {
        // One query covers a whole level, so the number of queries grows with the depth of the
        // tree, not with its size.
        const CoreDataQueryDTO query { .userId = taskservice::currentUserId(),
            .parentIndexIdList = level,
            .typeList = { 1 },
            .archiveStateList = { 1 },
            .syncStateList = taskservice::kLiveStates };
        const QList<Todo> children = co_await taskservice::repository().queryCoreDataList(query);
        level.clear();
        for (const Todo &child : children) {
            if (seen.contains(child.todoIndexId)) {
                continue;
            }
            seen.insert(child.todoIndexId);
            level.append(child.todoIndexId);
            // Only the task itself is filled in here; the other fields keep their defaults.
            rows.append(TodoWithCategory { .todo = child });
        }
    }
    co_return rows;
}

} // namespace tarnwick
