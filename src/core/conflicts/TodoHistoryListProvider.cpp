/*
 * Hands out one shared entry per item id and fills it when the server answers. The map holds only
 * weak pointers, so the callers' shared pointers keep an entry alive. The coroutine sets the state
 * and the data or error text once the fetch ends, then emits changed(), so a view reads the entry
 * again on that signal.
 */
#include "core/conflicts/TodoHistoryListProvider.h"

#include "core/conflicts/TodoHistoryRemoteService.h"

#include <QPointer>

namespace tarnwick {

namespace {

QCoro::Task<void> loadTodoHistoryEntry(QPointer<TodoHistoryListEntry> entry, QString todoIndexId,
    std::function<void(TodoHistoryListEntry *, TodoHistoryFetchResult)> settle)
{
    TodoHistoryFetchResult result
        = co_await TodoHistoryRemoteService::instance().fetchTodoHistory(todoIndexId);
    // The last view may have dropped the entry during the wait; the QPointer is then null and the
    // reply is discarded.
    if (entry) {
        settle(entry.data(), std::move(result));
    }
}

} // namespace

std::shared_ptr<TodoHistoryListEntry> TodoHistoryListProvider::watch(const QString &todoIndexId)
{
    if (std::shared_ptr<TodoHistoryListEntry> existing = m_entries.value(todoIndexId).lock()) {
        return existing;
    }
    auto entry = std::make_shared<TodoHistoryListEntry>();
    m_entries.insert(todoIndexId, entry);
    loadTodoHistoryEntry(
        entry.get(), todoIndexId, [](TodoHistoryListEntry *target, TodoHistoryFetchResult result) {
            if (result.data) {
                target->m_state = TodoHistoryListEntry::State::data;
                target->m_data = *result.data;
            } else {
                target->m_state = TodoHistoryListEntry::State::error;
                target->m_errorText = result.errorText;
            }
            Q_EMIT target->changed();
        });
    return entry;
}

} // namespace tarnwick
