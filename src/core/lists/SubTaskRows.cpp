/*
 * Puts live sub-task rows under the expanded rows of a list while its model flattens. In a pass,
 * append acquires a shared controller for each parent it shows, and endPass drops those the pass
 * did not touch. A delivery from a held controller, or a flip by the user, emits `changed`, which
 * asks the model for another pass. Between passes, shapeOf answers from the controllers the last
 * one used.
 */
#include "core/lists/SubTaskRows.h"

#include "core/base/LogUtil.h"
#include "core/lists/SubTodoListController.h"
#include "core/tasks/CoreDataOperations.h"

#include <QPointer>

namespace tarnwick {

SubTaskRows::SubTaskRows(SubTodoListControllers &controllers, CoreDataOperations &operations, QObject *parent)
    : QObject(parent)
    , m_controllers(controllers)
    , m_operations(operations)
{
}

SubTaskRows::~SubTaskRows() = default;

// With a stored flag of 0 and a flip to true, this returns true until a task arrives with flag 1.
// The flip is then dropped, so a later change of the stored flag shows through.
bool SubTaskRows::isExpanded(const Todo &todo) const
{
    const bool stored = todo.expanded == 1;
    const auto it = m_flipped.constFind(todo.todoIndexId);
    if (it == m_flipped.cend()) {
        return stored;
    }
    if (it.value() == stored) {
        // The stored flag has caught up: from now on it alone decides.
        m_flipped.erase(it);
        return stored;
    }
    return it.value();
}

bool SubTaskRows::shows(const TodoWithCategory &task) const
{
    return m_enabled && task.hasLiveSubTodos && isExpanded(task.todo);
}

void SubTaskRows::beginPass()
{
    // Entries are only marked, not removed, so a list still shown keeps its controller and its
    // rows from one pass to the next.
    for (auto &[id, held] : m_held) {
        held.used = false;
    }
    m_path.clear();
}

void SubTaskRows::append(const TodoWithCategory &parent, int level, bool parentIsLast, QList<Row> &out)
{
    const QString &id = parent.todo.todoIndexId;
    if (!shows(parent) || id.isEmpty() || m_path.contains(id)) {
        return;
    }
    Held &held = m_held[id];
    if (!held.controller) {
        held.controller = m_controllers.acquire(id);
        // Connected once, when the entry is made. A new controller may have no list yet; its first
        // delivery then causes the pass that adds the rows.
        connect(held.controller.get(), &StreamStateBase::changed, this, &SubTaskRows::deliveryArrived);
    }
    held.used = true;
    // Copied: rows below may make the model flatten again, which may replace the list.
    const QList<TodoWithCategory> subs = held.controller->value().value_or(QList<TodoWithCategory> {});
    m_path.insert(id);
    for (int i = 0; i < subs.size(); ++i) {
        // With a parent that is last in its group and three sub-tasks, only the third is last;
        // under any other parent none is.
        const bool last = parentIsLast && i == subs.size() - 1;
        out.append(Row { subs.at(i), level + 1, last });
        append(subs.at(i), level + 1, last, out);
    }
    m_path.remove(id);
}

void SubTaskRows::endPass()
{
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it->second.used) {
            ++it;
            continue;
        }
        // Shared controllers (the detail page's) live on: their deliveries no longer concern us.
        disconnect(it->second.controller.get(), nullptr, this, nullptr);
        it = m_held.erase(it);
    }
}

void SubTaskRows::deliveryArrived()
{
    // One change of the tasks table makes every shown list deliver again; deliveries that are
    // already waiting are taken in one flattening.
    if (m_deliveryPending) {
        return;
    }
    m_deliveryPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a delivery arriving during the new pass queues another
            // one instead of being lost.
            m_deliveryPending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

TaskRowAccess::SubTaskShape SubTaskRows::shapeOf(const Todo &todo, int level) const
{
    TaskRowAccess::SubTaskShape shape { level, isExpanded(todo), 0, 0, false, {} };
    const auto it = m_held.find(todo.todoIndexId);
    // An entry not used in the current pass is ignored, so the counts match the rows shown.
    if (it == m_held.end() || !it->second.used || !shape.expanded || !m_enabled) {
        return shape;
    }
    const SubTodoListController &controller = *it->second.controller;
    shape.loading = controller.isLoading();
    shape.error = controller.error();
    if (const auto &subs = controller.value()) {
        shape.count = int(subs->size());
        for (const TodoWithCategory &s : *subs) {
            shape.completed += s.todo.complete == 1 ? 1 : 0;
        }
    }
    return shape;
}

void SubTaskRows::toggle(const TodoWithCategory &task)
{
    if (!task.hasLiveSubTodos) {
        return;
    }
    const Todo &todo = task.todo;
    const bool expanded = !isExpanded(todo);
    // Recorded before the signal, because the pass it causes asks isExpanded again.
    m_flipped.insert(todo.todoIndexId, expanded);
    Q_EMIT changed();
    store(todo, expanded);
}

// Takes the task by value, since the coroutine can outlive the caller's row. toggle does not wait
// for the result, so failures have to be handled in here.
QCoro::Task<void> SubTaskRows::store(Todo todo, bool expanded)
{
    // Copied before the task is moved away, for the log line in the handler.
    const QString id = todo.todoIndexId;
    try {
        QCoro::Task<void> writing = m_operations.changeExpanded(std::move(todo), expanded);
        co_await writing;
    } catch (const std::exception &e) {
        // The row keeps showing the user's choice; only the next start forgets it.
        LogUtil::e(QStringLiteral("storing expanded of %1 failed: %2").arg(id, QString::fromUtf8(e.what())));
    }
}

} // namespace tarnwick
