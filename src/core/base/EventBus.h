#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tarnwick {

class EventBus;

// Ends its listener's subscription when cancelled or destroyed.
class EventSubscription
{
public:
    EventSubscription() = default;
    EventSubscription(EventSubscription &&other) noexcept;
    EventSubscription &operator=(EventSubscription &&other) noexcept;
    ~EventSubscription() { cancel(); }
    void cancel();
    bool isActive() const { return m_id != 0 && m_bus; }

private:
    friend class EventBus;
    EventSubscription(EventBus *bus, quint64 id)
        : m_bus(bus)
        , m_id(id)
    {
    }
    QPointer<EventBus> m_bus;
    quint64 m_id = 0;
};

// A broadcast channel of typed events. Listeners receive the events of one type posted while
// they are subscribed, in posting order, each delivered later on the event loop (never inside
// the posting call). An event that nobody listens to when it is posted is lost.
class EventBus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    template <typename E> void post(E event)
    {
        auto shared = std::make_shared<const E>(std::move(event));
        postErased(std::type_index(typeid(E)), std::shared_ptr<const void>(shared, shared.get()));
    }

    // `context`, when given, ends the subscription when it is destroyed.
    template <typename E>
    [[nodiscard]] EventSubscription subscribe(QObject *context, std::function<void(const E &)> listener)
    {
        return subscribeErased(std::type_index(typeid(E)), context,
            [listener = std::move(listener)](const void *e) { listener(*static_cast<const E *>(e)); });
    }

private:
    friend class EventSubscription;
    struct Listener
    {
        quint64 id;
        bool guarded;
        QPointer<QObject> context;
        std::function<void(const void *)> deliver;
    };
    void postErased(std::type_index type, std::shared_ptr<const void> event);
    EventSubscription subscribeErased(
        std::type_index type, QObject *context, std::function<void(const void *)> deliver);
    void unsubscribe(quint64 id);

    std::unordered_map<std::type_index, std::vector<Listener>> m_listeners;
    quint64 m_nextId = 1;
};

// The one event bus of the process, created on first use and never closed.
EventBus &eventBus();

} // namespace tarnwick
