/*
 * Judges a drag in the grouped task list and works out the id order that follows from it. decide()
 * turns row indexes of the flattened list into a place and a gap counted among the manual group's
 * tasks, and reorderIdsByGapIndex() applies such a pair to a list of ids. The optimistic functions
 * then lay tasks out in an id order that need not match the tasks at hand. Nothing here keeps
 * state between calls.
 */
#include "core/lists/TaskListReorder.h"

#include <QSet>

#include <algorithm>

namespace tarnwick {

TaskListReorder::Decision TaskListReorder::decide(const QList<Entry> &entries, int from, int to, bool manualOrder)
{
    const auto warn = [](const char *text) {
        return Decision { Decision::warn, QString::fromUtf8(text) };
    };
    if (!manualOrder) {
        return warn("仅手动排序支持调整顺序");
    }
    if (from < 0 || from >= entries.size()) {
        return {};
    }
    const Entry &moved = entries.at(from);
    if (!moved.task) {
        return warn("仅支持拖拽待办项");
    }
    if (moved.task->todo.top == 1) {
        return warn("置顶项不支持调整顺序");
    }
    if (moved.groupKey != kManualKey) {
        return warn("仅待处理待办支持调整顺序");
    }
    int header = -1;
    QList<int> manualRows;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        if (e.groupKey != kManualKey) {
            continue;
        }
        if (!e.task) {
            if (header < 0) {
                header = i;
            }
        } else {
            manualRows.append(i);
        }
    }
    if (header < 0 || manualRows.isEmpty()) {
        return {};
    }
    // An insertion index equal to the title row would land above the title, so header + 1 is the
    // first place allowed.
    if (to <= header) {
        return warn("不能拖动到置顶区域");
    }
    // One past the last manual task is still inside the group: it means dropping at its end.
    if (to > manualRows.last() + 1) {
        return warn("不能拖动到其它分组");
    }
    // With the manual title at row 2 and its tasks at rows 3, 4 and 5, moving row 3 to index 6
    // gives position 0 and gap 3.
    const int position = static_cast<int>(manualRows.indexOf(from));
    const int gap = static_cast<int>(std::count_if(manualRows.begin(), manualRows.end(), [to](int i) { return i < to; }));
    return Decision { Decision::move, {}, position, gap };
}

QStringList TaskListReorder::reorderIdsByGapIndex(const QStringList &ids, int gap, int from)
{
    const int n = static_cast<int>(ids.size());
    if (n == 0 || from < 0 || from >= n || gap < 0 || gap > n) {
        return ids;
    }
    // Taking the element out shifts the later ones down, so a gap behind it loses one: from 0 and
    // gap 3 in [a, b, c] insert at 2 and give [b, c, a]. Gaps from and from + 1 both leave the
    // order as it was.
    const int target = std::clamp(from < gap ? gap - 1 : gap, 0, n - 1);
    QStringList out = ids;
    const QString id = out.takeAt(from);
    out.insert(target, id);
    return out;
}

QStringList TaskListReorder::applyOptimisticOrderIds(const QStringList &order, const QStringList &ids)
{
    if (order.isEmpty()) {
        return ids;
    }
    const QSet<QString> present(ids.begin(), ids.end());
    // Order [c, x, a] over ids [a, b, c] gives [c, a, b]: x is dropped as unknown, b follows as
    // unmentioned.
    QSet<QString> taken;
    QStringList out;
    for (const QString &id : order) {
        if (present.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            out.append(id);
        }
    }
    for (const QString &id : ids) {
        if (!taken.contains(id)) {
            out.append(id);
        }
    }
    return out;
}

QList<TodoWithCategory> TaskListReorder::applyOptimisticOrderToTodoList(
    const QStringList &order, const QList<TodoWithCategory> &tasks)
{
    if (order.isEmpty()) {
        return tasks;
    }
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        at.insert(tasks.at(i).todo.todoIndexId, i);
    }
    QList<TodoWithCategory> out;
    out.reserve(tasks.size());
    for (const QString &id : applyOptimisticOrderIds(order, idsOf(tasks))) {
        // Each id returned here comes from the tasks themselves, so the lookup cannot miss and
        // fall back to index 0.
        out.append(tasks.at(at.value(id)));
    }
    return out;
}

QStringList TaskListReorder::idsOf(const QList<TodoWithCategory> &tasks)
{
    QStringList ids;
    ids.reserve(tasks.size());
    for (const TodoWithCategory &t : tasks) {
        ids.append(t.todo.todoIndexId);
    }
    return ids;
}

} // namespace tarnwick
