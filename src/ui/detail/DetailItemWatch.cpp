/*
 * Points one live query at a time at an item id and keeps its latest result, loading flag and
 * error, telling of each change through one signal.
 */
#include "ui/detail/DetailItemWatch.h"

#include "core/db/LiveQuery.h"
#include "core/tasks/CoreDataService.h"

namespace tarnwick {

DetailItemWatch::DetailItemWatch(QObject *parent)
    : QObject(parent)
{
}

DetailItemWatch::~DetailItemWatch() = default;

void DetailItemWatch::watch(const QString &todoIndexId)
{
    if (todoIndexId == m_id && (m_query || todoIndexId.isEmpty())) {
        return;
    }
    m_id = todoIndexId;
    m_query.reset();
    m_item.reset();
    m_error.clear();
    // Set before listening, because a delivery may come at once and clears it; an empty id has
    // nothing to wait for.
    m_loading = !todoIndexId.isEmpty();
    if (!todoIndexId.isEmpty()) {
        m_query = CoreDataService::instance().watchTodoWithCategory(todoIndexId);
        m_query->listen(
            this,
            [this](const std::optional<TodoWithCategory> &item) {
                m_loading = false;
                m_error.clear();
                m_item = item;
                Q_EMIT changed();
            },
            [this](const QString &error) {
                m_loading = false;
                m_error = error;
                Q_EMIT changed();
            });
    }
    Q_EMIT changed();
}

} // namespace tarnwick
