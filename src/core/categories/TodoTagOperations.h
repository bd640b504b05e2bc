#pragma once

#include "core/base/ProviderContainer.h"
#include "core/categories/TodoTagService.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnwick {

// What pages call to change the tags of a task; each call awaits the link service.
class TodoTagOperations
{
public:
    explicit TodoTagOperations(TodoTagService &service)
        : m_service(service)
    {
    }

    // Replaces the item's tags `oldTags` (its current tag list, empty when it has none) by
    // `newTags` (the tags chosen in the picker).
    QCoro::Task<void> changeTags(TodoWithCategory item, QList<Tag> oldTags, QList<Tag> newTags);

private:
    TodoTagService &m_service;
};

// The one TodoTagOperations over TodoTagService::instance().
inline const Provider<TodoTagOperations> todoTagOperationsProvider { [](ProviderContainer &) {
    return std::make_unique<TodoTagOperations>(TodoTagService::instance());
} };

} // namespace tarnwick
