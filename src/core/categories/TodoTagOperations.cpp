/*
 * Passes a page's tag change for one item to the link service and waits until it is done.
 */
#include "core/categories/TodoTagOperations.h"

namespace tarnwick {

QCoro::Task<void> TodoTagOperations::changeTags(TodoWithCategory item, QList<Tag> oldTags, QList<Tag> newTags)
{
    co_await m_service.changeTags(std::move(item), std::move(oldTags), std::move(newTags));
}

} // namespace tarnwick
