/*
 * Forwards each tag change to the tag service and waits for it; the counts that update and remove
 * yield there are dropped.
 */
#include "core/categories/TagOperations.h"

namespace tarnwick {

QCoro::Task<std::optional<Tag>> TagOperations::add(Tag tag)
{
    co_return co_await m_service.insert(std::move(tag));
}

QCoro::Task<void> TagOperations::update(Tag tag)
{
    co_await m_service.update(std::move(tag));
}

QCoro::Task<void> TagOperations::remove(Tag tag)
{
    co_await m_service.remove(std::move(tag));
}

} // namespace tarnwick
