/*
 * Routes type-erased events to listeners grouped by event type. Posting records the ids of the
 * current listeners and queues one delivery on the bus's event loop; delivery looks each id up
 * again, so a listener that has gone in the meantime is skipped. A subscription is a move-only
 * handle around an id, where 0 means none, and cancelling it erases the listener.
 */
#include "core/base/EventBus.h"

#include <QCoreApplication>

namespace tarnwick {

EventSubscription::EventSubscription(EventSubscription &&other) noexcept
    : m_bus(other.m_bus)
    , m_id(other.m_id)
{
    // One handle owns the id at a time; otherwise the destructor of the moved-from handle would
    // end the subscription.
    other.m_id = 0;
}

EventSubscription &EventSubscription::operator=(EventSubscription &&other) noexcept
{
    if (this != &other) {
        // The subscription held so far ends before the new one is taken over. Self-assignment has
        // to skip this, or the handle would cancel itself.
        cancel();
        m_bus = other.m_bus;
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void EventSubscription::cancel()
{
    if (m_id != 0 && m_bus) {
        m_bus->unsubscribe(m_id);
    }
    m_id = 0;
}

void EventBus::postErased(std::type_index type, std::shared_ptr<const void> event)
{
    auto it = m_listeners.find(type);
    if (it == m_listeners.end() || it->second.empty()) {
        return;
    }
    // The listeners at posting time are the audience; one that unsubscribes before delivery
    // gets nothing.
    std::vector<quint64> audience;
    audience.reserve(it->second.size());
    for (const Listener &l : it->second) {
        audience.push_back(l.id);
    }
    QMetaObject::invokeMethod(
        this,
        [this, type, event = std::move(event), audience = std::move(audience)] {
            for (quint64 id : audience) {
                // Searched afresh for each id, since a callback may add or erase listeners and so
                // move the vector's elements. If listeners 1, 2 and 3 are the audience and 1
                // cancels 2 during its call, 3 still gets the event and 2 does not.
                auto found = m_listeners.find(type);
                if (found == m_listeners.end()) {
                    return;
                }
                // Copy the callback out: a listener may unsubscribe (and so erase) during its call.
                std::function<void(const void *)> deliver;
                for (const Listener &l : found->second) {
                    if (l.id == id && (!l.guarded || l.context)) {
                        deliver = l.deliver;
                        break;
                    }
                }
                if (deliver) {
                    deliver(event.get());
                }
            }
        },
        Qt::QueuedConnection);
}

EventSubscription EventBus::subscribeErased(
    std::type_index type, QObject *context, std::function<void(const void *)> deliver)
{
    const quint64 id = m_nextId++;
    m_listeners[type].push_back(
        Listener { id, context != nullptr, QPointer<QObject>(context), std::move(deliver) });
    return EventSubscription(this, id);
}

void EventBus::unsubscribe(quint64 id)
{
    for (auto &[type, listeners] : m_listeners) {
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if (it->id == id) {
                // Ids are unique across all types, so the search can end here; it also must, as
                // the erase invalidates the loop's iterator.
                listeners.erase(it);
                return;
            }
        }
    }
}

EventBus &eventBus()
{
    static EventBus *bus = new EventBus;
    return *bus;
}

} // namespace tarnwick
