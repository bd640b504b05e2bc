/*
 * Holds the completion state a row shows while its change is under way. run records the flipped
 * state, calls `shown`, awaits the operation, then drops the entry and calls `ended`; rows given
 * to apply in between get the new state.
 */
#include "core/lists/CompletionOverrides.h"

#include "core/tasks/CoreDataOperations.h"

namespace tarnwick {

void CompletionOverrides::apply(Todo &todo) const
{
    const auto it = m_states.constFind(todo.todoIndexId);
    if (it != m_states.cend()) {
        todo.complete = it.value() ? 1 : 0;
    }
}

void CompletionOverrides::apply(QList<TodoWithCategory> &rows) const
{
    if (m_states.isEmpty()) {
        return;
    }
    for (TodoWithCategory &row : rows) {
        apply(row.todo);
    }
}

QCoro::Task<void> CompletionOverrides::run(
    QPointer<QObject> owner, CoreDataOperations &operations, TodoWithCategory item, std::function<void()> shown,
    std::function<void()> ended)
{
    const QString id = item.todo.todoIndexId;
    const bool complete = item.todo.complete == 0;
    m_states.insert(id, complete);
    shown();
    // Held back so that the entry is removed and `ended` has run before the caller sees the error.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = operations.completeTask(item, complete);
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    // The owner holds this object: once it is gone, so is this.
    if (owner) {
        m_states.remove(id);
        ended();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace tarnwick
